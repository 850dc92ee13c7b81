// SPDX-License-Identifier: GPL-3.0-or-later
// Window messages between the suite's processes of one user.
//
// A process publishes window classes; its top-level windows of those classes can then be found
// by the other processes with FindWindowW/FindWindowExW (by class, and by title when one is
// given), sent messages with SendMessageW, which returns the peer's answer, and posted messages
// with PostMessageW, which returns once the peer has queued them. Each process listens on a
// Unix-domain socket in the user's private runtime folder ($XDG_RUNTIME_DIR/kelvo, which must be
// a folder of this user with no access for anybody else); both ends check that the other is a
// process of the same user.
//
// Only declared messages cross, with their two integers and an explicit payload of at most the
// declared size (a posted message carries none); no pointer ever does. A message handler reads
// the payload of the message it is answering with ReceivedPayload. Windows of another process
// have handles of their own in this process. On such a handle SetParent, SetWindowLongW and
// SetWindowLongPtrW of GWL_STYLE, SetWindowPos, ShowWindow and IsWindow become requests that
// the owning process carries out on its own window (a top-level window of a published class, a
// top-level window it owns, or one of their descendants), on that window's thread; a descendant
// given a local parent becomes a top-level window owned by its top-level window first. Messages
// reach the published top-level windows and the top-level windows they own. A local parent given to SetParent gets a
// child window of this process over which the host shows the other process's desktop window,
// as EmbedForeignWindow does; it follows that handle's SetWindowPos and ShowWindow, and
// SetParent to null hands the window back, hidden. Other window functions do not know them.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp::ui::ipc {

// How long SendMessageW waits for the answer of another process's window.
constexpr DWORD kSendTimeoutMs = 20000;

// The largest payload a message can carry.
constexpr DWORD kMaxPayload = 65000;

// Lets `message` cross between processes with a payload of at most `max_payload` bytes (no more
// than kMaxPayload), both to and from this process. A later declaration of the same message
// replaces the size.
KPLATFORM_API void DeclareMessage(UINT message, DWORD max_payload);

// Makes the top-level windows of the class visible to the user's other processes, starting this
// process's listener on first use and listing the class in the index beside its socket, which
// other processes read to ask only the listeners of the class they search. FALSE with the last
// error when the runtime folder is refused (ERROR_ACCESS_DENIED) or the socket or the index
// cannot be made.
KPLATFORM_API BOOL PublishWindowClass(LPCWSTR class_name);

// Sends a declared message with its payload to a window of another process and waits up to
// `timeout_ms` for the answer. Nothing, with the last error, when the message is not declared
// (ERROR_ACCESS_DENIED) or its payload is larger than declared (ERROR_INVALID_PARAMETER), the
// handle names no window of another process (ERROR_INVALID_WINDOW_HANDLE), the peer refuses,
// ends before it answers (ERROR_BROKEN_PIPE) or does not answer in time (ERROR_TIMEOUT).
KPLATFORM_API std::optional<LRESULT> SendToPeer(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                std::span<const BYTE> payload, DWORD timeout_ms);

// Whether the handle names a window of another process.
KPLATFORM_API bool IsPeerWindow(HWND hwnd);

// The handle of this process for the window whose handle in its own process is `window`: a
// window of the process that owns `relative` (a handle of another process's window), or, with a
// null `relative`, of the process whose message the calling thread answers now. Null for a null
// window or when there is no such process.
KPLATFORM_API HWND PeerWindowHandle(HWND relative, uint64_t window);

// The handle that a window of another process has in its own process; nothing for any other
// handle.
KPLATFORM_API std::optional<uint64_t> PeerWindowValue(HWND hwnd);

// Whether the thread that owns another process's window has the mouse captured; false when it
// has not or cannot be asked.
KPLATFORM_API bool IsPeerWindowCapturing(HWND hwnd);

// While the calling thread answers a message that came from another process: its payload (empty
// when it came without one). Null for any other message, sent from this process or posted.
KPLATFORM_API const std::vector<BYTE>* ReceivedPayload();

// While the calling thread answers a message sent from another process: that process's id, as
// the system gave it for the connection. 0 for any other message.
KPLATFORM_API DWORD ReceivedSenderProcess();

}  // namespace kp::ui::ipc
