// SPDX-License-Identifier: GPL-3.0-or-later
// What the window core asks of the message service beside ipc.h's IsPeerWindow: the
// search among the windows that other processes publish, and SendMessageW to one of them.
#pragma once

#include <optional>

#include "platform/ui/ipc.h"
#include "platform/win/types.h"

namespace kp::ui::ipc {

// The first window after `after` (a handle of another process's window, or null for the start)
// that another process publishes with the class and, when given, the title (letter case
// ignored). Null with ERROR_SUCCESS when there is none; class atoms never match.
HWND FindPeerWindow(HWND after, LPCWSTR class_name, LPCWSTR title);
// SendMessageW's form of SendToPeer: the answer, or 0 with the last error.
LRESULT SendToPeerWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// PostMessageW to a window of another process: TRUE once the peer has queued the declared
// message (it carries no payload), FALSE with the last error as SendToPeer sets it.
BOOL PostToPeerWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The declared payload limit of a message, or nothing for a message that may not cross.
std::optional<DWORD> DeclaredPayloadLimit(UINT message);

}  // namespace kp::ui::ipc
