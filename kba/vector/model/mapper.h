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
  // Rounded half away from zero.
  virtual HRESULT ConvertCoords(const int* src, int* dst, unsigned count, unsigned flags) = 0;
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

class COrvMapper final : public COrvUnknown<IOrvMapper, IID_IOrvMapper> {
 public:
  COrvMapper();
  ~COrvMapper() override;

  // Sets the parameters (a scale of 0 counts as 1) and rebuilds the matrices, here and in every
  // follower.
  void Apply(double scale, POINT client_origin, POINT view_origin, int grid);
  void SetUserOrigin(POINT origin) { user_origin_ = origin; }
  void SetLocked(bool locked) { locked_ = locked; }
  const MapperState& State() const { return state_; }

  HRESULT Clone(IOrvMapper** out, int detached) override;
  HRESULT TransformPoints(const POINT* src, POINT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                          const tagTRANSFORMMATRIX2D* post, unsigned flags) override;
  HRESULT TransformPointsToFloat(const POINT* src, tagFPOINT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                 const tagTRANSFORMMATRIX2D* post, unsigned flags) override;
  HRESULT TransformRects(const RECT* src, RECT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                         const tagTRANSFORMMATRIX2D* post, unsigned flags) override;
  HRESULT ConvertCoords(const int* src, int* dst, unsigned count, unsigned flags) override;
  HRESULT SnapToGrid(const POINT* in, POINT* out, POINT* delta, int do_x, int do_y) override;
  HRESULT GetOrigin(POINT* origin) override;
  HRESULT Modify(const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post, const POINT* view_delta,
                 const POINT* client_delta, float factor) override;
  HRESULT SaveState(int save) override;

 private:
  // The chosen matrix between `pre` and `post`.
  tagTRANSFORMMATRIX2D Chosen(const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post, unsigned flags) const;
  void Rebuild();

  COrvMapper* leader_ = nullptr;
  int grid_ = 0;
  POINT user_origin_{};
  bool locked_ = false;
  MapperState state_;
  std::vector<MapperState> saved_;
  std::vector<COrvMapper*> followers_;
};
