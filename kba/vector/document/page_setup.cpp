// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/page_setup.h"

#include <cstdlib>

namespace {

// Builds the default page setup and keeps its derived rectangles in step. The page size and origin
// are the inputs; KvdApplyPageGeometry derives the sheet, the page and then the sheet origin. The
// two origin functions are inverses and need setup.page to be current.
constexpr int32_t kSmallSheetWidth = 4242640;
constexpr int32_t kSmallSheetHeight = 3000000;
// The first unit kind, the millimetre.
constexpr GUID kUnitKind1 = {0x83D40FBF, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}};

}  // namespace

tagORVPAGESETUP KvdDefaultPageSetup() {
  tagORVPAGESETUP setup{};
  setup.size = sizeof setup;
  setup.display = 0x0C01 | 0x0250;
  setup.element_mask = 0x03FF;
  setup.unit = kUnitKind1;
  setup.paper = {0, 0xFFFFFF, 0};
  setup.page_width = kOrvA4Width;
  setup.page_height = kOrvA4Height;
  setup.margins = {5000, 5000, -5000, -5000};
  setup.snap_range = 10;
  setup.grid = {5, 10000, 10000, 1, 1};
  setup.current_layer = -1;
  setup.units_per_inch = kOrvUnitsPerInch;
  // Must follow the page size. The origin is still zero here, so the sheet origin lands on the
  // page's top left corner.
  KvdApplyPageGeometry(setup);
  return setup;
}

void KvdApplyPageGeometry(tagORVPAGESETUP& setup) {
  // One side over its limit enlarges both: a width of 4242641 gives a sheet of 42426400 by
  // 30000000.
  const bool large = setup.page_width > kSmallSheetWidth || setup.page_height > kSmallSheetHeight;
  setup.sheet = {0, 0, large ? kSmallSheetWidth * 10 : kSmallSheetWidth, large ? kSmallSheetHeight * 10 : kSmallSheetHeight};
  // Integer division truncates toward zero, as the centring asks.
  setup.page.left = (std::abs(setup.sheet.right) - setup.page_width) / 2;
  // A page height of 1000000 on the small sheet gives top 1000000 and bottom 2000000.
  setup.page.top = (std::abs(setup.sheet.bottom) - setup.page_height) / 2;
  setup.page.right = setup.page.left + setup.page_width;
  setup.page.bottom = setup.page.top + setup.page_height;
  KvdOriginFromRelative(setup);
}

void KvdOriginFromRelative(tagORVPAGESETUP& setup) {
  setup.sheet_origin = {setup.page.left + setup.origin.x, setup.page.top + setup.origin.y};
}

void KvdOriginFromSheet(tagORVPAGESETUP& setup) {
  setup.origin = {setup.sheet_origin.x - setup.page.left, setup.sheet_origin.y - setup.page.top};
}
