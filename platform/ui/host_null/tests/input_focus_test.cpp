// SPDX-License-Identifier: GPL-3.0-or-later
// Focus, activation, capture, and mouse and keyboard input routed to windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/process.h"

namespace {

using kp::ui::null_host::MessageLog;
namespace null_host = kp::ui::null_host;

class Input : public testing::Test {
 protected:
  null_host::Scope host_;
  MessageLog log_{L"InputLog", CS_DBLCLKS};
  MessageLog plain_log_{L"InputPlainLog"};
  // A 400x300 pop-up at (100, 100) with two 100x50 children at (10, 10) and (10, 100).
  HWND top_ = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
  HWND first_ = Child(10, 10, 1);
  HWND second_ = Child(10, 100, 2);

  HWND Child(int x, int y, int id) {
    return CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, x, y, 100, 50, top_,
                           reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
  }

  void TearDown() override { DestroyWindow(top_); }

  std::vector<std::pair<HWND, UINT>> Seen(const std::vector<UINT>& only) const {
    std::vector<std::pair<HWND, UINT>> seen;
    for (const auto& entry : log_.Entries()) {
      if (std::find(only.begin(), only.end(), entry.message) != only.end()) seen.emplace_back(entry.hwnd, entry.message);
    }
    return seen;
  }
};

TEST_F(Input, FocusMovesWithKillFocusBeforeSetFocus) {
  SetFocus(first_);
  log_.Clear();
  EXPECT_EQ(SetFocus(second_), first_);
  const std::vector<std::pair<HWND, UINT>> expected{{first_, WM_KILLFOCUS}, {second_, WM_SETFOCUS}};
  EXPECT_EQ(Seen({WM_KILLFOCUS, WM_SETFOCUS}), expected);
  EXPECT_EQ(log_.Entries()[0].wParam, reinterpret_cast<WPARAM>(second_));
  EXPECT_EQ(log_.Entries()[1].wParam, reinterpret_cast<WPARAM>(first_));
  EXPECT_EQ(GetFocus(), second_);
}

TEST_F(Input, DisabledWindowsTakeNeitherFocusNorClicks) {
  SetFocus(first_);
  EnableWindow(first_, FALSE);
  EXPECT_EQ(GetFocus(), nullptr);  // disabling takes the focus away
  EXPECT_EQ(log_.MessagesOf(first_, {WM_ENABLE}).size(), 1u);
  EXPECT_EQ(SetFocus(first_), nullptr);
  EXPECT_NE(GetFocus(), first_);
  log_.Clear();
  null_host::Click(POINT{100 + 20, 100 + 20});
  EXPECT_TRUE(log_.MessagesOf(first_, {WM_LBUTTONDOWN}).empty());
  EXPECT_EQ(log_.MessagesOf(top_, {WM_LBUTTONDOWN}).size(), 1u);

  // A disabled top-level window (a modal dialog's owner) refuses presses with HTERROR.
  EnableWindow(top_, FALSE);
  log_.Clear();
  null_host::Click(POINT{300, 300});
  EXPECT_TRUE(log_.Messages({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEACTIVATE}).empty());
  const auto& entries = log_.Entries();
  const auto refused = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
    return e.message == WM_SETCURSOR && HIWORD(e.lParam) == WM_LBUTTONDOWN;
  });
  ASSERT_NE(refused, entries.end());
  EXPECT_EQ(static_cast<SHORT>(LOWORD(refused->lParam)), HTERROR);
}

TEST_F(Input, ActivationDeactivatesThePreviousWindowFirst) {
  const HWND other = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 600, 100, 100,
                                     100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(GetActiveWindow(), other);
  log_.Clear();
  EXPECT_EQ(SetActiveWindow(top_), other);
  const std::vector<std::pair<HWND, UINT>> expected{{other, WM_NCACTIVATE}, {other, WM_ACTIVATE},
                                                    {top_, WM_NCACTIVATE}, {top_, WM_ACTIVATE}};
  EXPECT_EQ(Seen({WM_NCACTIVATE, WM_ACTIVATE}), expected);
  EXPECT_EQ(GetForegroundWindow(), top_);
  DestroyWindow(other);
  EXPECT_EQ(GetActiveWindow(), top_);
}

TEST_F(Input, ClickingAnInactiveWindowAsksMouseActivateAndActivates) {
  const HWND other = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 600, 100, 100,
                                     100, nullptr, nullptr, nullptr, nullptr);
  log_.Clear();
  null_host::Click(POINT{100 + 20, 100 + 120});
  const std::vector<std::pair<HWND, UINT>> expected{
      {second_, WM_MOUSEACTIVATE}, {top_, WM_MOUSEACTIVATE},  {other, WM_ACTIVATE},
      {top_, WM_ACTIVATE},         {second_, WM_LBUTTONDOWN}, {second_, WM_LBUTTONUP}};
  EXPECT_EQ(Seen({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP}), expected);
  const auto down = log_.MessagesOf(second_, {WM_LBUTTONDOWN});
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(GetActiveWindow(), top_);
  const auto& entries = log_.Entries();
  const auto press = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.message == WM_LBUTTONDOWN; });
  EXPECT_EQ(press->wParam, MK_LBUTTON);
  EXPECT_EQ(press->lParam, MAKELPARAM(10, 20));  // client coordinates of the child
  const auto activate = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
    return e.message == WM_ACTIVATE && e.hwnd == top_;
  });
  EXPECT_EQ(LOWORD(activate->wParam), WA_CLICKACTIVE);
  EXPECT_LT(activate - entries.begin(), press - entries.begin());
  DestroyWindow(other);
}

TEST_F(Input, NoActivateAnswerKeepsTheActiveWindow) {
  const HWND other = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 600, 100, 100,
                                     100, nullptr, nullptr, nullptr, nullptr);
  log_.SetHandler([&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATEANDEAT;
    return std::nullopt;
  });
  null_host::Click(POINT{120, 120});
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_TRUE(log_.MessagesOf(first_, {WM_LBUTTONDOWN}).empty());
  DestroyWindow(other);
}

TEST_F(Input, DoubleClicksNeedTheClassStyle) {
  const HWND plain = CreateWindowExW(0, plain_log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 200, 10, 100,
                                     50, top_, nullptr, nullptr, nullptr);
  null_host::DoubleClick(POINT{120, 120});
  null_host::DoubleClick(POINT{320, 120});
  const std::vector<UINT> expected_dbl{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
  EXPECT_EQ(log_.MessagesOf(first_, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), expected_dbl);
  const std::vector<UINT> expected_plain{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
  EXPECT_EQ(plain_log_.MessagesOf(plain, {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK}), expected_plain);
  // Too late for a double click.
  log_.Clear();
  null_host::Click(POINT{120, 120});
  null_host::AdvanceClock(GetDoubleClickTime() + 1);
  null_host::Click(POINT{120, 120});
  EXPECT_TRUE(log_.MessagesOf(first_, {WM_LBUTTONDBLCLK}).empty());
}

// Presses whose device gave their times are judged by those times, not by when they are
// handled: a program busy for a while must not join two separate clicks, nor split a quick
// double click that reaches it late.
TEST_F(Input, DoubleClicksAreJudgedByTheDevicesTimesWhenItGivesThem) {
  const POINT at{120, 120};
  const auto press = [&](uint32_t device_ms) {
    kp::ui::InjectMouseMove(at);
    kp::ui::InjectMouseButtonAt(kp::ui::MouseButton::kLeft, true, at, device_ms);
    kp::ui::InjectMouseButtonAt(kp::ui::MouseButton::kLeft, false, at, device_ms + 50);
    null_host::PumpMessages();
  };
  const struct {
    const char* what;
    uint32_t first, second;  // the device's times
    unsigned handled_apart;  // on the host's clock
    bool is_double;
  } cases[] = {
      {"two clicks handled at once, apart on the device", 1000, 1000 + GetDoubleClickTime() + 1, 0, false},
      {"a quick double click handled late", 1000, 1200, GetDoubleClickTime() * 3, true},
      {"a double click across the device clock's wrap", 0xFFFFFF00u, 0x40u, 0, true},
  };
  for (const auto& c : cases) {
    log_.Clear();
    null_host::AdvanceClock(GetDoubleClickTime() * 10);  // no earlier press counts
    press(c.first);
    null_host::AdvanceClock(c.handled_apart);
    press(c.second);
    EXPECT_EQ(log_.MessagesOf(first_, {WM_LBUTTONDBLCLK}).size(), c.is_double ? 1u : 0u) << c.what;
  }
}

TEST_F(Input, CaptureTakesTheMouseAndReleaseTellsTheWindow) {
  SetCapture(first_);
  null_host::MoveMouse(POINT{700, 700});  // outside every window
  const auto moves = log_.MessagesOf(first_, {WM_MOUSEMOVE});
  ASSERT_EQ(moves.size(), 1u);
  const auto& entries = log_.Entries();
  const auto move = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.message == WM_MOUSEMOVE; });
  EXPECT_EQ(move->lParam, MAKELPARAM(700 - 110, 700 - 110));
  log_.Clear();
  EXPECT_EQ(SetCapture(second_), first_);
  EXPECT_TRUE(ReleaseCapture());
  const std::vector<std::pair<HWND, UINT>> expected{{first_, WM_CAPTURECHANGED}, {second_, WM_CAPTURECHANGED}};
  EXPECT_EQ(Seen({WM_CAPTURECHANGED}), expected);
  EXPECT_EQ(log_.Entries()[0].lParam, reinterpret_cast<LPARAM>(second_));
  EXPECT_EQ(GetCapture(), nullptr);
}

// Another thread's capture is seen through its input state, and so is its ending.
TEST(ThreadInputState, ShowsTheCaptureOfAnotherThread) {
  null_host::Scope host;
  MessageLog log{L"ThreadInputLog"};
  GUITHREADINFO info{};
  EXPECT_FALSE(GetGUIThreadInfo(GetCurrentThreadId(), &info)) << "a wrong size is refused";
  std::promise<std::pair<DWORD, HWND>> captured;
  std::promise<void> checked;
  std::promise<void> released;
  std::promise<void> checked_again;
  // The worker stays until both checks are made: a thread that has ended publishes nothing.
  std::thread worker([&] {
    const HWND hwnd = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                      nullptr, nullptr);
    SetCapture(hwnd);
    captured.set_value({GetCurrentThreadId(), hwnd});
    checked.get_future().wait();
    ReleaseCapture();
    released.set_value();
    checked_again.get_future().wait();
    DestroyWindow(hwnd);
  });
  const auto [thread, hwnd] = captured.get_future().get();
  info.cbSize = sizeof(info);
  EXPECT_TRUE(GetGUIThreadInfo(thread, &info));
  EXPECT_EQ(info.hwndCapture, hwnd);
  EXPECT_EQ(GetCapture(), nullptr) << "the capture stays the other thread's";
  checked.set_value();
  released.get_future().wait();
  const BOOL answered = GetGUIThreadInfo(thread, &info);
  checked_again.set_value();
  worker.join();
  ASSERT_TRUE(answered);
  EXPECT_EQ(info.hwndCapture, nullptr);
}

TEST_F(Input, SetCursorComesBeforeEachMoveWithTheHitCode) {
  null_host::MoveMouse(POINT{130, 130});
  const std::vector<UINT> expected{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE};
  EXPECT_EQ(log_.MessagesOf(first_, expected), expected);
  const auto& entries = log_.Entries();
  const auto set_cursor =
      std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.message == WM_SETCURSOR; });
  EXPECT_EQ(LOWORD(set_cursor->lParam), HTCLIENT);
  EXPECT_EQ(HIWORD(set_cursor->lParam), WM_MOUSEMOVE);
}

TEST_F(Input, TransparentHitTestPassesTheMouseToTheWindowBelow) {
  const HWND cover = CreateWindowExW(0, log_.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300,
                                     first_, nullptr, nullptr, nullptr);
  log_.SetHandler([&](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_NCHITTEST && hwnd == cover) return HTTRANSPARENT;
    return std::nullopt;
  });
  EXPECT_EQ(WindowFromPoint(POINT{120, 120}), first_);
  EXPECT_EQ(WindowFromPoint(POINT{120, 220}), second_);
  EXPECT_EQ(WindowFromPoint(POINT{5, 5}), nullptr);
  EXPECT_EQ(ChildWindowFromPoint(top_, POINT{15, 105}), second_);
  EXPECT_EQ(ChildWindowFromPoint(top_, POINT{300, 250}), top_);
}

TEST_F(Input, KeysGoToTheFocusWithCharactersFromTranslateMessage) {
  SetFocus(second_);
  log_.Clear();
  null_host::TypeText(L"aB");
  const auto seen = log_.MessagesOf(second_, {WM_KEYDOWN, WM_CHAR, WM_KEYUP});
  const std::vector<UINT> expected{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP};
  EXPECT_EQ(seen, expected);
  std::vector<WPARAM> chars;
  for (const auto& entry : log_.Entries()) {
    if (entry.message == WM_CHAR) chars.push_back(entry.wParam);
    if (entry.message == WM_KEYDOWN && entry.wParam == 'A') {
      EXPECT_EQ((entry.lParam >> 16) & 0xFF, 0x1E);  // the scan code of A
      EXPECT_FALSE((entry.lParam >> 31) & 1);
    }
    if (entry.message == WM_KEYUP) {
      EXPECT_TRUE((entry.lParam >> 31) & 1);
    }
  }
  EXPECT_EQ(chars, (std::vector<WPARAM>{L'a', L'B'}));
}

// A click that moves the focus and the keys typed after it, all waiting before the thread reads
// them: the keys go to the window the click focused, with the text the layout gave them, also
// when no window had the focus before the click (they would otherwise be the active window's
// system keys, whose letters press buttons by their mnemonics).
TEST_F(Input, KeysWaitingBehindAClickGoToTheFocusItGives) {
  log_.SetHandler([](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) SetFocus(hwnd);
    return std::nullopt;
  });
  for (const HWND before : {first_, HWND{}}) {
    SetFocus(before);
    null_host::PumpMessages();
    log_.Clear();
    const POINT inside_second{150, 220};
    kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, true, inside_second);
    kp::ui::InjectMouseButton(kp::ui::MouseButton::kLeft, false, inside_second);
    kp::ui::InjectKeyWithText('A', L"\u00e9");
    kp::ui::InjectKey('A', false);
    null_host::PumpMessages();
    EXPECT_EQ(log_.MessagesOf(second_, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    EXPECT_EQ(Seen({WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}), (std::vector<std::pair<HWND, UINT>>{}));
    EXPECT_TRUE(log_.MessagesOf(first_, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}).empty());
    for (const auto& entry : log_.Entries()) {
      if (entry.message == WM_CHAR) EXPECT_EQ(entry.wParam, WPARAM{0xE9});
    }
  }
}

// Keys read while no window has the focus go to the active window as system keys.
TEST_F(Input, KeysWithoutAFocusAreTheActiveWindowsSystemKeys) {
  SetActiveWindow(top_);
  SetFocus(nullptr);
  null_host::PumpMessages();
  log_.Clear();
  kp::ui::InjectKeyWithText('A', L"a");
  kp::ui::InjectKey('A', false);
  null_host::PumpMessages();
  EXPECT_EQ(Seen({WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP}),
            (std::vector<std::pair<HWND, UINT>>{{top_, WM_SYSKEYDOWN}, {top_, WM_SYSCHAR}, {top_, WM_SYSKEYUP}}));
}

TEST_F(Input, AltMakesSystemKeysAndKeyStateFollowsTheMessages) {
  SetFocus(first_);
  log_.Clear();
  SHORT shift_state_inside = 0;
  log_.SetHandler([&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_KEYDOWN && wParam == VK_F5) shift_state_inside = GetKeyState(VK_SHIFT);
    return std::nullopt;
  });
  null_host::KeyDown(VK_SHIFT);
  null_host::PressKey(VK_F5);
  null_host::KeyUp(VK_SHIFT);
  EXPECT_TRUE(shift_state_inside & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  log_.Clear();
  null_host::KeyDown(VK_MENU);
  null_host::PressKey('X');
  null_host::KeyUp(VK_MENU);
  // Alt released after a combination comes up as a plain key, so it opens no menu.
  const std::vector<UINT> expected{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_KEYUP};
  EXPECT_EQ(log_.MessagesOf(first_, {WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_KEYUP}), expected);
  for (const auto& entry : log_.Entries()) {
    if (entry.message == WM_SYSKEYDOWN && entry.wParam == 'X') {
      EXPECT_TRUE((entry.lParam >> 29) & 1);
    }
    if (entry.message == WM_KEYUP) {
      EXPECT_EQ(entry.wParam, static_cast<WPARAM>(VK_MENU));
      EXPECT_FALSE((entry.lParam >> 29) & 1);
    }
  }
}

TEST_F(Input, AltPressedAloneComesUpAsASystemKeyEveryTime) {
  SetFocus(first_);
  null_host::KeyDown(VK_MENU);
  null_host::PressKey('X');
  null_host::KeyUp(VK_MENU);
  log_.Clear();
  null_host::PressKey(VK_MENU);
  null_host::PressKey(VK_MENU);
  const std::vector<UINT> expected{WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};
  EXPECT_EQ(log_.MessagesOf(first_, {WM_SYSKEYDOWN, WM_SYSKEYUP, WM_KEYDOWN, WM_KEYUP}), expected);
}

TEST_F(Input, AltF4InAChildClosesTheTopLevelWindow) {
  SetFocus(first_);
  log_.Clear();
  null_host::KeyDown(VK_MENU);
  null_host::PressKey(VK_F4);
  null_host::KeyUp(VK_MENU);
  const std::vector<std::pair<HWND, UINT>> expected{{top_, WM_SYSCOMMAND}, {top_, WM_CLOSE}};
  EXPECT_EQ(Seen({WM_SYSCOMMAND, WM_CLOSE}), expected);
  EXPECT_FALSE(IsWindow(top_));
}

// A keyboard hook that drops the Escape key.
LRESULT DropEscape(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam == VK_ESCAPE) return 1;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Input, KeyboardHookCanDropKeys) {
  SetFocus(first_);
  const HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, DropEscape, nullptr, GetCurrentThreadId());
  log_.Clear();
  null_host::PressKey(VK_ESCAPE);
  null_host::PressKey(VK_RETURN);
  UnhookWindowsHookEx(hook);
  const std::vector<UINT> expected{WM_KEYDOWN, WM_KEYUP};
  EXPECT_EQ(log_.MessagesOf(first_, {WM_KEYDOWN, WM_KEYUP}), expected);
  const auto& entries = log_.Entries();
  const auto down = std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.message == WM_KEYDOWN; });
  EXPECT_EQ(down->wParam, static_cast<WPARAM>(VK_RETURN));
}

// A keyboard hook that does something else instead of the key: it posts WM_APP to the window
// in `g_hook_target` and drops the key, at most eight times.
HWND g_hook_target = nullptr;
int g_hook_calls = 0;
LRESULT PostInsteadOfKey(int code, WPARAM wParam, LPARAM lParam) {
  if (code >= 0 && wParam == 'A' && ++g_hook_calls <= 8) {
    PostMessageW(g_hook_target, WM_APP, 0, 0);
    return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The key a hook drops at a look (PM_NOREMOVE) leaves the queue, and what the hook posted
// stays: posted messages come before input, so the look's removal must not take that instead.
TEST_F(Input, AKeyAHookDropsAtALookLeavesWhatTheHookPosted) {
  SetFocus(first_);
  null_host::PumpMessages();
  log_.Clear();
  g_hook_target = first_;
  g_hook_calls = 0;
  const HHOOK hook = SetWindowsHookExW(WH_KEYBOARD, PostInsteadOfKey, nullptr, GetCurrentThreadId());
  kp::ui::InjectKeyWithText('A', L"a");
  kp::ui::InjectKey('A', false);
  MSG peeked{};
  ASSERT_TRUE(PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(peeked.message, static_cast<UINT>(WM_APP));
  null_host::PumpMessages();
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(g_hook_calls, 2);  // once for each key message
  EXPECT_EQ(log_.MessagesOf(first_, {WM_APP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}), (std::vector<UINT>{WM_APP, WM_APP}));
}

TEST_F(Input, TrackMouseEventReportsLeaveAndHover) {
  null_host::MoveMouse(POINT{120, 120});
  TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE | TME_HOVER, first_, 200};
  ASSERT_TRUE(TrackMouseEvent(&track));
  log_.Clear();
  null_host::AdvanceClock(250);
  EXPECT_EQ(log_.MessagesOf(first_, {WM_MOUSEHOVER}).size(), 1u);
  null_host::MoveMouse(POINT{120, 220});
  EXPECT_EQ(log_.MessagesOf(first_, {WM_MOUSELEAVE}).size(), 1u);
  null_host::MoveMouse(POINT{130, 130});
  EXPECT_EQ(log_.MessagesOf(first_, {WM_MOUSELEAVE}).size(), 1u);  // tracking ended with the leave
}

TEST_F(Input, WheelGoesToTheFocusAndBubblesToTheParent) {
  SetFocus(first_);
  log_.Clear();
  null_host::Wheel(POINT{150, 150}, -WHEEL_DELTA);
  EXPECT_EQ(log_.MessagesOf(first_, {WM_MOUSEWHEEL}).size(), 1u);
  EXPECT_EQ(log_.MessagesOf(top_, {WM_MOUSEWHEEL}).size(), 1u);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(log_.Entries().front().wParam), -WHEEL_DELTA);
}

TEST_F(Input, XButtonsBecomeBrowserCommands) {
  log_.Clear();
  null_host::Click(POINT{120, 120}, kp::ui::MouseButton::kX1);
  const auto& entries = log_.Entries();
  const auto command =
      std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.message == WM_APPCOMMAND; });
  ASSERT_NE(command, entries.end());
  EXPECT_EQ(GET_APPCOMMAND_LPARAM(command->lParam), APPCOMMAND_BROWSER_BACKWARD);
  const auto down =
      std::find_if(entries.begin(), entries.end(), [](const auto& e) { return e.message == WM_XBUTTONDOWN; });
  EXPECT_EQ(GET_XBUTTON_WPARAM(down->wParam), XBUTTON1);
}

}  // namespace

namespace {

// Keys pressed at once after the windows were made, before anything pumped the queue, reach
// the focus window whole, with the shift state and Alt combinations as system keys.
TEST(FreshWindows, TakeTheFirstKeysWithoutAPump) {
  null_host::Scope host;
  MessageLog log{L"FreshLog"};
  const HWND top = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                                   nullptr, nullptr, nullptr, nullptr);
  const HWND child = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 100, 50, top,
                                     nullptr, nullptr, nullptr);
  SetFocus(child);
  null_host::PressKey('A');
  null_host::KeyDown(VK_SHIFT);
  const SHORT shift = GetKeyState(VK_SHIFT);
  null_host::KeyUp(VK_SHIFT);
  EXPECT_EQ(log.MessagesOf(child, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
            (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
  EXPECT_LT(shift, 0);
  log.Clear();
  null_host::KeyDown(VK_MENU);
  null_host::PressKey('K');
  null_host::KeyUp(VK_MENU);
  EXPECT_EQ(log.MessagesOf(child, {WM_SYSKEYDOWN, WM_SYSCHAR, WM_CHAR}),
            (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR}));
  DestroyWindow(top);
}

}  // namespace

namespace {

// What a window on a thread of its own was given: the keys and characters.
std::mutex g_worker_lock;
std::vector<std::pair<UINT, WPARAM>> g_worker_keys;

LRESULT WorkerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN || message == WM_CHAR || message == WM_SYSKEYDOWN) {
    const std::lock_guard lock(g_worker_lock);
    g_worker_keys.emplace_back(message, wParam);
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Takes what the window was given so far.
std::vector<std::pair<UINT, WPARAM>> WorkerKeys() {
  const std::lock_guard lock(g_worker_lock);
  return std::exchange(g_worker_keys, {});
}

// Whether the window is given exactly these keys and characters within two seconds.
bool WorkerGiven(const std::vector<std::pair<UINT, WPARAM>>& expected) {
  std::vector<std::pair<UINT, WPARAM>> given;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (given.size() < expected.size() && std::chrono::steady_clock::now() < end) {
    for (const auto& key : WorkerKeys()) given.push_back(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return given == expected;
}

// A 200x100 pop-up at (700, 100) on a thread of its own, which makes it the foreground window
// (as a background copy's question does) and reads its queue until it is gone.
class ForegroundWorker {
 public:
  ForegroundWorker() {
    WNDCLASSW type{};
    type.lpfnWndProc = WorkerProc;
    type.lpszClassName = L"ForegroundWorker";
    RegisterClassW(&type);
    std::promise<HWND> made;
    thread_ = std::thread([&made] {
      const HWND hwnd = CreateWindowExW(0, L"ForegroundWorker", nullptr, WS_POPUP | WS_VISIBLE, 700, 100, 200, 100,
                                        nullptr, nullptr, nullptr, nullptr);
      SetForegroundWindow(hwnd);
      SetFocus(hwnd);
      made.set_value(hwnd);
      MSG msg{};
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      DestroyWindow(hwnd);
    });
    hwnd_ = made.get_future().get();
    thread_id_ = GetWindowThreadProcessId(hwnd_, nullptr);
  }
  ~ForegroundWorker() {
    PostThreadMessageW(thread_id_, WM_QUIT, 0, 0);
    thread_.join();
    UnregisterClassW(L"ForegroundWorker", nullptr);
  }
  HWND hwnd() const { return hwnd_; }

 private:
  std::thread thread_;
  HWND hwnd_ = nullptr;
  DWORD thread_id_ = 0;
};

// Polls until the condition holds or two seconds have passed.
template <typename Condition>
bool Eventually(Condition condition) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!condition() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

const std::vector<std::pair<UINT, WPARAM>> kKeyA{{WM_KEYDOWN, 'A'}, {WM_CHAR, L'a'}};

// Keys go to the thread of the foreground window, as they do on Windows: a window that
// another thread made the foreground takes them, a click on a window of this thread takes
// them back, and a click on the other thread's window activates it there and gives them again.
TEST(ForegroundThread, TakesTheKeysWhereverTheyAreInjected) {
  null_host::Scope host;
  MessageLog log{L"ForegroundMainLog"};
  const HWND main = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                                    nullptr, nullptr, nullptr, nullptr);
  SetFocus(main);
  {
    const ForegroundWorker worker;
    EXPECT_EQ(GetForegroundWindow(), worker.hwnd());
    EXPECT_EQ(GetActiveWindow(), main);  // this thread's own activation stays
    log.Clear();
    null_host::PressKey('A');
    EXPECT_TRUE(WorkerGiven(kKeyA));
    EXPECT_TRUE(log.MessagesOf(main, {WM_KEYDOWN, WM_CHAR}).empty());

    null_host::Click(POINT{200, 200});
    EXPECT_EQ(GetForegroundWindow(), main);
    null_host::PressKey('B');
    EXPECT_EQ(log.MessagesOf(main, {WM_KEYDOWN}).size(), 1u);
    EXPECT_TRUE(WorkerKeys().empty());

    null_host::Click(POINT{750, 150});
    EXPECT_TRUE(Eventually([&] { return GetForegroundWindow() == worker.hwnd(); }));
    null_host::PressKey('A');
    EXPECT_TRUE(WorkerGiven(kKeyA));
  }
  // With the other thread's window gone the keys come home.
  log.Clear();
  null_host::PressKey('C');
  EXPECT_EQ(log.MessagesOf(main, {WM_KEYDOWN}).size(), 1u);
  DestroyWindow(main);
}

}  // namespace
