// SPDX-License-Identifier: GPL-3.0-or-later
// The character map: its layout of groups and headers, hit testing, the wheel's rows and
// glyph sizes, the selection kept over new data, and its notifications to the parent.
#include "klu/controls/fonts/charmap_ctrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
// Both the placeholder and the map that replaces it carry this id, so looking it up in the owner
// tells which of the two holds the place.
constexpr UINT kId = 31;

// Codes run upwards from `first`, so (0x45, 3) gives 0x45, 0x46 and 0x47. `font` is an index into
// the font table that Data() fills.
CharmapGroup Group(const wchar_t* name, WORD font, WORD first, int count) {
  CharmapGroup group;
  group.name = name;
  for (int i = 0; i < count; ++i) group.chars.push_back({font, static_cast<WORD>(first + i), 0, 0, 0});
  return group;
}

// The font table is fixed at two faces, so groups passed in may use only font 0 or 1.
CharmapData Data(std::vector<CharmapGroup> groups) {
  CharmapData data;
  data.fonts = {{L"DejaVu Sans", {}}, {L"Liberation Serif", {}}};
  data.groups = std::move(groups);
  return data;
}

// Puts the map into an owner window of the message log's class, so that whatever the map sends to
// its parent can be read back through Notes(). Each test starts with an empty map and sets its own
// data.
class CharmapCtrlTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    theThemeManager.Initialize(0, 0, 100, 0);
    owner_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                             nullptr, nullptr, nullptr);
    parent_.Attach(owner_);
    // The map finds this plain control by its id and takes over its place, so these 240 by 160
    // pixels set the size that the tests work with.
    CreateWindowExW(0, L"Static", L"", WS_CHILD, 10, 10, 240, 160, owner_, reinterpret_cast<HMENU>(kId), nullptr,
                    nullptr);
    ASSERT_TRUE(map_.CreateFromControl(kId, &parent_));
  }
  // Undoes SetUp in reverse: the map goes before its parent, and parent_ gives up the handle
  // before the window behind it is destroyed.
  void TearDown() override {
    map_.DestroyWindow();
    parent_.Detach();
    DestroyWindow(owner_);
    theThemeManager.Release();
  }
  // The notifications the parent got, as (code, cell) pairs.
  std::vector<std::pair<WPARAM, LPARAM>> Notes() const {
    std::vector<std::pair<WPARAM, LPARAM>> notes;
    for (const auto& e : log_.Entries()) {
      if (e.message == WM_CHARMAP_NOTIFY) notes.emplace_back(e.wParam, e.lParam);
    }
    return notes;
  }

  // Members are constructed in this order and destroyed in reverse, so the host exists before the
  // log and the windows and outlasts them.
  null_host::Scope host_;
  null_host::MessageLog log_{L"CharmapOwner"};
  HWND owner_ = nullptr;
  CWnd parent_;
  CCharmapCtrl map_;
};

TEST_F(CharmapCtrlTest, TakesThePlaceholdersPlaceWithItsScrollBar) {
  EXPECT_EQ(GetDlgItem(owner_, kId), map_.m_hWnd);
  wchar_t name[32] = {};
  GetClassNameW(map_.m_hWnd, name, 32);
  EXPECT_STREQ(name, L"KDA_CHARMAP");
  RECT rect{};
  GetWindowRect(map_.m_hWnd, &rect);
  EXPECT_EQ(rect.right - rect.left, 240);
  ASSERT_NE(map_.ScrollBar().m_hWnd, nullptr);
  EXPECT_EQ(GetDlgCtrlID(map_.ScrollBar().m_hWnd), 1);
}

TEST_F(CharmapCtrlTest, LaysOutGroupsWithHeadersOnlyWhenThereAreSeveral) {
  map_.SetData(Data({Group(L"DejaVu Sans", 0, 0x41, 10)}));
  ASSERT_GT(map_.GetCellWidth(), 2);
  EXPECT_EQ(map_.Groups()[0].header_height, 0) << "one group has no header";
  const int columns = map_.GetColumns();
  // Rows round up: with 4 columns, 10 cells need (10 + 3) / 4 = 3 rows.
  EXPECT_EQ(map_.Groups()[0].rows, (10 + columns - 1) / columns);
  map_.SetData(Data({Group(L"DejaVu Sans", 0, 0x41, 10), Group(L"", 1, 0x61, 3), Group(L"Serif", 1, 0x30, 4)}));
  const auto& groups = map_.Groups();
  EXPECT_EQ(groups[0].header_height, theThemeManager.GetDialogFontHeight() + 6);
  EXPECT_EQ(groups[1].header_height, 0) << "an empty name has no header";
  // Cells are numbered through all groups, 10 + 3 + 4 here, so cell 10 is the first of the second
  // group and 17 is one past the end.
  EXPECT_EQ(map_.GetCellCount(), 17);
  // Cells of the second group start on a new row below the first.
  RECT first{}, second{};
  ASSERT_TRUE(map_.GetCellRect(10, &first));
  EXPECT_EQ(first.left, 0);
  // The second group has no header, so its first cell sits exactly at the first group's height,
  // which therefore counts header and rows together.
  EXPECT_EQ(first.top, groups[0].height);
  ASSERT_TRUE(map_.GetCellRect(1, &second));
  EXPECT_EQ(map_.HitTest(second.left - 1, second.top + 1), 1) << "one pixel left of a cell still hits it";
  EXPECT_EQ(map_.HitTest(second.left + 1, 2), -1) << "the header is no cell";
  EXPECT_FALSE(map_.GetCellRect(17, &second));
  EXPECT_EQ(map_.SetSelection(17), E_INVALIDARG);
  EXPECT_EQ(map_.SetSelection(-2), E_INVALIDARG);
}

// A point hits the cell one pixel to its right; the last pixel of a row's last column is
// past the row, and never the first cell of the row below.
TEST_F(CharmapCtrlTest, HitTestsCellsByColumnAndRow) {
  // With a single unnamed group there is no header, and y = 0 is already in the first row of
  // cells.
  map_.SetData(Data({Group(L"", 0, 0x41, 40)}));
  const int columns = map_.GetColumns();
  const int width = map_.GetCellWidth();
  const int height = map_.GetCellHeight();
  ASSERT_GT(columns, 1);
  ASSERT_GT(40, 2 * columns) << "needs three rows";
  const struct {
    // With cells 20 wide and 5 columns, x = 18 is still cell 0, 19 is cell 1, 98 is cell 4 and 99
    // is past the row. On the left, -1 still hits the first column and -2 misses.
    int x, y, cell;
  } cases[] = {
      {0, 0, 0},
      {width - 2, height - 1, 0},
      {width - 1, 1, 1},
      {columns * width - 2, 1, columns - 1},
      {columns * width - 1, 1, -1},
      {columns * width - 1, height + 1, -1},
      {0, height, columns},
      {-1, height + 1, columns},
      {-2, 1, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(map_.HitTest(c.x, c.y), c.cell) << c.x << "," << c.y;
}

// The scroll bar keeps its width along the client area's right edge over its whole height
// when the control is sized.
TEST_F(CharmapCtrlTest, SizingKeepsTheScrollBarAtTheRightEdge) {
  HWND bar = map_.ScrollBar().m_hWnd;
  RECT before{};
  GetWindowRect(bar, &before);
  MoveWindow(map_.m_hWnd, 0, 0, 300, 120, TRUE);
  RECT client{}, after{};
  GetClientRect(map_.m_hWnd, &client);
  GetWindowRect(bar, &after);
  // GetWindowRect answers in screen coordinates; the rectangle is converted as two points so that
  // it can be compared with the client area.
  MapWindowPoints(nullptr, map_.m_hWnd, reinterpret_cast<POINT*>(&after), 2);
  EXPECT_EQ(after.right - after.left, before.right - before.left);
  EXPECT_EQ(after.right, client.right);
  EXPECT_EQ(after.top, 0);
  EXPECT_EQ(after.bottom, client.bottom);
}

TEST_F(CharmapCtrlTest, NarrowControlStillHasOneColumn) {
  // Too narrow for a normal row of cells, yet the column count must not drop to 0, because the
  // number of rows is worked out by dividing by it.
  MoveWindow(map_.m_hWnd, 0, 0, 20, 100, TRUE);
  map_.SetData(Data({Group(L"", 0, 0x41, 5)}));
  EXPECT_EQ(map_.GetColumns(), 1);
  EXPECT_EQ(map_.Groups()[0].rows, 5);
}

TEST_F(CharmapCtrlTest, CtrlWheelSizesGlyphsWithinLimits) {
  map_.SetData(Data({Group(L"", 0, 0x41, 30)}));
  const int height = map_.GetCellHeight();
  SendMessageW(map_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
  // The height is negative, which in a LOGFONT asks for a character height rather than a cell
  // height; GetGlyphSize() gives the same size as a positive number.
  EXPECT_EQ(map_.GetFontHeight(), -25);
  EXPECT_GT(map_.GetCellHeight(), height);
  // More notches than needed, to run into the limit: at one pixel a notch, 25 to 64 takes 39, and
  // the way back down to 5 takes 59 of the 80 below.
  for (int i = 0; i < 60; ++i) SendMessageW(map_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), 0);
  EXPECT_EQ(map_.GetGlyphSize(), 64);
  for (int i = 0; i < 80; ++i) SendMessageW(map_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, -120), 0);
  EXPECT_EQ(map_.GetGlyphSize(), 5);
  EXPECT_EQ(map_.GetFontHeight(), -5);
}

TEST_F(CharmapCtrlTest, WheelScrollsByRowsAndParts) {
  map_.SetData(Data({Group(L"", 0, 0x41, 400)}));
  const int row = map_.GetCellHeight();
  SendMessageW(map_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(map_.GetScrollPosition(), row) << "a notch towards the user scrolls one row down";
  SendMessageW(map_.m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0);
  // Half a notch moves half a row, rounded away from zero: with rows of 31 pixels it goes back 16,
  // from 31 to 15. The position need not lie on a row boundary, and the line-down below adds a
  // full row to it, giving 46.
  EXPECT_EQ(map_.GetScrollPosition(), row - static_cast<int>(std::lround(row / 2.0)));
  SendMessageW(map_.m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), reinterpret_cast<LPARAM>(map_.ScrollBar().m_hWnd));
  EXPECT_EQ(map_.GetScrollPosition(), 2 * row - static_cast<int>(std::lround(row / 2.0)));
}

TEST_F(CharmapCtrlTest, NewDataKeepsTheSelectedCharacterOrSelectsTheFirst) {
  map_.SetData(Data({Group(L"", 0, 0x41, 10)}));
  EXPECT_EQ(map_.GetSelection(), 0);
  map_.SelectChar(4, TRUE);  // 'E' of DejaVu Sans
  log_.Clear();
  // Cell 0 now has the same code 0x45 but in the other face, so a match by code alone would select
  // it. The right one is the sixth cell of the second group, after the 3 cells of the first.
  auto moved = Data({Group(L"a", 1, 0x45, 3), Group(L"b", 0, 0x40, 10)});
  moved.fonts[0].face = L"DEJAVU SANS";
  map_.SetData(moved);
  EXPECT_EQ(map_.GetSelection(), 3 + 5) << "the same code of the same face, named without case";
  EXPECT_EQ(Notes(), (std::vector<std::pair<WPARAM, LPARAM>>{{kCharmapSelChange, 8}}));
  log_.Clear();
  // The selected character is no longer in the data, so the selection falls back to cell 0 and the
  // parent is told.
  map_.SetData(Data({Group(L"", 1, 0x100, 3)}));
  EXPECT_EQ(map_.GetSelection(), 0);
  EXPECT_EQ(Notes(), (std::vector<std::pair<WPARAM, LPARAM>>{{kCharmapSelChange, 0}}));
  log_.Clear();
  map_.SetData(Data({}));
  EXPECT_EQ(map_.GetSelection(), -1);
  EXPECT_TRUE(Notes().empty());
  // Starts at 0 so that the -1 checked below must have been written by the failing call.
  int index = 0;
  EXPECT_EQ(map_.FindChar(0x41, L"DejaVu Sans", &index), E_INVALIDARG);
  EXPECT_EQ(index, -1);
}

TEST_F(CharmapCtrlTest, ClicksAreReportedButSelectNothing) {
  map_.SetData(Data({Group(L"", 0, 0x41, 10)}));
  RECT cell{};
  ASSERT_TRUE(map_.GetCellRect(2, &cell));
  // Setting the data has already notified the parent of the first selection; clearing leaves only
  // what the clicks cause.
  log_.Clear();
  SendMessageW(map_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 2, cell.top + 2));
  SendMessageW(map_.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(cell.left + 2, cell.top + 2));
  // This point lies beyond the ten cells, so it must add no notification to the two expected.
  SendMessageW(map_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(230, 150));
  EXPECT_EQ(Notes(), (std::vector<std::pair<WPARAM, LPARAM>>{{kCharmapClick, 2}, {kCharmapDoubleClick, 2}}));
  EXPECT_EQ(map_.GetSelection(), 0);
  WORD code = 0;
  std::wstring face;
  EXPECT_EQ(map_.GetCharAt(2, &code, &face), S_OK);
  EXPECT_EQ(code, 0x43);
  EXPECT_EQ(face, L"DejaVu Sans");
  EXPECT_EQ(map_.GetCharAt(10, &code, &face), E_INVALIDARG);
}

}  // namespace
