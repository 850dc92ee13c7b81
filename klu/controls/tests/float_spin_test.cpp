// SPDX-License-Identifier: GPL-3.0-or-later
// The plain spin edit and its float up-down button on a stand-in dialog of the headless host:
// arrows, dragging on the band between them, typed text with a decimal comma, commits by key
// and by focus with their change reasons, the data exchange, and the button following the edit.
#include "klu/controls/float_spin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/edit.h"
// The stand-in dialog needs the edit notification codes first.
#include "klu/controls/values/tests/value_test_dialog.h"

namespace {

namespace null_host = value_test::null_host;

// A page of the framework's own, which hands the button's notifications back to it, and
// which records the edit's change reason at each EN_CHANGE.
class Page : public CWnd {
 public:
  std::function<void(UINT id, UINT code)> onCommand;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The observer runs before the framework handles the message, and the message still goes on to
    // the base class.
    if (message == WM_COMMAND && onCommand) onCommand(LOWORD(wParam), HIWORD(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class FloatSpinTest : public value_test::ValueDialogTest {
 protected:
  static constexpr int kId = 51;
  void SetUp() override {
    ValueDialogTest::SetUp();
    page_.SubclassWindow(AddPlaceholder(98, RECT{0, 0, 400, 300}));
    page_.onCommand = [this](UINT id, UINT code) {
      // The reason is read inside the notification, because it falls back to SPIN_NONE once the
      // change is over. Notifications that arrive while the wrapper has no window are left out.
      if (id == kId && code == EN_CHANGE && edit_.m_hWnd) reasons_.push_back(edit_.GetChangeReason());
    };
    // A plain edit on the same page, which receives the focus when the spin edit gives it up.
    target_ = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE, 10, 200, 50, 20, page_.m_hWnd, nullptr,
                              nullptr, nullptr);
  }
  // A null format keeps the control's default one. Passing 0 for visible creates the edit hidden,
  // which the deferred case needs. The focus target is set last, after the value has been written.
  void Make(float minimum, float maximum, float step, const wchar_t* format, BOOL dialogKeys = FALSE,
            BOOL defer = FALSE, DWORD visible = WS_VISIBLE) {
    ASSERT_TRUE(edit_.Create(WS_CHILD | WS_BORDER | visible, RECT{20, 20, 120, 44}, &page_, kId));
    edit_.Setup(minimum, maximum, step, 0, FALSE, defer, dialogKeys);
    if (format) edit_.SetFormat(format);
    edit_.SetFocusTarget(target_);
  }
  void TearDown() override {
    // The edit is a child of the page, so it is destroyed while the page still forwards its
    // notifications to reasons_. A test may already have no window here, hence the check.
    if (edit_.m_hWnd) edit_.DestroyWindow();
    page_.UnsubclassWindow();
    ValueDialogTest::TearDown();
  }
  std::wstring Text() const {
    CString text;
    edit_.GetWindowText(text);
    return text.GetString();
  }
  RECT SpinRect() const {
    RECT r{};
    GetWindowRect(edit_.GetSpin()->m_hWnd, &r);
    return r;
  }

  Page page_;
  CSpinEdit edit_;
  HWND target_ = nullptr;
  std::vector<int> reasons_;
};

TEST_F(FloatSpinTest, TheUpArrowStepsTheValueInItsFormat) {
  Make(0, 10, 0.5f, L"%1.2f");
  edit_.SetValue(2);
  const RECT r = SpinRect();
  // Two pixels below the top edge is inside the up arrow, clear of the band in the middle that
  // starts a drag.
  null_host::Click(POINT{(r.left + r.right) / 2, r.top + 2});
  EXPECT_EQ(Text(), L"2.50");
  EXPECT_FLOAT_EQ(edit_.GetValue(), 2.5f);
  EXPECT_EQ(edit_.GetChangeReason(), SPIN_NONE) << "back to 0 after the change";
}

TEST_F(FloatSpinTest, DraggingTheBandRaisesTheValueAndStopsAtTheMaximum) {
  Make(0, 100, 1, L"%3.0f");
  edit_.SetValue(50);
  const RECT r = SpinRect();
  const POINT band{(r.left + r.right) / 2, r.top + (r.bottom - r.top) / 2};
  null_host::MouseDown(band);
  // One pixel upwards is worth one step: 50 + 30 = 80. The distance counts from the press, so the
  // next move stands for 50 + 90 = 140, which is held at the maximum of 100.
  null_host::MoveMouse(POINT{band.x, band.y - 30});
  EXPECT_EQ(Text(), L"80");
  null_host::MoveMouse(POINT{band.x, band.y - 90});
  EXPECT_EQ(Text(), L"100");
  null_host::MouseUp(POINT{band.x, band.y - 90});
  EXPECT_EQ(GetFocus(), target_) << "the focus goes to the target on release";
}

TEST_F(FloatSpinTest, TextFormatsAndRanges) {
  Make(0, 10, 0.5f, nullptr);
  edit_.SetValue(3);
  EXPECT_EQ(Text(), L"3.0000") << "the default format, blanks trimmed";
  SetWindowTextW(edit_.m_hWnd, L"2,5");
  EXPECT_FLOAT_EQ(edit_.GetValue(), 2.5f);
  // Text without a number reads as 0 and is not an error.
  SetWindowTextW(edit_.m_hWnd, L"abc");
  EXPECT_FLOAT_EQ(edit_.GetValue(), 0.0f);
  // The limits are given in reverse and come back in order as 0 and 10. The zeros after them do
  // not clear the step of 0.5, as the click below shows by going from 2 to 2.5.
  edit_.GetSpin()->SetRange(10, 0, 0, 0);
  EXPECT_EQ(edit_.GetSpin()->GetMinimum(), 0);
  EXPECT_EQ(edit_.GetSpin()->GetMaximum(), 10);
  edit_.SetValue(2);
  const RECT r = SpinRect();
  null_host::Click(POINT{(r.left + r.right) / 2, r.top + 2});
  EXPECT_FLOAT_EQ(edit_.GetValue(), 2.5f) << "the step was kept";
}

// The creation writes the value in the format like a new format does: as a typed change when
// nothing else is under way, else under the reason that stands.
TEST_F(FloatSpinTest, TheCreationWritesTheValueWhateverTheReason) {
  // With SPIN_NONE standing, the write is reported as SPIN_TYPED and the reason then returns to
  // SPIN_NONE. With SPIN_ENTER standing, it is reported as SPIN_ENTER and that reason stays.
  for (const int before : {SPIN_NONE, SPIN_ENTER}) {
    SCOPED_TRACE(before);
    CSpinEdit edit;
    std::vector<int> seen;
    page_.onCommand = [&](UINT id, UINT code) {
      if (id == kId && code == EN_CHANGE) seen.push_back(edit.GetChangeReason());
    };
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_BORDER | WS_VISIBLE, RECT{20, 20, 120, 44}, &page_, kId));
    // The reason is set between Create and Setup because Setup is what writes the text and so
    // sends the notification.
    edit.SetChangeReason(before);
    edit.Setup(0, 10, 1, 0, FALSE, FALSE, FALSE);
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text.GetString(), L"0.0000");
    // The comparison is with a vector of one element, so a second notification from the same write
    // would fail it too.
    EXPECT_EQ(seen, std::vector<int>{before == SPIN_NONE ? SPIN_TYPED : before});
    EXPECT_EQ(edit.GetChangeReason(), before);
    // The callback holds references to the local edit and vector, so it is cleared before the edit
    // is destroyed and both leave scope.
    page_.onCommand = nullptr;
    edit.DestroyWindow();
  }
}

TEST_F(FloatSpinTest, CommitsByKeyAndByFocusCarryTheirReasons) {
  Make(1, 100, 1, L"%3.0f", TRUE);
  SetFocus(edit_.m_hWnd);
  null_host::TypeText(L"250");
  // Typing has already recorded reasons of its own. Clearing them makes the first entry below the
  // one from the commit.
  reasons_.clear();
  MSG tab{edit_.m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  // The key is handed straight to the edit's message filter. TRUE means that the edit used it up:
  // it clamps 250 to the maximum of 100, rewrites the text and moves the focus itself.
  EXPECT_TRUE(edit_.PreTranslateMessage(&tab));
  EXPECT_EQ(Text(), L"100");
  EXPECT_EQ(GetFocus(), target_);
  ASSERT_FALSE(reasons_.empty());
  EXPECT_EQ(reasons_.front(), SPIN_TAB);
  // Leaving the field by focus rewrites it with reason 6.
  SetFocus(edit_.m_hWnd);
  SetWindowTextW(edit_.m_hWnd, L"2,6");
  // Setting the text sends a change as well, so the list is emptied again before the focus moves.
  reasons_.clear();
  SetFocus(target_);
  EXPECT_EQ(Text(), L"3") << "2.6 in the format %3.0f";
  ASSERT_FALSE(reasons_.empty());
  EXPECT_EQ(reasons_.back(), SPIN_FOCUSOUT);
}

TEST_F(FloatSpinTest, DataExchangeTruncatesTowardZero) {
  CSpinEdit bare;
  // This is asked before Make, on a control with no window, and must give 0 without a button to
  // read from.
  EXPECT_EQ(bare.GetValue(), 0.0f) << "no button before Setup";
  Make(-10, 10, 0.1f, L"%1.1f");
  // TRUE copies from the control to the variable; the FALSE exchange further down copies the other
  // way.
  CDataExchange save(&dialog_, TRUE);
  // The negative value tells truncation from rounding down: -7.9 gives -7, where rounding down
  // would give -8. Likewise 7.9 gives 7, where rounding to the nearest would give 8.
  for (const auto& [text, expected] : {std::pair{L"7.9", 7}, std::pair{L"-7.9", -7}}) {
    SetWindowTextW(edit_.m_hWnd, text);
    int value = 0;
    DDX_SpinEdit(&save, edit_, value);
    EXPECT_EQ(value, expected) << text;
  }
  CDataExchange load(&dialog_, FALSE);
  int four = 4;
  DDX_SpinEdit(&load, edit_, four);
  EXPECT_EQ(Text(), L"4.0");
}

TEST_F(FloatSpinTest, TheButtonFollowsTheEdit) {
  // The edit is created hidden and with deferral on, so the button exists but has no buddy until
  // the edit is shown.
  Make(0, 10, 1, L"%2.0f", FALSE, TRUE, 0);
  EXPECT_EQ(edit_.GetSpin()->GetBuddy(), nullptr) << "deferred until the edit is shown";
  edit_.ShowWindow(SW_SHOW);
  ASSERT_NE(edit_.GetSpin()->GetBuddy(), nullptr);
  EXPECT_EQ(edit_.GetSpin()->GetBuddy()->m_hWnd, edit_.m_hWnd);
  const RECT before = SpinRect();
  // The edit moves from (20, 20) to (40, 60), so the button must go down by 40. SWP_NOSIZE makes
  // the two zeros for the size ignored.
  SetWindowPos(edit_.m_hWnd, nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  const RECT after = SpinRect();
  EXPECT_EQ(after.top - before.top, 40);
  RECT frame{};
  GetWindowRect(edit_.m_hWnd, &frame);
  EXPECT_EQ(after.left, frame.right - 1) << "one pixel over the edit's right border";
  edit_.EnableWindow(FALSE);
  EXPECT_FALSE(IsWindowEnabled(edit_.GetSpin()->m_hWnd));
}

}  // namespace
