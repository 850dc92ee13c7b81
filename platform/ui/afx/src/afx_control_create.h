// SPDX-License-Identifier: GPL-3.0-or-later
// Creating the window of a control object of a standard control class.
#pragma once

#include "platform/ui/afx/afxwnd.h"

namespace kp::afx {

// Registers the standard control classes and creates the control's window of `class_name` as
// a child of `parent`.
BOOL CreateControl(CWnd& control, LPCWSTR class_name, LPCWSTR text, DWORD style, const RECT& rect, CWnd* parent,
                   UINT id);

}  // namespace kp::afx
