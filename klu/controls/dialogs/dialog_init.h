// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog's first state from the language module: the initial entries of its list and combo
// boxes (the template's DLGINIT resource) and its Help button.
#pragma once

#include "platform/ui/afx/afxdlg.h"
#include "platform/win/types.h"

// The walk of the records, the data exchange, the Help button; FALSE (the dialog ended with
// -1) when an entry is refused or the exchange fails.
BOOL InitDialogFromTemplate(CDialog* dialog, LPCWSTR templateName, HMODULE module);
// Finds the DLGINIT resource of the template in the module and runs it; TRUE when there is none.
BOOL ExecuteDlgInit(CWnd* dialog, LPCWSTR templateName, HMODULE module);
// Runs `size` bytes of DLGINIT records. Narrow entries are UTF-8 and wide ones UTF-16LE, each
// converted inside its record; every entry goes to its control as wide text. FALSE when a
// control answers -1, or a record runs past the data or lacks its terminator (the walk ends
// there); on success the dialog's children get WM_INITIALUPDATE.
BOOL ExecuteDlgInitData(CWnd* dialog, const BYTE* data, DWORD size, HMODULE module);
// The code page of a module's narrow texts: resource modules here are UTF-8.
UINT GetModuleCodePage(LPCWSTR modulePath);
// Whether the main window or the application handles ID_HELP.
BOOL IsHelpAvailable();
