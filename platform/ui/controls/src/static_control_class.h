// SPDX-License-Identifier: GPL-3.0-or-later
// Registration of the "Static" window class.
#pragma once

namespace kp::ui {

// Registers the "Static" class (a class of that name that exists already is kept).
bool RegisterStaticClass();

}  // namespace kp::ui
