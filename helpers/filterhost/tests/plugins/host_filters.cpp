// SPDX-License-Identifier: GPL-3.0-or-later
// A native filter plug-in of the filter host's tests with one filter, built once per kind
// (KELVO_HOST_FILTER):
//   1 invert  inverts the filter rectangle of a 24-bit image in one go and reports its progress
//             as 0, 10, 20, 9 and 200 of 200, with a report of 5 of 0 between them;
//   2 cancel  answers "the user cancelled" to start;
//   3 fail    answers an error to continue;
//   4 colour  paints the filter rectangle in the colour the host's colour services bring.
#include <cstdint>
#include <initializer_list>

#include "kba/kpi_filter_record.h"
#include "tests/support/pipl_section.h"

// clang-format off
asm(R"pipl(
  .section .pipl, "a"
  .balign 4

  filter 17000, 3
  pascal gtac, "Kelvo host tests"
  pascal eman, "Host"
  zeroended 68xw, "HostFilter"
  filter_end 17000

  .previous
)pipl");
// clang-format on

namespace {

constexpr int16_t kError = 7;

void Invert(const KPIFilterRecord& f) {
  const int width = f.outRect.right - f.outRect.left;
  for (int y = 0; y < f.outRect.bottom - f.outRect.top; ++y) {
    const auto* in = static_cast<const uint8_t*>(f.inData) + static_cast<int64_t>(y) * f.inRowBytes;
    auto* out = static_cast<uint8_t*>(f.outData) + static_cast<int64_t>(y) * f.outRowBytes;
    for (int i = 0; i < width * 3; ++i) out[i] = static_cast<uint8_t>(255 - in[i]);
  }
}

// The rectangle painted in the colour chosen through the colour services; false when none was.
bool Paint(const KPIFilterRecord& f) {
  KPIColorServicesInfo info{};
  info.infoSize = sizeof info;
  info.selector = 0;
  if (f.colorServices(&info) != 0) return false;
  const int width = f.outRect.right - f.outRect.left;
  for (int y = 0; y < f.outRect.bottom - f.outRect.top; ++y) {
    auto* out = static_cast<uint8_t*>(f.outData) + static_cast<int64_t>(y) * f.outRowBytes;
    for (int i = 0; i < width * 3; ++i) out[i] = static_cast<uint8_t>(info.colorComponents[i % 3]);
  }
  return true;
}

void Report(const KPIFilterRecord& f) {
  for (const int32_t done : {0, 10, 20}) f.progressProc(done, 200);
  f.progressProc(5, 0);
  for (const int32_t done : {9, 200}) f.progressProc(done, 200);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void HostFilter(int16_t selector, void* parameters, intptr_t* /*data*/,
                                                                   int16_t* result) {
  auto& f = *static_cast<KPIFilterRecord*>(parameters);
  if (KELVO_HOST_FILTER == 2 && selector == kKPISelectorStart) {
    *result = kKPIUserCancelled;
    return;
  }
  if (selector == kKPISelectorStart) {
    f.inRect = f.outRect = f.filterRect;
    f.inLoPlane = f.outLoPlane = 0;
    f.inHiPlane = f.outHiPlane = 2;
  }
  if (selector != kKPISelectorContinue) return;
  if (KELVO_HOST_FILTER == 3 || (KELVO_HOST_FILTER == 4 && !Paint(f))) {
    *result = kError;
    return;
  }
  if (KELVO_HOST_FILTER == 1) {
    Invert(f);
    Report(f);
  }
  f.inRect = f.outRect = f.maskRect = KPIRect{};
}
