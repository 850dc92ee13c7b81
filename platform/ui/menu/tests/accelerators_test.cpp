// SPDX-License-Identifier: GPL-3.0-or-later
// Accelerator tables: creating, copying and destroying them, and TranslateAcceleratorW sending
// WM_COMMAND to a real window for the key messages that match.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/accelerators.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace {

// Checks accelerator tables by recording the WM_COMMAND messages that reach a test window. The
// window procedures append to one shared list, which a test clears before it sends keys and
// compares afterwards. One test calls TranslateAcceleratorW directly with prepared messages,
// another feeds key presses through the null host so that a window procedure translates them, and
// the last covers copying, destroying and refused input.
std::vector<WPARAM>& Commands() {
  static std::vector<WPARAM> commands;
  return commands;
}

LRESULT RecordCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Commands from accelerators carry a zero lParam, while those from controls carry the control's
  // window handle and are left out. The whole wParam is kept, so the tests can check its high word
  // too.
  if (message == WM_COMMAND && lParam == 0) Commands().push_back(wParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

// The table that the translating window procedure below applies to the keys it receives.
HACCEL& WindowTable() {
  static HACCEL table = nullptr;
  return table;
}

// Translates key messages as a message loop would before dispatching them.
LRESULT TranslateKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool key = message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR || message == WM_SYSCHAR;
  MSG msg{window, message, wParam, lParam, 0, {0, 0}};
  // On a match the WM_COMMAND goes to this same window and enters this procedure again; it is not
  // a key message then, so it falls through to RecordCommands.
  if (key && TranslateAcceleratorW(window, WindowTable(), &msg)) return 0;
  return RecordCommands(window, message, wParam, lParam);
}

class CommandWindow {
 public:
  explicit CommandWindow(WNDPROC procedure = RecordCommands, DWORD style = WS_POPUP) {
    // A window class keeps the procedure it was registered with, so each procedure needs a class
    // name of its own.
    const wchar_t* name = procedure == RecordCommands ? L"AcceleratorTestWindow" : L"AcceleratorKeysWindow";
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.lpszClassName = name;
    // Registering the same name again fails in later tests, which does no harm: the class from the
    // first time is still there to create the window.
    RegisterClassExW(&window_class);
    window_ = CreateWindowExW(0, name, L"", style, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  }
  ~CommandWindow() { DestroyWindow(window_); }
  // A copy would destroy the same window a second time.
  CommandWindow(const CommandWindow&) = delete;
  CommandWindow& operator=(const CommandWindow&) = delete;
  HWND get() const { return window_; }

 private:
  HWND window_;
};

// Bit 29 of a key message's lParam, which says that Alt was down.
constexpr LPARAM kAltHeld = 0x20000000;

TEST(AcceleratorTest, TranslatesMatchingKeyMessagesIntoCommands) {
  ACCEL entries[] = {{FVIRTKEY, VK_F5, 100},
                     {FVIRTKEY | FALT, 'X', 101},
                     {0, 'a', 102},
                     {FALT, 'b', 103},
                     {FVIRTKEY | FCONTROL, 'O', 104}};
  const HACCEL table = CreateAcceleratorTableW(entries, 5);
  ASSERT_NE(nullptr, table);
  const CommandWindow window;
  ASSERT_NE(nullptr, window.get());

  const struct {
    const char* name;
    UINT message;
    WPARAM key;
    LPARAM context;
    int command;  // 0: not translated
  } cases[] = {
      {"virtual key", WM_KEYDOWN, VK_F5, 0, 100},
      {"key release", WM_KEYUP, VK_F5, 0, 0},
      {"Alt with a virtual key", WM_SYSKEYDOWN, 'X', kAltHeld, 101},
      {"virtual key without its Alt", WM_KEYDOWN, 'X', 0, 0},
      {"character", WM_CHAR, 'a', 0, 102},
      {"character entry against a key press", WM_KEYDOWN, 'a', 0, 0},
      {"Alt character", WM_SYSCHAR, 'b', kAltHeld, 103},
      {"Alt character typed without Alt", WM_CHAR, 'b', 0, 0},
      {"Ctrl not held", WM_KEYDOWN, 'O', 0, 0},
      {"no entry", WM_KEYDOWN, VK_F6, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Commands().clear();
    MSG msg{window.get(), c.message, c.key, c.context, 0, {0, 0}};
    EXPECT_EQ(c.command != 0, TranslateAcceleratorW(window.get(), table, &msg) != 0);
    // The high word 1 marks a command as coming from an accelerator: command 100 is expected as
    // 0x10064. Untranslated keys must leave the list empty.
    const std::vector<WPARAM> expected =
        c.command ? std::vector<WPARAM>{MAKEWPARAM(static_cast<WORD>(c.command), 1)} : std::vector<WPARAM>{};
    EXPECT_EQ(expected, Commands());
  }

  SetLastError(0);
  // The key matches an entry, so the missing window is the one reason for this call to fail.
  MSG to_nowhere{nullptr, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
  EXPECT_EQ(0, TranslateAcceleratorW(nullptr, table, &to_nowhere));
  EXPECT_EQ(ERROR_INVALID_WINDOW_HANDLE, GetLastError());
  EXPECT_TRUE(DestroyAcceleratorTable(table));
}

TEST(AcceleratorTest, ModifiersComeFromTheKeysHeldDown) {
  const kp::ui::null_host::Scope host;
  // The entries share one key and differ in modifiers alone, so a press has to match them exactly:
  // Ctrl+O gives 1, Ctrl+Shift+O gives 2 and O by itself gives 3.
  ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'O', 1}, {FVIRTKEY | FCONTROL | FSHIFT, 'O', 2}, {FVIRTKEY, 'O', 3}};
  // The table is set before the window exists, because TranslateKeys reads it for each key message
  // it receives.
  WindowTable() = CreateAcceleratorTableW(entries, 3);
  const CommandWindow window(TranslateKeys, WS_POPUP | WS_VISIBLE);
  ASSERT_NE(nullptr, window.get());
  SetActiveWindow(window.get());
  SetFocus(window.get());
  Commands().clear();

  namespace input = kp::ui::null_host;
  input::PumpMessages();  // the window's activation first
  input::KeyDown(VK_CONTROL);
  input::PressKey('O');
  input::KeyDown(VK_SHIFT);
  input::PressKey('O');
  input::KeyUp(VK_SHIFT);
  input::KeyUp(VK_CONTROL);
  input::PressKey('O');
  EXPECT_EQ((std::vector<WPARAM>{MAKEWPARAM(1, 1), MAKEWPARAM(2, 1), MAKEWPARAM(3, 1)}), Commands());
  DestroyAcceleratorTable(WindowTable());
}

TEST(AcceleratorTest, TablesAreCopiedAndDestroyed) {
  ACCEL entries[] = {{FVIRTKEY, VK_F1, 1}, {FVIRTKEY | FSHIFT, VK_F2, 2}, {0, 'q', 3}};
  const HACCEL table = CreateAcceleratorTableW(entries, 3);
  ASSERT_NE(nullptr, table);
  // Without a buffer the call answers the number of entries in the table.
  EXPECT_EQ(3, CopyAcceleratorTableW(table, nullptr, 0));
  ACCEL copy[3] = {};
  ASSERT_EQ(2, CopyAcceleratorTableW(table, copy, 2));
  EXPECT_EQ(FVIRTKEY | FSHIFT, copy[1].fVirt);
  EXPECT_EQ(VK_F2, copy[1].key);
  EXPECT_EQ(2, copy[1].cmd);
  // Two entries were asked for, so the third slot still holds the zero it was initialised with.
  EXPECT_EQ(0, copy[2].cmd);

  ASSERT_TRUE(DestroyAcceleratorTable(table));
  // The last error is reset so that a value left by an earlier call cannot satisfy the check
  // below.
  SetLastError(0);
  EXPECT_FALSE(DestroyAcceleratorTable(table));
  EXPECT_EQ(ERROR_INVALID_ACCEL_HANDLE, GetLastError());
  SetLastError(0);
  EXPECT_EQ(0, CopyAcceleratorTableW(table, nullptr, 0));
  EXPECT_EQ(ERROR_INVALID_ACCEL_HANDLE, GetLastError());

  SetLastError(0);
  EXPECT_EQ(nullptr, CreateAcceleratorTableW(entries, 0));
  EXPECT_EQ(ERROR_INVALID_PARAMETER, GetLastError());
}

}  // namespace
