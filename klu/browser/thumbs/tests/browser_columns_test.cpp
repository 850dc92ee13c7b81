// SPDX-License-Identifier: GPL-3.0-or-later
// The column header of the thumbnail control as a real header window inside a browser on the
// headless host: stored layouts written with the registry functions and loaded, placing shown
// and hidden columns, the header's notifications sent as the header sends them (sorting,
// reordering, resizing, compact mode), and the cell texts of photos written by exiftool and
// read through the metadata layer.
#include "klu/browser/thumbs/browser_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "platform/ui/header.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/stub_item.h"
#include "tests/support/test_support.h"

namespace {

// Two fixtures drive one real header control. The base one creates it under the browser's
// thumbnail control and attaches a client that counts changes. LoadLayout brings the header to a
// known state through the registry, Notify sends notifications through the parent window, and
// Shown reads the result back while cross-checking the control's separate records of it. The
// derived fixture adds a scanned folder whose items feed the cell texts. Where a table of cases
// changes the header, each case first sets its own start state, because the cases of a test share
// one control.
constexpr const wchar_t* kKey = L"Columns";
// Kept apart from kKey so that a layout read back after a save cannot come from the values the
// case stored by hand.
constexpr const wchar_t* kSavedKey = L"ColumnsSaved";
constexpr UINT kHeaderId = 7;

using Layout = std::vector<std::pair<int, int>>;  // identifier and width, in header order

// What the header shows after a reset and whenever a stored layout is rejected. The widths come
// from the catalogue, so a changed default width needs no change here.
Layout DefaultLayout() {
  Layout layout;
  for (int id : {0, 1, 4, 5, 8, 18, 19, 20, 21, 22, 24, 27, 52, 53, 54}) {
    layout.emplace_back(id, kBrowserColumnDefs[id].width);
  }
  return layout;
}

// Records what the header asks of its control; measures every column at `measured`.
struct RecordingClient final : IBrowserColumnsClient {
  void OnColumnsChanged() override { ++changes; }
  int MeasureColumnWidth(int position) override {
    lastMeasured = position;
    return measured;
  }
  int changes = 0;
  int lastMeasured = -1;
  // The default of -1 stands for a control that cannot measure, in which case a double click on a
  // divider must leave the width alone.
  int measured = -1;
};

class BrowserColumnsTest : public BrowserWindowTest {
 protected:
  BrowserColumnsTest() : BrowserWindowTest("KelvoTest/BrowserColumns", L"ColumnsMain", "columns") {}

  void SetUp() override {
    BrowserWindowTest::SetUp();
    // Set before the window exists, so the client is in place for whatever the creation reports.
    columns_.SetClient(&client_);
    ASSERT_TRUE(columns_.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 700, 24}, &browser_.Thumbs(), kHeaderId));
    // Code 2 is the display name ascending, a start order that differs from the columns the
    // sorting test clicks.
    browser_.SetSortOrder(2);
  }
  void TearDown() override {
    // The header is a child of the thumbnail control, so it goes before the base class takes the
    // browser down.
    columns_.DestroyWindow();
    BrowserWindowTest::TearDown();
  }

  // Stores a version-1 layout under the key and loads it.
  void LoadLayout(const Layout& layout) {
    // Removes what an earlier, longer layout left behind; otherwise its extra Column values would
    // remain under the key.
    KbaDeleteRegKeyW(nullptr, kKey);
    KbaSaveRegIntW(kKey, L"ColumnCfgVersion", 1, 0);
    KbaSaveRegIntW(kKey, L"ColumnCount", static_cast<int>(layout.size()), 0);
    for (size_t i = 0; i < layout.size(); ++i) {
      const std::wstring stem = L"Column" + std::to_wstring(i);
      KbaSaveRegIntW(kKey, (stem + L"_Id").c_str(), layout[i].first, 0);
      KbaSaveRegIntW(kKey, (stem + L"_Width").c_str(), layout[i].second, 0);
    }
    // A failed assertion here returns from this helper only, so the calling test goes on with the
    // layout it had before.
    ASSERT_TRUE(columns_.LoadColumns(kKey));
  }

  // The shown layout; checks on the way that positions, shown entries and widths agree, and
  // with `items` the header's own item widths (which a notification sent here does not set).
  Layout Shown(bool items = true) {
    Layout layout;
    const CKluBrowserColumnArray& shown = columns_.GetColumnArray();
    // The header control and the array the cells read must agree on the number of columns, or
    // cells and captions would drift apart.
    EXPECT_EQ(columns_.GetItemCount(), shown.GetCount());
    for (int position = 0; position < shown.GetCount(); ++position) {
      const int id = ColumnIdOf(shown[position].def);
      EXPECT_EQ(columns_.GetColumnPosition(id), position) << id;
      EXPECT_EQ(columns_.GetColumnWidth(id), shown[position].width) << id;
      // Skipped in compact mode, where the items are sized to their captions and differ from the
      // stored widths on purpose.
      if (items && !columns_.IsCompactMode()) EXPECT_EQ(ItemWidth(position), shown[position].width) << id;
      layout.emplace_back(id, shown[position].width);
    }
    return layout;
  }

  HDITEMW Item(int position, UINT mask) {
    HDITEMW item{};
    item.mask = mask;
    EXPECT_TRUE(columns_.GetItem(position, &item));
    return item;
  }
  int ItemWidth(int position) { return Item(position, HDI_WIDTH).cxy; }

  // A notification as the header sends it to its parent, the thumbnail control.
  LRESULT Notify(UINT code, int item, int button, HDITEMW* values) {
    NMHEADERW header{};
    header.hdr.hwndFrom = columns_.m_hWnd;
    header.hdr.idFrom = kHeaderId;
    header.hdr.code = code;
    header.iItem = item;
    header.iButton = button;
    header.pitem = values;
    // The parent hands the message back to the header, and the result is the header's own answer:
    // nonzero refuses a track or a drag, 0 lets it go on.
    return ::SendMessageW(browser_.Thumbs().m_hWnd, WM_NOTIFY, kHeaderId, reinterpret_cast<LPARAM>(&header));
  }
  LRESULT NotifyWidth(UINT code, int item, int width) {
    HDITEMW values{};
    values.mask = HDI_WIDTH;
    values.cxy = width;
    return Notify(code, item, 0, &values);
  }

  RecordingClient client_;
  CKluBrowserColumns columns_;
};

// A layout is taken whole or replaced by the default set, while single numbers that are merely out
// of range are clamped. Loading answers TRUE in both situations, so success does not mean that the
// stored layout was used.
TEST_F(BrowserColumnsTest, StoredLayoutsLoadBoundedAndSaveBack) {
  // Every column stored once, more positions claimed than there are columns.
  Layout all;
  // Widths of 60 + id differ for each column, so a width that lands on the wrong column shows up.
  for (int id = 0; id < kBrowserColumnCount; ++id) all.emplace_back(id, 60 + id);
  struct Case {
    const char* name;
    std::vector<std::pair<const wchar_t*, int>> values;
    Layout expected;
  };
  // Identifier 99 is clamped to 75, the last column, which then gets its catalogue width of 100 as
  // none is stored. Widths are clamped to 0 through 1000: 2000 becomes 1000 and -5 becomes 0. A
  // stored 30 stays 30, because the floor of 50 applies to tracking and not to loading. A missing
  // or repeated identifier discards the whole layout.
  const std::vector<Case> cases = {
      {"no version", {{L"ColumnCount", 2}, {L"Column0_Id", 0}, {L"Column1_Id", 2}}, DefaultLayout()},
      {"version 2",
       {{L"ColumnCfgVersion", 2}, {L"ColumnCount", 2}, {L"Column0_Id", 0}, {L"Column1_Id", 2}},
       DefaultLayout()},
      {"count 0", {{L"ColumnCfgVersion", 1}, {L"ColumnCount", 0}}, DefaultLayout()},
      {"missing identifier",
       {{L"ColumnCfgVersion", 1}, {L"ColumnCount", 4}, {L"Column0_Id", 0}, {L"Column1_Id", 2}, {L"Column2_Id", 3}},
       DefaultLayout()},
      {"identifier above the catalogue",
       {{L"ColumnCfgVersion", 1}, {L"ColumnCount", 2}, {L"Column0_Id", 0}, {L"Column1_Id", 99}},
       {{0, 160}, {75, 100}}},
      {"widths out of range",
       {{L"ColumnCfgVersion", 1},
        {L"ColumnCount", 3},
        {L"Column0_Id", 0},
        {L"Column0_Width", 2000},
        {L"Column1_Id", 7},
        {L"Column1_Width", -5},
        {L"Column2_Id", 9},
        {L"Column2_Width", 30}},
       {{0, 1000}, {7, 0}, {9, 30}}},
      {"repeated identifier",
       {{L"ColumnCfgVersion", 1}, {L"ColumnCount", 3}, {L"Column0_Id", 0}, {L"Column1_Id", 3}, {L"Column2_Id", 3}},
       DefaultLayout()},
      {"count beyond the catalogue", {}, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KbaDeleteRegKeyW(nullptr, kKey);
    // The case without values stores the full catalogue and then overwrites the count with 500, so
    // the loader has to stop at the catalogue's size.
    if (c.values.empty()) {
      LoadLayout(all);
      KbaSaveRegIntW(kKey, L"ColumnCount", 500, 0);
    }
    for (const auto& [name, value] : c.values) KbaSaveRegIntW(kKey, name, value, 0);
    ASSERT_TRUE(columns_.LoadColumns(kKey));
    EXPECT_EQ(Shown(), c.expected);

    KbaDeleteRegKeyW(nullptr, kSavedKey);
    ASSERT_TRUE(columns_.SaveColumns(kSavedKey));
    // The reset in between makes the next load do the work; without it the columns would match
    // even if the save had written nothing.
    ASSERT_TRUE(columns_.ResetColumns());
    ASSERT_TRUE(columns_.LoadColumns(kSavedKey));
    EXPECT_EQ(Shown(), c.expected);
  }
}

// A refused load or save must leave the shown columns as they were and not fall back to the
// default set.
TEST_F(BrowserColumnsTest, AnEmptyKeyChangesNothing) {
  LoadLayout({{0, 100}, {3, 90}});
  EXPECT_FALSE(columns_.LoadColumns(L""));
  EXPECT_FALSE(columns_.SaveColumns(L""));
  EXPECT_EQ(Shown(), (Layout{{0, 100}, {3, 90}}));
}

// A column that comes back is placed by identifier, not by its former position: it goes right
// after the shown column with the nearest lower identifier, or to the end when no lower one is
// shown.
TEST_F(BrowserColumnsTest, ShowingAndHidingPlacesColumns) {
  enum Op { kShow, kHide };
  struct Step {
    Op op;
    int id;
    // The answer tells whether the request could be met, not whether something changed: hiding a
    // hidden column or showing a shown one is TRUE.
    BOOL result;
  };
  struct Case {
    const char* name;
    Layout start;
    std::vector<Step> steps;
    Layout expected;
  };
  // With 0, 9 and 20 shown, column 10 follows 9 and takes its catalogue width of 70. The display
  // name has no lower neighbour, so it is appended. It can be shown but not hidden. Column 9
  // returns at 77, since its width is kept while it is hidden.
  const std::vector<Case> cases = {
      {"after the nearest lower shown column", {{0, 160}, {9, 70}, {20, 30}}, {{kShow, 10, TRUE}},
       {{0, 160}, {9, 70}, {10, 70}, {20, 30}}},
      {"lower neighbours all hidden", {{30, 80}, {20, 30}}, {{kShow, 10, TRUE}}, {{30, 80}, {20, 30}, {10, 70}}},
      {"the display name comes back last", {{4, 100}, {8, 100}}, {{kShow, 0, TRUE}},
       {{4, 100}, {8, 100}, {0, 160}}},
      {"a shown column keeps its place", {{0, 160}, {9, 70}}, {{kShow, 9, TRUE}}, {{0, 160}, {9, 70}}},
      {"outside the catalogue", {{0, 160}}, {{kShow, 76, FALSE}, {kHide, 76, FALSE}}, {{0, 160}}},
      {"the display name stays", {{0, 160}, {9, 70}}, {{kHide, 0, FALSE}}, {{0, 160}, {9, 70}}},
      {"hiding a hidden column", {{0, 160}}, {{kHide, 9, TRUE}}, {{0, 160}}},
      {"a hidden column returns at its last width", {{0, 160}, {9, 77}, {12, 55}},
       {{kHide, 9, TRUE}, {kShow, 9, TRUE}}, {{0, 160}, {9, 77}, {12, 55}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadLayout(c.start);
    for (const Step& step : c.steps) {
      EXPECT_EQ(step.op == kShow ? columns_.ShowColumn(step.id) : columns_.HideColumn(step.id), step.result);
    }
    EXPECT_EQ(Shown(), c.expected);
  }
}

TEST_F(BrowserColumnsTest, ItemClicksSortTheBrowser) {
  // The default order begins 0, 1, 4, 5, 8, 18, which puts the exposure time, column 18, at
  // position 5.
  columns_.ResetColumns();
  // Position 1 is the file size (sort code 3), position 5 the exposure time (metadata item 16).
  struct Case {
    int before;
    int position;
    int button;
    int after;
  };
  // A positive code sorts ascending and a negative one descending. A click on another column
  // starts ascending (2 to 3), and a click on the current one flips the sign (3 to -3 and back).
  // Buttons other than 0, the left one, leave the order alone.
  const Case cases[] = {
      {2, 1, 0, 3}, {3, 1, 0, -3}, {-3, 1, 0, 3}, {2, 5, 0, 1015}, {1015, 5, 0, -1015}, {2, 1, 1, 2}, {-3, 5, 2, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " position " << c.position << " button " << c.button);
    // The browser marks the columns after every change of its order.
    browser_.SetSortOrder(c.before);
    columns_.UpdateSortMarks();
    EXPECT_EQ(Notify(HDN_ITEMCLICKW, c.position, c.button, nullptr), 0);
    EXPECT_EQ(browser_.GetSortOrder(), c.after);
    // SortCodeToColumn accepts either sign, so the code can be passed as it is after a reversal.
    const int marked = columns_.GetColumnPosition(SortCodeToColumn(c.after));
    for (int position = 0; position < columns_.GetItemCount(); ++position) {
      const int fmt = Item(position, HDI_FORMAT).fmt;
      const int expected = position != marked ? 0 : c.after > 0 ? HDF_SORTUP : HDF_SORTDOWN;
      EXPECT_EQ(fmt & (HDF_SORTUP | HDF_SORTDOWN), expected) << position;
      // The mark in the array says only that the column is sorted by, whatever the direction; the
      // direction is in the header item's arrow.
      EXPECT_EQ(columns_.GetColumnArray()[position].sortMark, position == marked ? 1 : 0) << position;
    }
  }
}

// The header takes the new position from the notification, moves the column in its own list and
// rebuilds the items, so the items and the list cannot end up in different orders.
TEST_F(BrowserColumnsTest, EndDragReordersAndTheSaveWritesIt) {
  struct Case {
    int from;
    int to;
    Layout expected;
  };
  const Layout start = {{0, 160}, {1, 55}, {4, 100}, {5, 100}};
  // The target counts positions after the dragged column is taken out: moving 0 to 2 leaves 1, 4,
  // 5 and inserts the column at index 2, giving 1, 4, 0, 5. The same position or -1 changes
  // nothing.
  const Case cases[] = {
      {1, 1, start},
      {2, -1, start},
      {0, 2, {{1, 55}, {4, 100}, {0, 160}, {5, 100}}},
      {3, 0, {{5, 100}, {0, 160}, {1, 55}, {4, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    LoadLayout(start);
    HDITEMW values{};
    values.mask = HDI_ORDER;
    values.iOrder = c.to;
    // Always refused: the header must not move its items itself.
    EXPECT_EQ(Notify(HDN_ENDDRAG, c.from, 0, &values), 1);
    EXPECT_EQ(Shown(), c.expected);
    // Writes over the key the layout was loaded from, so the identifiers read below are in the new
    // order only if the save replaced them.
    ASSERT_TRUE(columns_.SaveColumns(kKey));
    for (size_t i = 0; i < c.expected.size(); ++i) {
      const std::wstring name = L"Column" + std::to_wstring(i) + L"_Id";
      EXPECT_EQ(KbaLoadRegIntW(kKey, name.c_str(), -1, -1, 75, 0), c.expected[i].first) << i;
    }
  }
}

TEST_F(BrowserColumnsTest, TrackingStoresWidthsWithAFloorOutsideCompactMode) {
  struct Case {
    bool compact;
    UINT code;
    int width;
    LRESULT answer;
    int stored;
  };
  // A width under 50 is stored as 50 and the notification refused with 1, so the header does not
  // go on with the narrower width. Exactly 50 passes with 0. In compact mode the notifications are
  // answered with 0 but the stored 55 stays, as the item widths there belong to the captions.
  const Case cases[] = {
      {false, HDN_TRACKW, 30, 1, 50},          {false, HDN_ITEMCHANGINGW, 120, 0, 120},
      {false, HDN_ENDTRACKW, 49, 1, 50},       {false, HDN_TRACKW, 50, 0, 50},
      {true, HDN_TRACKW, 30, 0, 55},           {true, HDN_ITEMCHANGINGW, 300, 0, 55},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.compact << " " << c.width);
    LoadLayout({{0, 160}, {1, 55}});
    if (c.compact) columns_.EnableCompactMode();
    // Read after the switch to compact mode, so that changes reported by the switch itself are not
    // counted.
    const int changes = client_.changes;
    EXPECT_EQ(NotifyWidth(c.code, 1, c.width), c.answer);
    EXPECT_EQ(columns_.GetColumnWidth(1), c.stored);
    // 55 is the starting width, so the client must hear of a change exactly when the stored width
    // moved away from it.
    EXPECT_EQ(client_.changes > changes, c.stored != 55);
    columns_.DisableCompactMode();
    // The item widths are left out of the check: the notification was sent by hand, so the header
    // never resized its item.
    EXPECT_EQ(Shown(false), (Layout{{0, 160}, {1, c.stored}}));
  }
}

// Real mouse messages go to the header here, so its own divider hit test and tracking take part,
// unlike in the test with hand-made notifications.
TEST_F(BrowserColumnsTest, DividersResizeOnlyInDetailsMode) {
  // The divider of the first item lies at its right edge; a drag there and a double click.
  struct Case {
    bool compact;
    int measured;
    int afterDrag;
    int afterDoubleClick;
  };
  // Dragging the edge by 40 takes the first column from 160 to 200. The double click then sets the
  // measured 140, or keeps 200 when the client answers -1. In compact mode the drag does nothing
  // and 160 stays.
  const Case cases[] = {
      {false, 140, 200, 140},
      {false, -1, 200, 200},
      {true, 140, 160, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.compact << " " << c.measured);
    LoadLayout({{0, 160}, {1, 55}});
    if (c.compact) columns_.EnableCompactMode();
    client_.measured = c.measured;
    // Taken from the item and not from the layout, because a compact item is narrower than its
    // stored width and its divider lies elsewhere.
    const int edge = ItemWidth(0);
    const HWND header = columns_.m_hWnd;
    ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(edge, 10));
    ::SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(edge + 40, 10));
    ::SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(edge + 40, 10));
    if (c.compact) EXPECT_EQ(ItemWidth(0), edge);
    if (!c.compact) EXPECT_EQ(ItemWidth(0), c.afterDrag);
    // Leaves compact mode before the stored width is checked, which shows that switching back does
    // not alter it either.
    columns_.DisableCompactMode();
    EXPECT_EQ(columns_.GetColumnWidth(0), c.afterDrag);
    if (c.compact) continue;
    // Reset so that the position left by an earlier case cannot satisfy the check below.
    client_.lastMeasured = -1;
    Notify(HDN_DIVIDERDBLCLICKW, 0, 0, nullptr);
    EXPECT_EQ(client_.lastMeasured, 0);
    EXPECT_EQ(columns_.GetColumnWidth(0), c.afterDoubleClick);
    EXPECT_EQ(Shown().front(), std::make_pair(0, c.afterDoubleClick));
  }
}

TEST_F(BrowserColumnsTest, CompactModeFitsCaptionsAndKeepsStoredWidths) {
  // Captions of metadata items: the texts of the file-property columns come with a language
  // module.
  LoadLayout({{19, 300}, {27, 300}});
  columns_.EnableCompactMode();
  EXPECT_TRUE(columns_.GetStyle() & HDS_OVERFLOW);
  for (int position = 0; position < 2; ++position) {
    EXPECT_LT(ItemWidth(position), 300) << position;
    EXPECT_GT(ItemWidth(position), 15) << position;
  }
  columns_.DisableCompactMode();
  EXPECT_FALSE(columns_.GetStyle() & HDS_OVERFLOW);
  EXPECT_EQ(Shown(), (Layout{{19, 300}, {27, 300}}));
}

TEST_F(BrowserColumnsTest, FilePropertyColumnsCarryTheirOwnCaptions) {
  const std::pair<int, const wchar_t*> cases[] = {
      {0, L"Name"},         {1, L"Size"},        {2, L"Extension"}, {3, L"File type"},
      {16, L"Memory size"}, {51, L"Folder"},
  };
  for (const auto& [id, caption] : cases) EXPECT_EQ(CKluBrowserColumns::GetColumnCaption(id), caption) << id;
}

// Commands are identifier + 1, which keeps 0 free, the value a popup menu returns when nothing is
// chosen. The display name is checked and greyed because it cannot be hidden, and a new menu
// column starts at each 25th entry.
TEST_F(BrowserColumnsTest, ContextMenuListsTheCatalogue) {
  LoadLayout({{0, 160}, {26, 45}});
  HMENU menu = columns_.BuildColumnMenu();
  ASSERT_EQ(::GetMenuItemCount(menu), kBrowserColumnCount);
  for (int id = 0; id < kBrowserColumnCount; ++id) {
    const UINT state = ::GetMenuState(menu, static_cast<UINT>(id + 1), MF_BYCOMMAND);
    EXPECT_EQ((state & MF_CHECKED) != 0, id == 0 || id == 26) << id;
    EXPECT_EQ((state & MF_MENUBARBREAK) != 0, id == 25 || id == 50 || id == 75) << id;
    EXPECT_EQ((state & MF_GRAYED) != 0, id == 0) << id;
    wchar_t text[256] = {};
    ::GetMenuStringW(menu, static_cast<UINT>(id + 1), text, 256, MF_BYCOMMAND);
    EXPECT_EQ(std::wstring(text), CKluBrowserColumns::GetColumnCaption(id)) << id;
  }
  ::DestroyMenu(menu);
  // Command 27 is column 26, which is shown and gets hidden; command 3 is column 2, which is
  // hidden and appears after column 0 at its catalogue width of 50.
  columns_.ToggleColumnCommand(27);
  columns_.ToggleColumnCommand(3);
  EXPECT_EQ(Shown(), (Layout{{0, 160}, {2, 50}}));
}

TEST_F(BrowserColumnsTest, OverflowMenuListsTheColumnsThatDoNotFit) {
  // The reversed order makes identifiers and positions differ, so a menu built from the wrong one
  // of the two is noticed: position 10 holds column 65 and must give command 66.
  Layout reversed;
  for (int id = kBrowserLastColumn; id >= 0; --id) reversed.emplace_back(id, 60);
  LoadLayout(reversed);
  const int first = 10;
  HMENU menu = columns_.BuildOverflowMenu(first);
  ASSERT_EQ(::GetMenuItemCount(menu), kBrowserColumnCount - first);
  for (int index = 0; index < kBrowserColumnCount - first; ++index) {
    const int id = reversed[static_cast<size_t>(first + index)].first;
    EXPECT_EQ(::GetMenuItemID(menu, index), static_cast<UINT>(id + 1)) << index;
    const UINT state = ::GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION);
    // This menu breaks every 29 entries, counted from its own first entry and not from the header
    // position. The context menu breaks every 25.
    EXPECT_EQ((state & MF_MENUBARBREAK) != 0, index == 29 || index == 58) << index;
  }
  ::DestroyMenu(menu);
}

// Columns may share a sort code, so the way from a column to its code and back can end at an
// earlier column. The lookup ignores the sign and answers -1 for a code that no column has.
TEST(BrowserColumnDefs, SortCodesFindTheirColumns) {
  for (int id = 0; id < kBrowserColumnCount; ++id) {
    const int code = ColumnSortCode(id);
    ASSERT_NE(code, 0) << id;
    const int column = SortCodeToColumn(-code);
    // Only the first row of a kind or metadata item answers for the code.
    EXPECT_EQ(ColumnSortCode(column), code) << id;
    EXPECT_LE(column, id) << id;
  }
  const std::pair<int, int> codes[] = {{2, 0}, {12, 4}, {6, 5}, {1015, 18}, {1003, 52}, {1178, 75}, {999, -1}, {0, -1},
                                       {1181, -1}, {7, -1}};
  for (const auto& [code, column] : codes) EXPECT_EQ(SortCodeToColumn(code), column) << code;
}

}  // namespace

namespace {

std::string Exif(const std::filesystem::path& file, const std::string& tag) {
  // The -s3 option prints the bare value without its tag name, and -sep joins the entries of a
  // list with a comma, so two keywords come out as "boats,sea".
  std::string out = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-sep", ",", "-" + tag, file.string()}).out;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class BrowserColumnCellsTest : public BrowserColumnsTest {
 protected:
  void SetUp() override {
    BrowserColumnsTest::SetUp();
    dir_ = root_ / "dir.x";
    std::filesystem::create_directories(dir_);
    photo_ = dir_ / "a.jpg";
    browser_test::MakePhoto(photo_, "64x48");
    const auto run = kelvo::test::RunProgram(
        "/usr/bin/exiftool",
        {"-q", "-overwrite_original", "-EXIF:ISO=200", "-EXIF:ExposureTime=1/250", "-EXIF:FNumber=5.6",
         "-EXIF:FocalLength=50", "-XMP-dc:Title=Harbour at dusk", "-IPTC:ObjectName=Harbour at dusk",
         "-XMP-dc:Subject=boats", "-XMP-dc:Subject=sea", "-IPTC:Keywords=boats", "-IPTC:Keywords=sea",
         "-IPTC:City=Bergen", "-XMP-photoshop:City=Bergen", "-XMP-xmp:Rating=4", "-XMP-xmp:Label=Red",
         photo_.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::ofstream(dir_ / "file") << "no extension";
    // The comma expression creates the file empty first, because resize_file needs an existing
    // one.
    std::filesystem::resize_file((std::ofstream(dir_ / "big.jpg"), dir_ / "big.jpg"), kBigFile);
    // The folder is scanned last, so the files must be complete by now, metadata included.
    ASSERT_TRUE(browser_test::OpenScannedFolder(context_, dir_, &handle_, folder_));
  }
  void TearDown() override {
    // The folder reference is dropped before its handle is closed. The handle may still be null
    // when SetUp stopped early.
    folder_ = nullptr;
    if (handle_) KdaFolderClose(handle_);
    BrowserColumnsTest::TearDown();
  }

  // The folder's item of the file; null when the folder does not list it.
  kp::ComPtr<IKdaItem> ItemOf(const std::filesystem::path& file) {
    KDAITEM item = nullptr;
    KDAPOSITION position = nullptr;
    while (folder_->GetNextItem(&item, &position, KDA_LIST_ITEMS) == S_OK && item) {
      kp::ComPtr<IKdaItem> object;
      // Entries for which the folder gives no item object are passed over; the search goes on with
      // the next one.
      if (folder_->GetItem(item, object.Put(), 0) != S_OK) continue;
      wchar_t path[MAX_PATH] = {};
      object->GetFilePath(path, MAX_PATH);
      if (kp::WideToUtf8(path) == file.string()) return object;
    }
    return {};
  }

  std::wstring Cell(IKdaItem* item, int id, BOOL* pending = nullptr) {
    const int position = columns_.GetColumnPosition(id);
    // Does not end the helper: for a hidden column the position is -1, GetCellText answers FALSE
    // and the text stays empty.
    EXPECT_GE(position, 0) << id;
    std::wstring text;
    BOOL ignored = FALSE;
    EXPECT_TRUE(columns_.GetColumnArray().GetCellText(position, item, &text, pending ? pending : &ignored)) << id;
    return text;
  }

  // 4 GiB plus 12345 bytes, so a size cut to 32 bits would show as 12345.
  static constexpr uintmax_t kBigFile = (uintmax_t{4} << 30) + 12345;
  std::filesystem::path dir_, photo_;
  IUnknown* handle_ = nullptr;
  kp::ComPtr<IKdaFolder> folder_;
};

TEST_F(BrowserColumnCellsTest, MetadataCellsShowWhatExiftoolWrote) {
  Layout all;
  for (int id = 0; id < kBrowserColumnCount; ++id) all.emplace_back(id, 60);
  LoadLayout(all);
  kp::ComPtr<IKdaItem> item = ItemOf(photo_);
  ASSERT_TRUE(item);
  // How the metadata layer shows the value exiftool prints.
  const auto same = [](const std::string& value) { return value; };
  struct Case {
    int id;
    const char* tag;
    std::function<std::string(const std::string&)> shown;
  };
  // The expected texts are derived from what exiftool reads out of the file, not from the values
  // written in SetUp. The exposure time 1/250 becomes "1/250 s" and the aperture 5.6 becomes
  // "f/5.6". For the focal length stoi stops at the decimal point, so "50.0 mm" becomes "50 mm".
  const Case cases[] = {
      {20, "ISO", same},
      {18, "ExposureTime", [](const std::string& value) { return value + " s"; }},
      {19, "FNumber", [](const std::string& value) { return "f/" + value; }},
      // Whole millimetres without exiftool's decimal.
      {27, "FocalLength", [](const std::string& value) { return std::to_string(std::stoi(value)) + " mm"; }},
      {52, "XMP-dc:Title", same},
      {53, "IPTC:Keywords", same},
      {61, "XMP-photoshop:City", same},
      {59, "XMP-xmp:Rating", same},
      {67, "XMP-xmp:Label", same},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const std::string value = Exif(photo_, c.tag);
    ASSERT_FALSE(value.empty());
    EXPECT_EQ(kp::WideToUtf8(Cell(item.Get(), c.id)), c.shown(value));
  }
  // Width and height with the bits of all colour components.
  const std::string dimensions = Exif(photo_, "ImageWidth") + " x " + Exif(photo_, "ImageHeight") + " x " +
                                 std::to_string(std::stoi(Exif(photo_, "BitsPerSample")) *
                                                std::stoi(Exif(photo_, "ColorComponents")));
  // For the 64 by 48 photo with three components of 8 bits this is "64 x 48 x 24".
  EXPECT_EQ(kp::WideToUtf8(Cell(item.Get(), 8)), dimensions);
}

TEST_F(BrowserColumnCellsTest, FileCellsFollowTheFile) {
  Layout all;
  for (int id = 0; id < kBrowserColumnCount; ++id) all.emplace_back(id, 60);
  LoadLayout(all);
  const std::string folder = dir_.string() + "/";
  struct Case {
    const char* name;
    const char* extension;
  };
  // The extension cell is upper case and has no dot. The large file holds no picture data, so its
  // cells must come from the file system alone.
  const Case cases[] = {{"a.jpg", "JPG"}, {"file", ""}, {"big.jpg", "JPG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = dir_ / c.name;
    kp::ComPtr<IKdaItem> item = ItemOf(file);
    ASSERT_TRUE(item);
    EXPECT_EQ(kp::WideToUtf8(Cell(item.Get(), 0)), c.name);
    EXPECT_EQ(kp::WideToUtf8(Cell(item.Get(), 1)), std::to_string(std::filesystem::file_size(file)) + " bytes");
    EXPECT_EQ(kp::WideToUtf8(Cell(item.Get(), 2)), c.extension);
    EXPECT_EQ(kp::WideToUtf8(Cell(item.Get(), 51)), folder);
  }
  // A picture's memory: rows of three bytes a pixel, padded to four bytes, times the height.
  EXPECT_EQ(kp::WideToUtf8(Cell(ItemOf(photo_).Get(), 16)), std::to_string(64 * 3 * 48) + " bytes");
  std::wstring text;
  BOOL pending = FALSE;
  // The full catalogue is shown, so this position is one past the last column, the first that must
  // be refused.
  EXPECT_FALSE(columns_.GetColumnArray().GetCellText(kBrowserColumnCount, ItemOf(photo_).Get(), &text, &pending));
  EXPECT_FALSE(columns_.GetColumnArray().GetCellText(0, nullptr, &text, &pending));
}


// A photo's item whose own search-hit value the test chooses; metadata comes from the real item.
class HitsItem final : public StubItem {
 public:
  HitsItem(IKdaItem* real, HRESULT answer, std::wstring tokens) : real_(real), answer_(answer), tokens_(tokens) {}
  HRESULT GetDetailValue(void* buffer, InfoItemDetails* details) override {
    return real_->GetDetailValue(buffer, details);
  }
  HRESULT GetOwnDetailValue(void* buffer, InfoItemDetails* details, int32_t) override {
    if (answer_ == S_OK) {
      // A list of texts ended by an empty one.
      const std::wstring list = tokens_ + L'\0' + L'\0';
      std::copy(list.begin(), list.end(), static_cast<wchar_t*>(buffer));
      // The size is in bytes and counts both terminators: "dusk" takes 4 + 2 characters.
      details->size = static_cast<uint32_t>(list.size() * sizeof(wchar_t));
    }
    return answer_;
  }

 private:
  IKdaItem* real_;
  HRESULT answer_;
  std::wstring tokens_;
};

TEST_F(BrowserColumnCellsTest, SearchHitsAreMarkedOrPending) {
  LoadLayout({{0, 160}, {20, 30}, {52, 150}});
  kp::ComPtr<IKdaItem> real = ItemOf(photo_);
  ASSERT_TRUE(real);
  struct Case {
    int id;
    HRESULT answer;
    const wchar_t* tokens;
    const wchar_t* text;
    BOOL pending;
  };
  // Column 52, the title, marks hits: a token found in its text is wrapped in tags, and E_PENDING
  // gives the plain text with the pending flag set. S_FALSE means plain text and nothing to wait
  // for. Column 20 marks no hits, so the same E_PENDING neither tags its text nor sets the flag.
  const Case cases[] = {
      {52, S_OK, L"dusk", L"Harbour at <h>dusk</h>", FALSE},
      {52, S_OK, L"", L"Harbour at dusk", FALSE},
      {52, E_PENDING, L"", L"Harbour at dusk", TRUE},
      {52, S_FALSE, L"", L"Harbour at dusk", FALSE},
      {20, E_PENDING, L"200", L"200", FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << kp::WideToUtf8(c.text));
    HitsItem item(real.Get(), c.answer, c.tokens);
    BOOL pending = FALSE;
    EXPECT_EQ(Cell(&item, c.id, &pending), c.text);
    EXPECT_EQ(pending, c.pending);
  }
  // Position 2 holds column 52. Positions outside the three shown columns answer FALSE instead of
  // reading past the array.
  const std::pair<int, BOOL> highlight[] = {{0, FALSE}, {1, FALSE}, {2, TRUE}, {3, FALSE}, {-1, FALSE}};
  for (const auto& [position, marks] : highlight) {
    EXPECT_EQ(columns_.GetColumnArray().IsHighlightColumn(position), marks) << position;
  }
}

// Both conditions are tried separately: a parent that is no thumbnail control, and a thumbnail
// control that sits in a plain window with no browser around it.
TEST_F(BrowserColumnsTest, CreateWantsAThumbnailControlInABrowser) {
  CKluBrowserColumns other;
  EXPECT_FALSE(other.Create(WS_CHILD, RECT{0, 0, 100, 20}, CWnd::FromHandle(main_), kHeaderId));
  CKluBrowserThumbCtrl lone;
  ASSERT_TRUE(lone.CreateEx(0, nullptr, L"", WS_CHILD, 0, 0, 100, 100, main_, reinterpret_cast<HMENU>(2)));
  EXPECT_FALSE(other.Create(WS_CHILD, RECT{0, 0, 100, 20}, &lone, kHeaderId));
  EXPECT_EQ(other.m_hWnd, nullptr);
  lone.DestroyWindow();
}

// The copy works on a header that has no window yet. Column 9 is hidden before copying, so its
// width of 77 can reach the other header only through the widths of hidden columns. Shown again,
// it follows column 3, its nearest lower neighbour, at position 2.
TEST_F(BrowserColumnsTest, CopyingTakesLayoutAndHiddenWidths) {
  LoadLayout({{0, 120}, {9, 77}, {3, 90}});
  columns_.HideColumn(9);
  CKluBrowserColumns other;
  ASSERT_TRUE(other.CopyColumns(columns_));
  EXPECT_EQ(other.GetColumnPosition(3), 1);
  EXPECT_EQ(other.GetColumnWidth(9), 77);
  ASSERT_TRUE(other.ShowColumn(9));
  EXPECT_EQ(other.GetColumnPosition(9), 2);
  EXPECT_EQ(other.GetColumnArray()[2].width, 77);
}

}  // namespace
