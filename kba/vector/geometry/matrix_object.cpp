// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/geometry/matrix_object.h"

#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "kba/orv_unknown.h"
#include "kba/vector/engine/matrices.h"

namespace {

// Keeps a 2D transform as six doubles behind a COM-style interface and derives mirror, rectangle
// and degeneracy results from the same layout. Rotation, scale, skew and multiplication each build
// a step matrix and pass through Then, which combines it with the stored values; translation edits
// them directly. The storage is either the object's own or the caller's array, so changes made on
// either side show on the other.
constexpr double kRadiansPerDegree = std::numbers::pi / 180;

tagTRANSFORMMATRIX2D Read(const double* v) { return {v[0], v[1], v[2], v[3], v[4], v[5]}; }

void Write(double* v, const tagTRANSFORMMATRIX2D& m) {
  const double values[6] = {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
  std::memcpy(v, values, sizeof values);
}

class COrvMatrix final : public COrvUnknown<IOrvMatrix, IID_IOrvMatrix> {
 public:
  // Reset overwrites whatever a caller's array held with the identity.
  explicit COrvMatrix(double* values) : values_(values ? values : own_) { Reset(); }

  HRESULT GetValues(double** values) override {
    // Hands out the live array, not a copy: writing through it changes the matrix.
    if (values) *values = values_;
    return S_OK;
  }
  HRESULT SetValues(const double* values) override {
    // memmove, since the source may be the very array GetValues handed out.
    std::memmove(values_, values, 6 * sizeof(double));
    return S_OK;
  }
  HRESULT Reset() override {
    Write(values_, {1, 0, 0, 1, 0, 0});
    return S_OK;
  }
  HRESULT Translate(double dx, double dy) override {
    // A translation applied last only adds to the offsets: after a scale by 2, Translate(10, 0)
    // takes x = 3 to 16.
    values_[4] += dx;
    values_[5] += dy;
    return S_OK;
  }
  HRESULT Rotate(double degrees) override { return RotateRad(degrees * kRadiansPerDegree); }
  HRESULT RotateRad(double radians) override {
    tagTRANSFORMMATRIX2D rotation;
    mtMakeRotationMatrixRad(&rotation, nullptr, 0, 0, radians);
    return Then(rotation);
  }
  HRESULT Scale(double sx, double sy) override { return Then({sx, 0, 0, sy, 0, 0}); }
  HRESULT Skew(double ax, double ay) override { return SkewRad(ax * kRadiansPerDegree, ay * kRadiansPerDegree); }
  HRESULT SkewRad(double ax, double ay) override {
    const double tx = ax == 0 ? 0 : std::tan(ax), ty = ay == 0 ? 0 : std::tan(ay);
    // The signs differ by axis: Skew(45, 45) takes (0,10) to (10,10) but (10,0) to (10,-10).
    return Then({1, -ty, tx, 1, 0, 0});
  }
  // The operand is copied before the result is written, so the matrix may be multiplied by its own
  // array.
  HRESULT Multiply(const double* values) override { return Then(Read(values)); }

 private:
  HRESULT Then(const tagTRANSFORMMATRIX2D& step) {
    const tagTRANSFORMMATRIX2D current = Read(values_);
    tagTRANSFORMMATRIX2D product;
    mtCombineTransformMatrix2D(&product, &current, &step);
    Write(values_, product);
    return S_OK;
  }

  double own_[6] = {};
  double* const values_;
};

double Between(const POINT& a, const POINT& b) {
  return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y);
}

}  // namespace

HRESULT mtCreateMatrixOver(IOrvMatrix** out, double* values) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  auto* matrix = new (std::nothrow) COrvMatrix(values);
  if (!matrix) return E_OUTOFMEMORY;
  return matrix->QueryInterface(IID_IOrvMatrix, reinterpret_cast<void**>(out));
}

HRESULT mtCreateMatrix(IOrvMatrix** out) { return mtCreateMatrixOver(out, nullptr); }

// Turn the line onto the x axis about its first point, mirror across that, turn it back.
void mtMakeMirrorMatrix(double* out, double*, int x1, int y1, int x2, int y2) {
  if (!out) return;
  const double angle = mtGetAngleRad(x1, y1, x2, y2);
  tagTRANSFORMMATRIX2D onto, back;
  mtMakeRotationMatrixRad(&onto, &back, x1, y1, angle);
  // Mirrors across the horizontal at y1: with y1 = 10, y = 13 becomes 7.
  const tagTRANSFORMMATRIX2D mirror{1, 0, 0, -1, 0, 2.0 * y1};
  tagTRANSFORMMATRIX2D half, whole;
  // The second argument acts first, as in Then, so the order is back, mirror, onto.
  mtCombineTransformMatrix2D(&half, &back, &mirror);
  mtCombineTransformMatrix2D(&whole, &half, &onto);
  Write(out, whole);
}

int mtMakeRectTrnMatrix(double* out, double* inverse, const RECT* from, const RECT* to) {
  auto ratio = [](LONG to_a, LONG to_b, LONG from_a, LONG from_b) {
    const double target = std::fabs(static_cast<double>(to_b) - to_a);
    const double source = std::fabs(static_cast<double>(from_b) - from_a);
    // The 1 also keeps the inverse's 1 / sx and 1 / sy finite. Extents are absolute, so a flipped
    // rectangle never mirrors.
    return target == 0 || source == 0 ? 1.0 : target / source;
  };
  const double sx = ratio(to->left, to->right, from->left, from->right);
  const double sy = ratio(to->top, to->bottom, from->top, from->bottom);
  // From 10..110 to 50..250, sx is 2 and the offset 50 - 20 = 30, so 10 lands on 50.
  if (out) Write(out, {sx, 0, 0, sy, to->left - sx * from->left, to->top - sy * from->top});
  if (inverse) Write(inverse, {1 / sx, 0, 0, 1 / sy, from->left - to->left / sx, from->top - to->top / sy});
  return 0;
}

int mtIsDegenerateMatrix(const double* values) {
  POINT p[4] = {{0, 0}, {25400, 0}, {25400, 25400}, {0, 25400}};
  const tagTRANSFORMMATRIX2D m = Read(values);
  mtTransformPointInplace(p, 4, &m);
  const double sides = Between(p[0], p[1]) + Between(p[1], p[2]);
  if (sides == 0) return 1;
  // A diagonal nearly as long as two sides means the corners line up; which diagonal depends on
  // the direction of the squeeze, so both are tested. An untouched square gives about 0.71,
  // Scale(1, 0.01) just over 0.99.
  return Between(p[0], p[2]) / sides > 0.99 || Between(p[1], p[3]) / sides > 0.99 ? 1 : 0;
}
