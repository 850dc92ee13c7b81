// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/resize.h"

#include <algorithm>

#include "kba/imageops/grey_palette.h"
#include "kba/imageops/ipl/float_mode.h"
#include "kba/imageops/ipl/ipl_memory.h"
#include "kba/imageops/kim/true_color.h"
#include "kba/imageops/transparency.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/compositing.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/image_object.h"
#include "kba/kim_resample.h"
#include "kba/runtime.h"
#include "platform/ipp/ippi.h"
#include "platform/win/activation_context.h"

namespace {

// Scales pictures with the image primitives or the filters' resampler, and builds resized copies
// with transparency on top of that. IPLResize and IPLResizeAlpha go through ResizeRegions, while
// IPLResizeROI works out its own rectangle and scale; both ways fill a Geometry for ResizeByDepth,
// which picks the primitive for the sample layout and lets Run call it. IPLResizeTransparent
// resizes colours and opacity in separate IPLResize calls and joins them afterwards. The mode is
// adjusted on the way, and the order of those adjustments decides which method runs.
constexpr int kSmoothEdgeMode = 16;
constexpr int kFilterModes = 10;

// The primitives' interpolation code of a mode; the smooth-edge flag makes the whole value
// unknown to the table, so it gives linear.
int InterpolationOf(int mode) {
  switch (mode) {
    case 0: return IPPI_INTER_NN;
    case 2: return IPPI_INTER_CUBIC;
    case 3: return IPPI_INTER_SUPER;
    default: return IPPI_INTER_LINEAR;
  }
}

// Supersampling only when both directions shrink; otherwise cubic, keeping the smooth-edge flag.
int SupersampleOnlyShrinking(int mode, bool shrinks_both) {
  // Mode 3 becomes 2 and 19 becomes 18. Shrinking 100 x 100 to 50 x 100 already counts as not
  // shrinking both ways.
  if ((mode == 3 || mode == 3 + kSmoothEdgeMode) && !shrinks_both) return (mode & kSmoothEdgeMode) | 2;
  return mode;
}

// Rectangles are in pixels with row 0 the first in memory. A factor is destination size over
// source size, and a shift is added after scaling, in destination pixels: x' = x * x_factor +
// x_shift.
struct Geometry {
  IppiRect source;
  IppiRect destination;
  double x_factor;
  double y_factor;
  double x_shift;
  double y_shift;
  int interpolation;
};

// T and channels must describe the same layout as the primitive passed in, because the pixel
// pointers are cast to T and the scratch buffer is sized by channels. The full source size goes
// along with the rectangle g.source inside it. Any status other than ippStsNoErr, warnings
// included, counts as failure.
template <typename T, typename Resize>
bool Run(Resize resize, HIMAGE source, HIMAGE destination, const Geometry& g, int channels) {
  int size = 0;
  if (ippiResizeGetBufSize(g.source, g.destination, channels, g.interpolation, &size) != ippStsNoErr) return false;
  const IplBlock buffer(static_cast<Ipp8u*>(iplMalloc(size)));
  const IppiSize source_size{KIMWidth(source), KIMHeight(source)};
  return resize(reinterpret_cast<const T*>(KIMGetBits(source)), source_size, KIMGetScanBytes(source), g.source,
                reinterpret_cast<T*>(KIMGetBits(destination)), KIMGetScanBytes(destination), g.destination,
                g.x_factor, g.y_factor, g.x_shift, g.y_shift, g.interpolation, buffer.get()) == ippStsNoErr;
}

// One resize by depth; colour depths only when `colour` is set.
bool ResizeByDepth(HIMAGE source, HIMAGE destination, const Geometry& g, bool colour) {
  const kp::ActivationContextScope context;
  const Kba::ErFaultGuard guard(Kba::EAVImageLibrary);
  // Only the source's depth is looked at, so callers must have made sure that the destination has
  // the same one. 16 bits per pixel means one 16-bit sample here, not packed colour.
  switch (KIMbpp(source)) {
    case 8: return Run<Ipp8u>(ippiResizeSqrPixel_8u_C1R, source, destination, g, 1);
    case 16: return Run<Ipp16u>(ippiResizeSqrPixel_16u_C1R, source, destination, g, 1);
    case 24: return colour && Run<Ipp8u>(ippiResizeSqrPixel_8u_C3R, source, destination, g, 3);
    case 48: return colour && Run<Ipp16u>(ippiResizeSqrPixel_16u_C3R, source, destination, g, 3);
    default: return false;
  }
}

bool Between(int value, int high) { return value >= 1 && value <= high; }

// The filters' high-quality resampler, whole source into whole destination.
bool FilterResample(HIMAGE source, HIMAGE destination, int mode) {
  return J58ResizeImage(source, destination, mode, nullptr, nullptr) != 0;
}

// Returns 1 or 0 and takes the sizes in the interleaved order of the public functions: width pair
// first, then height pair, destination before source in each.
int ResizeRegions(HIMAGE source, HIMAGE destination, int destination_width, int source_width,
                  int destination_height, int source_height, int mode, bool colour) {
  // Has to come before the next step, which would turn a same-size mode 3 into cubic instead of a
  // plain copy.
  if (mode == 3 && destination_width == source_width && destination_height == source_height) mode = 0;
  mode = SupersampleOnlyShrinking(mode, destination_width < source_width && destination_height < source_height);
  // Tested before the depths are compared, since an 8-bit source with a 32-bit destination would
  // be refused there. The smooth-edge flag alone is 16 and so above the limit: mode 17 takes the
  // resampler as well. On this path the four sizes no longer limit the area.
  if ((colour && KIMbpp(source) == 8 && KIMbpp(destination) == 32) || mode >= kFilterModes) {
    return FilterResample(source, destination, mode) ? 1 : 0;
  }
  if (KIMbpp(source) != KIMbpp(destination) || !KIMGetBits(source) || !KIMGetBits(destination) ||
      !Between(destination_width, KIMWidth(destination)) || !Between(destination_height, KIMHeight(destination)) ||
      !Between(source_width, KIMWidth(source)) || !Between(source_height, KIMHeight(source))) {
    return 0;
  }
  // The scale comes from the whole pictures, not from the region sizes: from 200 columns to 100
  // the factor is 0.5, so a source region 50 wide yields 25 columns. Both regions start at the
  // origin, hence no shift.
  const Geometry g{{0, 0, source_width, source_height},
                   {0, 0, destination_width, destination_height},
                   static_cast<double>(KIMWidth(destination)) / KIMWidth(source),
                   static_cast<double>(KIMHeight(destination)) / KIMHeight(source),
                   0.0,
                   0.0,
                   InterpolationOf(mode)};
  return ResizeByDepth(source, destination, g, colour) ? 1 : 0;
}

}  // namespace

// The four sizes are plain ints in pairs, so swapped arguments compile without a word.
int IPLResize(HIMAGE source, HIMAGE destination, int destination_width, int source_width, int destination_height,
              int source_height, int mode, int transfer) {
  if (!source || !destination) return 0;
  const IplFloatingPointScope floating_point;
  const int result = ResizeRegions(source, destination, destination_width, source_width, destination_height,
                                   source_height, mode, true);
  // Runs whatever the result is, so the extended data may be carried over even when 0 is returned.
  if (transfer) KimTransferExtendedData(source, destination, 0, 0, 0, 0, 0);
  return result;
}

int IPLResize(HIMAGE source, HIMAGE destination, int width, int height, int mode, int transfer) {
  return IPLResize(source, destination, width, KIMWidth(source), height, KIMHeight(source), mode, transfer);
}

// With colour off, 24 and 48 bits are refused in ResizeByDepth, and the 8-to-32-bit route to the
// resampler is closed; modes from 10 up still take it.
int IPLResizeAlpha(HIMAGE source, HIMAGE destination, int destination_width, int source_width,
                   int destination_height, int source_height, int mode) {
  if (!source || !destination) return 0;
  const IplFloatingPointScope floating_point;
  return ResizeRegions(source, destination, destination_width, source_width, destination_height, source_height,
                       mode, false);
}

int IPLResizeAlpha(HIMAGE source, HIMAGE destination, int width, int height, int mode) {
  return IPLResizeAlpha(source, destination, width, KIMWidth(source), height, KIMHeight(source), mode);
}

// The rectangle counts rows from the top and includes its right and bottom edges. It is clipped to
// the source, then turned into memory order. For a source of 100 x 80 and the rectangle (10, 20,
// 59, 49), width is 50, height 30, y 30 and region_height 31; a 100 x 60 destination gives factors
// of 2 and shifts of -20 and -60.
int IPLResizeROI(HIMAGE source, HIMAGE destination, RECT rectangle, int mode, int transfer, float scale) {
  if (!source || !destination) return 0;
  const IplFloatingPointScope floating_point;
  const int source_width = KIMWidth(source);
  const int source_height = KIMHeight(source);
  const int left = std::max<int>(rectangle.left, 0);
  const int top = std::max<int>(rectangle.top, 0);
  const int right = std::min<int>(rectangle.right, source_width - 1);
  const int bottom = std::min<int>(rectangle.bottom, source_height - 1);
  // 64 bits, because a rectangle far outside the picture can leave right and left so far apart
  // that an int difference would overflow.
  const int64_t width = static_cast<int64_t>(right) - left + 1;
  const int64_t height = static_cast<int64_t>(bottom) - top + 1;
  const int destination_width = KIMWidth(destination);
  const int destination_height = KIMHeight(destination);
  // Equal sizes drop the smooth-edge flag too, as the whole mode is replaced.
  if (destination_width == width && destination_height == height) mode = 0;
  if (KIMbpp(source) != KIMbpp(destination) || width < 1 || height < 1 || width > source_width ||
      height > source_height || destination_width < 1 || destination_height < 1 || !KIMGetBits(source) ||
      !KIMGetBits(destination)) {
    return 0;
  }
  mode = SupersampleOnlyShrinking(mode, destination_width < width && destination_height < height);
  // Modes 16 to 19 all come out of the table as linear, and the flag is then added to that. Modes
  // from 10 up do not reach the filters' resampler from here.
  int interpolation = InterpolationOf(mode);
  if (mode & kSmoothEdgeMode) interpolation |= IPPI_SMOOTH_EDGE;
  // The rectangle's bottom row in memory order; one more row above it when the picture has it.
  const int y = source_height - bottom - 1;
  const int region_height = static_cast<int>(height) + (y + height < source_height - 1 ? 1 : 0);
  double x_factor = static_cast<double>(destination_width) / width;
  double y_factor = static_cast<double>(destination_height) / height;
  // A scale counts source pixels per destination pixel: 2.0 gives factors of 0.5, whatever the
  // destination's size.
  if (scale != 0.0f) x_factor = y_factor = 1.0f / scale;
  // Checked again on the final factors, since a given scale can enlarge although the sizes shrink:
  // 0.5 gives factors of 2.
  if ((interpolation & ~IPPI_SMOOTH_EDGE) == IPPI_INTER_SUPER && (x_factor >= 1.0 || y_factor >= 1.0)) {
    interpolation = (interpolation & IPPI_SMOOTH_EDGE) | IPPI_INTER_CUBIC;
  }
  // The shifts cancel the rectangle's origin, so that source column left and row y land on
  // destination pixel (0, 0).
  const Geometry g{{left, y, static_cast<int>(width), region_height},
                   {0, 0, destination_width, destination_height},
                   x_factor,
                   y_factor,
                   -left * x_factor,
                   -y * y_factor,
                   interpolation};
  const int result = ResizeByDepth(source, destination, g, true) ? 1 : 0;
  if (transfer) KimTransferExtendedData(source, destination, 0, 0, 0, 0, 0);
  return result;
}

namespace {

// The image's transparency as an 8-bit opacity image of its size with one reference, or 0.
HIMAGE OpacityOf(HIMAGE image) {
  if (!KIMIsImageTransparent(image)) return 0;
  int owned = 0;
  HIMAGE alpha = KimGetTransparencyAsAlpha(image, 1, &owned);
  // When owned stays 0 the alpha image is not ours to change or delete, so one created from it
  // takes its place; the caller can then delete the result in either case.
  if (alpha && !owned) alpha = KIMCreateImageFrom(alpha, 1);
  if (!alpha) return 0;
  KimInitAlphaPalette(alpha);
  // An opacity image of another size cannot be matched pixel by pixel; returning 0 makes the
  // caller treat the picture as opaque.
  if (KIMWidth(alpha) != KIMWidth(image) || KIMHeight(alpha) != KIMHeight(image)) {
    KIMDeleteImage(alpha);
    return 0;
  }
  return alpha;
}

// Palette pictures other than grey go to true colour because interpolation would mix indices:
// halfway between entries 3 and 7 lies entry 5, whose colour need not resemble either. The flag is
// set when there is an opacity image, since ResizeWithOpacity may write into this picture, while
// ResizeOpaque only reads it.
HIMAGE WorkingCopy(HIMAGE image, bool copy) {
  const int bits = KIMbpp(image);
  if (bits == 48 || bits == 24 || bits == 16 || (bits == 8 && KimIsGrey8(image))) {
    return KIMCreateImageFrom(image, copy ? 0 : 1);
  }
  return KimMakeTrueColor(image, -1);
}

// White at opacity 255 beside black at 0 would average to grey 128 at opacity 128. Premultiplied,
// the colour 128 divided by 128/255 returns to 255. At unchanged size nothing is mixed, so both
// steps and their rounding are skipped.
HIMAGE ResizeWithOpacity(HIMAGE working, HIMAGE alpha, int width, int height, int mode, int plain) {
  const bool premultiply = width != KIMWidth(working) || height != KIMHeight(working);
  if (premultiply) Kba::InplacePremultiplyAlpha(working, alpha);
  KimImageRef result(KimCreateImageEx(width, height, KIMbpp(working), 0, plain));
  KimImageRef result_alpha(KimCreateImageEx(width, height, KIMbpp(alpha), 0, plain));
  if (!result || !result_alpha) return 0;
  if (KIMbpp(result_alpha.Get()) == 8) KimInitAlphaPalette(result_alpha.Get());
  if (IPLResize(working, result.Get(), width, height, mode, 1) != 1 ||
      IPLResize(alpha, result_alpha.Get(), width, height, mode, 1) != 1) {
    return 0;
  }
  if (premultiply) Kba::InplaceDemultiplyAlpha(result.Get(), result_alpha.Get());
  // The picture takes over the opacity image only on success, so the reference is let go after
  // this test; on failure both references still release their images.
  if (!KIMSetImageTransparentEx(result.Get(), result_alpha.Get())) return 0;
  result_alpha.Detach();
  return result.Detach();
}

// The new picture leaves its reference only when the resize reports 1; otherwise it is released on
// return.
HIMAGE ResizeOpaque(HIMAGE working, int width, int height, int mode, int plain) {
  KimImageRef result(KimCreateImageEx(width, height, KIMbpp(working), 0, plain));
  if (!result) return 0;
  if (KIMbpp(result.Get()) == 8) KimInitAlphaPalette(result.Get());
  return IPLResize(working, result.Get(), width, height, mode, 1) == 1 ? result.Detach() : 0;
}

}  // namespace

HIMAGE IPLResizeTransparent(HIMAGE image, int width, int height, int mode) {
  if (!image || width <= 0 || height <= 0) return 0;
  const KimImageRef alpha(OpacityOf(image));
  const int plain = KIMGetBitmap(image) ? 0 : 1;
  const KimImageRef working(WorkingCopy(image, static_cast<bool>(alpha)));
  if (!working) return 0;
  return alpha ? ResizeWithOpacity(working.Get(), alpha.Get(), width, height, mode, plain)
               : ResizeOpaque(working.Get(), width, height, mode, plain);
}
