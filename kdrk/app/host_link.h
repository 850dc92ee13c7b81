// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's side of the link to the main application when that runs as another process:
// the messages both sides let cross, the converter's windows made reachable, the main
// application's frame found through the message service, and the keys offered to it first.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/win/types.h"

namespace kdrk {

// A key the converter's thread saw, offered to the host: wParam the virtual key, lParam the
// keyboard hook's key flags; nonzero when the host used it.
constexpr UINT WM_KDRK_HOST_KEY = 0x8007;
// How long a key waits for the host's answer before the converter handles it itself, so that a
// busy host never holds up typing.
constexpr DWORD kKeyOfferTimeoutMs = 250;
// How long the converter waits for the host to take a new title.
constexpr DWORD kTitleTimeoutMs = 2000;
// The most characters of a title that go to the host.
constexpr size_t kMaxHostTitle = 520;

// Lets the link's messages and the host's WM_CLOSE cross between processes.
void DeclareRawConverterMessages();
// Makes the converter's dialogs reachable by the host's requests; FALSE when they cannot be.
BOOL PublishConverterWindows();
// The main application's frame whose handle in its own process is `mainframe` (the hand-off's
// value, never a handle of ours), among the frames other processes publish; null for 0 or when
// no such frame runs.
HWND FindHostFrame(uint64_t mainframe);
// Sends a message to the host: to a window of another process with the payload, waiting at most
// `timeout_ms`; to one of this process as SendMessageW does. 0 when it went unanswered.
LRESULT SendToHost(HWND host, UINT message, WPARAM wParam, LPARAM lParam, std::span<const BYTE> payload,
                   DWORD timeout_ms);
// Tells the host that the window's title changed: a host of another process gets the title with
// the message, one of this process reads it from the window.
void TellHostTitle(HWND host, HWND own, const std::wstring& title);
// From now on every key the calling thread sees while no window has the mouse captured is
// offered to the host first, and one it used goes no further; null ends the offer and removes
// the thread's keyboard hook.
void OfferKeysTo(HWND host);

}  // namespace kdrk
