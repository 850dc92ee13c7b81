// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/ui/dialog/tests/dialog_test_support.h"
#include "platform/ui/window_host.h"

namespace {

using namespace dialog_test;

// Runs modal dialogs over an owner window and watches them from inside, since the call that starts
// one does not return until the dialog is over. Everything is therefore set up first: Handler()
// answers the dialog's messages, and OnIdle() acts when the dialog's loop has run out of messages,
// usually by injecting a key, posting a message or ending the dialog. OnIdle() can be called
// repeatedly, so tests guard their one-time steps with a flag or a counter. Run() hands back the
// result given to EndDialog, or 0 when a quit or the owner's end stopped the dialog.
constexpr UINT kAdd = WM_APP + 1;

class ModalDialog : public OwnerTest {
 protected:
  // The template bytes are a local, which is enough because DialogBoxIndirectParamW returns only
  // after the dialog has ended.
  INT_PTR Run(const kp::ui::DialogSpec& spec) {
    const std::vector<std::byte> bytes = kp::ui::DialogTemplateBytes(spec);
    return DialogBoxIndirectParamW(nullptr, AsTemplate(bytes), owner_, TestDialogProc, 0);
  }
};

kp::ui::DialogSpec OkCancelSpec() {
  // The edit is the first tab stop, so Enter goes through the default button OK, and Escape
  // through Cancel.
  return Spec({Item(kEdit, L"", 11, WS_TABSTOP, 5, 5),
               Item(kButton, L"OK", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, 40, 90),
               Item(kButton, L"Cancel", IDCANCEL, WS_TABSTOP, 100, 90)});
}

// Gives the index of the first match in the log, or -1. A caller comparing two positions must rule
// out -1 first, or a missing message would pass as an early one.
ptrdiff_t Position(UINT message, WPARAM wParam) {
  const auto& log = Log();
  const auto found = std::find_if(log.begin(), log.end(),
                                  [&](const Received& r) { return r.message == message && r.wParam == wParam; });
  return found == log.end() ? -1 : found - log.begin();
}

TEST_F(ModalDialog, DisablesTheOwnerAndEndsWhenTheDefaultButtonIsPressed) {
  HWND seen = nullptr;
  bool owner_enabled = true;
  bool dialog_visible = false;
  OnIdle() = [&](HWND dialog) {
    // Injects Enter once, however often the loop goes idle.
    if (seen != nullptr) return;
    seen = dialog;
    // Taken while the loop runs; by the time Run() returns the owner is enabled again and the
    // dialog is gone.
    owner_enabled = IsWindowEnabled(owner_) != FALSE;
    dialog_visible = IsWindowVisible(dialog) != FALSE;
    kp::ui::InjectKey(VK_RETURN, true);
    kp::ui::InjectKey(VK_RETURN, false);
  };
  Handler() = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    // This handler writes WM_SHOWWINDOW to the log itself, and the check of the order below relies
    // on that entry.
    if (message == WM_SHOWWINDOW) Log().push_back({dialog, message, wParam, lParam});
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) EndDialog(dialog, 77);
    return message == WM_INITDIALOG;
  };
  EXPECT_EQ(Run(OkCancelSpec()), 77);
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(owner_enabled);
  EXPECT_TRUE(dialog_visible);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_TRUE(IsWindowEnabled(owner_));
  const std::vector<Received> idle = LogOf(WM_ENTERIDLE);
  ASSERT_FALSE(idle.empty());
  EXPECT_EQ(idle[0].wParam, static_cast<WPARAM>(MSGF_DIALOGBOX));
  // The idle message goes to the owner and names the waiting dialog in lParam.
  EXPECT_EQ(idle[0].lParam, reinterpret_cast<LPARAM>(seen));
  // The owner is enabled again before the dialog disappears.
  const ptrdiff_t enabled = Position(WM_ENABLE, TRUE);
  const ptrdiff_t hidden = Position(WM_SHOWWINDOW, FALSE);
  ASSERT_GE(enabled, 0);
  ASSERT_GE(hidden, 0);
  EXPECT_LT(enabled, hidden);
  EXPECT_EQ(Commands(), (std::vector<int>{IDOK}));
}

TEST_F(ModalDialog, EndsFromATimer) {
  Handler() = [](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    // Nothing else happens in this test, so the timer alone must wake the waiting loop and end the
    // dialog.
    if (message == WM_INITDIALOG) SetTimer(dialog, 7, 20, nullptr);
    if (message == WM_TIMER && wParam == 7) EndDialog(dialog, 5);
    return message == WM_INITDIALOG;
  };
  // Read before the dialog exists, so the difference covers the whole 20 ms of the timer.
  const uint64_t start = kp::ui::null_host::Now();
  EXPECT_EQ(Run(OkCancelSpec()), 5);
  EXPECT_GE(kp::ui::null_host::Now() - start, 20u);
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(ModalDialog, AnswersMessagesSentIntoItWhileItRuns) {
  LRESULT same_thread = 0;
  LRESULT other_thread = 0;
  std::thread sender;
  Handler() = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
    if (message != kAdd) return message == WM_INITDIALOG;
    // For most messages a dialog procedure's return value only says "handled". The answer for the
    // sender goes into DWLP_MSGRESULT, and TRUE makes it count: 3 + 4 gives 7.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, static_cast<LONG_PTR>(wParam) + lParam);
    return TRUE;
  };
  OnIdle() = [&](HWND dialog) {
    // Keeps a second idle call from assigning to a thread that is still joinable, which would end
    // the program.
    if (same_thread != 0) return;
    same_thread = SendMessageW(dialog, kAdd, 3, 4);
    // The other thread's message is answered by the dialog's loop while it waits.
    sender = std::thread([&other_thread, dialog] {
      // Blocks until the dialog's thread has answered with 30 + 12 = 42. Only then is the cancel
      // posted, so the dialog cannot end before the answer.
      other_thread = SendMessageW(dialog, kAdd, 30, 12);
      PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
  };
  EXPECT_EQ(Run(OkCancelSpec()), IDCANCEL);
  // The join comes before other_thread is read, as the sender writes it from its own thread.
  sender.join();
  EXPECT_EQ(same_thread, 7);
  EXPECT_EQ(other_thread, 42);
}

TEST_F(ModalDialog, EndsOnQuitAndLeavesTheQuitForTheOuterLoop) {
  OnIdle() = [](HWND) { PostQuitMessage(3); };
  EXPECT_EQ(Run(OkCancelSpec()), 0);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  MSG msg{};
  // The dialog's loop consumed the quit to stop itself and posted it again with its exit code.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(ModalDialog, EscapeAndCloseCancelThroughTheDialogProcedure) {
  int turn = 0;
  OnIdle() = [&](HWND dialog) {
    ++turn;
    if (turn == 1) kp::ui::InjectKey(VK_ESCAPE, true);
    if (turn == 2) PostMessageW(dialog, WM_CLOSE, 0, 0);
  };
  Handler() = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    // The Escape of turn 1 sends IDCANCEL too, but the dialog stays open, because only the dialog
    // procedure may end it. The WM_CLOSE of turn 2 ends it with 99.
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && turn == 2) EndDialog(dialog, 99);
    return message == WM_INITDIALOG;
  };
  EXPECT_EQ(Run(OkCancelSpec()), 99);
  EXPECT_EQ(Commands(), (std::vector<int>{IDCANCEL, IDCANCEL}));
}

TEST_F(ModalDialog, EndingDuringInitDialogNeverShowsIt) {
  Handler() = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> INT_PTR {
    if (message == WM_SHOWWINDOW) Log().push_back({dialog, message, wParam, lParam});
    // The dialog is over before its loop starts, so Run() returns 3 without a single idle message.
    if (message == WM_INITDIALOG) EndDialog(dialog, 3);
    return message == WM_INITDIALOG;
  };
  EXPECT_EQ(Run(OkCancelSpec()), 3);
  EXPECT_TRUE(LogOf(WM_ENTERIDLE).empty());
  EXPECT_EQ(Position(WM_SHOWWINDOW, TRUE), -1);
  // The owner was never disabled, and no control got the focus.
  EXPECT_TRUE(LogOf(WM_ENABLE).empty());
  EXPECT_TRUE(LogOf(EM_SETSEL).empty());
  EXPECT_TRUE(IsWindowEnabled(owner_));
}

TEST_F(ModalDialog, EndsWhenItsOwnerIsDestroyed) {
  HWND seen = nullptr;
  OnIdle() = [&](HWND dialog) {
    if (seen != nullptr) return;
    seen = dialog;
    // Destroying the owner takes the owned dialog with it, and the loop must notice that without
    // any EndDialog.
    DestroyWindow(owner_);
  };
  EXPECT_EQ(Run(OkCancelSpec()), 0);
  ASSERT_NE(seen, nullptr);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_FALSE(IsWindow(owner_));
}

TEST_F(ModalDialog, AMessageBoxFromTheDialogDisablesOnlyTheDialogAndGivesItBack) {
  struct States {
    bool dialog_enabled;
    bool owner_enabled;
  };
  std::vector<States> during_box;
  States after_box{};
  int answer = 0;
  Handler() = [&](HWND dialog, UINT message, WPARAM wParam, LPARAM) -> INT_PTR {
    // While the box waits, its idle message goes to its owner, which is the dialog, so it arrives
    // here and not through the main owner. This is the only moment to see the states under the
    // box.
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && during_box.empty()) {
      during_box.push_back({IsWindowEnabled(dialog) != FALSE, IsWindowEnabled(owner_) != FALSE});
      kp::ui::InjectKey(VK_ESCAPE, true);
      kp::ui::InjectKey(VK_ESCAPE, false);
    }
    return message == WM_INITDIALOG;
  };
  OnIdle() = [&](HWND dialog) {
    if (answer != 0) return;
    // Runs a nested loop and returns once the Escape injected above has closed the box.
    answer = MessageBoxW(dialog, L"Replace the file?", L"Save", MB_OKCANCEL);
    after_box = {IsWindowEnabled(dialog) != FALSE, IsWindowEnabled(owner_) != FALSE};
    EndDialog(dialog, 8);
  };
  EXPECT_EQ(Run(OkCancelSpec()), 8);
  EXPECT_EQ(answer, IDCANCEL);
  ASSERT_EQ(during_box.size(), 1u);
  EXPECT_FALSE(during_box[0].dialog_enabled);
  EXPECT_FALSE(during_box[0].owner_enabled);
  EXPECT_TRUE(after_box.dialog_enabled);
  // Closing the box gives back only what the box disabled. The main owner stays disabled until the
  // dialog itself ends.
  EXPECT_FALSE(after_box.owner_enabled);
  EXPECT_TRUE(IsWindowEnabled(owner_));
  // The dialog's Cancel button never heard the Escape meant for the box.
  EXPECT_TRUE(Commands().empty());
}

TEST_F(ModalDialog, EndDialogRefusesOtherWindows) {
  // Clears the error so that a value left by an earlier call cannot satisfy the check.
  SetLastError(0);
  EXPECT_FALSE(EndDialog(owner_, 1));
  EXPECT_EQ(GetLastError(), ERROR_WINDOW_NOT_DIALOG);
}

}  // namespace
