// SPDX-License-Identifier: GPL-3.0-or-later
// The updater speaks to the running main applications only through their communication
// windows ("KLU13_COMM_WND", published to the user's other processes), and to a running
// updater through its hidden instance window.
#pragma once

#include "platform/win/types.h"

constexpr wchar_t kCommWindowClassName[] = L"KLU13_COMM_WND";
// Message-centre messages changed, and: close the application for the update.
constexpr UINT kReloadMessagesMessage = 0x80AE;
constexpr UINT kCloseForUpdateMessage = 0x80B0;
// To the running updater's instance window: show the update dialog.
constexpr UINT kShowUpdaterMessage = 0x1743;

// Lets the messages above cross between the user's processes.
void DeclareUpdaterMessages();
// Posts the message (wParam 0, lParam 0) to every communication window.
void PostToCommWindows(UINT message);
bool CommWindowExists();
// The window with the class and title below parent (null: the desktop), searched among its
// children first, then depth first below each child; null when there is none.
HWND FindWindowDeep(HWND parent, const wchar_t* className, const wchar_t* title);
