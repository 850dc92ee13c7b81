// SPDX-License-Identifier: GPL-3.0-or-later
// The mapper object: the coordinate arithmetic of a view. It keeps the mapping from document
// coordinates to view pixels (scale, view origin, client origin) as four affine matrices,
// transforms points, rectangles and poly-polylines with them, converts single coordinates and
// snaps to the grid. A clone may follow its leader: parameters applied to the leader reach it.
#pragma once

#include <memory>
#include <vector>

#include "kba/orv_unknown.h"
#include "kba/vector/engine/matrices.h"
#include "platform/com/guid.h"

DEFINE_GUID(IID_IOrvMapper, 0xC5AFE461, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);

// The transforms' flags: view to document, without translation, one rectangle's bounding box,
// and (with kMapToDocument) the result grown by 1 on every side.
constexpr unsigned kMapToDocument = 0x1;
constexpr unsigned kMapLengths = 0x2;
constexpr unsigned kMapBoundingBox = 0x4;
constexpr unsigned kMapGrow = 0x8;
// ConvertCoords: the first value is a y value; the values alternate x and y.
constexpr unsigned kMapFirstIsY = 0x10;
constexpr unsigned kMapAlternate = 0x20;

struct IOrvMapper : IUnknown {
  virtual HRESULT Clone(IOrvMapper** out, int detached) = 0;
  // Each coordinate plus 0.5, toward zero.
  virtual HRESULT TransformPoints(const POINT* src, POINT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                  const tagTRANSFORMMATRIX2D* post, unsigned flags) = 0;
  virtual HRESULT TransformPointsToFloat(const POINT* src, tagFPOINT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                         const tagTRANSFORMMATRIX2D* post, unsigned flags) = 0;
  virtual HRESULT TransformRects(const RECT* src, RECT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                 const tagTRANSFORMMATRIX2D* post, unsigned flags) = 0;
  virtual HRESULT TransformFloatRects(const tagFRECT* src, tagFRECT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                      const tagTRANSFORMMATRIX2D* post, unsigned flags) = 0;
  // Transformed copies, freed by FreeMegaline, and transforms in place.
  virtual HRESULT TransformMegaline(const tagMEGAPPLINE_RT* src, tagMEGAPPLINE_RT** out,
                                    const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post,
                                    unsigned flags) = 0;
  virtual HRESULT TransformMegalineInPlace(tagMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* pre,
                                           const tagTRANSFORMMATRIX2D* post, unsigned flags) = 0;
  virtual HRESULT TransformFloatMegaline(const tagFMEGAPPLINE_RT* src, tagFMEGAPPLINE_RT** out,
                                         const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post,
                                         unsigned flags) = 0;
  virtual HRESULT TransformFloatMegalineInPlace(tagFMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* pre,
                                                const tagTRANSFORMMATRIX2D* post, unsigned flags) = 0;
  virtual HRESULT FreeMegaline(tagMEGAPPLINE_RT* mppl) = 0;
  virtual HRESULT FreeMegaline(tagFMEGAPPLINE_RT* mppl) = 0;
  // Rounded half away from zero.
  virtual HRESULT ConvertCoords(const int* src, int* dst, unsigned count, unsigned flags) = 0;
  // Document to view only (kMapToDocument is refused), not rounded.
  virtual HRESULT ConvertCoordsToFloat(const int* src, float* dst, unsigned count, int flags) = 0;
  virtual HRESULT SnapToGrid(const POINT* in, POINT* out, POINT* delta, int do_x, int do_y) = 0;
  virtual HRESULT GetOrigin(POINT* origin) = 0;
  virtual HRESULT Modify(const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post, const POINT* view_delta,
                         const POINT* client_delta, float factor) = 0;
  virtual HRESULT SaveState(int save) = 0;
};

// The mapping a view's mapper keeps, saved and restored whole.
struct MapperState {
  tagTRANSFORMMATRIX2D to_view, to_document, to_view_lengths, to_document_lengths;
  double scale = 1;
  POINT view_origin{};
  POINT client_origin{};
};

// Grid rounding: a = p − origin + grid, the result origin + a − (a rem grid) with a truncating
// remainder, on the grid through the origin; from the origin on, the next line strictly beyond p.
LONG SnapToGridLine(LONG p, LONG origin, int grid);

class COrvMapper final : public COrvUnknown<IOrvMapper, IID_IOrvMapper> {
 public:
  COrvMapper();
  ~COrvMapper() override;

  // Sets the parameters (a scale of 0 counts as 1) and rebuilds the matrices, here and in every
  // follower.
  void Apply(double scale, POINT client_origin, POINT view_origin, int grid);
  // Here and in every follower.
  void SetUserOrigin(POINT origin);
  // Enters this mapper in the leader's followers.
  void Follow(COrvMapper* leader);
  void SetLocked(bool locked) { locked_ = locked; }
  const MapperState& State() const { return state_; }

  HRESULT Clone(IOrvMapper** out, int detached) override;
  HRESULT TransformPoints(const POINT* src, POINT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                          const tagTRANSFORMMATRIX2D* post, unsigned flags) override;
  HRESULT TransformPointsToFloat(const POINT* src, tagFPOINT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                 const tagTRANSFORMMATRIX2D* post, unsigned flags) override;
  HRESULT TransformRects(const RECT* src, RECT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                         const tagTRANSFORMMATRIX2D* post, unsigned flags) override;
  HRESULT TransformFloatRects(const tagFRECT* src, tagFRECT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                              const tagTRANSFORMMATRIX2D* post, unsigned flags) override;
  HRESULT TransformMegaline(const tagMEGAPPLINE_RT* src, tagMEGAPPLINE_RT** out, const tagTRANSFORMMATRIX2D* pre,
                            const tagTRANSFORMMATRIX2D* post, unsigned flags) override;
  HRESULT TransformMegalineInPlace(tagMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* pre,
                                   const tagTRANSFORMMATRIX2D* post, unsigned flags) override;
  HRESULT TransformFloatMegaline(const tagFMEGAPPLINE_RT* src, tagFMEGAPPLINE_RT** out,
                                 const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post,
                                 unsigned flags) override;
  HRESULT TransformFloatMegalineInPlace(tagFMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* pre,
                                        const tagTRANSFORMMATRIX2D* post, unsigned flags) override;
  HRESULT FreeMegaline(tagMEGAPPLINE_RT* mppl) override;
  HRESULT FreeMegaline(tagFMEGAPPLINE_RT* mppl) override;
  HRESULT ConvertCoords(const int* src, int* dst, unsigned count, unsigned flags) override;
  HRESULT ConvertCoordsToFloat(const int* src, float* dst, unsigned count, int flags) override;
  HRESULT SnapToGrid(const POINT* in, POINT* out, POINT* delta, int do_x, int do_y) override;
  HRESULT GetOrigin(POINT* origin) override;
  HRESULT Modify(const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post, const POINT* view_delta,
                 const POINT* client_delta, float factor) override;
  HRESULT SaveState(int save) override;

 private:
  // The chosen matrix between `pre` and `post`.
  tagTRANSFORMMATRIX2D Chosen(const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post, unsigned flags) const;
  // One coordinate of ConvertCoords before rounding; `index` places it among the values.
  double Converted(int value, unsigned index, unsigned flags) const;
  void Rebuild();

  COrvMapper* leader_ = nullptr;
  int grid_ = 0;
  POINT user_origin_{};
  bool locked_ = false;
  MapperState state_;
  std::vector<MapperState> saved_;
  std::vector<COrvMapper*> followers_;
};
