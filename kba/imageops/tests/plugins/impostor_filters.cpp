// SPDX-License-Identifier: GPL-3.0-or-later
// A module that stands outside the plug-in folders and exports the test plug-in's Invert entry
// point under the same name: it paints every value 0x5A, so a run that reaches it shows.
#include <cstdint>
#include <cstring>

#include "kba/kpi_filter_record.h"

extern "C" __attribute__((visibility("default"))) void InvertFilter(int16_t selector, void* parameters,
                                                                    intptr_t* /*data*/, int16_t* /*result*/) {
  auto& f = *static_cast<KPIFilterRecord*>(parameters);
  if (selector == kKPISelectorStart) {
    f.inRect = f.outRect = f.filterRect;
    f.inLoPlane = f.outLoPlane = 0;
    f.inHiPlane = f.outHiPlane = 2;
  }
  if (selector != kKPISelectorContinue) return;
  for (int y = 0; y < f.outRect.bottom - f.outRect.top; ++y) {
    std::memset(static_cast<uint8_t*>(f.outData) + static_cast<int64_t>(y) * f.outRowBytes, 0x5A, f.outRowBytes);
  }
  f.inRect = f.outRect = KPIRect{};
}
