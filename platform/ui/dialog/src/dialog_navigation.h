// SPDX-License-Identifier: GPL-3.0-or-later
// Focus inside a dialog: moving it the way the dialog keyboard interface does, and the default
// push button that follows it.
#pragma once

#include "platform/win/types.h"

namespace kp::ui {

// The control's WM_GETDLGCODE answer for a message (null: none).
UINT DialogCode(HWND control, const MSG* message = nullptr);

// Gives `control` the focus as the dialog manager does: an edit-like control (DLGC_HASSETSEL)
// gets its whole text selected, and the default push button follows (see UpdateDefaultButton).
void SetDialogFocus(HWND dialog, HWND control);

// A push button with the focus shows the default frame; with the focus elsewhere, the button
// of the dialog's default id does. Every other push button loses the frame.
void UpdateDefaultButton(HWND dialog, HWND focus);

// The WM_COMMAND of the Cancel button (IDCANCEL, BN_CLICKED), sent or posted to the dialog;
// nothing when an IDCANCEL control exists and is disabled.
void CancelDialog(HWND dialog, bool post);

}  // namespace kp::ui
