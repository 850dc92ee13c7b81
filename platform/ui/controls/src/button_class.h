// SPDX-License-Identifier: GPL-3.0-or-later
// Registration of the "Button" window class.
#pragma once

namespace kp::ui {

// Registers the "Button" class (a class of that name that exists already is kept).
bool RegisterButtonClass();

}  // namespace kp::ui
