// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/arithmetic_exports.h"

#include <cstdlib>
#include <optional>

#include "kba/imageops/ipl/arithmetic.h"
#include "kba/imageops/ipl/export_frame.h"
#include "kba/imageops/ipl/float_mode.h"
#include "kba/imageops/ipl/multiply_scale.h"

namespace {

using Operation3 = void (*)(IplImage*, IplImage*, IplImage*);
using Operation2 = void (*)(IplImage*, IplImage*);

// Offers the image arithmetic on picture handles, with 0 returned when the pictures do not fit
// together. ApplyOp3Rect serves three pictures with optional regions and ApplyOp2 two whole ones;
// each checks sizes and formats, wraps the handles in IplImageFrame objects and lets IplRunExport
// call the operation on their IPL images. The exported functions below mainly choose the operation
// and bind its extra numbers in a lambda.
struct Format {
  int channels = 0, depth = 0;
  bool operator==(const Format&) const = default;
};

std::optional<Format> FormatOf(HIMAGE image) {
  Format format;
  // Bits per pixel without an IPL format give an empty optional, which the callers treat as a
  // refusal.
  if (!KimBppToIplFormat(KIMbpp(image), &format.channels, &format.depth)) return std::nullopt;
  return format;
}

SIZE RegionSize(HIMAGE image, const RECT* rect) {
  if (!rect) return {KIMWidth(image), KIMHeight(image)};
  // Both corners belong to the rectangle, so left 10 and right 19 make 10 columns, and swapped
  // corners give the same. The difference is taken in 64 bits so that distant coordinates cannot
  // overflow.
  return {static_cast<LONG>(std::llabs(static_cast<int64_t>(rect->right) - rect->left) + 1),
          static_cast<LONG>(std::llabs(static_cast<int64_t>(rect->bottom) - rect->top) + 1)};
}

int ApplyOp3Rect(HIMAGE a, HIMAGE b, HIMAGE d, const RECT* ra, const RECT* rb, const RECT* rd, Operation3 op) {
  const IplFloatingPointScope floating_point;
  if (!a || !b || !d) return 0;
  const SIZE sa = RegionSize(a, ra), sb = RegionSize(b, rb), sd = RegionSize(d, rd);
  // The regions must agree in size but not in position, and the pictures themselves may differ in
  // size.
  if (sa.cx != sb.cx || sa.cx != sd.cx || sa.cy != sb.cy || sa.cy != sd.cy) return 0;
  const auto fa = FormatOf(a), fb = FormatOf(b), fd = FormatOf(d);
  // Bits per pixel are compared in addition to the formats, so two depths that map to one format
  // would still be refused.
  if (!fa || !fb || !fd || !(*fa == *fb) || !(*fa == *fd) || KIMbpp(a) != KIMbpp(d) || KIMbpp(b) != KIMbpp(d)) {
    return 0;
  }
  IplImageFrame fa_frame(a, 1), fb_frame(b, 1), fd_frame(d, 1);
  // A region is set only where the caller gave a rectangle, and the first one refused ends the
  // call before the operation runs.
  if ((ra && !fa_frame.SetRegion(*ra)) || (rb && !fb_frame.SetRegion(*rb)) || (rd && !fd_frame.SetRegion(*rd))) {
    return 0;
  }
  return IplRunExport({&fa_frame, &fb_frame, &fd_frame},
                      [&] { op(fa_frame.Get(), fb_frame.Get(), fd_frame.Get()); });
}

// Two pictures of one size and bits per pixel (the destination takes the source's format).
bool Pair(HIMAGE s, HIMAGE d) {
  return s && d && KIMWidth(s) == KIMWidth(d) && KIMHeight(s) == KIMHeight(d) && FormatOf(s) &&
         KIMbpp(s) == KIMbpp(d);
}

template <typename Operation>
int ApplyOp2(HIMAGE s, HIMAGE d, Operation op) {
  const IplFloatingPointScope floating_point;
  // The check precedes the frames, so null or unequal pictures are turned away before anything is
  // wrapped.
  if (!Pair(s, d)) return 0;
  IplImageFrame source(s), destination(d);
  return IplRunExport({&source, &destination}, [&] { op(source.Get(), destination.Get()); });
}

}  // namespace

int IPLAdd(HIMAGE a, HIMAGE b, HIMAGE d, const RECT* ra, const RECT* rb, const RECT* rd) {
  return ApplyOp3Rect(a, b, d, ra, rb, rd, iplAdd);
}

int IPLSubtract(HIMAGE a, HIMAGE b, HIMAGE d, const RECT* ra, const RECT* rb, const RECT* rd) {
  return ApplyOp3Rect(a, b, d, ra, rb, rd, iplSubtract);
}

int IPLMultiply(HIMAGE a, HIMAGE b, HIMAGE d, const RECT* ra, const RECT* rb, const RECT* rd) {
  return ApplyOp3Rect(a, b, d, ra, rb, rd, iplMultiplyScale);
}

int IPLAnd(HIMAGE a, HIMAGE b, HIMAGE d) {
  const IplFloatingPointScope floating_point;
  // Matching each source with the destination also makes the sources match each other. There are
  // no rectangles here, so ApplyOp3Rect and its region handling are not used.
  if (!a || !b || !Pair(a, d) || !Pair(b, d)) return 0;
  IplImageFrame fa(a), fb(b), fd(d);
  return IplRunExport({&fa, &fb, &fd}, [&] { iplAnd(fa.Get(), fb.Get(), fd.Get()); });
}

int IPLAddS(HIMAGE s, HIMAGE d, int value) {
  return ApplyOp2(s, d, [value](IplImage* a, IplImage* b) { iplAddS(a, b, value); });
}

int IPLMultiplySScale(HIMAGE s, HIMAGE d, int value) {
  return ApplyOp2(s, d, [value](IplImage* a, IplImage* b) { iplMultiplySScale(a, b, value); });
}

int IPLMultiplyS(HIMAGE s, HIMAGE d, int value) { return IPLMultiplySScale(s, d, value); }

int IPLThreshold(HIMAGE s, HIMAGE d, int level) {
  return ApplyOp2(s, d, [level](IplImage* a, IplImage* b) { iplThreshold(a, b, level); });
}

int IPLErode(HIMAGE s, HIMAGE d, int iterations) {
  return ApplyOp2(s, d, [iterations](IplImage* a, IplImage* b) { iplErode(a, b, iterations); });
}

int IPLSubtractS(HIMAGE s, HIMAGE d, int value, int fromValue) {
  return ApplyOp2(s, d, [value, fromValue](IplImage* a, IplImage* b) { iplSubtractS(a, b, value, fromValue); });
}

// The cast fixes the template argument as a plain function pointer; no lambda is needed because
// ownNot takes no extra number.
int IPLNot(HIMAGE s, HIMAGE d) { return ApplyOp2(s, d, static_cast<Operation2>(ownNot)); }
