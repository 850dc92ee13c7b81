// SPDX-License-Identifier: GPL-3.0-or-later
// Registration of the "msctls_progress32" window class.
#pragma once

namespace kp::ui {

// Registers the progress bar class (a class of that name that exists already is kept).
bool RegisterProgressClass();

}  // namespace kp::ui
