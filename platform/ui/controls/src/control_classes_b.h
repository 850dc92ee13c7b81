// SPDX-License-Identifier: GPL-3.0-or-later
// Registration of the text-entry, list and tip window classes ("Edit", "ListBox" and
// "tooltips_class32"), and what the three share.
#pragma once

#include "platform/ui/controls/src/control_classes.h"

namespace kp::ui {

// Registers the three classes as global classes of the process; a class that exists
// already is left as it is. Returns false when a registration failed.
bool RegisterEditListTooltipClasses();

// Serves a control object with a Handle(hwnd, message, wParam, lParam) member as the state
// of ControlWindowProc.
template <typename Control>
LRESULT HandleControlMessage(HWND hwnd, Control& control, UINT message, WPARAM wParam, LPARAM lParam) {
  return control.Handle(hwnd, message, wParam, lParam);
}

}  // namespace kp::ui
