// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/style_shadow.h"

#include <cmath>
#include <cstdlib>

#include "kba/vector/geometry/matrix_object.h"
#include "kba/vector/styles/style_records_layout.h"
#include "platform/com/hresult.h"

namespace {

// Composes a shadow's matrix in the caller's own storage: a matrix object laid over it appends the
// slant, then the offset. The shadow data is read by byte offset, and bytes 8 to 15 hold two
// integers or two floats depending on the relative-offsets flag. This constant turns a sine into a
// cosine, as sin(slant + pi/2) = cos(slant).
constexpr double kHalfPi = 1.5707963267948966;

}  // namespace

HRESULT shadowPrepareMatrix(const void* shadow, const RECT* bounds, tagTRANSFORMMATRIX2D* matrix) {
  if (!shadow || !bounds || !matrix) return E_INVALIDARG;
  // Saved before the matrix object is laid over the same storage, so it can be put back before
  // steps are added.
  const tagTRANSFORMMATRIX2D held = *matrix;
  IOrvMatrix* steps = nullptr;
  const HRESULT made = mtCreateMatrixOver(&steps, &matrix->m11);
  if (FAILED(made)) return made;
  *matrix = held;  // the steps come after what the matrix held
  const uint32_t flags = RecordGet<uint32_t>(shadow, 4);
  const double width = std::abs(static_cast<double>(bounds->right) - bounds->left);
  const double height = std::abs(static_cast<double>(bounds->bottom) - bounds->top);
  double dx = RecordGet<int32_t>(shadow, 8);
  double dy = RecordGet<int32_t>(shadow, 12);
  if (flags & kShadowRelativeOffsets) {
    // Width 200 and fraction 0.256 give trunc(51.2) = 51; -0.256 gives -51.
    dx = std::trunc(width * RecordGet<float>(shadow, 8));
    dy = std::trunc(height * RecordGet<float>(shadow, 12));
  }
  const float slant = RecordGet<float>(shadow, 16);
  if (slant != 0) {
    // The height is scaled by the slant's cosine; a flat object keeps its (zero) height.
    const double cosine = height > 0 ? std::sin(slant + kHalfPi) * height / height : std::sin(slant + kHalfPi);
    // With the bottom left corner at the origin, scaling and skewing leave it in place.
    steps->Translate(-bounds->left, -bounds->bottom);
    steps->Scale(1, cosine);
    steps->SkewRad(slant, 0);
    steps->Translate(bounds->left, bounds->bottom);
  }
  steps->Translate(dx, dy);
  steps->Release();
  return S_OK;
}
