// SPDX-License-Identifier: GPL-3.0-or-later
// The flag word of a focus change: what happens to the selection (low byte), and whether the
// selection is cleared first, the focus moves and the folder's listeners hear of it now or later.
#pragma once

#include <cstdint>

namespace selection_flags {

constexpr uint32_t kNoChange = 0;
constexpr uint32_t kSelect = 1;
constexpr uint32_t kToggle = 2;
constexpr uint32_t kRange = 3;
constexpr uint32_t kActionMask = 0xFF;
constexpr uint32_t kNotifyLater = 0x10000000;
constexpr uint32_t kClearFirst = 0x20000000;
constexpr uint32_t kFocus = 0x40000000;
constexpr uint32_t kNotify = 0x80000000;

// A click: shift extends from the anchor, control toggles; neither makes the item the only
// selected one.
uint32_t ForMouse(bool shift, bool control, bool notify);
// A key: the space key selects, toggles (control) or extends (shift) without clearing; a moving
// key extends (shift, with control keeping the rest), moves only the focus (control) or makes
// the item the only selected one.
uint32_t ForKeyboard(bool shift, bool control, bool spaceKey);

}  // namespace selection_flags
