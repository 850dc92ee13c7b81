// SPDX-License-Identifier: GPL-3.0-or-later
// Help topics of commands, dialogs and property pages. This system ships no help files and no
// help viewer, so every request ends where a missing help file ends: the notice that no help
// can be shown, owned by the caller's window or the main window.
#pragma once

#include "platform/win/types.h"

class CWnd;

// The help of a command (0: the table of contents).
void ShowHelpTopic(CWnd* caller, UINT command, HWND owner);
// The help of a dialog or property page by its template identifier (0: the table of contents).
void ShowHelpForId(CWnd* caller, UINT templateId, HWND owner);
