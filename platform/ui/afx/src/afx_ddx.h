// SPDX-License-Identifier: GPL-3.0-or-later
// What dialog data exchange shares with the window and control classes.
#pragma once

#include "platform/ui/afx/afxstr.h"
#include "platform/ui/listbox.h"
#include "platform/win/types.h"

namespace kp::afx {

// True while UpdateData runs for the window on the calling thread: the notifications its
// controls send about the values UpdateData itself puts in are not news to the window.
bool NotificationsLockedOut(HWND window);

// The text of a list box's item; empty for an index without an item.
CString ListItemText(HWND list, int index, UINT length_message = LB_GETTEXTLEN, UINT text_message = LB_GETTEXT);

}  // namespace kp::afx
