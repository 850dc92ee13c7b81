// SPDX-License-Identifier: GPL-3.0-or-later
// A native filter plug-in of the tests' own. Its filters are declared in the ".pipl" section, one
// PiPL entry each, and each names its entry point:
//   Invert     inverts the whole rectangle in one go, checking the row length it was given; tells
//              progress once; 48-bit capable.
//   Tiles      inverts in bands of 16 rows that reach 10 pixels past the right edge, checking
//              that the host gave zeros there.
//   Cancel     answers "the user cancelled" to start; Refuse the same to parameters.
//   Throws     raises an exception while working, and in its about box.
//   Escape     asks the abort test until it answers true, then cancels; an error if it never does.
//   Unnamed    declares no entry point.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "kba/kpi_filter_record.h"

// clang-format off
asm(R"pipl(
  .section .pipl, "a"
  .balign 4

  .macro property key
    .ascii "MIB8"
    .ascii "\key"
    .long 0
    .long .Lend\@ - .Lbegin\@
  .Lbegin\@:
  .endm

  .macro pascal key, text
    .ascii "MIB8"
    .ascii "\key"
    .long 0
    .long .Lend\@ - .Lbegin\@
  .Lbegin\@:
    .byte .Lend\@ - .Lbegin\@ - 1
    .ascii "\text"
  .Lend\@:
    .fill (4 - ((.Lend\@ - .Lbegin\@) & 3)) & 3, 1, 0
  .endm

  .macro zeroended key, text
    .ascii "MIB8"
    .ascii "\key"
    .long 0
    .long .Lend\@ - .Lbegin\@
  .Lbegin\@:
    .asciz "\text"
  .Lend\@:
    .fill (4 - ((.Lend\@ - .Lbegin\@) & 3)) & 3, 1, 0
  .endm

  .macro filter id, count
    .ascii "PiPL"
    .long 0
    .long \id
    .long .Lfilter_end\id - .Lfilter\id
  .Lfilter\id:
    .short 1
    .long 0
    .long \count
  .endm

  .macro filter_end id
  .Lfilter_end\id:
    .balign 4
  .endm

  filter 16000, 4
  pascal gtac, "Kelvo tests"
  pascal eman, "Invert"
  zeroended 68xw, "InvertFilter"
  zeroended lbne, "in (PSHOP_ImageMode == RGBMode || PSHOP_ImageMode == RGB48Mode)"
  filter_end 16000

  filter 16001, 3
  pascal gtac, "Kelvo tests"
  pascal eman, "Tiles"
  zeroended 68xw, "TilesFilter"
  filter_end 16001

  filter 16002, 3
  pascal gtac, "Kelvo tests"
  pascal eman, "Cancel"
  zeroended 68xw, "CancelFilter"
  filter_end 16002

  filter 16003, 3
  pascal gtac, "Kelvo tests"
  pascal eman, "Refuse"
  zeroended 68xw, "RefuseFilter"
  filter_end 16003

  filter 16004, 3
  pascal gtac, "Kelvo tests"
  pascal eman, "Throws"
  zeroended 68xw, "ThrowingFilter"
  filter_end 16004

  filter 16005, 3
  pascal gtac, "Kelvo tests"
  pascal eman, "Escape"
  zeroended 68xw, "EscapeFilter"
  filter_end 16005

  filter 16006, 2
  pascal gtac, "Kelvo tests"
  pascal eman, "Unnamed"
  filter_end 16006

  .previous
)pipl");
// clang-format on

namespace {

constexpr int16_t kError = 7;

// The largest value the filter sees: 255 for 8-bit planes, 32768 for 16-bit ones.
int Top(const KPIFilterRecord& f) { return f.imageMode == kKPIModeRGB48 ? 32768 : 255; }
int ValueBytes(const KPIFilterRecord& f) { return f.imageMode == kKPIModeRGB48 ? 2 : 1; }

void AskFor(KPIFilterRecord& f, const KPIRect& r) {
  f.inRect = f.outRect = r;
  f.inLoPlane = f.outLoPlane = 0;
  f.inHiPlane = f.outHiPlane = 2;
}

void AskForNothing(KPIFilterRecord& f) { f.inRect = f.outRect = f.maskRect = KPIRect{}; }

// out = top - in over the buffers' rectangle; `outsideFrom` is the first column of the
// rectangle beyond the picture, whose input must be 0. False when it is not.
bool Invert(const KPIFilterRecord& f, int outsideFrom) {
  const int width = f.outRect.right - f.outRect.left, bytes = ValueBytes(f);
  for (int y = 0; y < f.outRect.bottom - f.outRect.top; ++y) {
    const auto* in = static_cast<const uint8_t*>(f.inData) + static_cast<int64_t>(y) * f.inRowBytes;
    auto* out = static_cast<uint8_t*>(f.outData) + static_cast<int64_t>(y) * f.outRowBytes;
    for (int i = 0; i < width * 3; ++i) {
      uint16_t v = 0;
      std::memcpy(&v, in + i * bytes, bytes);
      if (f.inRect.left + i / 3 >= outsideFrom && v != 0) return false;
      const uint16_t inverted = static_cast<uint16_t>(Top(f) - v);
      std::memcpy(out + i * bytes, &inverted, bytes);
    }
  }
  return true;
}

}  // namespace

#define KELVO_FILTER extern "C" __attribute__((visibility("default"))) void

KELVO_FILTER InvertFilter(int16_t selector, void* parameters, intptr_t* /*data*/, int16_t* result) {
  auto& f = *static_cast<KPIFilterRecord*>(parameters);
  if (selector == kKPISelectorStart) AskFor(f, f.filterRect);
  if (selector != kKPISelectorContinue) return;
  const int width = f.filterRect.right - f.filterRect.left;
  if (f.inRowBytes != width * 3 * ValueBytes(f) || f.outRowBytes != f.inRowBytes || !Invert(f, f.imageSize.h)) {
    *result = kError;
    return;
  }
  f.progressProc(1, 1);
  AskForNothing(f);
}

KELVO_FILTER TilesFilter(int16_t selector, void* parameters, intptr_t* /*data*/, int16_t* result) {
  auto& f = *static_cast<KPIFilterRecord*>(parameters);
  const auto band = [&f](int top) {
    return KPIRect{top, 0, std::min(top + 16, f.imageSize.v), f.imageSize.h + 10};
  };
  if (selector == kKPISelectorStart) AskFor(f, band(0));
  if (selector != kKPISelectorContinue) return;
  if (!Invert(f, f.imageSize.h)) {
    *result = kError;
    return;
  }
  if (f.outRect.bottom >= f.imageSize.v) {
    AskForNothing(f);
  } else {
    AskFor(f, band(f.outRect.bottom));
  }
}

KELVO_FILTER CancelFilter(int16_t selector, void* /*parameters*/, intptr_t* /*data*/, int16_t* result) {
  if (selector == kKPISelectorStart) *result = kKPIUserCancelled;
}

KELVO_FILTER RefuseFilter(int16_t selector, void* /*parameters*/, intptr_t* /*data*/, int16_t* result) {
  if (selector == kKPISelectorParameters) *result = kKPIUserCancelled;
}

KELVO_FILTER ThrowingFilter(int16_t selector, void* parameters, intptr_t* /*data*/, int16_t* /*result*/) {
  auto& f = *static_cast<KPIFilterRecord*>(parameters);
  if (selector == kKPISelectorStart) AskFor(f, f.filterRect);
  if (selector == kKPISelectorContinue || selector == kKPISelectorAbout) throw std::runtime_error("broken filter");
}

KELVO_FILTER EscapeFilter(int16_t selector, void* parameters, intptr_t* /*data*/, int16_t* result) {
  auto& f = *static_cast<KPIFilterRecord*>(parameters);
  if (selector == kKPISelectorStart) AskFor(f, KPIRect{0, 0, 1, 1});
  if (selector != kKPISelectorContinue) return;
  for (int i = 0; i < 100; ++i) {
    if (f.abortProc()) {
      *result = kKPIUserCancelled;
      return;
    }
  }
  *result = kError;
}
