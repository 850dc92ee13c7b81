// SPDX-License-Identifier: GPL-3.0-or-later
// The mapper object: the coordinate arithmetic of a view. It keeps the mapping from document
// coordinates to view pixels (scale, view origin, client origin) as four affine matrices,
// transforms points, rectangles and poly-polylines with them, converts single coordinates and
// snaps to the grid. A clone may follow its leader: parameters applied to the leader reach it.
#pragma once

#include <memory>
#include <vector>

#include "kba/orv_mapper.h"
#include "kba/orv_unknown.h"
#include "kba/vector/engine/matrices.h"
#include "platform/com/guid.h"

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
