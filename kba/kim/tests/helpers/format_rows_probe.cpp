// SPDX-License-Identifier: GPL-3.0-or-later
// Selects the operating mode and prints how many formats are offered for opening and the
// last of them, so tests can place files beside the probe and watch the lists change.
#include <cstdio>

#include "kba/kim/operating_mode.h"
#include "kba/kim_settings.h"

int main() {
  KimSetOperatingMode(0);
  const auto rows = KimGetImportFormatRows();
  std::printf("%zu %d\n", rows.size(), rows.empty() ? -1 : rows.back());
  return 0;
}
