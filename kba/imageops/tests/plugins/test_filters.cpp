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
//   Services   checks the parameter block, the handle and buffer suites, and paints the picture
//              in the colour that the colour services bring from the caller.
//   Sampled    reads the top-left quarter's worth of the picture at half resolution and writes it
//              into the top-left quarter.
//   Mask       writes the mask's value into every plane, asking for the mask at full resolution.
//   Display    draws the picture's top-left 3 by 2 pixels through the host's display service into
//              the caller's device context (KelvoTestDisplayTarget), interleaved at column 1, row 1
//              and as planes at column 5, row 1, and tries a 48-bit map at row 4; it keeps the
//              three answers in KelvoTestDisplayAnswers and leaves the picture as it was.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "kba/kpi_filter_record.h"
#include "tests/support/pipl_section.h"

// clang-format off
asm(R"pipl(
  .section .pipl, "a"
  .balign 4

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

  filter 16007, 3
  pascal gtac, "Kelvo tests"
  pascal eman, "Services"
  zeroended 68xw, "ServicesFilter"
  filter_end 16007

  filter 16008, 3
  pascal gtac, "Kelvo tests"
  pascal eman, "Sampled"
  zeroended 68xw, "SampledFilter"
  filter_end 16008

  filter 16009, 3
  pascal gtac, "Kelvo tests"
  pascal eman, "Mask"
  zeroended 68xw, "MaskFilter"
  filter_end 16009

  filter 16010, 3
  pascal gtac, "Kelvo tests"
  pascal eman, "Display"
  zeroended 68xw, "DisplayFilter"
  filter_end 16010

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

namespace {

// Whether the block holds what the host promises before the first selector.
bool RecordHolds(const KPIFilterRecord& f) {
  return f.hostSig == kKPIHostSignature && f.planes == 3 && f.imageMode == kKPIModeRGB && f.maxSpace == 1000000 &&
         f.backColor == 0 && f.foreColor == 0xFFFFFFFF && f.filterCase == 1 && f.inColumnBytes == 3 &&
         f.inPlaneBytes == 1 && f.imageSize.v == f.wholeSize.v && f.imageSize.h == f.wholeSize.h &&
         f.parameters == nullptr && f.supportsPadding && f.inputPadding == -3 && f.platformData;
}

bool HandlesHold(const KPIHandleProcs& h) {
  KPIHandle handle = h.newHandle(0);
  if (!handle || h.getSize(handle) != 4) return false;
  if (h.setSize(handle, 100) != 0 || h.getSize(handle) != 100) return false;
  const auto* data = static_cast<const uint8_t*>(h.lockHandle(handle, 0));
  for (int i = 0; i < 100; ++i) {
    if (data[i] != 0) return false;
  }
  h.disposeHandle(handle);
  return h.newHandle(-1) == nullptr && h.lockHandle(nullptr, 0) != nullptr;
}

bool BuffersHold(const KPIBufferProcs& b) {
  void* buffer = nullptr;
  if (b.allocate(1000, &buffer) != 0 || b.lock(buffer, 0) != buffer || b.space() != 1000000) return false;
  b.free(buffer);
  return true;
}

// The caller's chosen colour, after the special foreground colour was asked for too; the
// services refuse to sample a point.
bool ChooseColour(const KPIFilterRecord& f, int16_t colour[3]) {
  KPIColorServicesInfo info{};
  info.infoSize = sizeof(info);
  info.selector = 2;
  if (f.colorServices(&info) != -1) return false;
  info.selector = 3;
  info.colorComponents[0] = 0;
  if (f.colorServices(&info) != 0) return false;
  info.selector = 0;
  if (f.colorServices(&info) != 0) return false;
  std::memcpy(colour, info.colorComponents, 3 * sizeof(int16_t));
  return true;
}

}  // namespace

KELVO_FILTER ServicesFilter(int16_t selector, void* parameters, intptr_t* /*data*/, int16_t* result) {
  auto& f = *static_cast<KPIFilterRecord*>(parameters);
  static int16_t colour[3];
  if (selector == kKPISelectorParameters && !RecordHolds(f)) *result = 10;
  if (selector == kKPISelectorPrepare && !(HandlesHold(*f.handleProcs) && BuffersHold(*f.bufferProcs))) *result = 11;
  if (selector == kKPISelectorStart) {
    if (!ChooseColour(f, colour)) *result = 12;
    f.outRect = f.filterRect;
    f.outLoPlane = 0;
    f.outHiPlane = 2;
  }
  if (selector != kKPISelectorContinue) return;
  for (int y = 0; y < f.outRect.bottom - f.outRect.top; ++y) {
    auto* out = static_cast<uint8_t*>(f.outData) + static_cast<int64_t>(y) * f.outRowBytes;
    for (int x = 0; x < f.outRect.right - f.outRect.left; ++x) {
      for (int plane = 0; plane < 3; ++plane) out[3 * x + plane] = static_cast<uint8_t>(colour[plane]);
    }
  }
  AskForNothing(f);
}

KELVO_FILTER SampledFilter(int16_t selector, void* parameters, intptr_t* /*data*/, int16_t* /*result*/) {
  auto& f = *static_cast<KPIFilterRecord*>(parameters);
  if (selector == kKPISelectorStart) {
    AskFor(f, KPIRect{0, 0, f.imageSize.v / 2, f.imageSize.h / 2});
    f.inputRate = 2 << 16;
  }
  if (selector != kKPISelectorContinue) return;
  for (int y = 0; y < f.outRect.bottom - f.outRect.top; ++y) {
    std::memcpy(static_cast<uint8_t*>(f.outData) + static_cast<int64_t>(y) * f.outRowBytes,
                static_cast<const uint8_t*>(f.inData) + static_cast<int64_t>(y) * f.inRowBytes, f.outRowBytes);
  }
  AskForNothing(f);
}

KELVO_FILTER MaskFilter(int16_t selector, void* parameters, intptr_t* /*data*/, int16_t* result) {
  auto& f = *static_cast<KPIFilterRecord*>(parameters);
  if (selector == kKPISelectorStart) {
    f.outRect = f.maskRect = f.filterRect;
    f.outLoPlane = 0;
    f.outHiPlane = 2;
  }
  if (selector != kKPISelectorContinue) return;
  if (!f.maskData) {
    *result = 13;
    return;
  }
  for (int y = 0; y < f.outRect.bottom - f.outRect.top; ++y) {
    auto* out = static_cast<uint8_t*>(f.outData) + static_cast<int64_t>(y) * f.outRowBytes;
    const auto* mask = static_cast<const uint8_t*>(f.maskData) + static_cast<int64_t>(y) * f.maskRowBytes;
    for (int x = 0; x < f.outRect.right - f.outRect.left; ++x) std::memset(out + 3 * x, mask[x], 3);
  }
  AskForNothing(f);
}

extern "C" __attribute__((visibility("default"))) void* KelvoTestDisplayTarget = nullptr;
extern "C" __attribute__((visibility("default"))) int16_t KelvoTestDisplayAnswers[3] = {1, 1, 1};

KELVO_FILTER DisplayFilter(int16_t selector, void* parameters, intptr_t* /*data*/, int16_t* /*result*/) {
  auto& f = *static_cast<KPIFilterRecord*>(parameters);
  if (selector == kKPISelectorStart) AskFor(f, f.filterRect);
  if (selector != kKPISelectorContinue) return;
  const int width = f.inRect.right - f.inRect.left, height = f.inRect.bottom - f.inRect.top;
  const KPIRect part{0, 0, 2, 3};
  const KPIPixelMap interleaved{1, f.inRect, kKPIModeRGB, f.inRowBytes, 3, 1, f.inData};
  KelvoTestDisplayAnswers[0] = f.displayPixels(&interleaved, &part, 1, 1, KelvoTestDisplayTarget);
  std::vector<uint8_t> planes(3 * static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const auto* in = static_cast<const uint8_t*>(f.inData) + static_cast<int64_t>(y) * f.inRowBytes;
    for (int x = 0; x < width * 3; ++x) planes[(x % 3) * width * height + y * width + x / 3] = in[x];
  }
  const KPIPixelMap planar{1, f.inRect, kKPIModeRGB, width, 1, width * height, planes.data()};
  KelvoTestDisplayAnswers[1] = f.displayPixels(&planar, &part, 1, 5, KelvoTestDisplayTarget);
  KPIPixelMap deep = interleaved;
  deep.imageMode = kKPIModeRGB48;
  KelvoTestDisplayAnswers[2] = f.displayPixels(&deep, &part, 4, 1, KelvoTestDisplayTarget);
  for (int y = 0; y < height; ++y) {
    std::memcpy(static_cast<uint8_t*>(f.outData) + static_cast<int64_t>(y) * f.outRowBytes,
                static_cast<const uint8_t*>(f.inData) + static_cast<int64_t>(y) * f.inRowBytes, f.outRowBytes);
  }
  AskForNothing(f);
}
