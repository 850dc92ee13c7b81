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

// What another process is asked to do with its own window (a window request's message field).
enum class PeerRequest : UINT {
  kParent = 1,   // wParam 1: its parent becomes a window of the asking process: hidden, its
                 // desktop window handed over, answer that window's id (0: it has none);
                 // 0: it is a top-level window again, hidden
  kStyle = 2,    // wParam the new style; answer the old one
  kSize = 3,     // wParam, lParam the new width and height, at its parent's origin
  kShow = 4,     // wParam a ShowWindow command; answer whether it was visible
  kAlive = 5,    // answer 1
  kCapture = 6,  // answer whether its thread has the mouse captured
};
// Asks the process that owns a window of another process to carry out the request on it, waiting
// for the answer as a send does; nothing with the last error.
std::optional<LRESULT> AskPeerWindow(HWND hwnd, PeerRequest request, WPARAM wParam, LPARAM lParam);
// Carries out a request of another process on a window of the calling thread; its answer.
LRESULT CarryOutPeerRequest(HWND hwnd, PeerRequest request, WPARAM wParam, LPARAM lParam);

// The window functions of ipc.h on a handle of another process's window.
HWND ReparentPeerWindow(HWND peer, HWND parent);
LONG_PTR SetPeerWindowStyle(HWND peer, LONG_PTR style);
BOOL PlacePeerWindow(HWND peer, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL ShowPeerWindow(HWND peer, int command);
BOOL IsLivePeerWindow(HWND peer);

}  // namespace kp::ui::ipc
