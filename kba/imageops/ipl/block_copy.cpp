// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/block_copy.h"

#include <algorithm>
#include <utility>

#include "kba/imageops/ipl/arithmetic.h"
#include "kba/imageops/ipl/export_codes.h"
#include "kba/imageops/ipl/export_frame.h"
#include "kba/imageops/ipl/float_mode.h"
#include "kba/imageops/kim/fills.h"
#include "kba/kim_fills.h"
#include "kba/kim/fast_memory.h"

namespace {

RECT Sorted(const RECT& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

// Both pictures must exist and share one depth that KimBppToIplFormat accepts, so 4 bits per pixel
// is refused. The channels and depth variables only receive its outputs.
bool Usable(HIMAGE source, HIMAGE destination) {
  int channels = 0, depth = 0;
  return source && destination && KIMbpp(source) == KIMbpp(destination) &&
         KimBppToIplFormat(KIMbpp(source), &channels, &depth);
}

// The two pictures with regions from their rectangles, through `operation` (source header,
// destination header), in the error mode of the copies.
template <typename Operation>
int Framed(HIMAGE source, HIMAGE destination, const RECT& s, const RECT& d, Operation operation) {
  const IplErrorModeScope error_mode(2);
  IplImageFrame from(source), to(destination);
  // SetRegion also fails for a frame without a header, so a picture without pixels ends here with
  // 0 and the operation never runs.
  if (!from.SetRegion(s) || !to.SetRegion(d)) return 0;
  return IplRunExport({&from, &to}, [&] { operation(from.Get(), to.Get()); });
}

// The AND with 0 clears the destination region, and adding the source to those zeros leaves
// exactly the source values. The source is read only after the clear, so it must not share pixels
// with the destination region. An error status from the first step skips the second and reaches
// IplRunExport.
void CopyRegion(IplImage* source, IplImage* destination) {
  iplAndS(source, destination, 0);
  if (ownGetErrStatus() == 0) iplAdd(source, destination, destination);
}

}  // namespace

int IPLBlt(HIMAGE source, HIMAGE destination, int x, int y) {
  const IplFloatingPointScope floating_point;
  if (!Usable(source, destination)) return 0;
  const int64_t w = KIMWidth(source), h = KIMHeight(source);
  // The far edges are computed in 64 bits and tested before they are narrowed to LONG. Unlike
  // IPLBlt2, this form does not clip the rectangle itself.
  if (x + w - 1 > INT32_MAX || y + h - 1 > INT32_MAX) return 0;
  const RECT s{0, 0, static_cast<LONG>(w - 1), static_cast<LONG>(h - 1)};
  const RECT d{x, y, static_cast<LONG>(x + w - 1), static_cast<LONG>(y + h - 1)};
  return Framed(source, destination, s, d, CopyRegion);
}

int IPLBlt2(HIMAGE source, HIMAGE destination, const RECT& sourceRect, const RECT& destinationRect) {
  const IplFloatingPointScope floating_point;
  if (!Usable(source, destination)) return 0;
  RECT s = Sorted(sourceRect), d = Sorted(destinationRect);
  const LONG width = KIMWidth(destination), height = KIMHeight(destination);
  // This test comes before the check of the source rectangle, so a destination wholly outside
  // gives 1 even when the source rectangle would be refused.
  if (d.left >= width || d.top >= height || d.right < 0 || d.bottom < 0) return 1;
  if (s.left < 0 || s.top < 0 || s.right >= KIMWidth(source) || s.bottom >= KIMHeight(source)) return 0;
  // The source edge must move before d.left is reset. With d.left = -3 and s.left = 10, the copy
  // starts at source column 13 and destination column 0.
  if (d.left < 0) s.left -= d.left, d.left = 0;
  if (d.top < 0) s.top -= d.top, d.top = 0;
  // For a width of 100 and d.right = 104, both right edges move back by 5 and d.right becomes 99.
  if (d.right >= width) s.right -= d.right - (width - 1), d.right = width - 1;
  if (d.bottom >= height) s.bottom -= d.bottom - (height - 1), d.bottom = height - 1;
  // A source rectangle smaller than the part cut off ends up with crossed edges, which means there
  // is nothing left to copy.
  if (s.left > s.right || s.top > s.bottom) return 1;
  return Framed(source, destination, s, d, CopyRegion);
}

int IPLNot2(HIMAGE source, HIMAGE destination, const RECT& destinationRect, const RECT& sourceRect) {
  const IplFloatingPointScope floating_point;
  if (!Usable(source, destination)) return 0;
  // The rectangles need no sorting here because SetRegion takes the smaller and larger edge
  // itself.
  return Framed(source, destination, sourceRect, destinationRect, ownNot);
}

int IPLImageFillByColor(HIMAGE image, HIMAGE mask, COLORREF colour) {
  const IplFloatingPointScope floating_point;
  if (!image) return 1;
  if (mask) return KIMImageFillByColor(image, mask, colour), 1;
  switch (KIMbpp(image)) {
    case 24:
    case 48: KIMFillImageByRGBColor(image, colour); break;
    case 16:
    case 8:
    case 1:
      // One fill covers the whole pixel block. A low byte of 0x12 makes each 16-bit sample 0x1212,
      // and at 1 bit per pixel each bit of the byte sets one pixel of every eight.
      if (BYTE* bits = KIMGetBits(image)) KimFastMemSet(bits, static_cast<int>(colour & 0xFF), KIMSizeImage(image));
      break;
    default: break;
  }
  return 1;
}
