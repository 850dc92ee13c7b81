// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences sheet is built above the modules that open it: the main frame registers how
// it opens, and a module asks for it at the page of a dialog template.
#pragma once

#include "platform/ui/afx/afxwnd.h"

// Runs the sheet modally over the parent, at the page of the template (0: the page shown last).
using PreferencesOpener = INT_PTR (*)(CWnd* parent, UINT startTemplate);
void SetPreferencesOpener(PreferencesOpener opener);
// The sheet's answer; IDCANCEL while no opener is registered.
INT_PTR OpenPreferencesSheet(CWnd* parent, UINT startTemplate);
