// SPDX-License-Identifier: GPL-3.0-or-later
// Hot keys on the desktop host under a virtual X server: a registered combination reaches its
// window as WM_HOTKEY while another X client has the keyboard focus, also with Num Lock lit, and
// that client never sees the key until the hot key is released; a combination another client
// holds is refused. Keys are pressed through the server's test extension.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/src/x_keyboard_map.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/hot_keys.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace {

using desktop_test::PumpUntil;

constexpr unsigned kPrintKeysym = 0xFF61;
constexpr unsigned kLeftAltKeysym = 0xFFE9;
constexpr unsigned kNumLockKeysym = 0xFF7F;
constexpr unsigned kF9Keysym = 0xFFC6;
constexpr unsigned kLeftControlKeysym = 0xFFE3;

struct HotKeyMessage {
  WPARAM id;
  LPARAM lParam;
};
std::vector<HotKeyMessage> g_hot_keys;

LRESULT HotKeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY) g_hot_keys.push_back({wParam, lParam});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Another X client with a window of its own, which takes the keyboard focus.
class OtherClient {
 public:
  OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen_->root, 600, 400, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual, XCB_CW_EVENT_MASK, &events);
    xcb_map_window(connection_, window_);
    xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
  }
  ~OtherClient() { xcb_disconnect(connection_); }
  OtherClient(const OtherClient&) = delete;
  OtherClient& operator=(const OtherClient&) = delete;

  bool HasFocus() {
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
        xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr), &std::free);
    return focus && focus->focus == window_;
  }
  // Whether a key press reached the window since the last question. The round trip first
  // brings in every event the server sent before it.
  bool GotKeyPress() {
    HasFocus();
    bool got = false;
    while (xcb_generic_event_t* const event = xcb_poll_for_event(connection_)) {
      got |= (event->response_type & 0x7F) == XCB_KEY_PRESS;
      std::free(event);
    }
    return got;
  }
  // Holds the combination as a passive grab of its own (true) or lets it go.
  bool Grab(uint16_t modifiers, unsigned keysym, bool grab);

 private:
  xcb_connection_t* connection_;
  xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = 0;
};

bool OtherClient::Grab(uint16_t modifiers, unsigned keysym, bool grab) {
  const std::optional<kp::ui::qt_host::KeyStroke> key = kp::ui::qt_host::KeyboardMap(connection_).Find(keysym);
  if (!key) return false;
  const xcb_void_cookie_t cookie =
      grab ? xcb_grab_key_checked(connection_, 1, screen_->root, modifiers, key->keycode, XCB_GRAB_MODE_ASYNC,
                                  XCB_GRAB_MODE_ASYNC)
           : xcb_ungrab_key_checked(connection_, key->keycode, screen_->root, modifiers);
  xcb_generic_error_t* const error = xcb_request_check(connection_, cookie);
  std::free(error);
  return error == nullptr;
}

class DesktopHotKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = HotKeyProc;
    wc.lpszClassName = L"DesktopHotKeyTest";
    RegisterClassW(&wc);
    hot_ = CreateWindowExW(0, L"DesktopHotKeyTest", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(hot_, nullptr);
    g_hot_keys.clear();
    ASSERT_TRUE(PumpUntil([&] { return other_.HasFocus(); }));
  }
  void TearDown() override {
    DestroyWindow(hot_);
    UnregisterClassW(L"DesktopHotKeyTest", nullptr);
  }

  // Presses the key (with the held one) and reads messages until a hot key came.
  bool PressedHotKey(unsigned keysym, unsigned held, HotKeyMessage* got) {
    g_hot_keys.clear();
    if (!kp::ui::qt_host::FakeKey(keysym, held)) return false;
    if (!PumpUntil([] { return !g_hot_keys.empty(); })) return false;
    *got = g_hot_keys.front();
    return true;
  }

  kp::ui::qt_host::Scope host_;
  OtherClient other_;
  HWND hot_ = nullptr;
};

TEST_F(DesktopHotKeys, CombinationsReachTheirWindowWhileAnotherClientHasTheFocus) {
  ASSERT_TRUE(RegisterHotKey(hot_, 1, 0, VK_SNAPSHOT));
  ASSERT_TRUE(RegisterHotKey(hot_, 2, MOD_ALT, VK_SNAPSHOT));
  struct Case {
    unsigned held;
    bool num_lock;
    WPARAM id;
    UINT modifiers;
  };
  for (const Case& c : {Case{0, false, 1, 0}, Case{kLeftAltKeysym, false, 2, MOD_ALT}, Case{0, true, 1, 0},
                        Case{kLeftAltKeysym, true, 2, MOD_ALT}}) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " num lock " << c.num_lock);
    if (c.num_lock) {
      ASSERT_TRUE(kp::ui::qt_host::FakeKey(kNumLockKeysym));
    }
    HotKeyMessage got{};
    ASSERT_TRUE(PressedHotKey(kPrintKeysym, c.held, &got));
    EXPECT_EQ(got.id, c.id);
    EXPECT_EQ(static_cast<DWORD>(got.lParam), MAKELONG(static_cast<WORD>(c.modifiers), VK_SNAPSHOT));
    if (c.num_lock) {
      ASSERT_TRUE(kp::ui::qt_host::FakeKey(kNumLockKeysym));
    }
  }
}

TEST_F(DesktopHotKeys, TheFocusSeesTheKeyOnlyOnceTheHotKeyIsReleased) {
  ASSERT_TRUE(RegisterHotKey(hot_, 1, 0, VK_SNAPSHOT));
  HotKeyMessage got{};
  ASSERT_TRUE(PressedHotKey(kPrintKeysym, 0, &got));
  EXPECT_FALSE(other_.GotKeyPress());
  ASSERT_TRUE(UnregisterHotKey(hot_, 1));
  g_hot_keys.clear();
  ASSERT_TRUE(kp::ui::qt_host::FakeKey(kPrintKeysym));
  bool reached = false;
  EXPECT_TRUE(PumpUntil([&] { return reached = reached || other_.GotKeyPress(); }));
  EXPECT_TRUE(g_hot_keys.empty());
}

TEST_F(DesktopHotKeys, ACombinationAnotherClientHoldsIsRefused) {
  ASSERT_TRUE(other_.Grab(XCB_MOD_MASK_CONTROL, kF9Keysym, true));
  SetLastError(0);
  EXPECT_FALSE(RegisterHotKey(hot_, 3, MOD_CONTROL, VK_F9));
  EXPECT_EQ(GetLastError(), ERROR_HOTKEY_ALREADY_REGISTERED);
  ASSERT_TRUE(other_.Grab(XCB_MOD_MASK_CONTROL, kF9Keysym, false));
  ASSERT_TRUE(RegisterHotKey(hot_, 3, MOD_CONTROL, VK_F9));
  HotKeyMessage got{};
  ASSERT_TRUE(PressedHotKey(kF9Keysym, kLeftControlKeysym, &got));
  EXPECT_EQ(got.id, 3u);
}

}  // namespace
