// SPDX-License-Identifier: GPL-3.0-or-later
// The characters of key presses that a host hands over with the text of its keyboard layout,
// and the US keyboard's keys of characters (VkKeyScanW), and the key state the messages leave,
// without any host installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace {

constexpr SHORT kShift = 0x100;
constexpr SHORT kCtrl = 0x200;

struct Typed {
  UINT message;
  wchar_t ch;
  bool operator==(const Typed&) const = default;
};

class KeyText : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"KeyTextTestWindow";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, L"KeyTextTestWindow", L"keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    SetFocus(window_);
    ASSERT_EQ(GetFocus(), window_);
  }
  void TearDown() override { DestroyWindow(window_); }

  // Reads and translates every queued message; answers the characters that came of them.
  static std::vector<Typed> Pump() {
    std::vector<Typed> typed;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) {
        typed.push_back({msg.message, static_cast<wchar_t>(msg.wParam)});
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return typed;
  }

  static void Press(UINT vk, std::wstring_view text) {
    kp::ui::InjectKeyWithText(vk, text);
    kp::ui::InjectKey(vk, false);
  }

  HWND window_ = nullptr;
};

TEST_F(KeyText, TheLayoutsTextReplacesTheUsTable) {
  struct Case {
    UINT vk;
    std::wstring text;
    std::vector<Typed> expected;
  };
  const std::vector<Case> cases = {
      {'E', L"\u00e9", {{WM_CHAR, L'\u00e9'}}},               // a letter of another layout
      {'Z', L"y", {{WM_CHAR, L'y'}}},                         // keys placed differently
      {VK_OEM_4, L"", {}},                                    // a dead key: no character
      {'A', L"\u00e0\u0301", {{WM_CHAR, L'\u00e0'}, {WM_CHAR, L'\u0301'}}},  // several characters
      {VK_RETURN, L"\r", {{WM_CHAR, L'\r'}}},                 // control characters from the table
      {VK_DELETE, L"\x7f", {}},                               // Delete makes none on Windows
      {VK_BACK, L"\b", {{WM_CHAR, L'\b'}}},
  };
  for (const Case& c : cases) {
    Press(c.vk, c.text);
    EXPECT_EQ(Pump(), c.expected) << "vk " << c.vk;
  }
}

TEST_F(KeyText, AKeysCharacterComesBeforeItsReleaseThatAlreadyWaits) {
  Press('Q', L"q");
  std::vector<UINT> order;
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) order.push_back(msg.message);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

TEST_F(KeyText, KeysWithoutTextKeepTheUsTable) {
  kp::ui::InjectKey('Q', true);
  kp::ui::InjectKey('Q', false);
  EXPECT_EQ(Pump(), (std::vector<Typed>{{WM_CHAR, L'q'}}));
}

TEST_F(KeyText, CtrlKeepsControlCharactersAndAltMakesSystemCharacters) {
  kp::ui::InjectKey(VK_CONTROL, true);
  Press('A', L"\x01");
  Press('B', L"b");
  kp::ui::InjectKey(VK_CONTROL, false);
  EXPECT_EQ(Pump(), (std::vector<Typed>{{WM_CHAR, 0x01}, {WM_CHAR, 0x02}}));

  kp::ui::InjectKey(VK_MENU, true);
  Press('F', L"\u0444");
  kp::ui::InjectKey(VK_MENU, false);
  EXPECT_EQ(Pump(), (std::vector<Typed>{{WM_SYSCHAR, L'\u0444'}}));
}

TEST_F(KeyText, AltStaysDownWhileCtrlAndShiftArePressedWithIt) {
  for (const auto& order : {std::vector<UINT>{VK_CONTROL, VK_MENU, VK_SHIFT}, std::vector<UINT>{VK_MENU, VK_CONTROL, VK_SHIFT}}) {
    for (const UINT vk : order) kp::ui::InjectKey(vk, true);
    Pump();
    EXPECT_NE(GetKeyState(VK_MENU) & 0x8000, 0);
    EXPECT_NE(GetKeyState(VK_CONTROL) & 0x8000, 0);
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    for (const UINT vk : order) kp::ui::InjectKey(vk, false);
    Pump();
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
  }
}

TEST_F(KeyText, AKeyMessageLeftUntranslatedDoesNotLendItsTextToTheNext) {
  Press('S', L"\u00df");
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);  // read, never translated
  Press('S', L"s");
  kp::ui::InjectKey('S', true);  // from a source without text
  kp::ui::InjectKey('S', false);
  EXPECT_EQ(Pump(), (std::vector<Typed>{{WM_CHAR, L's'}, {WM_CHAR, L's'}}));
}

TEST_F(KeyText, AKeyPostedByAProgramUsesTheUsTable) {
  Press('K', L"\u043a");
  MSG msg{};
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  MSG copy = msg;
  copy.time += 1;  // the same key, but not the message the host sent
  TranslateMessage(&copy);
  TranslateMessage(&msg);
  EXPECT_EQ(Pump(), (std::vector<Typed>{{WM_CHAR, L'k'}, {WM_CHAR, L'\u043a'}}));
}

TEST(KeyScan, AnswersTheKeyAndShiftStateOfACharacter) {
  struct Case {
    wchar_t ch;
    SHORT key;
  };
  const Case cases[] = {
      {L'a', 'A'},
      {L'A', kShift | 'A'},
      {L'7', '7'},
      {L'&', kShift | '7'},
      {L' ', VK_SPACE},
      {L';', VK_OEM_1},
      {L'"', kShift | VK_OEM_7},
      {L'*', kShift | '8'},  // the main keyboard before the keypad
      {L'+', kShift | VK_OEM_PLUS},
      {L'-', VK_OEM_MINUS},
      {L'/', VK_OEM_2},
      {L'\r', VK_RETURN},
      {L'\n', kCtrl | VK_RETURN},
      {L'\t', VK_TAB},
      {L'\b', VK_BACK},  // its own key before Ctrl+H
      {0x1B, VK_ESCAPE},
      {0x01, kCtrl | 'A'},
      {L'\u00e9', -1},  // not on the US keyboard
      {0x7F, -1},
      {0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(VkKeyScanW(c.ch), c.key) << "character " << static_cast<int>(c.ch);
}

TEST_F(KeyText, EveryPrintableAsciiCharacterIsTypedByTheKeyVkKeyScanNames) {
  for (wchar_t ch = L' '; ch < 0x7F; ++ch) {
    const SHORT key = VkKeyScanW(ch);
    ASSERT_NE(key, -1) << "character " << static_cast<int>(ch);
    ASSERT_EQ(key & ~(kShift | 0xFF), 0) << "character " << static_cast<int>(ch);
    const bool shift = (key & kShift) != 0;
    const auto vk = static_cast<UINT>(key & 0xFF);
    if (shift) kp::ui::InjectKey(VK_SHIFT, true);
    kp::ui::InjectKey(vk, true);
    kp::ui::InjectKey(vk, false);
    if (shift) kp::ui::InjectKey(VK_SHIFT, false);
    EXPECT_EQ(Pump(), (std::vector<Typed>{{WM_CHAR, ch}})) << "character " << static_cast<int>(ch);
  }
}

}  // namespace
