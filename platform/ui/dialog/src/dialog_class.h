// SPDX-License-Identifier: GPL-3.0-or-later
// Registration of the window classes dialogs are made of.
#pragma once

namespace kp::ui {

// Registers the dialog class and the standard controls once per process; false when that
// failed (the last error says why).
bool EnsureDialogClasses();

}  // namespace kp::ui
