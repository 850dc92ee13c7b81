// SPDX-License-Identifier: GPL-3.0-or-later
// The operating mode decides which formats are offered. Only the full mode exists, so
// selecting it always gives the same lists.
#include "kba/kim/operating_mode.h"

#include <array>
#include <numeric>

#include "kba/formats/rwz_library.h"
#include "kba/kim_settings.h"

namespace {

constexpr int kFullMode = 1;
constexpr int kFormatTableRows = 65;
// The RWZ format, offered for opening only when its library lies beside the program.
constexpr int kRwzRow = 59;

// .pcx, .gif, .tif, .bmp, .wpg, .tga, .jpg, .png, .bmi, .hdp and .jxr.
constexpr std::array<int, 11> kExportRows = {0, 1, 2, 3, 6, 9, 10, 13, 14, 32, 63};

int g_operating_mode = 0;
std::array<int, kFormatTableRows> g_import_rows = {};
size_t g_import_count = 0;
size_t g_export_count = 0;

void SelectImportRows() {
  // Every row but the RWZ row, which comes last when its library is present.
  std::iota(g_import_rows.begin(), g_import_rows.begin() + kRwzRow, 0);
  std::iota(g_import_rows.begin() + kRwzRow, g_import_rows.end() - 1, kRwzRow + 1);
  g_import_count = kFormatTableRows - 1;
  if (KimRwzLibraryPresent()) g_import_rows[g_import_count++] = kRwzRow;
}

}  // namespace

int KimSetOperatingMode(int) {
  g_export_count = kExportRows.size();
  g_operating_mode = kFullMode;
  SelectImportRows();
  return 1;
}

int KimGetOperatingMode() { return g_operating_mode; }

std::span<const int> KimGetImportFormatRows() { return {g_import_rows.data(), g_import_count}; }

std::span<const int> KimGetExportFormatRows() { return {kExportRows.data(), g_export_count}; }
