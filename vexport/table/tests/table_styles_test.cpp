// SPDX-License-Identifier: GPL-3.0-or-later
// A table's text styles in a document on the headless host: its default style copied from the
// document's current one, font, colour and size changes making new styles (a cell without a
// style starting from the default), the current style applied to the whole table or to both
// selection sets, the styles' uses when the table is copied or moves into another document, and
// the current cell's format shown as the document's current text attributes. The scripts end
// with the stored table compared with the expected one.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/styles.h"
#include "platform/ui/richedit.h"
#include "platform/ui/user.h"
#include "vexport/model/document.h"
#include "vexport/model/link_obj.h"
#include "vexport/model/node.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/objects/tests/export_core.h"
#include "vexport/objects/tests/track_window.h"
#include "vexport/table/table.h"
#include "vexport/table/tests/table_document.h"

namespace {

using namespace vexport;

std::vector<uint8_t> Stored(CTable& table) {
  test::MemStream s;
  EXPECT_EQ(table.SaveGrid(s.stream), 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(s.stream->GetPos()));
  s.stream->Rewind();
  s.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

uint32_t Uses(CTextStyleManager* store, int32_t index) {
  CNode* node = store->AddRefItem(static_cast<uint32_t>(index));
  const uint32_t uses = static_cast<CLinkObj*>(node->Data())->UseCount() - 1;
  store->ReleaseItem(static_cast<uint32_t>(index));
  return uses;
}

// The selection sets and mouse mode of edit mode, set directly.
struct StyledTable : CTable {
  void Pick(CCell* cell, bool extending) { Join(extending ? Extending() : Selected(), cell); }
  void SetMouseMode(int32_t mode) { mouse_mode_ = mode; }
};

// A document whose store holds its default style, current at index 1.
struct Document : test::StyleDocument {
  StyledTable* NewTable(int32_t without_default_style = 0) {
    auto* table = new StyledTable();
    const POINT corners[4] = {{5000, 5000}, {45000, 5000}, {45000, 25000}, {5000, 25000}};
    table->SetCorners(corners, nullptr);
    table->SetParent(document);
    table->Create(2, 2, 1, 0, 0, without_default_style);
    return table;
  }
};

// The stored form of a 2 by 2 table with the given default and cell styles, row by row.
std::vector<uint8_t> Expected(int32_t default_style, std::vector<int32_t> cells) {
  Document other;
  StyledTable* table = other.NewTable(1);
  table->SetDefaultTextStyle(default_style);
  for (int32_t i = 0; i < 4; ++i) table->FindCell(i % 2 + 1, i / 2 + 1)->text_style = cells[static_cast<size_t>(i)];
  std::vector<uint8_t> bytes = Stored(*table);
  for (CRow* row = table->FirstRow(); row != nullptr; row = static_cast<CRow*>(row->next[kListLinks]))
    for (CCell* cell = row->FirstCell(); cell != nullptr; cell = cell->Right()) cell->text_style = 0;
  table->SetDefaultTextStyle(0);
  table->Release();
  return bytes;
}

TEST(TableStyles, TheDefaultStyleIsAnUnnamedCopyOfTheCurrentStyle) {
  Document d;
  StyledTable* same = d.NewTable();
  // The unnamed copy equals the named current style: the store counts a further use of it.
  EXPECT_EQ(same->DefaultTextStyle(), 1);
  EXPECT_EQ(Uses(d.store, 1), 2u);
  d.document->GetCurrentTextStyle()->SetSize(20.0f);
  StyledTable* smaller = d.NewTable();
  ASSERT_EQ(smaller->DefaultTextStyle(), 2);
  EXPECT_EQ(d.At(2)->Name(), CKString(" "));
  EXPECT_FLOAT_EQ(d.At(2)->Size(), 20.0f);
  EXPECT_TRUE(d.At(2)->IsMeasured());
  StyledTable* loaded = d.NewTable(1);
  EXPECT_EQ(loaded->DefaultTextStyle(), 0);
  // A table gives its default style's use back when it goes.
  smaller->Release();
  EXPECT_EQ(d.At(2), nullptr);
  same->Release();
  loaded->Release();
  EXPECT_EQ(Uses(d.store, 1), 1u);
}

TEST(TableStyles, FontColourAndSizeMakeNewStylesAndGiveTheOldOnesBack) {
  Document d;
  StyledTable* table = d.NewTable();
  CCell* first = table->FindCell(1, 1);
  // A cell without a style starts from the default, which keeps its use.
  table->SetStyleSize(14.0f, &first->text_style);
  ASSERT_EQ(first->text_style, 2);
  EXPECT_FLOAT_EQ(d.At(2)->Size(), 14.0f);
  EXPECT_EQ(d.At(2)->FaceName(), d.At(1)->FaceName());
  EXPECT_EQ(Uses(d.store, 1), 2u);
  // A cell with a style gives it back.
  table->SetStyleColor(CColor(RGB(200, 0, 0)), &first->text_style);
  ASSERT_EQ(first->text_style, 3);
  EXPECT_EQ(d.At(3)->Color().GetRGB(1), RGB(200, 0, 0));
  EXPECT_FLOAT_EQ(d.At(3)->Size(), 14.0f);
  EXPECT_EQ(d.At(2), nullptr);
  // The font comes from the document's current style.
  d.document->GetCurrentTextStyle()->SetFaceName(CKString("DejaVu Sans"));
  CCell* last = table->FindCell(2, 2);
  table->SetStyleFont(&last->text_style);
  ASSERT_EQ(last->text_style, 2);
  EXPECT_EQ(d.At(2)->FaceName(), CKString("DejaVu Sans"));
  EXPECT_FLOAT_EQ(d.At(2)->Size(), 36.0f);
  // The default's own index is given back when it changes.
  int32_t default_style = table->DefaultTextStyle();
  table->SetStyleSize(8.0f, &default_style);
  table->SetDefaultTextStyle(default_style);
  EXPECT_EQ(Uses(d.store, 1), 1u);
  EXPECT_FLOAT_EQ(d.At(default_style)->Size(), 8.0f);
  EXPECT_EQ(Stored(*table), Expected(default_style, {3, 0, 0, 2}));
  table->Release();
}

TEST(TableStyles, TheCurrentStyleGoesToBothSetsOrToTheWholeTable) {
  Document d;
  StyledTable* table = d.NewTable();
  table->Pick(table->FindCell(1, 1), true);
  table->Pick(table->FindCell(2, 1), true);
  table->Pick(table->FindCell(2, 2), false);
  d.document->GetCurrentTextStyle()->SetSize(11.0f);
  table->ApplyCurrentStyle();
  EXPECT_EQ(Uses(d.store, 2), 3u);
  EXPECT_EQ(d.At(2)->Name(), CKString("IDS_TEXT_DEFAULTSTYLENAME"));
  EXPECT_EQ(Stored(*table), Expected(1, {2, 2, 0, 2}));
  // Only the selected set: its cells share one new style.
  Document e;
  StyledTable* other = e.NewTable();
  other->Pick(other->FindCell(1, 2), false);
  other->Pick(other->FindCell(2, 2), false);
  e.document->GetCurrentTextStyle()->SetSize(11.0f);
  other->ApplyCurrentStyle();
  EXPECT_EQ(Uses(e.store, 2), 2u);
  EXPECT_EQ(Stored(*other), Expected(1, {0, 0, 2, 2}));
  // The whole table: the default changes, the old one given back.
  other->SetMouseMode(6);
  e.document->GetCurrentTextStyle()->SetSize(30.0f);
  other->ApplyCurrentStyle();
  EXPECT_EQ(other->DefaultTextStyle(), 3);
  EXPECT_EQ(Uses(e.store, 1), 1u);
  EXPECT_EQ(Stored(*other), Expected(3, {0, 0, 2, 2}));
  table->Release();
  other->Release();
}

TEST(TableStyles, ACopyTakesUsesAndAMoveTakesTheStylesIntoTheOtherStore) {
  Document d;
  StyledTable* table = d.NewTable();
  table->SetStyleSize(14.0f, &table->FindCell(2, 1)->text_style);
  d.At(2)->SetName(CKString("Heading"));
  table->OnDocumentChange(0, d.document, d.document);
  EXPECT_EQ(Uses(d.store, 1), 3u);
  EXPECT_EQ(Uses(d.store, 2), 2u);
  Document target;
  target.document->GetCurrentTextStyle()->SetSize(7.0f);
  StyledTable* resident = target.NewTable();
  ASSERT_EQ(resident->DefaultTextStyle(), 2);
  table->OnDocumentChange(1, d.document, target.document);
  // The 36-point default is the target's first style, the 14-point one a new third.
  EXPECT_EQ(table->Parent(), target.document);
  EXPECT_EQ(Uses(target.store, 1), 2u);
  EXPECT_FLOAT_EQ(target.At(3)->Size(), 14.0f);
  EXPECT_EQ(target.At(3)->Name(), CKString(" ")) << "a moved style comes in unnamed";
  EXPECT_EQ(Uses(d.store, 1), 2u);
  EXPECT_EQ(Uses(d.store, 2), 1u);
  EXPECT_EQ(Stored(*table), Expected(1, {0, 3, 0, 0}));
  table->Release();
  resident->Release();
}

TEST(TableStyles, TheCurrentCellsFormatBecomesTheCurrentTextAttributes) {
  Document d;
  StyledTable* table = d.NewTable();
  auto* bold = new CTextStyle();
  bold->SetFaceName(CKString("DejaVu Serif"));
  bold->LogFont().lfWeight = 700;
  bold->LogFont().lfUnderline = 1;
  bold->SetSize(15.0f);
  uint32_t index = 0;
  ASSERT_EQ(d.store->AddStyle(bold, &index), 1);
  // The logical font's face travels apart from the face name.
  std::strcpy(d.At(static_cast<int32_t>(index))->LogFont().lfFaceName, "DejaVu Serif Condensed");
  const struct {
    int32_t horizontal, style;
    uint32_t alignment;
    int32_t bold, underline;
    float size;
  } cases[] = {{6, static_cast<int32_t>(index), 0x8000, 1, 1, 15.0f}, {2, 0, 0x2000, 0, 0, 36.0f},
               {0, static_cast<int32_t>(index), 0x1000, 1, 1, 15.0f}};
  for (const auto& c : cases) {
    CCell* cell = table->FindCell(1, 1);
    cell->horizontal = c.horizontal;
    cell->text_style = c.style;
    table->SetCurrent(cell);
    table->UpdateStatus();
    const CKWDoc::TextAttributes& attributes = d.document->CurrentTextAttributes();
    EXPECT_EQ(attributes.alignment, c.alignment);
    EXPECT_EQ(attributes.bold, c.bold);
    EXPECT_EQ(attributes.underline, c.underline);
    EXPECT_FLOAT_EQ(d.document->GetCurrentTextStyle()->Size(), c.size);
  }
  EXPECT_EQ(d.document->GetCurrentTextStyle()->FaceName(), CKString("DejaVu Serif"));
  EXPECT_STREQ(d.document->GetCurrentTextStyle()->LogFont().lfFaceName, "DejaVu Serif Condensed");
  table->FindCell(1, 1)->text_style = 0;
  table->Release();
}

TEST(TableStyles, ACellsTextGoesOutInItsStylesTextFont) {
  Document d;
  StyledTable* table = d.NewTable();
  CCell* cell = table->FindCell(1, 1);
  cell->SetText("Hi");
  table->SetStyleColor(CColor(RGB(0, 0, 200)), &cell->text_style);
  d.At(cell->text_style)->LogFont().lfWeight = 700;
  test::ExportCore core;
  const POINT origin{0, 0};
  ASSERT_EQ(table->Export(&core, nullptr, &origin), 0);
  const std::vector<uint32_t> types = core.Types();
  size_t font = 0;
  while (font < types.size() && types[font] != kRecordFont) ++font;
  ASSERT_LT(font, types.size());
  const std::vector<uint8_t>& record = core.records[font];
  // Bold from the weight; the size in points.
  EXPECT_EQ(test::ExportCore::Word(record, 44), 1u);
  float size = 0;
  std::memcpy(&size, record.data() + 48, 4);
  EXPECT_FLOAT_EQ(size, 36.0f);
  EXPECT_STREQ(reinterpret_cast<const char*>(record.data() + 56), d.At(cell->text_style)->FaceName());
  table->Release();
}

struct TableStylesInEditMode : test::TrackWindow {};

TEST_F(TableStylesInEditMode, ACellsNewColourAndSizeReformatTheActiveEditor) {
  Document d;
  StyledTable* table = d.NewTable();
  table->BeginEdit(window, &mapper);
  table->OnChar('q', 1);
  ASSERT_TRUE(table->EditorActive());
  const auto format = [&] {
    CHARFORMATA back{};
    back.cbSize = sizeof back;
    SendMessageA(table->Editor(), EM_GETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&back));
    return back;
  };
  const LONG before = format().yHeight;
  CCell* cell = table->CurrentCell();
  cell->SetCellColor(CColor(RGB(0, 120, 0)));
  EXPECT_EQ(format().crTextColor, RGB(0, 120, 0));
  cell->SetCellSize(8.0f);
  EXPECT_LT(format().yHeight, before);
  EXPECT_TRUE(IsWindowVisible(table->Editor()));
  cell->SetCellFont();
  EXPECT_EQ(format().yHeight, before);
  EXPECT_EQ(cell->text_style, 1);
  table->EndEdit();
  table->Release();
}

}  // namespace
