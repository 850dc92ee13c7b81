// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/transform_paths.h"

#include <new>
#include <vector>

#include "kba/orv_unknown.h"
#include "kba/vector/geometry/path_geometry.h"
#include "kba/vector/objects/curve_records.h"

namespace {

// Hands out the placements of repeated copies one matrix at a time, over a grid or along a curve.
// Both enumerators subtract the place they handed out last from the next one, and store the new
// place only after StepMatrix has made its matrix. The grid works out its places as it goes, while
// the path-based one has them computed by Place before its factory gives out the interface. The
// factories leave a null result when they fail after checking `out`.
constexpr double kDegreesPerRadian = 57.29577951308232;

// A new matrix of the move (and the turn before it, in degrees).
HRESULT StepMatrix(IOrvMatrix** out, double degrees, double dx, double dy) {
  const HRESULT made = mtCreateMatrix(out);
  if (FAILED(made)) return made;
  if (degrees != 0) (*out)->Rotate(degrees);
  (*out)->Translate(dx, dy);
  return S_OK;
}

class COrvArrayCopyTransformPath final : public COrvUnknown<IOrvEnumTransformPath, IID_IOrvEnumTransformPath> {
 public:
  COrvArrayCopyTransformPath(int32_t columns, int32_t rows, int32_t dx, int32_t dy)
      : columns_(columns), rows_(rows), dx_(dx), dy_(dy) {}

  HRESULT Next(IOrvMatrix** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    // Without columns the remainder below would divide by zero. With no rows Steps() is negative,
    // so the walk ends at once.
    if (columns_ <= 0 || index_ > Steps()) return S_FALSE;
    // With 3 columns, dx 100 and dy 50, index 2 is at (200, 0) and index 3 at (0, 50), so the step
    // between them is (-200, 50).
    const int32_t x = dx_ * (index_ % columns_), y = dy_ * (index_ / columns_);
    const HRESULT made = StepMatrix(out, 0, x - last_x_, y - last_y_);
    if (FAILED(made)) return made;
    last_x_ = x;
    last_y_ = y;
    ++index_;
    return S_OK;
  }
  HRESULT Reset() override {
    // Index 0 is the selection's own place, so the walk starts at 1.
    index_ = 1;
    return S_OK;
  }
  HRESULT GetCount(int32_t* count) override {
    if (!count) return E_INVALIDARG;
    *count = Steps();
    return S_OK;
  }

 private:
  int32_t Steps() const { return columns_ * rows_ - 1; }

  const int32_t columns_, rows_, dx_, dy_;
  int32_t index_ = 1;
  int32_t last_x_ = 0, last_y_ = 0;
};

class COrvPathBasedTransformPath final : public COrvUnknown<IOrvEnumTransformPath, IID_IOrvEnumTransformPath> {
 public:
  // The reference serves as the last place, which makes the first step lead from it to the start
  // of the curve.
  COrvPathBasedTransformPath(const POINT& reference, uint32_t count, bool half_turn)
      : count_(count), last_point_(reference), last_angle_(half_turn ? 180.0f : 0.0f) {}

  // The places along the outline's first contour, and its directions when asked.
  HRESULT Place(const tagMEGAPPLINE_RT& outline, bool with_angles) {
    tagFMEGAPPLINE_RT* path = MegaPPLineToFMegaPPLine(&outline);
    if (!path) return E_INVALIDARG;
    const bool closed = outline.count > 0 && outline.lines[0].flags != 0;
    try {
      // On a closed contour of length 400, a count of 4 makes 5 places 100 apart. The fifth falls
      // on the first, and Next stops before it.
      points_.resize(count_ + (closed ? 1 : 0));
      if (with_angles) angles_.resize(points_.size());
    } catch (const std::bad_alloc&) {
      Delete(path);
      return E_OUTOFMEMORY;
    }
    DistributeOnPath(path, static_cast<int>(points_.size()), points_.data(), with_angles ? angles_.data() : nullptr);
    Delete(path);
    return S_OK;
  }

  HRESULT Next(IOrvMatrix** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (index_ >= count_) return S_FALSE;
    double turn = 0;
    float angle = last_angle_;
    // An empty vector means that no directions were asked for; the turn then stays 0.
    if (!angles_.empty()) {
      angle = static_cast<float>(angles_[index_] * kDegreesPerRadian);
      // Each turn is the difference from the previous direction: after 30 degrees, a direction of
      // 45 turns by 15.
      turn = angles_[index_] * kDegreesPerRadian - last_angle_;
    }
    const POINT& place = points_[index_];
    const HRESULT made = StepMatrix(out, turn, place.x - last_point_.x, place.y - last_point_.y);
    if (FAILED(made)) return made;
    // Updated only after success, so a failed step can be asked for again.
    last_angle_ = angle;
    last_point_ = place;
    ++index_;
    return S_OK;
  }
  HRESULT Reset() override {
    index_ = 0;
    return S_OK;
  }
  HRESULT GetCount(int32_t* count) override {
    if (!count) return E_INVALIDARG;
    *count = static_cast<int32_t>(count_);
    return S_OK;
  }

 private:
  const uint32_t count_;
  uint32_t index_ = 0;
  POINT last_point_;
  float last_angle_;
  std::vector<POINT> points_;
  std::vector<float> angles_;
};

}  // namespace

HRESULT mtGetArrayCopyTransformPath(IOrvEnumTransformPath** out, int32_t columns, int32_t rows, int32_t dx,
                                    int32_t dy) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  auto* path = new (std::nothrow) COrvArrayCopyTransformPath(columns, rows, dx, dy);
  if (!path) return E_OUTOFMEMORY;
  return path->QueryInterface(IID_IOrvEnumTransformPath, reinterpret_cast<void**>(out));
}

HRESULT mtGetPathBasedTransformPath(IOrvEnumTransformPath** out, const POINT* reference, uint32_t count,
                                    int32_t with_angles, int32_t half_turn, const tagORVTRANSPORTHEADER_RT* curve) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!reference) return E_INVALIDARG;
  CurveBlock block = CurveRecordOutline(curve);
  if (!block) return E_INVALIDARG;
  const tagMEGAPPLINE_RT outline = mpplMegaPackRecord(block.get());
  // Place works on the first contour, so that one must have points.
  if (outline.count == 0 || outline.lines[0].count == 0) return E_INVALIDARG;
  auto* path = new (std::nothrow) COrvPathBasedTransformPath(*reference, count, half_turn != 0);
  if (!path) return E_OUTOFMEMORY;
  // This reference keeps the object alive through Place and QueryInterface. Releasing it below
  // leaves only the caller's reference, or none after a failure.
  path->AddRef();
  HRESULT result = path->Place(outline, with_angles != 0);
  if (SUCCEEDED(result)) result = path->QueryInterface(IID_IOrvEnumTransformPath, reinterpret_cast<void**>(out));
  path->Release();
  return result;
}
