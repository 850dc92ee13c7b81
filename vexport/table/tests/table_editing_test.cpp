// SPDX-License-Identifier: GPL-3.0-or-later
// Editing a table in place on a window of the headless host, as key scripts: typing replaces
// a cell's text, F2 keeps it and lets the arrows move the editor's caret, Enter commits and
// moves down (not past the bottom row), the arrows move the current cell, Delete clears the
// selection. Each script ends with the table's stored form compared with the expected one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/clipboard.h"
#include "platform/ui/host_null.h"
#include "platform/ui/richedit.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "vexport/model/document.h"
#include "vexport/model/progress.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/model/tests/progress_sink.h"
#include "vexport/objects/document_identity.h"
#include "vexport/plugins/module_controls.h"
#include "vexport/objects/tests/track_window.h"
#include "vexport/table/table.h"

namespace {

using namespace vexport;
namespace null_host = kp::ui::null_host;

std::vector<uint8_t> Stored(CTable& table) {
  test::MemStream s;
  EXPECT_EQ(table.SaveGrid(s.stream), 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(s.stream->GetPos()));
  s.stream->Rewind();
  s.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// A table of 2 by 2 cells of 20 by 10 pixels whose cells hold the texts given row by row
// (null: none).
struct Grid {
  CTable table;
  explicit Grid(std::vector<const char*> texts) {
    const POINT corners[4] = {{5000, 5000}, {45000, 5000}, {45000, 25000}, {5000, 25000}};
    table.SetCorners(corners, nullptr);
    table.Create(2, 2, 1, 0, 0);
    for (int32_t i = 0; i < 4; ++i)
      if (texts[i] != nullptr) table.FindCell(i % 2 + 1, i / 2 + 1)->SetText(texts[i]);
  }
};

std::vector<uint8_t> Expected(std::vector<const char*> texts) {
  Grid grid(std::move(texts));
  return Stored(grid.table);
}

struct TableEditing : test::TrackWindow {
  std::string EditorText(CTable& table) {
    const LRESULT length = SendMessageA(table.Editor(), WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    GetWindowTextW(table.Editor(), text.data(), static_cast<int>(text.size()));
    return std::string(text.begin(), text.begin() + length);
  }
};

TEST_F(TableEditing, TypingReplacesTheTextAndEnterMovesDown) {
  Grid grid({"abc", "b", nullptr, nullptr});
  CTable& t = grid.table;
  t.BeginEdit(window, &mapper);
  t.OnChar('q', 1);
  ASSERT_NE(t.Editor(), nullptr);
  EXPECT_TRUE(t.EditorActive());
  EXPECT_EQ(EditorText(t), "q");
  EXPECT_EQ(GetFocus(), t.Editor());
  t.OnKeyDown(VK_RETURN);
  EXPECT_EQ(t.CurrentCell(), t.FindCell(1, 2));
  EXPECT_FALSE(t.EditorActive());
  HWND editor = t.Editor();
  t.EndEdit();
  EXPECT_FALSE(IsWindow(editor));
  EXPECT_EQ(Stored(t), Expected({"q", "b", nullptr, nullptr}));
}

// A table destroyed in edit mode after the view let its mapper go leaves the mapper's
// notifications safely: the mapper is there until the table has left it.
TEST_F(TableEditing, ATableOutlivingItsViewsMapperLeavesItSafely) {
  auto* own = new view::CScrMapper();
  const RECT client{0, 0, 100, 80};
  own->OInit(&sheet, &unit, &client);
  own->ZoomSet(254, 10, 0);
  auto* table = new CTable();
  const POINT corners[4] = {{5000, 5000}, {45000, 5000}, {45000, 25000}, {5000, 25000}};
  table->SetCorners(corners, nullptr);
  table->Create(2, 2, 1, 0, 0);
  table->BeginEdit(window, own);
  own->Release();
  own->ZoomSet(508, 10, 1);
  table->Release();
}

TEST_F(TableEditing, F2KeepsTheTextAndTheArrowsMoveTheCaret) {
  Grid grid({"abc", nullptr, nullptr, nullptr});
  CTable& t = grid.table;
  t.BeginEdit(window, &mapper);
  t.OnKeyDown(VK_F2);
  EXPECT_TRUE(t.TextMode());
  EXPECT_EQ(EditorText(t), "abc");
  null_host::PressKey(VK_LEFT);
  t.OnKeyDown(VK_LEFT);
  t.OnKeyDown(VK_RIGHT);
  EXPECT_EQ(t.CurrentCell(), t.FindCell(1, 1));
  null_host::TypeText(L"X");
  EXPECT_EQ(EditorText(t), "abXc");
  EXPECT_EQ(GetFocus(), t.Editor());
  t.OnKeyDown(VK_RETURN);
  EXPECT_FALSE(t.TextMode());
  t.EndEdit();
  EXPECT_EQ(Stored(t), Expected({"abXc", nullptr, nullptr, nullptr}));
}

TEST_F(TableEditing, EnterInTheBottomRowCommitsWithoutMoving) {
  Grid grid({nullptr, nullptr, nullptr, nullptr});
  CTable& t = grid.table;
  t.BeginEdit(window, &mapper);
  t.OnKeyDown(VK_DOWN);
  t.OnKeyDown(VK_DOWN);
  EXPECT_EQ(t.CurrentCell(), t.FindCell(1, 2));
  t.OnChar('z', 1);
  t.OnKeyDown(VK_RETURN);
  EXPECT_EQ(t.CurrentCell(), t.FindCell(1, 2));
  t.EndEdit();
  EXPECT_EQ(Stored(t), Expected({nullptr, nullptr, "z", nullptr}));
}

TEST_F(TableEditing, AnArrowStoresTheTypedTextAndMovesOn) {
  Grid grid({nullptr, "old", nullptr, nullptr});
  CTable& t = grid.table;
  t.BeginEdit(window, &mapper);
  t.OnChar('a', 1);
  t.OnKeyDown(VK_RIGHT);
  EXPECT_EQ(t.CurrentCell(), t.FindCell(2, 1));
  EXPECT_FALSE(t.EditorActive());
  // Typing on the next cell replaces its text; Delete with the editor shown outside text mode
  // commits it and clears the selected cells' texts.
  t.OnChar('n', 1);
  t.OnKeyDown(VK_DELETE);
  t.OnKeyDown(VK_DOWN);
  t.OnChar('d', 1);
  t.EndEdit();
  EXPECT_EQ(Stored(t), Expected({"a", "", nullptr, "d"}));
}

TEST_F(TableEditing, AZoomCommitsTheEditorAndADestroyedTableHearsNoMore) {
  Grid grid({nullptr, nullptr, nullptr, nullptr});
  CTable& t = grid.table;
  t.BeginEdit(window, &mapper);
  t.OnChar('m', 1);
  mapper.ZoomSet(254, 20, 1);
  EXPECT_FALSE(t.EditorActive());
  EXPECT_EQ(*t.FindCell(1, 1)->text, "m");
  {
    Grid other({nullptr, nullptr, nullptr, nullptr});
    other.table.BeginEdit(window, &mapper);
  }
  mapper.ZoomSet(254, 10, 1);
  t.EndEdit();
  EXPECT_EQ(Stored(t), Expected({"m", nullptr, nullptr, nullptr}));
}

TEST_F(TableEditing, PlainTextPastesOntoTheEditorsText) {
  Grid grid({"kept", nullptr, nullptr, nullptr});
  CTable& t = grid.table;
  t.BeginEdit(window, &mapper);
  t.OnKeyDown(VK_F2);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  const char text[] = " and more";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof text);
  std::memcpy(GlobalLock(block), text, sizeof text);
  GlobalUnlock(block);
  SetClipboardData(CF_TEXT, block);
  CloseClipboard();
  t.Paste();
  EXPECT_EQ(EditorText(t), "kept and more");
  char selected[32] = {};
  SendMessageA(t.Editor(), EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(selected));
  EXPECT_STREQ(selected, " and more");
  // The editor's copy is its selected text, pasted into another cell's editor.
  t.Copy();
  EXPECT_TRUE(IsClipboardFormatAvailable(RegisterClipboardFormatW(L"OrvaneTable")));
  t.OnKeyDown(VK_RETURN);
  t.OnChar('x', 1);
  t.Paste();
  EXPECT_EQ(EditorText(t), "x and more");
  t.EndEdit();
  EXPECT_EQ(Stored(t), Expected({"kept and more", nullptr, "x and more", nullptr}));
}

TEST_F(TableEditing, TheStatusShowsTheCurrentCell) {
  test::RecordingStatusSink sink;
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  auto* document = new CKWDoc;
  document->SetOwner(owner);
  {
    Grid grid({nullptr, nullptr, nullptr, nullptr});
    grid.table.SetParent(document);
    grid.table.BeginEdit(window, &mapper);
    grid.table.OnKeyDown(VK_RIGHT);
    grid.table.OnChar('s', 1);
    grid.table.OnKeyDown(VK_RETURN);
    grid.table.EndEdit();
  }
  EXPECT_EQ(sink.Pane(2), (std::vector<std::string>{" dx:  0  dy:  0", " dx:  2  dy:  1", " dx:  2  dy:  1",
                                                     " dx:  2  dy:  2"}));
  document->Release();
  owner->Release();
}

}  // namespace
