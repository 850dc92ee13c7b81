// SPDX-License-Identifier: GPL-3.0-or-later
// The publishing progress window on the headless host: its children laid out on the window's
// width and centred on the parent, its text line formatted from a numbered text, and the
// cancel flag set by the button and by Escape, which the run reads at its next check.
#include "klu/publish/progress/publish_progress.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/host_null.h"
#include "platform/ui/progress.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/static_control.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

namespace {

namespace host = kp::ui::null_host;

// Checks the progress window through real window messages on a host without a display. Each test
// starts with a fresh owner and a progress window created over it, with the text resources already
// in place. The tests read geometry and texts back from the child controls by id, and drive
// cancelling through a button click and a key press instead of calling Cancel.
class PublishProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    module_ = LoadLibraryW(L"KLURes.res");
    ASSERT_NE(module_, nullptr);
    // Set before the progress window is made, because its button caption is loaded during
    // creation.
    AfxSetResourceHandle(module_);
    ASSERT_TRUE(parent_.CreateEx(0, L"Static", L"Owner", WS_POPUP | WS_VISIBLE, 300, 200, 800, 600, nullptr, nullptr));
    ASSERT_TRUE(CreateProgressWindow(&progress_, &parent_, L"Placing photos"));
  }
  // Runs even when an assertion in SetUp has failed, hence the test of each handle. The owned
  // popup goes before its owner, whose destruction would take it along.
  void TearDown() override {
    if (progress_.m_hWnd != nullptr) progress_.DestroyWindow();
    if (parent_.m_hWnd != nullptr) parent_.DestroyWindow();
    // The handle is withdrawn before the module it refers to is unloaded.
    AfxSetResourceHandle(nullptr);
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // Turns the screen rectangle into the progress window's client coordinates; the count of 2
  // treats the rectangle as its two corner points.
  RECT ChildRect(int id) const {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(progress_.m_hWnd, id), &r);
    ::MapWindowPoints(nullptr, progress_.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  std::wstring Text(int id) const {
    wchar_t text[128] = {};
    ::GetDlgItemTextW(progress_.m_hWnd, id, text, 128);
    return text;
  }

  HMODULE module_ = nullptr;
  // Declared ahead of the windows, so it is constructed before them and destroyed after them.
  host::Scope scope_;
  CWnd parent_;
  CPublishProgress progress_;
};

TEST_F(PublishProgressTest, ChildrenSpanTheWindowsWidthAndTheWindowIsCentredOnItsParent) {
  RECT window{}, parent{}, client{};
  ::GetWindowRect(progress_.m_hWnd, &window);
  ::GetWindowRect(parent_.m_hWnd, &parent);
  ::GetClientRect(progress_.m_hWnd, &client);
  const int width = window.right - window.left;
  // The sums are twice the centres, so a difference of 1 allows for half a pixel of rounding. With
  // the owner at 300 to 1100, a width of 437 puts the window at 481 to 918: 1399 against 1400.
  EXPECT_LE(std::abs((window.left + window.right) - (parent.left + parent.right)), 1);
  EXPECT_LE(std::abs((window.top + window.bottom) - (parent.top + parent.bottom)), 1);
  EXPECT_GT(width, window.bottom - window.top) << "250 by 85 dialog units";
  const RECT bar = ChildRect(CPublishProgress::kBarId), text = ChildRect(CPublishProgress::kTextId);
  for (const RECT& line : {bar, text}) {
    EXPECT_EQ(line.left, 20);
    EXPECT_EQ(line.right, width - 20) << "the window's width, not the client's";
  }
  EXPECT_LT(bar.bottom, text.top);
  // Both rows are one line height tall, whatever the font.
  EXPECT_EQ(bar.bottom - bar.top, text.bottom - text.top);
  EXPECT_TRUE(::GetWindowLongW(::GetDlgItem(progress_.m_hWnd, CPublishProgress::kBarId), GWL_STYLE) & PBS_SMOOTH);
  // The mask isolates the static control's type, which is a number within the style and not a
  // separate bit.
  EXPECT_EQ(::GetWindowLongW(::GetDlgItem(progress_.m_hWnd, CPublishProgress::kTextId), GWL_STYLE) & SS_TYPEMASK,
            static_cast<LONG>(SS_CENTER));
  const RECT button = ChildRect(CPublishProgress::kCancelId);
  EXPECT_LE(std::abs((button.left + button.right) - client.right), 1) << "centred in the client area";
  EXPECT_GT(button.top, text.bottom);
  EXPECT_LT(button.bottom, client.bottom);
  EXPECT_EQ(Text(CPublishProgress::kCancelId), L"Cancel");
}

TEST_F(PublishProgressTest, TheTextLineShowsTheNumberedTextWithBothNumbers) {
  SetProgressText(&progress_, 3, 12, 31646);
  EXPECT_EQ(Text(CPublishProgress::kTextId), L"Page 3 of 12");
  // A missing window must be tolerated; returning without a crash is the whole check.
  SetProgressText(nullptr, 1, 2, 31646);
}

TEST_F(PublishProgressTest, TheButtonAndEscapeSetTheCancelFlagOnly) {
  EXPECT_FALSE(progress_.IsCancelled());
  ::SendMessageW(progress_.Bar(), PBM_SETPOS, 5, 0);
  ::SendDlgItemMessageW(progress_.m_hWnd, CPublishProgress::kCancelId, BM_CLICK, 0, 0);
  host::PumpMessages();
  EXPECT_TRUE(progress_.IsCancelled());
  EXPECT_TRUE(::IsWindow(progress_.m_hWnd)) << "the caller ends the window";

  // A new object is needed here, because nothing sets the flag back once it is on.
  CPublishProgress second;
  ASSERT_TRUE(CreateProgressWindow(&second, &parent_, L"Again"));
  EXPECT_FALSE(second.IsCancelled());
  ::SetFocus(second.m_hWnd);
  // The key goes to the window with the focus, so the window itself was given it first, not its
  // button.
  host::PressKey(VK_ESCAPE);
  host::PumpMessages();
  EXPECT_TRUE(second.IsCancelled());
  // TearDown knows only the fixture's own window, so this one is ended here while its owner still
  // exists.
  second.DestroyWindow();
}

}  // namespace
