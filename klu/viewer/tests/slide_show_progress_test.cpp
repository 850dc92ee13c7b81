// SPDX-License-Identifier: GPL-3.0-or-later
// The window that counts a viewer's listed images on the headless host: its layout in units of
// the dialog font, hidden until the viewer shows it; the count read from the viewer on each
// half-second tick of the virtual clock; Cancel and Escape stopping the count, asking the
// viewer's walk to stop and closing the window, with and without a viewer.
#include <gtest/gtest.h>

#include <string>

#include "klu/tests/owned_dialog_test.h"
#include "klu/utils/window_placement.h"
#include "klu/viewer/slide_show_progress.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "platform/win/mul_div.h"

namespace {

namespace null_host = kp::ui::null_host;

// The buffer starts as zeros, so a window without text gives an empty string. Text longer than 255
// characters comes back cut short, which the captions and counts compared here don't reach.
std::wstring WindowText(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// A control's rectangle in its parent's client coordinates.
RECT ClientRect(HWND control) {
  // A RECT is laid out as two POINTs, so one call with a count of 2 maps both corners. The null
  // source window stands for the screen.
  RECT rect = ScreenRect(control);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Measures in the theme's dialog font, the font the controls are expected to use, so that widths
// can be compared to the pixel. The old font goes back into the device context before it is
// released.
SIZE TextSize(const std::wstring& text) {
  const HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, theThemeManager.GetDialogFont());
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

class SlideShowProgressTest : public OwnedDialogTest {
 protected:
  SlideShowProgressTest() : OwnedDialogTest("Software\\KelvoSlideShowProgressTest", L"ProgressOwner") {}

  void SetUp() override {
    OwnedDialogTest::SetUp();
    // The class has to be registered before a test calls CreateHidden. A fatal failure here keeps
    // the test body from running.
    ASSERT_TRUE(CSlideShowProgress::RegisterWindowClass());
  }

  // The window as the viewer makes it, for `viewer` (null: none set).
  void Create(CKluViewer* viewer) {
    // A failed assertion returns from this helper alone: the viewer is then not set, but the
    // calling test goes on.
    ASSERT_TRUE(progress_.CreateHidden(&ownerWnd_));
    progress_.SetViewer(viewer);
  }

  CSlideShowProgress progress_;
};

TEST_F(SlideShowProgressTest, MadeHiddenInDialogUnitsCentredOnTheOwner) {
  Create(nullptr);
  const HWND window = progress_.GetSafeHwnd();
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(WindowText(window), Text(IDS_SLIDE_SHOW_PROGRESS_CAPTION));
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  EXPECT_STREQ(className, L"WND_KDASLIDESHOWPROGRESS");

  const HFONT font = theThemeManager.GetDialogFont();
  // Each helper converts along one axis and leaves the other at 0, so the expected sizes follow
  // the dialog font instead of being fixed pixel counts.
  const auto across = [font](int n) { return DialogUnitsToPixels(font, SIZE{n, 0}).cx; };
  const auto down = [font](int n) { return DialogUnitsToPixels(font, SIZE{0, n}).cy; };
  // If the conversion gave 0, the comparisons below could hold for a window without any size.
  ASSERT_GT(across(4), 0);
  const RECT outer = ScreenRect(window);
  EXPECT_EQ(outer.right - outer.left, across(140));
  EXPECT_EQ(outer.bottom - outer.top, down(61));
  const RECT owner = ScreenRect(window_);
  // The sums of opposite edges are twice the centres, which avoids a division. A difference of 1
  // is the odd pixel left over: a width of 141 centred in 640 may start at 249, giving 249 + 390 =
  // 639 against 640.
  EXPECT_LE(std::abs((outer.left + outer.right) - (owner.left + owner.right)), 1);
  EXPECT_LE(std::abs((outer.top + outer.bottom) - (owner.top + owner.bottom)), 1);

  RECT client{};
  GetClientRect(window, &client);
  const HWND button = GetDlgItem(window, CSlideShowProgress::kCancelId);
  ASSERT_EQ(button, progress_.cancelButton.GetSafeHwnd());
  EXPECT_EQ(WindowText(button), Text(IDS_SLIDE_SHOW_PROGRESS_CANCEL));
  const RECT cancel = ClientRect(button);
  // The button is 50 units wide unless its caption needs more room, as a translated caption may.
  const int width = std::max(across(50), static_cast<int>(TextSize(WindowText(button)).cx));
  EXPECT_EQ(cancel.right - cancel.left, width);
  EXPECT_EQ(cancel.left, (client.right - width) / 2);
  EXPECT_EQ(cancel.bottom, client.bottom - down(7));
  EXPECT_EQ(cancel.bottom - cancel.top, down(14));

  // The label and the count on one line near the top, the count 3 pixels right of the label.
  const SIZE label = TextSize(Text(IDS_SLIDE_SHOW_PROGRESS_LABEL));
  const RECT text = ClientRect(progress_.textLabel.GetSafeHwnd());
  const RECT count = ClientRect(progress_.countLabel.GetSafeHwnd());
  EXPECT_EQ(WindowText(progress_.textLabel.GetSafeHwnd()), Text(IDS_SLIDE_SHOW_PROGRESS_LABEL));
  // The label is placed as if it were 20 pixels wider, which leaves room for the count on its
  // right. With a client width of 280 and a label of 100 it starts at (280 - 120) / 2 = 80.
  EXPECT_EQ(text.left, (client.right - label.cx - 20) / 2);
  EXPECT_EQ(text.top, down(7));
  EXPECT_EQ(text.right - text.left, label.cx);
  EXPECT_EQ(count.left, text.right + 3);
  EXPECT_EQ(count.top, text.top);
  EXPECT_EQ(WindowText(progress_.countLabel.GetSafeHwnd()), L"0");
  for (HWND control : {button, progress_.textLabel.GetSafeHwnd(), progress_.countLabel.GetSafeHwnd()}) {
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), theThemeManager.GetDialogFont());
  }
  // The timer already runs while the window is still hidden.
  EXPECT_NE(progress_.timerId, 0u);
}

TEST_F(SlideShowProgressTest, CountReadFromTheViewerOnEachHalfSecondTick) {
  CKluViewer viewer;
  // The viewer needs no window of its own here, since the test sets the walk's counter directly.
  viewer.listWalk.listedCount = 7;
  Create(&viewer);
  const HWND count = progress_.countLabel.GetSafeHwnd();
  // The clock is virtual, so 499 and then 1 millisecond reach the half second exactly, without
  // real waiting.
  null_host::AdvanceClock(499);
  EXPECT_EQ(WindowText(count), L"0") << "nothing is read before the first tick";
  null_host::AdvanceClock(1);
  EXPECT_EQ(WindowText(count), L"7");
  viewer.listWalk.listedCount = 1234;
  // The second period runs from 500 to 1000. At 999 the label must still show the old count
  // although the viewer's has changed.
  null_host::AdvanceClock(499);
  EXPECT_EQ(WindowText(count), L"7");
  null_host::AdvanceClock(1);
  EXPECT_EQ(WindowText(count), L"1234");
  // The fixture's object outlives the local viewer, so its window is closed while the viewer still
  // exists.
  progress_.DestroyWindow();

  CSlideShowProgress alone;
  ASSERT_TRUE(alone.CreateHidden(&ownerWnd_));
  // Long enough for three ticks with no viewer set.
  null_host::AdvanceClock(1500);
  EXPECT_EQ(WindowText(alone.countLabel.GetSafeHwnd()), L"0") << "without a viewer the ticks change nothing";
}

TEST_F(SlideShowProgressTest, CancelAndEscapeStopTheCountAndTheWalkAndCloseTheWindow) {
  struct Case {
    const char* what;
    bool escape;
    bool withViewer;
  };
  for (const Case test : {Case{"the Cancel button", false, true}, Case{"Escape", true, true},
                          Case{"the Cancel button without a viewer", false, false},
                          Case{"Escape without a viewer", true, false}}) {
    SCOPED_TRACE(test.what);
    CKluViewer viewer;
    // Declared after the viewer and so destroyed before it. Each case needs a new pair, because
    // closing the window ends the previous one.
    CSlideShowProgress progress;
    ASSERT_TRUE(progress.CreateHidden(&ownerWnd_));
    if (test.withViewer) progress.SetViewer(&viewer);
    const HWND window = progress.GetSafeHwnd();
    progress.ShowWindow(SW_SHOW);
    null_host::PumpMessages();
    if (test.escape) {
      // The window itself takes the focus, so Escape is tried without the Cancel button having it.
      SetFocus(window);
      null_host::PressKey(VK_ESCAPE);
    } else {
      // The click is aimed at a point on the screen, the middle of the button, so the window had
      // to be shown and its messages handled first.
      const RECT button = ScreenRect(progress.cancelButton.GetSafeHwnd());
      null_host::Click(POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2});
    }
    // The handle was kept from before the close, because the object has given it up by now.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(progress.GetSafeHwnd(), nullptr) << "the object outlives its window";
    EXPECT_EQ(progress.timerId, 0u);
    // In the cases without a viewer the local one was never handed over, so its flag must still be
    // FALSE.
    EXPECT_EQ(viewer.listWalk.listingCancelled, test.withViewer ? TRUE : FALSE);
    null_host::AdvanceClock(1000);  // no tick of the stopped timer reaches the object
  }
}

}  // namespace
