// SPDX-License-Identifier: GPL-3.0-or-later
// Registration of the "msctls_hotkey32" window class.
#pragma once

namespace kp::ui {

// Registers the hot-key field class (a class of that name that exists already is kept).
bool RegisterHotKeyClass();

}  // namespace kp::ui
