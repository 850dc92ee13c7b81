// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail control's mouse inside a real browser over a folder of ImageMagick photos laid
// out as three rows of three tall cells, on the headless host with its virtual clock: presses
// and releases and the selection they make, the rubber band, its scrolling while the cursor is
// held below the view, and the wheel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "kba/folder_events.h"
#include "kba/media_events.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/browser/thumbs/mouse_tools.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/browser/thumbs/view_modes.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/window_host.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using kp::ui::MouseButton;
using Cells = std::vector<int>;

// Part of the layout as in any item class, and also what At uses to find the middle of the gap
// between two cells.
constexpr int kSpacing = 10;
// Doubles as the answer of FocusCell when no listed item has the focus.
constexpr int kEmpty = -1;  // the gap right of the first cell

// Rows of cells sized so that three fit a row and three rows overflow the view.
class GridItems final : public klu::browser::CKluBrowserItem {
 public:
  GridItems(int width, int height) : width_(width), height_(height) {}
  HRESULT Initialize() override { return S_OK; }
  int GetLayoutKind() const override { return klu::browser::kLayoutRows; }
  int GetItemWidth() const override { return width_; }
  int GetItemHeight() const override { return height_; }
  int GetSpacingX() const override { return kSpacing; }
  int GetSpacingY() const override { return kSpacing; }
  HRESULT DrawItem(const klu::browser::BrowserCellDrawing&) override { return S_OK; }
  // A middle press takes the capture, as an item's own drag of a part of its cell does.
  int OnMButtonDown(UINT, int, int, KDAITEM entry, BOOL, BOOL, HWND) override {
    // From here until the release, the control sends the buttons to this item class on behalf of
    // the captured entry, whatever cell is under the cursor.
    control->SetCapturedItem(entry);
    // Returning 1 tells the control that the class took the message, as the capture test shows.
    return 1;
  }
  // While the capture is held, the left button's messages are recorded and the release ends it.
  int OnLButtonDown(UINT, int x, int y, KDAITEM entry, BOOL deferred, BOOL, HWND) override {
    // Without a capture the press is declined, and the control goes on with its own selecting and
    // dragging. The ordinary mouse tests depend on this.
    if (!control->GetCapturedItem()) return 0;
    calls.push_back({WM_LBUTTONDOWN, x, y, entry, deferred});
    return 1;
  }
  int OnLButtonUp(UINT, int x, int y, KDAITEM entry, BOOL deferred, BOOL, HWND) override {
    if (!control->GetCapturedItem()) return 0;
    calls.push_back({WM_LBUTTONUP, x, y, entry, deferred});
    // Comes after the record is made. The class that took the capture also has to end it, or later
    // presses would keep coming here.
    control->ReleaseCapturedItem();
    return 1;
  }
  struct Call {
    UINT message;
    int x, y;
    KDAITEM entry;
    BOOL deferred;
    // Lets a test compare the recorded calls with an expected vector directly.
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;

 private:
  const int width_, height_;
};

// Asks for the position alone, and gives 0 if the window has no such bar, since the structure
// starts out zeroed.
int VerticalPosition(HWND window) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  ::GetScrollInfo(window, SB_VERT, &info);
  return info.nPos;
}

class ThumbMouseTest : public BrowserWindowTest {
 protected:
  ThumbMouseTest() : BrowserWindowTest("Software\\KelvoThumbMouseTest", L"ThumbMouseTestMain", "thumbmouse") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    const fs::path photos = root_ / "photos";
    fs::create_directories(photos);
    // The digits keep name order equal to grid order: p0 to p2 are the first row, p3 to p5 the
    // second and p6 to p8 the third.
    for (int i = 0; i < 9; ++i) browser_test::MakePhoto(photos / ("p" + std::to_string(i) + ".jpg"), "32x24");
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide(photos.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetItemArray(KDA_LIST_ITEMS).size() == 9; },
                                        true));
    RECT client{};
    ::GetClientRect(Thumbs().m_hWnd, &client);
    const int width = client.right - ::GetSystemMetrics(SM_CXVSCROLL);
    // Three steps of width / 3 - 2 fit beside the vertical bar. Each row is half the client height
    // plus its gap, so three rows come to more than one and a half views and leave room to scroll.
    grid_ = new GridItems(width / 3 - kSpacing - 2, client.bottom / 2);
    Thumbs().SetItemClass(grid_);
    items_ = browser_.Folder().GetItemArray(KDA_LIST_ITEMS);
    for (size_t i = 0; i < items_.size(); ++i) {
      SThumbLayoutEntry entry;
      ASSERT_TRUE(Thumbs().GetItemEntry(items_[i], &entry));
      SThumbLayoutEntry first;
      Thumbs().GetItemEntry(items_[i % 3], &first);
      // Cell i must share its left edge with cell i % 3 of the first row. The tests speak of the
      // cell beside or below another, so a different wrap would make their tables meaningless.
      ASSERT_EQ(entry.left, first.left) << "three cells a row";
    }
    ::SetFocus(Thumbs().m_hWnd);
  }
  CKluBrowserThumbCtrl& Thumbs() { return browser_.Thumbs(); }
  // In content coordinates, which do not change as the view scrolls.
  SThumbLayoutEntry Entry(int cell) {
    SThumbLayoutEntry entry;
    Thumbs().GetItemEntry(items_[cell], &entry);
    return entry;
  }
  // Holds for the scroll position at the moment of the call. A point kept across a scroll lies
  // over another part of the content.
  POINT Screen(POINT content) {
    Thumbs().ConvertPoint(&content, kThumbSpaceContent, kThumbSpaceScreen, nullptr);
    return content;
  }
  // A cell's centre, or the empty gap right of the first cell, on the screen.
  POINT At(int cell) {
    const SThumbLayoutEntry entry = Entry(cell == kEmpty ? 0 : cell);
    // Five pixels into the gap of ten, so it touches neither neighbour, and ten pixels below the
    // cells' top edge.
    if (cell == kEmpty) return Screen(POINT{entry.right + kSpacing / 2, entry.top + 10});
    return Screen(POINT{(entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2});
  }
  // Also drops the rename a click on the focused item leaves pending, and lets the double-click
  // time pass, so that the next press is a single one.
  void Select(const Cells& cells) {
    browser_.CancelPendingOpen();
    null_host::AdvanceClock(1000);
    browser_.ClearSelection();
    // Clicked as with Ctrl, so the cells add up; the last one is left as the anchor and the focus,
    // which is why some cases end with the focus on it.
    for (const int cell : cells) browser_.ClickItem(items_[cell], FALSE, TRUE, TRUE);
  }
  Cells Selected() {
    Cells cells;
    for (size_t i = 0; i < items_.size(); ++i)
      if (browser_.Folder().IsItemSelected(items_[i])) cells.push_back(static_cast<int>(i));
    return cells;
  }
  // Reads the marks the rubber band puts on cells while it is drawn. These are separate from the
  // folder's selection, which changes at the release.
  Cells Marked() {
    Cells cells;
    for (size_t i = 0; i < items_.size(); ++i)
      if (Thumbs().GetEntryFlags(items_[i]) & kThumbEntryBanded) cells.push_back(static_cast<int>(i));
    return cells;
  }
  int FocusCell() {
    const auto found = std::find(items_.begin(), items_.end(), browser_.Folder().GetFocusItem());
    return found == items_.end() ? kEmpty : static_cast<int>(found - items_.begin());
  }
  // Presses or releases on the host the keys that stand for the mouse flags. With no flags it does
  // nothing, so a case without modifiers needs no branch.
  static void Hold(UINT keys, bool down) {
    for (const auto& [flag, vk] : {std::pair{MK_SHIFT, VK_SHIFT}, std::pair{MK_CONTROL, VK_CONTROL}})
      if (keys & flag) down ? null_host::KeyDown(vk) : null_host::KeyUp(vk);
  }

  std::vector<KDAITEM> items_;
  // Kept so that a test can read the recorded calls. The fixture must not delete it.
  GridItems* grid_ = nullptr;  // owned by the control
};

// Counts the folder's selection notifications while it stands in for the browser's listener.
class SelectionNotices {
 public:
  SelectionNotices(tagKdaContext* context, IUnknown* folder)
      : folder_(folder), mine_(KdaNotifyCreateFromCallback(context, &Count, this)) {
    // The new listener goes on first; what the call returns is the one that was there, which is
    // then taken off. During the object's life the browser itself does not hear the folder's
    // notifications.
    previous_ = KdaFolderAdvise(folder_, mine_);
    KdaFolderUnadvise(folder_, previous_);
  }
  // Undoes the constructor: the own listener comes off the folder before the earlier one goes
  // back, and is closed last, when nothing refers to it any more.
  ~SelectionNotices() {
    KdaFolderUnadvise(folder_, mine_);
    KdaFolderAdvise(folder_, previous_);
    KdaNotifyClose(mine_);
  }
  int Taken() {
    // Delivers what is still waiting before the count is read. The count runs on over the object's
    // life and is not reset here.
    KdaCheckForEvents(0);
    return count_;
  }

 private:
  static HRESULT Count(void* self, tagKdaContext*, int32_t code, KdaOperation*, void*) {
    // Other folder codes arrive here as well and are passed over.
    if (code == KDA_FOLDER_SELECTION_CHANGED) ++static_cast<SelectionNotices*>(self)->count_;
    return S_OK;
  }
  IUnknown* folder_;
  KdaNotify* mine_;
  KdaNotify* previous_ = nullptr;
  int count_ = 0;
};

TEST_F(ThumbMouseTest, PressesAndReleasesChangeTheSelectionAtThePressOrOnlyAtTheRelease) {
  enum Op { kDown, kUp, kDragAway };
  // A press, a release, or a move to the given cell with the button still down that ends in a
  // release there.
  struct Step {
    Op op;
    MouseButton button;
    int cell;
  };
  struct Case {
    const char* what;
    Cells before;
    UINT keys;
    std::vector<Step> steps;
    // What is selected right after the first step, and at the end. A difference between the two
    // shows a change that waited for the release.
    Cells afterFirst, after;
    int focus;
  };
  const MouseButton L = MouseButton::kLeft, R = MouseButton::kRight, M = MouseButton::kMiddle;
  // A press on an unselected item acts at once; one on a selected item must wait, because it may
  // be the start of dragging the whole selection. So a plain click on 1 out of {0, 1} still shows
  // both after the press and {1} after the release, and if the press becomes a drag both stay.
  // Clicks on empty space leave the focus on 1, where Select put it.
  const Case cases[] = {
      {"plain click on an unselected item", {0, 1}, 0, {{kDown, L, 4}, {kUp, L, 4}}, {4}, {4}, 4},
      {"plain click on a selected item waits for the release", {0, 1}, 0, {{kDown, L, 1}, {kUp, L, 1}}, {0, 1}, {1}, 1},
      {"a press on a selected item that becomes a drag", {0, 1}, 0, {{kDown, L, 1}, {kDragAway, L, 4}}, {0, 1},
       {0, 1}, 1},
      {"Shift click extends from the anchor", {1}, MK_SHIFT, {{kDown, L, 5}, {kUp, L, 5}}, {1, 2, 3, 4, 5},
       {1, 2, 3, 4, 5}, 5},
      {"Ctrl click adds", {1}, MK_CONTROL, {{kDown, L, 4}, {kUp, L, 4}}, {1, 4}, {1, 4}, 4},
      {"Ctrl click on a selected item removes it at the release", {0, 1}, MK_CONTROL, {{kDown, L, 1}, {kUp, L, 1}},
       {0, 1}, {0}, 1},
      {"click on empty space clears", {0, 1}, 0, {{kDown, L, kEmpty}, {kUp, L, kEmpty}}, {}, {}, 1},
      {"right click on a selected item keeps the selection", {0, 1, 2}, 0, {{kDown, R, 0}, {kUp, R, 0}}, {0, 1, 2},
       {0, 1, 2}, 0},
      {"right click on an unselected item selects it alone", {0, 1}, MK_CONTROL, {{kDown, R, 4}, {kUp, R, 4}}, {4},
       {4}, 4},
      {"right release on empty space clears", {0, 1}, 0, {{kDown, R, kEmpty}, {kUp, R, kEmpty}}, {0, 1}, {}, 1},
      // Taken, the middle press would have ended the left one, whose release then cleared all.
      {"a middle press is refused while the left is down", {0, 4}, 0,
       {{kDown, L, 4}, {kDown, M, 4}, {kUp, M, 4}, {kUp, L, 4}}, {0, 4}, {4}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The starting selection is made before the modifiers go down, so they act on the mouse steps
    // alone.
    Select(c.before);
    Hold(c.keys, true);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      // The place is worked out again at each step, so it stays right if an earlier step scrolled
      // the view.
      if (step.op == kDown) null_host::MouseDown(At(step.cell), step.button);
      // Must be queued ahead of the release, which does not return while the menu is open.
      if (step.op == kUp && step.button == R) {
        // The right release goes on to the browser's context menu, closed from its own loop.
        null_host::WhenIdle([] {
          kp::ui::InjectKey(VK_ESCAPE, true);
          kp::ui::InjectKey(VK_ESCAPE, false);
        });
      }
      if (step.op == kUp) null_host::MouseUp(At(step.cell), step.button);
      if (step.op == kDragAway) {
        const POINT away = At(step.cell);
        // The move turns the press into a drag, which runs a loop of its own; the release is
        // queued beforehand so that this loop receives it and ends. The values are captured by
        // copy because the callback runs later.
        null_host::WhenIdle([button = step.button, away] { kp::ui::InjectMouseButton(button, false, away); });
        null_host::MoveMouse(away);
      }
      null_host::PumpMessages();
      if (i == 0) {
        EXPECT_EQ(Selected(), c.afterFirst) << "after the press";
      }
    }
    Hold(c.keys, false);
    EXPECT_EQ(Selected(), c.after);
    EXPECT_EQ(FocusCell(), c.focus);
    // A capture left behind would send the next case's mouse messages to the wrong place.
    EXPECT_EQ(::GetCapture(), nullptr);
  }
}

TEST_F(ThumbMouseTest, AnItemHoldingTheCaptureGetsTheButtonsInItsOwnCellCoordinatesAndNothingElseHappens) {
  Select({0});
  const SThumbLayoutEntry held = Entry(4), other = Entry(0);
  // Pressed ten pixels right of and twelve below the cell's corner, inside cell 4, so that item is
  // the one that takes the capture.
  null_host::MouseDown(Screen(POINT{held.left + 10, held.top + 12}), MouseButton::kMiddle);
  ASSERT_EQ(Thumbs().GetCapturedItem(), items_[4]);
  EXPECT_EQ(::GetCapture(), Thumbs().m_hWnd);
  EXPECT_EQ(Selected(), Cells{4}) << "the press selected its item before the class took it";
  // Over cell 0, outside the captured cell, so a message sent to the cell under the cursor would
  // carry another item and other coordinates.
  const POINT elsewhere = Screen(POINT{other.left + 3, other.top + 4});
  null_host::MouseDown(elsewhere);
  null_host::MouseUp(elsewhere);
  // The coordinates count from the captured cell's corner, although the cursor is over cell 0.
  // That cell lies a row up and a column to the left, so both come out negative.
  const std::vector<GridItems::Call> expected{
      {WM_LBUTTONDOWN, other.left + 3 - held.left, other.top + 4 - held.top, items_[4], TRUE},
      {WM_LBUTTONUP, other.left + 3 - held.left, other.top + 4 - held.top, items_[4], TRUE}};
  EXPECT_EQ(grid_->calls, expected);
  EXPECT_EQ(Selected(), Cells{4}) << "no selection of the cell under the cursor";
  EXPECT_EQ(Thumbs().GetCapturedItem(), nullptr);
  EXPECT_EQ(::GetCapture(), nullptr);
  // The middle button is still down from the first press. Its release must find nothing left to
  // finish.
  null_host::MouseUp(elsewhere, MouseButton::kMiddle);
  EXPECT_EQ(Selected(), Cells{4}) << "the press had ended with the release of the capture";
}

TEST_F(ThumbMouseTest, TheBandSelectsTheItemsWhoseCellsItMeetsOnceAndEscLeavesNothing) {
  // From the gap right of the first cell to the top-left corner of the middle cell: the band
  // touches the second cell's left edge and the middle cell's corner.
  const POINT corner = Screen(POINT{Entry(4).left, Entry(4).top});
  struct Case {
    const char* what;
    UINT keys;
    bool escape;
    Cells after;
  };
  // The press on empty space clears the earlier {0}, unless Ctrl is held. That is why Esc leaves
  // nothing and does not bring cell 0 back.
  const Case cases[] = {
      {"plain band", 0, false, {1, 4}},
      {"Ctrl keeps the earlier selection", MK_CONTROL, false, {0, 1, 4}},
      {"Esc mid-band", 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select({0});
    Hold(c.keys, true);
    null_host::MouseDown(At(kEmpty));
    null_host::MoveMouse(corner);
    // Seen before the release: the cells are only marked so far.
    EXPECT_EQ(Marked(), (Cells{1, 4}));
    if (c.escape) {
      // As the application's message loop hands the key over before dispatching it.
      MSG key{Thumbs().m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
      EXPECT_TRUE(CWnd::WalkPreTranslateTree(Thumbs().m_hWnd, &key)) << "consumed";
      EXPECT_EQ(Marked(), Cells{});
    }
    {
      // Set up only after the press and the move, so what it waits for is the change made by the
      // release. The inner block ends its life, and gives the browser its listener back, before
      // the remaining checks.
      SelectionNotices notices(context_, browser_.Folder().GetFolderHandle());
      // Sent after Esc as well, where the band is already gone and the release must change
      // nothing.
      null_host::MouseUp(corner);
      EXPECT_EQ(notices.Taken(), c.escape ? 0 : 1) << "one notification for the whole band";
    }
    Hold(c.keys, false);
    EXPECT_EQ(Marked(), Cells{});
    EXPECT_EQ(Selected(), c.after);
    // The tool that drew the band is gone whether the band was completed or given up.
    EXPECT_EQ(Thumbs().GetMouseTool(), nullptr);
  }
}

TEST_F(ThumbMouseTest, ABandHeldBelowTheViewScrollsALineATickUntilTheEndAndGrowsWithIt) {
  const HWND window = Thumbs().m_hWnd;
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(::GetScrollInfo(window, SB_VERT, &info));
  // The furthest position a Windows scroll bar reaches: the page covers the end of the range, so
  // the position stops a page short of it.
  const int last = info.nMax - static_cast<int>(info.nPage) + 1;
  ASSERT_GT(last, 2 * kThumbLineStep) << "room for a few ticks";
  RECT client{};
  ::GetClientRect(window, &client);
  // Thirty pixels under the client area. The middle across lies in the second column, so the band
  // meets that column alone.
  POINT below{client.right / 2, client.bottom + 30};
  ::ClientToScreen(window, &below);

  null_host::MouseDown(At(kEmpty));
  null_host::MoveMouse(below);
  std::vector<int> positions;
  // The expected position grows by a line a tick, 75, 150 and so on, and is cut to the end for the
  // last, shorter step.
  for (int expected = kThumbLineStep; positions.empty() || positions.back() < last; expected += kThumbLineStep) {
    // One tick of the scrolling timer.
    null_host::AdvanceClock(62);
    positions.push_back(VerticalPosition(window));
    // Fatal on purpose: the loop ends only when the position reaches the end, so a view that
    // stopped scrolling would keep it going forever.
    ASSERT_EQ(positions.back(), std::min(expected, last));
  }
  // One tick more at the end must not move the view further.
  null_host::AdvanceClock(62);
  EXPECT_EQ(VerticalPosition(window), last) << "stops at the end";
  // The band's start stays fixed to the content while the view scrolls, so cell 1 remains marked
  // after leaving the view.
  EXPECT_EQ(Marked(), (Cells{1, 4, 7})) << "the band grew into the last row";

  POINT inside = At(4);
  null_host::MoveMouse(inside);
  // Back at the top there is the full way to scroll again, and 500 ms are eight ticks of 62, so a
  // timer still running would show.
  Thumbs().ScrollTo(-1, 0, TRUE);
  null_host::AdvanceClock(500);
  EXPECT_EQ(VerticalPosition(window), 0) << "the timer stopped inside the view";
  null_host::MouseUp(inside);
}

TEST_F(ThumbMouseTest, TheWheelScrollsByRoundedLineStepsAndWithCtrlStepsTheViewMode) {
  const HWND window = Thumbs().m_hWnd;
  struct Scroll {
    int delta, expected;
  };
  // From 150: up by int(75 x notches + 0.5), the half toward zero kept.
  for (const Scroll& s : {Scroll{WHEEL_DELTA, 75}, Scroll{-WHEEL_DELTA, 224}, Scroll{WHEEL_DELTA / 2, 112},
                          Scroll{-WHEEL_DELTA / 2, 187}}) {
    // Each notch starts from 150 again, far enough from the top that no step is cut short there.
    Thumbs().ScrollTo(-1, 150, TRUE);
    null_host::Wheel(At(4), s.delta);
    EXPECT_EQ(VerticalPosition(window), s.expected) << s.delta;
  }
  Thumbs().ScrollTo(-1, 150, TRUE);
  null_host::KeyDown(VK_SHIFT);
  null_host::KeyDown(VK_CONTROL);
  null_host::Wheel(At(4), WHEEL_DELTA);
  EXPECT_EQ(VerticalPosition(window), 150) << "Shift + Ctrl does nothing";
  // Ctrl stays down from here to the end of the test, so the notches below change the mode.
  null_host::KeyUp(VK_SHIFT);

  struct Step {
    int mode, up, down;  // the mode a notch away from and toward the user gives
  };
  // Whether this host has the extra large icons decides which table holds for the real control.
  const bool offered = KdaFolderGetExtraLargeImageList() != nullptr;
  // Downward with the list the modes form a ring: 0, 1, 2, 3, 4, 7, 5 and back to 0. Mode 6 lies
  // outside it and goes to 4 either way. Without the list two entries differ: up from 0 and down
  // from 7.
  const std::vector<Step> withList{{0, 4, 1}, {1, 0, 2}, {2, 1, 3}, {3, 2, 4}, {4, 3, 7}, {5, 7, 0}, {6, 4, 4},
                                   {7, 4, 5}};
  const std::vector<Step> withoutList{{0, 5, 1}, {1, 0, 2}, {2, 1, 3}, {3, 2, 4}, {4, 3, 7}, {5, 7, 0}, {6, 4, 4},
                                      {7, 4, 0}};
  // The two step functions take the list's presence as an argument, so both tables are checked
  // whatever the host offers.
  for (const bool extraLarge : {true, false}) {
    for (const Step& s : extraLarge ? withList : withoutList) {
      EXPECT_EQ(CKluBrowser::ViewModeForWheelUp(s.mode, extraLarge), s.up) << s.mode << extraLarge;
      EXPECT_EQ(CKluBrowser::ViewModeForWheelDown(s.mode, extraLarge), s.down) << s.mode << extraLarge;
    }
  }
  // Through the control, the browser making mode 5 without the list into 0.
  const auto shown = [&](int mode) { return mode == kViewExtraLargeIcons && !offered ? 0 : mode; };
  for (const Step& s : offered ? withList : withoutList) {
    for (const auto& [delta, expected] : {std::pair{WHEEL_DELTA, s.up}, std::pair{-WHEEL_DELTA, s.down}}) {
      // Set anew before each notch, as the notch before it has changed the mode.
      browser_.SetListMode(s.mode);
      if (browser_.GetListMode() != s.mode) continue;  // mode 5 without the list cannot be started from
      ::SetFocus(Thumbs().m_hWnd);
      // The first cell's place is asked after the mode is set, since the layout changes with it.
      null_host::Wheel(At(0), delta);
      EXPECT_EQ(browser_.GetListMode(), shown(expected)) << s.mode << " " << delta;
    }
  }
  null_host::KeyUp(VK_CONTROL);
}

}  // namespace
