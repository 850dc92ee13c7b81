// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/frame/selection_flags.h"

namespace selection_flags {

uint32_t ForMouse(bool shift, bool control, bool notify) {
  uint32_t flags = kFocus;
  if (shift) {
    // Shift alone with notify gives 0x40000000 + 0x20000000 + 3 + 0x80000000 = 0xE0000003; control
    // leaves out the clearing bit.
    flags |= control ? kRange : kClearFirst | kRange;
  } else {
    flags |= control ? kToggle : kClearFirst | kSelect;
  }
  return notify ? flags | kNotify : flags;
}

uint32_t ForKeyboard(bool shift, bool control, bool spaceKey) {
  const uint32_t flags = kFocus | kNotify;
  // Control is tested first, so control and shift together toggle. No space key combination sets
  // kClearFirst.
  if (spaceKey) return flags | (control ? kToggle : shift ? kRange : kSelect);
  if (shift) return control ? flags | kRange : flags | kClearFirst | kRange;
  return control ? flags : flags | kClearFirst | kSelect;
}

}  // namespace selection_flags
