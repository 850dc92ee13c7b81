// SPDX-License-Identifier: GPL-3.0-or-later
// Keys of the desktop into Windows virtual-key codes and set-1 scan codes.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

namespace kp::ui::qt_host {

struct WindowsKey {
  UINT vk = 0;  // 0: a key with no virtual-key code
  UINT scan = 0;
  bool extended = false;
};

// The key of a Qt key code (Qt::Key), whether it came from the keypad, and the X keycode
// (0 when unknown). Letters, function and navigation keys follow the Qt key; digits and
// punctuation follow the key's position on a US keyboard where the keycode tells it, as a
// Windows layout does; left and right modifiers follow the keycode, and the third-level
// shift (AltGr) is the right Alt key.
WindowsKey MapKey(int qt_key, bool keypad, uint32_t x_keycode);

}  // namespace kp::ui::qt_host
