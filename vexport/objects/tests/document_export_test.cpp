// SPDX-License-Identifier: GPL-3.0-or-later
// The document sent to the transport core: the settings record with the unit's class, margins,
// grid and the active layer's position; a record per palette and per named area, shifted by
// the canvas offset of a narrower canvas; then the pages, master page first, the view record
// with its page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/palette.h"
#include "vexport/objects/tests/export_core.h"

namespace {

using namespace vexport;
using test::ExportCore;

// Records are checked by index: 0 is the settings, 1 the palette, 2 and 3 the named areas, 4 to 11
// the master page and 12 to 19 page 1. A record sent earlier than these shifts each index after
// it.
TEST(DocumentExportTest, SendsSettingsPalettesNamedAreasAndThePages) {
  auto* document = new CKWDoc;
  document->AddPage(nullptr, 0);
  // The layers are added while only the master page exists, yet both pages are expected to send
  // three 36/37 pairs: a page added later has the same layers.
  for (const char* name : {"A", "B", "C"}) document->AddLayer(name, 1, 0, 1, 0, 1);
  document->AddPage(nullptr, 0);
  document->SetActiveLayer("C", 1);
  document->GetAttachedData()->width = 4000000;
  document->GetAttachedData()->page = {100000, 200000, 300000, 500000};
  document->SetOrigin({150000, 260000});
  tagPAGESETUP& setup = document->PageSetup();
  setup.unit_index = kUnitCentimetre;
  setup.scale = 25400;
  setup.margin_left = 0.5;
  setup.margin_bottom = 1.0;
  document->Settings().grid_visible = 1;
  auto* palette = new CKWPalette;
  palette->Create("Basic", kColorRgb, 1);
  for (COLORREF rgb : {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)}) palette->AddColor(CColor(rgb));
  srvAddToEnd(document->GetPalettes(), nodeCreate(palette, 0));
  tagNAMEDAREA north{10, 20, 30, 40, 1, 77, "North"};
  tagNAMEDAREA nameless{1, 2, 3, 4, 0, 0, ""};
  document->AddNamedArea(north);
  document->AddNamedArea(nameless);

  const int32_t view[5] = {1, 2, 3, 4, 1};
  document->SetViewRecord(view, 1);

  ExportCore core;
  EXPECT_EQ(document->ExportToTransport(&core, nullptr, {0, 0}, nullptr), S_OK);
  EXPECT_EQ(core.Types(), (std::vector<uint32_t>{39, 40, 38, 38, 33, 36, 37, 36, 37, 36, 37, 35, 33, 36, 37, 36, 37,
                                                   36, 37, 35}));
  const std::vector<uint8_t>& settings = core.records[0];
  ASSERT_EQ(settings.size(), 180u);
  const GUID centimetre{0x83D40FC0, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}};
  EXPECT_EQ(std::memcmp(&settings[48], &centimetre, 16), 0);
  struct Word {
    size_t at;
    uint32_t value;
  };
  // The page size is 300000 - 100000 = 200000 by 500000 - 200000 = 300000. The origin is sent
  // relative to the page's corner: 150000 - 100000 = 50000 and 260000 - 200000 = 60000. Margins
  // are multiplied by 25400 and the bottom one is negated, so 0.5 gives 12700 and 1.0 gives
  // -25400; the cast is needed because a negative constant may not narrow to uint32_t inside
  // braces. Word 132 is the zero-based place of layer C.
  for (const Word& w : {Word{36, 144}, Word{40, 0x01 | 0x10 | 0x240 | 0xC00}, Word{44, 0x3FF}, Word{76, 200000},
                        Word{80, 300000}, Word{84, 12700}, Word{96, static_cast<uint32_t>(-25400)},
                        Word{100, 50000}, Word{104, 60000}, Word{112, 8 | 4}, Word{132, 2}, Word{176, 25400}})
    EXPECT_EQ(ExportCore::Word(settings, w.at), w.value) << w.at;

  const std::vector<uint8_t>& colours = core.records[1];
  // The name starts at 36 + 52 = 88, and its five letters with the terminator end the record at
  // 94.
  ASSERT_EQ(colours.size(), 94u);
  EXPECT_EQ(ExportCore::Word(colours, 40), 52u) << "the name 52 bytes after offset 36";
  EXPECT_EQ(ExportCore::Word(colours, 48), 3u);
  EXPECT_EQ(std::memcmp(&colours[88], "Basic", 6), 0);

  const std::vector<uint8_t>& area = core.records[2];
  // The name is sent as UTF-16: 62 bytes already include the two of the terminator, and five
  // letters add 10.
  ASSERT_EQ(area.size(), 62u + 10);
  EXPECT_EQ(ExportCore::Word(area, 36), 7u);
  EXPECT_EQ(ExportCore::Word(area, 40), 10u + 121320) << "shifted by the canvas offset";
  EXPECT_EQ(ExportCore::Word(area, 56), 77u);
  EXPECT_EQ(std::memcmp(&area[60], u"North", 12), 0);
  const std::vector<uint8_t>& empty = core.records[3];
  ASSERT_EQ(empty.size(), 62u);
  EXPECT_EQ(empty[60] | empty[61], 0) << "only the terminator";
  EXPECT_EQ(ExportCore::Word(empty, 36), 5u);
  EXPECT_EQ(ExportCore::Word(core.records[4], 36), 0u) << "the master page has no view";
  EXPECT_EQ(ExportCore::Word(core.records[12], 36), 7u) << "the view record belongs to page 1";
  EXPECT_EQ(ExportCore::Word(core.records[12], 40), 1u + 121320);
  document->Release();
}

}  // namespace
