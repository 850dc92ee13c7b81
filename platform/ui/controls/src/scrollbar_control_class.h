// SPDX-License-Identifier: GPL-3.0-or-later
// Registration of the "ScrollBar" window class.
#pragma once

namespace kp::ui {

// Registers the "ScrollBar" class (a class of that name that exists already is kept).
bool RegisterScrollBarClass();

}  // namespace kp::ui
