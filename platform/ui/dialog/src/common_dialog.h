// SPDX-License-Identifier: GPL-3.0-or-later
// What the colour and font dialogs share: the thread's last common-dialog error and the run
// of a dialog made from a spec.
#pragma once

#include <functional>

#include "platform/ui/dialog.h"
#include "platform/win/types.h"

namespace kp::ui {

// The error of the calling thread's last common dialog (CommDlgExtendedError).
extern thread_local DWORD last_error;

// Registers the standard controls, then `run` makes and runs the dialog, answering what
// DialogBoxIndirectParamW answered (or IDCANCEL with last_error set when it found a reason
// not to). TRUE on IDOK; -1, a failed registration or an exception is CDERR_INITIALIZATION.
BOOL RunCommonDialog(const std::function<INT_PTR()>& run);

// Adds a visible control to a dialog layout (DialogItem).
void AddItem(DialogSpec& spec, const wchar_t* class_name, const wchar_t* text, int id, DWORD style, SHORT x, SHORT y,
             SHORT cx, SHORT cy);

// The modal dialog made from `spec` over `owner`; `proc` gets `state` with WM_INITDIALOG.
INT_PTR DialogFromSpec(const DialogSpec& spec, HWND owner, DLGPROC proc, void* state);

}  // namespace kp::ui
