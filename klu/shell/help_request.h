// SPDX-License-Identifier: GPL-3.0-or-later
// The way windows below the application shell open a help topic: the shell installs the
// function that opens its topics, and every other library asks through OpenHelpTopic. Without
// one installed (a library used on its own) the request ends as help that cannot be opened
// does: the notice that no help can be shown.
#pragma once

#include "platform/win/types.h"

class CWnd;

// Opens the help of a command (0: the table of contents), owned by the window or, when it is
// null, by the main window.
using HelpTopicOpener = void (*)(CWnd* caller, UINT command, HWND owner);

// Installed by the application shell at start-up; null takes it away again.
void SetHelpTopicOpener(HelpTopicOpener opener);
HelpTopicOpener GetHelpTopicOpener();

// The help of the command through the installed opener, else the notice below.
void OpenHelpTopic(CWnd* caller, UINT command, HWND owner);

// The notice that no help can be shown, owned by the window or the main window.
void ShowNoHelpNotice(HWND owner);
