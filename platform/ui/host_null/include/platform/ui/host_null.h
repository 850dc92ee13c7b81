// SPDX-License-Identifier: GPL-3.0-or-later
// The headless host: a virtual 1920x1080 screen at 96 DPI, a virtual clock that moves only
// when asked (or when the thread that installed the host waits for a timer), scripted input,
// and the surfaces of top-level windows written out as PNG files. User-interface tests run
// on it; it draws nothing anywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/window_host.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp::ui::null_host {

// Installs the host (as window host and queue host) for its lifetime; one at a time. The
// thread that makes it is the user-interface thread: when it waits for messages with a
// timer pending, the clock jumps to the timer instead of waiting.
class KPLATFORM_API Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

// The virtual clock in milliseconds.
KPLATFORM_API uint64_t Now();
// Moves the clock forward by `ms`, stopping at every due timer of the calling thread in due
// order and answering the thread's messages there, then answers what is left at the end.
KPLATFORM_API void AdvanceClock(uint32_t ms);
// Reads, translates and dispatches the calling thread's messages until none is left (a
// WM_QUIT is put back and ends the pump).
KPLATFORM_API void PumpMessages();

// Actions run one at a time, in order, whenever the user-interface thread would wait for
// messages: how a test acts inside a modal loop.
KPLATFORM_API void WhenIdle(std::function<void()> action);

// Scripted input at screen points; each call pumps the calling thread's messages after it.
KPLATFORM_API void MoveMouse(POINT screen);
KPLATFORM_API void MouseDown(POINT screen, MouseButton button = MouseButton::kLeft);
KPLATFORM_API void MouseUp(POINT screen, MouseButton button = MouseButton::kLeft);
KPLATFORM_API void Click(POINT screen, MouseButton button = MouseButton::kLeft);
KPLATFORM_API void DoubleClick(POINT screen);
KPLATFORM_API void Wheel(POINT screen, int delta, bool horizontal = false);
KPLATFORM_API void KeyDown(UINT vk);
KPLATFORM_API void KeyUp(UINT vk);
// KeyDown then KeyUp.
KPLATFORM_API void PressKey(UINT vk);
// Types each character: letters, digits, space and the US punctuation as key presses (with
// Shift where needed), anything else as WM_CHAR.
KPLATFORM_API void TypeText(std::wstring_view text);

// The cursor shape the core last set.
KPLATFORM_API HCURSOR CursorShape();
// The rectangles (window coordinates) presented for a top-level window since the last call.
KPLATFORM_API std::vector<RECT> TakePresented(HWND hwnd);
// The tones sounded on the bell (Beep) since the last call; each one's duration passes on the
// virtual clock.
struct Tone {
  DWORD frequency;
  DWORD duration;
};
KPLATFORM_API std::vector<Tone> TakeTones();
// The top-level windows the host knows, in creation order, and whether they are shown.
KPLATFORM_API std::vector<HWND> TopLevelWindows();
KPLATFORM_API bool IsShownByHost(HWND hwnd);
// The window manager's states the core last asked for a top-level window (none: both false).
struct WindowStates {
  bool above = false;
  bool full_screen = false;
};
KPLATFORM_API WindowStates StatesOf(HWND hwnd);

// The monitors the host reports. By default one 1920x1080 screen. With two monitors the primary
// 1920x1080 screen at the origin has a work area 40 pixels short at the bottom, and a second
// 1280x1024 screen stands to its right at (1920, 100). Windows keep their places when the setting
// changes.
KPLATFORM_API void UseTwoMonitors();
KPLATFORM_API void UseOneMonitor();

// Another program put something on the desktop's clipboard: the clipboard viewers are told
// (WM_DRAWCLIPBOARD to the first one), then the calling thread's messages are pumped.
KPLATFORM_API void DesktopClipboardChanged();

// Writes a top-level window's surface as an 8-bit RGB PNG; false when the window has none
// or the file cannot be written.
KPLATFORM_API bool DumpSurfacePng(HWND hwnd, const std::string& path);

}  // namespace kp::ui::null_host
