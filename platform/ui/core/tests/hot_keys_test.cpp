// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/ui/host_null.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/errors.h"

namespace {

class HotKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.lpszClassName = L"HotKeysTestWindow";
    RegisterClassExW(&window_class);
    focus_ = MakeWindow();
    hot_ = MakeWindow();
    SetActiveWindow(focus_);
    SetFocus(focus_);
    Drain();
  }
  void TearDown() override {
    DestroyWindow(hot_);
    DestroyWindow(focus_);
  }

  static HWND MakeWindow() {
    return CreateWindowExW(0, L"HotKeysTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                           nullptr, nullptr);
  }
  static void Drain() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // The next key or hot-key message waiting, removed; false when none waits.
  static bool NextKeyMessage(MSG* out) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_HOTKEY || (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)) {
        *out = msg;
        return true;
      }
      DispatchMessageW(&msg);
    }
    return false;
  }
  static void Press(UINT vk) {
    kp::ui::InjectKey(vk, true);
    kp::ui::InjectKey(vk, false);
  }

  kp::ui::null_host::Scope host_;
  HWND focus_ = nullptr;
  HWND hot_ = nullptr;
};

TEST_F(HotKeysTest, RegisteredCombinationsReachTheirWindowInsteadOfTheFocus) {
  ASSERT_TRUE(RegisterHotKey(hot_, 101, 0, VK_SNAPSHOT));
  ASSERT_TRUE(RegisterHotKey(hot_, 102, MOD_ALT, VK_SNAPSHOT));
  struct Case {
    bool alt;
    WPARAM id;
    UINT modifiers;
  };
  for (const Case& c : {Case{false, 101, 0}, Case{true, 102, MOD_ALT}}) {
    if (c.alt) kp::ui::InjectKey(VK_MENU, true);
    kp::ui::InjectKey(VK_SNAPSHOT, true);
    MSG msg{};
    ASSERT_TRUE(NextKeyMessage(&msg));
    EXPECT_EQ(msg.message, WM_HOTKEY);
    EXPECT_EQ(msg.hwnd, hot_);
    EXPECT_EQ(msg.wParam, c.id);
    EXPECT_EQ(static_cast<DWORD>(msg.lParam), MAKELONG(static_cast<WORD>(c.modifiers), VK_SNAPSHOT));
    kp::ui::InjectKey(VK_SNAPSHOT, false);
    if (c.alt) kp::ui::InjectKey(VK_MENU, false);
    Drain();
  }
}

TEST_F(HotKeysTest, OtherKeysAndReleasedCombinationsReachTheFocus) {
  ASSERT_TRUE(RegisterHotKey(hot_, 101, 0, VK_SNAPSHOT));
  Press(VK_ESCAPE);
  MSG msg{};
  ASSERT_TRUE(NextKeyMessage(&msg));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_EQ(msg.hwnd, focus_);
  Drain();
  ASSERT_TRUE(UnregisterHotKey(hot_, 101));
  Press(VK_SNAPSHOT);
  ASSERT_TRUE(NextKeyMessage(&msg));
  EXPECT_EQ(msg.message, WM_KEYDOWN);
  EXPECT_EQ(msg.wParam, static_cast<WPARAM>(VK_SNAPSHOT));
}

TEST_F(HotKeysTest, ATakenCombinationOrIdIsRefusedUntilItsWindowIsDestroyed) {
  ASSERT_TRUE(RegisterHotKey(hot_, 101, 0, VK_SNAPSHOT));
  EXPECT_FALSE(RegisterHotKey(focus_, 7, 0, VK_SNAPSHOT));
  EXPECT_EQ(GetLastError(), ERROR_HOTKEY_ALREADY_REGISTERED);
  EXPECT_FALSE(RegisterHotKey(hot_, 101, MOD_ALT, VK_SNAPSHOT));
  EXPECT_EQ(GetLastError(), ERROR_HOTKEY_ALREADY_REGISTERED);
  EXPECT_FALSE(UnregisterHotKey(hot_, 5));
  EXPECT_EQ(GetLastError(), ERROR_HOTKEY_NOT_REGISTERED);
  DestroyWindow(hot_);
  hot_ = nullptr;
  EXPECT_TRUE(RegisterHotKey(focus_, 7, 0, VK_SNAPSHOT));
  EXPECT_FALSE(RegisterHotKey(reinterpret_cast<HWND>(0x7777), 1, 0, VK_F1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(HotKeysTest, TheHostsPressesArePostedAsHotKeys) {
  ASSERT_TRUE(RegisterHotKey(hot_, 102, MOD_ALT, VK_SNAPSHOT));
  EXPECT_FALSE(kp::ui::InjectHotKey(0, VK_SNAPSHOT));
  EXPECT_TRUE(kp::ui::InjectHotKey(MOD_ALT, VK_SNAPSHOT));
  MSG msg{};
  ASSERT_TRUE(NextKeyMessage(&msg));
  EXPECT_EQ(msg.message, WM_HOTKEY);
  EXPECT_EQ(msg.wParam, 102u);
}

}  // namespace
