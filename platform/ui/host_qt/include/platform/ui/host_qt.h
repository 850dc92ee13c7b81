// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop host: top-level windows on the desktop's windows (Qt 6 under X11), with the
// desktop's input, screens, clipboard and input methods, and the desktop's event processing
// inside the message loop. Qt and X11 stay behind this header.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp::ui::qt_host {

// Installs the host as window host and queue host for its lifetime, one at a time. The
// thread that makes it runs the desktop's event processing while it waits for messages;
// windows of other threads are shown through it as well. It opens the display once per
// process; throws std::runtime_error when no display can be opened (the message says why).
class KPLATFORM_API Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
};

// A program that shows web pages says so before its first Scope: the host then loads the web
// engine as it starts, where the engine must meet the application object. Other programs
// never map the engine, and their windows get no pages.
KPLATFORM_API void ShowsWebPages();

// What the program does when its display goes away under it (the X server ended, the
// connection broke): the host then ends the process with exit status 1 from inside the message
// loop, without running the destructors of static objects, after calling `last_words` (null:
// none) on the host's thread. No window can be used there any more: the last words write what
// the program keeps without a window (its settings) and return.
KPLATFORM_API void SetDisplayLostHandler(void (*last_words)());

// Writes the whole screen as the X server shows it to a PNG file; false when no host is
// installed or the file cannot be written. Call it on the host's thread.
KPLATFORM_API bool GrabScreenPng(const std::string& path);

// Whether the X server repeats a held key to this application as presses alone, without a
// release between them, as Windows does; false without an X display.
KPLATFORM_API bool KeysRepeatAsPressesAlone();

// Input as a user gives it, sent to the X server through its test extension, so that it
// reaches the windows the way real input does (through the server's focus and pointer).
// False when the server lacks the extension or no host is installed; call them on the
// host's thread. A click moves the pointer to the screen point and presses and releases the
// left button there. Each returns once the server has turned the input into events.
KPLATFORM_API bool FakeClick(POINT screen);
// Types each character with the key of the server's keyboard map that makes it (with Shift
// where needed); false when a character has no key.
KPLATFORM_API bool FakeTyping(std::wstring_view text);
// Moves the pointer to the screen point, then presses (press true) or releases mouse button
// `button` (1 left, 2 middle, 3 right) there; button 0 only moves.
KPLATFORM_API bool FakeMouse(POINT screen, int button, bool press);
// Presses and releases the key that gives the X key symbol (0xFF54 Down, 0xFF0D Return),
// with the key of `held_keysym` held down around it when that is not 0 (0xFFE9 left Alt).
KPLATFORM_API bool FakeKey(unsigned keysym, unsigned held_keysym = 0);
// The same with every key of `held_keysyms` held down around it, pressed in order and let go
// in the reverse order (0xFFE3 left Control and 0xFFE1 left Shift for a chord of both).
KPLATFORM_API bool FakeKeyChord(unsigned keysym, const std::vector<unsigned>& held_keysyms);

}  // namespace kp::ui::qt_host
