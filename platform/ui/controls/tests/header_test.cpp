// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/host_null.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// Checks a header control's item order, widths, hit tests, painting and notifications, using both
// messages and simulated mouse input. The fixture's parent stores each notification as a Notice
// and then lets answer_ choose the reply, so a test can refuse or alter a change while it is under
// way. Positions are reckoned from the starting layout, with dividers at 100, 180 and 300 in a
// header 400 wide and 24 high. Tests that need another style destroy the first header and put a
// new one in header_.
constexpr RECT kHeader{10, 10, 410, 34};

// Holds copies, because the item data a notification points to is only good while that
// notification is being handled.
struct Notice {
  UINT code;
  int item;
  int value;  // the width or order the notification carries; -1 without one
};

// A header with three items "Name" (100), "Size" (80), "Date" (120) and what it reports.
class HeaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.notify_answer = [this](const NMHDR& header) -> LRESULT {
      const auto& notice = reinterpret_cast<const NMHEADERW&>(header);
      int value = -1;
      // The item pointer may be null, and its mask tells which fields are filled in. If both width
      // and order are present, the order wins.
      if (notice.pitem && (notice.pitem->mask & HDI_WIDTH)) value = notice.pitem->cxy;
      if (notice.pitem && (notice.pitem->mask & HDI_ORDER)) value = notice.pitem->iOrder;
      // Stored before the reply is chosen, so refused notifications are listed too, and one sent
      // from within answer_ comes after the one that caused it.
      notices_.push_back({header.code, notice.iItem, value});
      return answer_ ? answer_(notice) : 0;
    };
    // Created only after the handler is in place. HDS_BUTTONS makes the items clickable and
    // HDS_DRAGDROP lets them be reordered with the mouse.
    header_ = Make(HDS_BUTTONS | HDS_DRAGDROP);
  }

  HWND Make(DWORD style) {
    HWND header = parent_.Add(WC_HEADERW, nullptr, style, kHeader, 7);
    Insert(header, 0, L"Name", 100);
    Insert(header, 1, L"Size", 80);
    Insert(header, 2, L"Date", 120);
    return header;
  }

  // Returns the index the control gave the item. The order argument counts only when extra_mask
  // contains HDI_ORDER.
  static LRESULT Insert(HWND header, int at, const wchar_t* text, int width, UINT extra_mask = 0, int order = 0) {
    HDITEMW item{};
    item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT | extra_mask;
    item.pszText = const_cast<wchar_t*>(text);
    item.cxy = width;
    item.fmt = HDF_STRING;
    item.iOrder = order;
    return SendMessageW(header, HDM_INSERTITEMW, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
  }

  // The structure starts zeroed, so a failed query reads as width 0.
  int Width(int item) const {
    HDITEMW values{};
    values.mask = HDI_WIDTH;
    SendMessageW(header_, HDM_GETITEMW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&values));
    return values.cxy;
  }
  // Lists item indexes from left to right as displayed. The vector is sized from the item count
  // first, because the control writes that many entries into it.
  std::vector<int> Order() const {
    std::vector<int> order(static_cast<size_t>(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0)));
    SendMessageW(header_, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data()));
    return order;
  }
  POINT At(int x, int y = 10) const { return RecordingParent::ScreenPoint(header_, x, y); }
  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Notice& notice : notices_) codes.push_back(notice.code);
    return codes;
  }

  RecordingParent parent_;
  std::vector<Notice> notices_;
  // When empty, every notification is answered with 0, which lets the change go ahead.
  std::function<LRESULT(const NMHEADERW&)> answer_;
  HWND header_ = nullptr;
};

TEST_F(HeaderTest, ItemsKeepTheirIndexesWhileTheDisplayOrderChanges) {
  EXPECT_EQ(SendMessageW(header_, HDM_GETITEMCOUNT, 0, 0), 3);
  // Position 99 is past the end, so the item is appended with index 3, while order 0 displays it
  // in front of the others.
  EXPECT_EQ(Insert(header_, 99, L"Kind", 50, HDI_ORDER, 0), 3) << "appended, shown first";
  EXPECT_EQ(Order(), (std::vector<int>{3, 0, 1, 2}));
  RECT rect{};
  SendMessageW(header_, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&rect));
  // "Size" now follows "Kind" (50) and "Name" (100), so it runs from 150 to 150 + 80 = 230.
  EXPECT_EQ(rect.left, 150);
  EXPECT_EQ(rect.right, 230);
  EXPECT_EQ(SendMessageW(header_, HDM_ORDERTOINDEX, 0, 0), 3);
  // Names item 0 twice and item 3 not at all; an order array must be a permutation, so it is
  // refused.
  const int bad[] = {0, 0, 1, 2};
  EXPECT_FALSE(SendMessageW(header_, HDM_SETORDERARRAY, 4, reinterpret_cast<LPARAM>(bad)));
  const int reversed[] = {2, 1, 0, 3};
  EXPECT_TRUE(SendMessageW(header_, HDM_SETORDERARRAY, 4, reinterpret_cast<LPARAM>(reversed)));
  // The order was 2, 1, 0, 3. Taking out item 1 leaves 2, 0, 3, and lowering the indexes above 1
  // gives 1, 0, 2.
  EXPECT_TRUE(SendMessageW(header_, HDM_DELETEITEM, 1, 0));
  EXPECT_EQ(Order(), (std::vector<int>{1, 0, 2})) << "indexes above the deleted one move down";
  wchar_t text[3] = {};
  HDITEMW item{};
  item.mask = HDI_TEXT | HDI_ORDER;
  item.pszText = text;
  item.cchTextMax = 3;
  // Index 1 is "Date" since the deletion. Three characters of buffer hold two letters and the
  // terminating null.
  ASSERT_TRUE(SendMessageW(header_, HDM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::wstring(text), L"Da") << "cut to the buffer";
  EXPECT_EQ(item.iOrder, 0);
  EXPECT_FALSE(SendMessageW(header_, HDM_GETITEMW, 5, reinterpret_cast<LPARAM>(&item)));
}

TEST_F(HeaderTest, LayoutTakesItsStripFromTheTop) {
  RECT area{0, 0, 300, 200};
  WINDOWPOS position{};
  HDLAYOUT layout{&area, &position};
  // The control reports its own place in position and moves the top of area down by the same
  // height, leaving the rest for the other content.
  ASSERT_TRUE(SendMessageW(header_, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout)));
  EXPECT_GT(position.cy, 10);
  EXPECT_EQ(position.cx, 300);
  EXPECT_EQ(area.top, position.cy);
}

TEST_F(HeaderTest, HitTest) {
  struct HitCase {
    POINT point;
    UINT flags;
    int item;
  };
  // The divider at 100 can be gripped from both sides, and 97 as well as 103 report the item on
  // its left, 0. At 350 the point is past the last item, which ends at 300, and y = 40 is below
  // the strip.
  const HitCase cases[] = {
      {{50, 10}, HHT_ONHEADER, 0},  {{97, 10}, HHT_ONDIVIDER, 0}, {{103, 10}, HHT_ONDIVIDER, 0},
      {{105, 10}, HHT_ONHEADER, 1}, {{350, 10}, HHT_NOWHERE, -1}, {{-5, 10}, HHT_TOLEFT, -1},
      {{50, 40}, HHT_NOWHERE, -1},
  };
  for (const HitCase& c : cases) {
    HDHITTESTINFO hit{c.point, 0, 0};
    EXPECT_EQ(SendMessageW(header_, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), c.item) << c.point.x;
    EXPECT_EQ(hit.flags, c.flags) << c.point.x;
  }
}

TEST_F(HeaderTest, DraggingADividerResizesAtTheRelease) {
  null_host::MouseDown(At(180));  // the divider between "Size" and "Date"
  null_host::MoveMouse(At(200));
  null_host::MoveMouse(At(230));
  null_host::MouseUp(At(230));
  // Moving the divider from 180 to 230 adds 50 to the old width of 80.
  EXPECT_EQ(Width(1), 130);
  // Without HDS_FULLDRAG the moves send only HDN_TRACKW, one for each move; the item changes after
  // HDN_ENDTRACKW.
  const std::vector<UINT> codes{HDN_BEGINTRACKW, HDN_TRACKW, HDN_TRACKW, HDN_ENDTRACKW, HDN_ITEMCHANGINGW,
                                HDN_ITEMCHANGEDW};
  EXPECT_EQ(Codes(), codes);
  EXPECT_EQ(notices_[2].value, 130);
  EXPECT_EQ(notices_[0].item, 1);
}

TEST_F(HeaderTest, FullDragResizesAsItGoesAndAParentMayHoldAMinimum) {
  DestroyWindow(header_);
  header_ = Make(HDS_FULLDRAG);
  // The parent refuses widths below 50 and sets 50 instead.
  answer_ = [this](const NMHEADERW& notice) -> LRESULT {
    // Widths of 50 and more pass, which also ends the recursion: the HDM_SETITEMW below raises its
    // own HDN_ITEMCHANGINGW with 50, and that one is let through.
    if (notice.hdr.code != HDN_ITEMCHANGINGW || !notice.pitem || notice.pitem->cxy >= 50) return 0;
    HDITEMW fifty{};
    fifty.mask = HDI_WIDTH;
    fifty.cxy = 50;
    SendMessageW(notice.hdr.hwndFrom, HDM_SETITEMW, static_cast<WPARAM>(notice.iItem), reinterpret_cast<LPARAM>(&fifty));
    // A nonzero reply refuses the width first proposed, so the 50 just set stays.
    return 1;
  };
  null_host::MouseDown(At(100));
  null_host::MoveMouse(At(120));
  EXPECT_EQ(Width(0), 120) << "at once";
  // Proposes a width of 20, which the parent turns into 50.
  null_host::MoveMouse(At(20));
  null_host::MouseUp(At(20));
  EXPECT_EQ(Width(0), 50);
}

TEST_F(HeaderTest, RefusedTrackingChangesNothing) {
  // A nonzero reply to HDN_BEGINTRACKW stops the tracking before it starts, so the later move and
  // release send nothing.
  answer_ = [](const NMHEADERW& notice) -> LRESULT { return notice.hdr.code == HDN_BEGINTRACKW; };
  null_host::MouseDown(At(100));
  null_host::MoveMouse(At(150));
  null_host::MouseUp(At(150));
  EXPECT_EQ(Width(0), 100);
  EXPECT_EQ(Codes(), std::vector<UINT>{HDN_BEGINTRACKW});
}

TEST_F(HeaderTest, ClicksAndDragsOfItems) {
  null_host::Click(At(130));
  EXPECT_EQ(Codes(), std::vector<UINT>{HDN_ITEMCLICKW});
  EXPECT_EQ(notices_[0].item, 1);
  notices_.clear();
  null_host::MouseDown(At(20));  // "Name" dropped on the right half of "Date"
  null_host::MoveMouse(At(40));
  // "Date" spans 180 to 300 with its middle at 240, so 290 is in the right half and "Name" goes
  // behind it, to order 2.
  null_host::MoveMouse(At(290));
  null_host::MouseUp(At(290));
  EXPECT_EQ(Codes(), (std::vector<UINT>{HDN_BEGINDRAG, HDN_ENDDRAG}));
  EXPECT_EQ(notices_[1].value, 2);
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0}));
  // Refusing HDN_ENDDRAG keeps the old order. This drag picks up "Size", which now covers 0 to 80.
  answer_ = [](const NMHEADERW& notice) -> LRESULT { return notice.hdr.code == HDN_ENDDRAG; };
  null_host::MouseDown(At(20));
  null_host::MoveMouse(At(390));
  null_host::MouseUp(At(390));
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 0})) << "refused";
  notices_.clear();
  null_host::DoubleClick(At(80));  // the divider after "Size", now first; the first click tracks
  ASSERT_FALSE(notices_.empty());
  // Searches by code because the tracking notices of the first click are in the list as well.
  const auto found = std::find_if(notices_.begin(), notices_.end(),
                                  [](const Notice& n) { return n.code == HDN_DIVIDERDBLCLICKW; });
  ASSERT_NE(found, notices_.end());
  EXPECT_EQ(found->item, 1);
}

TEST_F(HeaderTest, OwnerDrawnItemsAndSortArrows) {
  HDITEMW item{};
  item.mask = HDI_FORMAT;
  item.fmt = HDF_OWNERDRAW;
  // The mask names only the format, so the item's text and width stay as they were.
  SendMessageW(header_, HDM_SETITEMW, 1, reinterpret_cast<LPARAM>(&item));
  item.fmt = HDF_STRING | HDF_SORTDOWN;
  SendMessageW(header_, HDM_SETITEMW, 2, reinterpret_cast<LPARAM>(&item));
  UpdateWindow(parent_.hwnd());
  const std::vector<testing::ParentRecord> draws = parent_.Of(WM_DRAWITEM);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].item.CtlType, ODT_HEADER);
  EXPECT_EQ(draws[0].item.itemID, 1u);
  EXPECT_EQ(draws[0].item.rcItem.left, 100);
  EXPECT_EQ(draws[0].item.rcItem.right, 180);
  // The sort-down arrow's wide top edge, near the right end of "Date" (180 to 300).
  const int arrow_y = kHeader.top + (24 - 4) / 2;
  // With the header's offset this is the pixel (300, 21) in the parent.
  EXPECT_EQ(parent_.PixelAt(kHeader.left + 300 - 6 - 4, arrow_y + 1), GetSysColor(COLOR_BTNTEXT));
}

TEST_F(HeaderTest, AnOverflowButtonCoversTheItemsThatDoNotFit) {
  DestroyWindow(header_);
  HWND header = header_ = Make(HDS_BUTTONS | HDS_OVERFLOW);
  const int button = GetSystemMetrics(SM_CXVSCROLL);
  const POINT on_button = RecordingParent::ScreenPoint(header, 400 - button / 2, 10);
  HDHITTESTINFO hit{{400 - button / 2, 10}, 0, 0};
  // The items end at 300, inside the 400 available, so the place where the button would be is
  // plain empty header.
  SendMessageW(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  EXPECT_EQ(hit.flags, HHT_NOWHERE) << "everything fits: no button";

  HDITEMW wide{};
  wide.mask = HDI_WIDTH;
  wide.cxy = 300;  // "Date" now ends at 480, past the header's 400
  SendMessageW(header, HDM_SETITEMW, 2, reinterpret_cast<LPARAM>(&wide));
  SendMessageW(header, HDM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  EXPECT_EQ(hit.flags, HHT_ONOVERFLOW);
  EXPECT_EQ(hit.iItem, -1);
  UpdateWindow(parent_.hwnd());
  // The first arrow's middle row reaches its tip at the button's centre.
  EXPECT_EQ(parent_.PixelAt(kHeader.left + 400 - button / 2 - 2, kHeader.top + 12), GetSysColor(COLOR_BTNTEXT));

  // Drops the notifications caused by the width change, so the list below holds the click alone.
  notices_.clear();
  null_host::Click(on_button);
  ASSERT_EQ(Codes(), std::vector<UINT>{HDN_OVERFLOWCLICK}) << "the button, not the item under it";
  // The notification names "Date", the first item that does not fit: it starts at 180 but ends at
  // 480.
  EXPECT_EQ(notices_[0].item, 2);
}

}  // namespace
}  // namespace kp::ui
