// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/list_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/header.h"
#include "platform/ui/host_null.h"
#include "platform/ui/image_list.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// Drives a list-view control through window messages and simulated mouse and key input, then
// checks its answers, its notices to the parent and the pixels it paints. SetUp puts a callback on
// the recording parent that offers a notice to answer_ first and stores it in notices_ when
// answer_ declines. Make creates the control, fills it with the same three columns and five rows
// and drops the notices this caused, so a test that follows sees what its own steps produced. The
// small query helpers read state back from the control itself by message, and an answer_ set
// before Make also hears the filling.
constexpr RECT kList{10, 10, 410, 210};

// One notice cut down to what the tests compare. Codes that CarriesListView rejects are stored
// with item -1 and both states 0.
struct Notice {
  UINT code;
  int item;
  UINT new_state;
  UINT old_state;
};

// Whether a notification comes with an NMLISTVIEW (or the larger NMITEMACTIVATE).
bool CarriesListView(UINT code) {
  // This table guards the cast in SetUp. A code that is not listed is read as a bare NMHDR,
  // because its structure may be too short to hold iItem and the state fields.
  const UINT codes[] = {LVN_ITEMCHANGING, LVN_ITEMCHANGED, LVN_INSERTITEM, LVN_DELETEITEM, LVN_DELETEALLITEMS,
                        LVN_COLUMNCLICK,  LVN_BEGINDRAG,   NM_CLICK,       NM_DBLCLK,      NM_RCLICK};
  return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

// A report list of three columns and five rows, with what it tells its parent.
class ListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.notify_answer = [this](const NMHDR& header) -> LRESULT {
      if (answer_) {
        // An answer other than -1 goes straight back to the control and the notice is not
        // recorded. A test that answers 1 to LVN_ITEMCHANGING therefore finds no such code in
        // notices_.
        const LRESULT answer = answer_(header);
        if (answer != -1) return answer;
      }
      // Custom draw notices come with painting, whenever that happens, and would break exact
      // comparisons of notices_. The 0 is CDRF_DODEFAULT, so the control paints as usual.
      if (header.code == NM_CUSTOMDRAW) return 0;
      if (!CarriesListView(header.code)) {
        notices_.push_back({header.code, -1, 0, 0});
        return 0;
      }
      const auto& notice = reinterpret_cast<const NMLISTVIEW&>(header);
      notices_.push_back({header.code, notice.iItem, notice.uNewState, notice.uOldState});
      return 0;
    };
  }

  // The parent's window goes last, while the records here are already gone.
  void TearDown() override { parent_.notify_answer = nullptr; }

  // Fills columns 0 and 1 and leaves column 2 without text. Row i reads "item i" and i * 10 KB,
  // and its lParam is 100 + i: row 3 is "item 3", "30 KB", 103. The lParam stays with a row when
  // deletions change its index. The handle is returned and also kept in list_, which the other
  // helpers use.
  HWND Make(DWORD style) {
    list_ = parent_.Add(WC_LISTVIEWW, nullptr, style, kList, 5);
    const wchar_t* captions[] = {L"Name", L"Size", L"Kind"};
    for (int c = 0; c < 3; ++c) {
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
      // The field is not const because the same structure also serves to read captions back; for
      // an insertion the text is input.
      column.pszText = const_cast<wchar_t*>(captions[c]);
      column.cx = 100;
      column.iSubItem = c;
      EXPECT_EQ(SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column)), c);
    }
    for (int i = 0; i < 5; ++i) {
      // The string has to outlive the SendMessageW call below, which returns after the control has
      // handled the message.
      const std::wstring name = L"item " + std::to_wstring(i);
      LVITEMW item{};
      item.mask = LVIF_TEXT | LVIF_PARAM;
      item.iItem = i;
      item.pszText = const_cast<wchar_t*>(name.c_str());
      item.lParam = 100 + i;
      EXPECT_EQ(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)), i);
      const std::wstring size = std::to_wstring(i * 10) + L" KB";
      LVITEMW sub{};
      sub.iSubItem = 1;
      sub.pszText = const_cast<wchar_t*>(size.c_str());
      // LVM_SETITEMTEXTW takes the row in wParam and the column in iSubItem, so this structure
      // needs neither mask nor iItem.
      SendMessageW(list_, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&sub));
    }
    // Drops the five LVN_INSERTITEM notices and whatever else creation caused, so tests can count
    // from zero.
    notices_.clear();
    return list_;
  }

  // Reads one cell into a zeroed buffer, so a cell without text gives an empty string. Text beyond
  // 63 characters would be cut.
  std::wstring Text(int item, int sub_item) const {
    wchar_t buffer[64] = {};
    LVITEMW request{};
    request.iSubItem = sub_item;
    request.pszText = buffer;
    request.cchTextMax = 64;
    SendMessageW(list_, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&request));
    return buffer;
  }
  // Returns just the state bits in the mask. The default covers selection and focus; the check box
  // tests pass LVIS_STATEIMAGEMASK instead.
  UINT State(int item, UINT mask = LVIS_SELECTED | LVIS_FOCUSED) const {
    return static_cast<UINT>(SendMessageW(list_, LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
  }
  std::vector<int> Selected() const {
    std::vector<int> selected;
    // Starting at -1 makes the search include row 0, and the condition itself moves i on to the
    // next match. With rows 1 and 3 selected, i runs -1, 1, 3 and then -1, which ends the loop.
    for (LRESULT i = -1; (i = SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED)) >= 0;) {
      selected.push_back(static_cast<int>(i));
    }
    return selected;
  }
  // Gives a screen point in the vertical middle of a row, as the simulated mouse needs. The
  // default x of 40 lies in the first column, to the right of the spot used for the check box.
  POINT RowPoint(int item, int x = 40) const {
    RECT rect{};
    // On input the left field says which part of the row is wanted; the control then overwrites it
    // with the coordinate. It must be set again before the structure is reused for another part.
    rect.left = LVIR_BOUNDS;
    SendMessageW(list_, LVM_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect));
    return RecordingParent::ScreenPoint(list_, x, (rect.top + rect.bottom) / 2);
  }
  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Notice& notice : notices_) codes.push_back(notice.code);
    return codes;
  }

  RecordingParent parent_;
  std::vector<Notice> notices_;
  std::function<LRESULT(const NMHDR&)> answer_;  // -1 leaves the notice to be recorded
  HWND list_ = nullptr;
};

TEST_F(ListViewTest, ItemsSubItemsAndDeletion) {
  Make(LVS_REPORT);
  EXPECT_EQ(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0), 5);
  EXPECT_EQ(Text(3, 0), L"item 3");
  EXPECT_EQ(Text(3, 1), L"30 KB");
  EXPECT_EQ(Text(3, 2), L"") << "never set";
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = 4;
  ASSERT_TRUE(SendMessageW(list_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  // The last row was inserted with 100 + 4.
  EXPECT_EQ(item.lParam, 104);
  LVITEMW bad{};
  bad.iItem = 0;
  bad.iSubItem = 1;
  EXPECT_EQ(SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&bad)), -1) << "sub-items are set, not inserted";
  ASSERT_TRUE(SendMessageW(list_, LVM_DELETEITEM, 1, 0));
  // Rows below the deleted one move up, so index 1 now holds what was row 2.
  EXPECT_EQ(Text(1, 0), L"item 2");
  ASSERT_EQ(notices_.size(), 1u);
  EXPECT_EQ(notices_[0].code, LVN_DELETEITEM);
  // The notice names the index the row had when it was deleted.
  EXPECT_EQ(notices_[0].item, 1);
  notices_.clear();
  // Answering LVN_DELETEALLITEMS here keeps it out of notices_, while -1 lets any LVN_DELETEITEM
  // be recorded. An empty notices_ afterwards thus proves that no single notices were sent.
  answer_ = [](const NMHDR& header) -> LRESULT { return header.code == LVN_DELETEALLITEMS ? 1 : -1; };
  ASSERT_TRUE(SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0));
  EXPECT_EQ(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_TRUE(notices_.empty()) << "a non-zero answer to LVN_DELETEALLITEMS asks for no LVN_DELETEITEM";
}

// A list that goes tells its parent of every item it held, so owners free their records;
// a non-zero answer to LVN_DELETEALLITEMS asks for no single notices there either.
TEST_F(ListViewTest, DestroyingTheListTellsOfEveryItem) {
  for (const LRESULT quiet : {0, 1}) {
    Make(WS_CHILD | WS_VISIBLE | LVS_REPORT);
    std::vector<UINT> told;
    std::vector<LPARAM> freed;
    answer_ = [&](const NMHDR& header) -> LRESULT {
      // The lParam is what an owner would use to find and free its record, so it must still be
      // filled in when the notice arrives during destruction.
      if (header.code == LVN_DELETEITEM) freed.push_back(reinterpret_cast<const NMLISTVIEW&>(header).lParam);
      if (header.code != LVN_DELETEITEM && header.code != LVN_DELETEALLITEMS) return -1;
      told.push_back(header.code);
      return header.code == LVN_DELETEALLITEMS ? quiet : 0;
    };
    ASSERT_TRUE(DestroyWindow(list_));
    // The callback holds references to told and freed, which end with this round, and the next
    // Make would call it again.
    answer_ = nullptr;
    std::vector<UINT> want{LVN_DELETEALLITEMS};
    // With answer 0 the list is one LVN_DELETEALLITEMS followed by five LVN_DELETEITEM; with
    // answer 1 it is the first code alone.
    if (!quiet) want.insert(want.end(), 5, LVN_DELETEITEM);
    EXPECT_EQ(told, want) << "answer " << quiet;
    const std::vector<LPARAM> all{100, 101, 102, 103, 104};
    EXPECT_EQ(freed, quiet ? std::vector<LPARAM>() : all);
  }
}

TEST_F(ListViewTest, StateChangesAskFirstAndSingleSelectionStaysSingle) {
  Make(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
  LVITEMW select{};
  // stateMask names the bits to change and state gives their new values, so both are set and both
  // bits turn on.
  select.state = select.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  ASSERT_TRUE(SendMessageW(list_, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&select)));
  ASSERT_TRUE(SendMessageW(list_, LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&select)));
  EXPECT_EQ(Selected(), std::vector<int>{3});
  EXPECT_EQ(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 3);
  // Three pairs for two messages: the second message first clears row 1 and then sets row 3, and
  // each change is asked about and then reported.
  const std::vector<UINT> codes{LVN_ITEMCHANGING, LVN_ITEMCHANGED,  LVN_ITEMCHANGING, LVN_ITEMCHANGED,
                                LVN_ITEMCHANGING, LVN_ITEMCHANGED};
  EXPECT_EQ(Codes(), codes) << "select 1; take selection and focus from 1; select 3";
  // A non-zero answer to LVN_ITEMCHANGING refuses the change. The message then returns FALSE and
  // row 3 keeps its selection.
  answer_ = [](const NMHDR& header) -> LRESULT { return header.code == LVN_ITEMCHANGING ? 1 : -1; };
  EXPECT_FALSE(SendMessageW(list_, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select)));
  EXPECT_EQ(Selected(), std::vector<int>{3}) << "refused";
}

TEST_F(ListViewTest, ClicksSelectAsTheKeysSay) {
  Make(LVS_REPORT);
  null_host::Click(RowPoint(1));
  EXPECT_EQ(Selected(), std::vector<int>{1});
  EXPECT_EQ(GetFocus(), list_);
  EXPECT_EQ(Codes().back(), NM_CLICK);
  null_host::KeyDown(VK_SHIFT);
  null_host::Click(RowPoint(3));
  null_host::KeyUp(VK_SHIFT);
  // Shift selects from the row clicked before, 1, through to 3.
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
  null_host::KeyDown(VK_CONTROL);
  null_host::Click(RowPoint(2));
  null_host::KeyUp(VK_CONTROL);
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
  // Control takes row 2 out of the selection but still moves the focus there, so the focus bit
  // stands without the selection bit.
  EXPECT_EQ(State(2), static_cast<UINT>(LVIS_FOCUSED));
  // The x of 350 is also past the 300 pixels of columns, so the point is on no cell.
  null_host::Click(RecordingParent::ScreenPoint(list_, 350, 180));  // below the rows
  EXPECT_TRUE(Selected().empty());
}

TEST_F(ListViewTest, KeysAreToldFirstThenMoveTheSelection) {
  Make(LVS_REPORT);
  SetFocus(list_);
  // Taking the focus sends notices of its own, which would otherwise come ahead of LVN_KEYDOWN at
  // the front of the record.
  notices_.clear();
  null_host::PressKey(VK_DOWN);
  EXPECT_EQ(Selected(), std::vector<int>{0}) << "the first press takes the first item";
  null_host::PressKey(VK_DOWN);
  null_host::PressKey(VK_DOWN);
  // Two more presses go from 0 through 1 to 2, and each one replaces the selection.
  EXPECT_EQ(Selected(), std::vector<int>{2});
  null_host::PressKey(VK_END);
  EXPECT_EQ(Selected(), std::vector<int>{4});
  EXPECT_EQ(Codes().front(), LVN_KEYDOWN);
}

TEST_F(ListViewTest, CheckBoxesToggleByClickAndSpace) {
  Make(LVS_REPORT);
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
  // State image 1 is the empty box and 2 the ticked one; the index is stored in bits 12 and up, so
  // 1 reads as 0x1000.
  EXPECT_EQ(State(0, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(1)) << "unchecked";
  RECT rect{};
  rect.left = LVIR_BOUNDS;
  SendMessageW(list_, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rect));
  // An x of 8 hits the box at the start of the row, where the 40 of RowPoint would hit the label.
  null_host::Click(RecordingParent::ScreenPoint(list_, 2 + 6, (rect.top + rect.bottom) / 2));
  EXPECT_EQ(State(2, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
  EXPECT_TRUE(Selected().empty()) << "the check box click does not select";
  SetFocus(list_);
  // This click selects and focuses row 4 without ticking it, since it lands beside the box. Space
  // then acts on the focused row and moves its state image from 1 to 2.
  null_host::Click(RowPoint(4));
  null_host::PressKey(VK_SPACE);
  EXPECT_EQ(State(4, LVIS_STATEIMAGEMASK), INDEXTOSTATEIMAGEMASK(2));
}

TEST_F(ListViewTest, HeaderClicksAndDragsAreReported) {
  Make(LVS_REPORT);
  HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  // An x of 150 falls in the second header item, which covers 100 to 199.
  null_host::Click(RecordingParent::ScreenPoint(header, 150, 5));
  ASSERT_FALSE(notices_.empty());
  EXPECT_EQ(notices_.back().code, LVN_COLUMNCLICK);
  notices_.clear();
  const POINT from = RowPoint(2);
  null_host::MouseDown(from);
  // Moving 20 pixels both ways with the button down is enough to count as a drag and not as a
  // shaky click.
  null_host::MoveMouse(POINT{from.x + 20, from.y + 20});
  null_host::MouseUp(POINT{from.x + 20, from.y + 20});
  const std::vector<UINT> codes = Codes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), LVN_BEGINDRAG), codes.end());
  EXPECT_EQ(std::find(codes.begin(), codes.end(), NM_CLICK), codes.end()) << "a drag is no click";
}

// One custom draw call. sub_item is -1 for stages without the CDDS_SUBITEM bit, where iSubItem has
// no meaning.
struct Stage {
  DWORD stage;
  DWORD_PTR item;
  int sub_item;
};

TEST_F(ListViewTest, CustomDrawStagesAsThePlatformSendsThem) {
  constexpr COLORREF kOwnerBack = RGB(250, 200, 0);
  std::vector<Stage> stages;
  answer_ = [&](const NMHDR& header) -> LRESULT {
    // Custom draw from another window is left to the fixture, which answers 0, so it cannot mix
    // with the list's own stages.
    if (header.code != NM_CUSTOMDRAW || header.hwndFrom != list_) return -1;
    // The owner replies partly through the structure: the control reads colours such as clrTextBk
    // back from it after the call, so it has to be writable here.
    auto& draw = const_cast<NMLVCUSTOMDRAW&>(reinterpret_cast<const NMLVCUSTOMDRAW&>(header));
    const DWORD stage = draw.nmcd.dwDrawStage;
    stages.push_back({stage, draw.nmcd.dwItemSpec, (stage & CDDS_SUBITEM) ? draw.iSubItem : -1});
    // Without CDRF_NOTIFYITEMDRAW no row stages would follow, and without CDRF_NOTIFYPOSTPAINT the
    // closing CDDS_POSTPAINT would be missing.
    if (stage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    if (stage == CDDS_ITEMPREPAINT && draw.nmcd.dwItemSpec == 0) {
      draw.clrTextBk = kOwnerBack;
      return CDRF_DODEFAULT;
    }
    if (stage == CDDS_ITEMPREPAINT && draw.nmcd.dwItemSpec == 1) return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    if (stage == CDDS_ITEMPREPAINT && draw.nmcd.dwItemSpec == 2) return CDRF_SKIPDEFAULT;
    return CDRF_DODEFAULT;
  };
  Make(LVS_REPORT);
  // Deletes from the end so that the second index is still right. The three rows left get one kind
  // of answer each: colour, sub-item stages and skip.
  SendMessageW(list_, LVM_DELETEITEM, 4, 0);
  SendMessageW(list_, LVM_DELETEITEM, 3, 0);
  stages.clear();
  InvalidateRect(list_, nullptr, TRUE);
  UpdateWindow(parent_.hwnd());
  // Row 0 has one stage because it asked for no more. Row 1 asked for its cells and an end stage,
  // which adds three cell stages and CDDS_ITEMPOSTPAINT. Row 2 stops after its first stage.
  const std::vector<std::tuple<DWORD, DWORD_PTR, int>> expected{
      {CDDS_PREPAINT, 0, -1},        {CDDS_ITEMPREPAINT, 0, -1},     {CDDS_ITEMPREPAINT, 1, -1},
      {CDDS_SUBITEMPREPAINT, 1, 0},  {CDDS_SUBITEMPREPAINT, 1, 1},   {CDDS_SUBITEMPREPAINT, 1, 2},
      {CDDS_ITEMPOSTPAINT, 1, -1},   {CDDS_ITEMPREPAINT, 2, -1},     {CDDS_POSTPAINT, 0, -1}};
  std::vector<std::tuple<DWORD, DWORD_PTR, int>> seen;
  for (const Stage& s : stages) seen.emplace_back(s.stage, s.item, s.sub_item);
  EXPECT_EQ(seen, expected);
  // Item 0's cells use the owner's background; item 2 was skipped and shows the list's.
  RECT rect{};
  rect.left = LVIR_BOUNDS;
  SendMessageW(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
  // An x of 250 is in the third column, which has no text to cover the background. PixelAt takes
  // the parent's coordinates, hence the added kList offsets.
  EXPECT_EQ(parent_.PixelAt(kList.left + 250, kList.top + rect.top + 1), kOwnerBack);
  SendMessageW(list_, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&rect));
  bool blank = true;
  // The scan runs through the middle of the row where the label "item 2" would stand, so any drawn
  // text would spoil it.
  for (int x = 5; x < 80; ++x) blank = blank && parent_.PixelAt(kList.left + x, kList.top + (rect.top + rect.bottom) / 2) == GetSysColor(COLOR_WINDOW);
  EXPECT_TRUE(blank) << "the skipped item draws nothing";
}

// A 32 x 32 image list with one red image.
HIMAGELIST RedImages() {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  std::fill_n(static_cast<uint32_t*>(bits), 32 * 32, 0xFF0000u);
  const HIMAGELIST list = ImageList_Create(32, 32, ILC_COLOR32, 1, 1);
  ImageList_Add(list, bitmap, nullptr);
  // ImageList_Add copies the pixels, so the bitmap can go at once. The image list passes to the
  // caller, who must destroy it.
  DeleteObject(bitmap);
  return list;
}

TEST_F(ListViewTest, IconViewLaysItemsInAGridWithTheirImages) {
  Make(LVS_ICON);
  const HIMAGELIST images = RedImages();
  SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
  const LRESULT spacing = SendMessageW(list_, LVM_GETITEMSPACING, FALSE, 0);
  RECT first{};
  RECT second{};
  first.left = second.left = LVIR_BOUNDS;
  SendMessageW(list_, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
  SendMessageW(list_, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  // The low word of the spacing is the horizontal step from one item to the next, and the high
  // word the vertical one.
  EXPECT_EQ(second.left - first.left, LOWORD(spacing));
  EXPECT_EQ(second.top, first.top);
  RECT icon{};
  icon.left = LVIR_ICON;
  SendMessageW(list_, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&icon));
  EXPECT_EQ(icon.right - icon.left, 32);
  UpdateWindow(parent_.hwnd());
  EXPECT_EQ(parent_.PixelAt(kList.left + icon.left + 16, kList.top + icon.top + 16), RGB(255, 0, 0));
  LVHITTESTINFO hit{POINT{icon.left + 5, icon.top + 5}, 0, 0, 0, 0};
  EXPECT_EQ(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  EXPECT_EQ(hit.flags, LVHT_ONITEMICON);
  // Takes the images away from the control before they are destroyed, so that it is not left
  // holding a dead handle.
  SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_NORMAL, 0);
  ImageList_Destroy(images);
}

TEST_F(ListViewTest, ScrollsToShowAnItem) {
  Make(LVS_REPORT);
  // Continues after the five rows of Make, giving 60 rows, far more than 200 pixels can show.
  for (int i = 5; i < 60; ++i) {
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<wchar_t*>(L"more");
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  const LRESULT per_page = SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0);
  EXPECT_GT(per_page, 3);
  EXPECT_LT(per_page, 60);
  ASSERT_TRUE(SendMessageW(list_, LVM_ENSUREVISIBLE, 50, FALSE));
  const LRESULT top = SendMessageW(list_, LVM_GETTOPINDEX, 0, 0);
  // If ten rows fit, the top row becomes 41 and rows 41 to 50 are in view.
  EXPECT_EQ(top + per_page - 1, 50) << "the item comes in at the bottom";
  EXPECT_EQ(GetScrollPos(list_, SB_VERT) > 0, true);
  SetFocus(list_);
  null_host::PressKey(VK_HOME);
  EXPECT_EQ(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0), 0);
}

TEST_F(ListViewTest, ReportCellsScrollSidewaysWithTheHeader) {
  Make(LVS_REPORT);
  SendMessageW(list_, LVM_SETCOLUMNWIDTH, 2, MAKELPARAM(400, 0));  // 600 pixels of columns
  RECT client{};
  GetClientRect(list_, &client);
  // The furthest the columns can move is their width less the width of the view; a view of 400
  // pixels would give 200.
  const int widest = 600 - client.right;
  const auto cell = [this](int item, int sub_item, int area = LVIR_BOUNDS) {
    // LVM_GETSUBITEMRECT reads two inputs from the rectangle, the wanted area in left and the
    // sub-item in top, before it fills in the answer.
    RECT rect{area, sub_item, 0, 0};
    EXPECT_TRUE(SendMessageW(list_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&rect)));
    return rect;
  };
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(list_, LVM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&row));
  struct Case {
    int dx;
    int scroll;  // where the columns start to the left of the view
  };
  // LVM_SCROLL moves by an amount, so the cases build on one another: 0 to 150, back to 100, then
  // held at the right end and finally at 0.
  for (const Case& c : {Case{150, 150}, Case{-50, 100}, Case{10000, widest}, Case{-10000, 0}}) {
    SendMessageW(list_, LVM_SCROLL, static_cast<WPARAM>(c.dx), 0);
    SCOPED_TRACE(c.dx);
    // Sub-item 0 answers the whole row; the others their column, on the row's lines.
    const RECT whole = cell(2, 0), size = cell(2, 1), kind = cell(2, 2);
    EXPECT_EQ(whole.left, -c.scroll);
    EXPECT_EQ(whole.right, 600 - c.scroll);
    EXPECT_EQ(size.left, 100 - c.scroll);
    EXPECT_EQ(size.right, 200 - c.scroll);
    EXPECT_EQ(kind.left, 200 - c.scroll);
    EXPECT_EQ(kind.top, row.top);
    EXPECT_EQ(kind.bottom, row.bottom);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list_, LVM_GETHEADER, 0, 0));
    RECT place{};
    GetWindowRect(header, &place);
    // Turns the header's screen rectangle into the list's client coordinates; as two points, both
    // corners are mapped.
    MapWindowPoints(nullptr, list_, reinterpret_cast<POINT*>(&place), 2);
    EXPECT_EQ(place.left, -c.scroll) << "the captions stay over their columns";
    // The label moves with its column, and a hit on it finds the row.
    const RECT label = cell(2, 0, LVIR_LABEL);
    EXPECT_LT(label.left, 100 - c.scroll);
    // At a scroll of 150 the label starts left of -50, so this point is outside the view and still
    // has to give row 2.
    LVHITTESTINFO hit{POINT{label.left + 5, (row.top + row.bottom) / 2}, 0, 0, 0, 0};
    EXPECT_EQ(SendMessageW(list_, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 2);
  }
  // Column 7 does not exist, and the second call names a missing row as well.
  RECT unknown{LVIR_BOUNDS, 7, 0, 0};
  EXPECT_FALSE(SendMessageW(list_, LVM_GETSUBITEMRECT, 2, reinterpret_cast<LPARAM>(&unknown)));
  EXPECT_FALSE(SendMessageW(list_, LVM_GETSUBITEMRECT, 9, reinterpret_cast<LPARAM>(&unknown)));
}

TEST_F(ListViewTest, OwnerDrawnRowsAreDrawnByTheParent) {
  Make(LVS_REPORT | LVS_OWNERDRAWFIXED);
  parent_.records.clear();
  InvalidateRect(list_, nullptr, TRUE);
  UpdateWindow(parent_.hwnd());
  const std::vector<testing::ParentRecord> draws = parent_.Of(WM_DRAWITEM);
  ASSERT_EQ(draws.size(), 5u);
  EXPECT_EQ(draws[3].item.CtlType, ODT_LISTVIEW);
  EXPECT_EQ(draws[3].item.itemID, 3u);
  // The parent gets the row's lParam, 100 + 3.
  EXPECT_EQ(draws[3].item.itemData, 103u);
}

}  // namespace
}  // namespace kp::ui
