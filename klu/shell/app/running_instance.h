// SPDX-License-Identifier: GPL-3.0-or-later
// The running instance: a start in editor or viewer mode hands its file to an instance that
// already runs, through that instance's hidden communication window, and ends when it is taken.
// The messages that cross between the suite's processes are declared here, for both sides.
#pragma once

#include <string>
#include <vector>

#include "klu/shell/app/command_line.h"
#include "platform/ui/messages.h"
#include "platform/win/types.h"

// The class of the communication window, the only thing other processes look for.
constexpr wchar_t kCommWindowClass[] = L"KLU13_COMM_WND";
// Open a file: wParam the start mode (2 editor, 3 viewer), the path as the payload (UTF-16LE);
// nonzero when the instance has taken it.
constexpr UINT WM_KLU_OPENFILE = WM_APP + 0x7B;
// From the updater: reload the message-centre messages it has stored.
constexpr UINT WM_KLU_RELOADMESSAGES = WM_APP + 0xAE;
// From the updater: ask the user to close the application before an update is installed.
constexpr UINT WM_KLU_CLOSEFORUPDATE = WM_APP + 0xB0;
// The longest path a hand-off carries, in UTF-16 units.
constexpr size_t kMaxHandOffPath = 4096;

// Lets the messages above cross between processes; called before the first is sent or received.
void DeclareInstanceMessages();

// The hand-off's payload for a path, and the path back from one.
std::vector<BYTE> HandOffPayload(const std::wstring& path);
std::wstring HandOffPath(const std::vector<BYTE>& payload);

// Offers the start's file to the instance that owns `window`: true when it took the file.
bool FindRunningInstance(HWND window, const KluStartFields& fields);
// In editor and viewer mode, offers the file to every running instance in turn: true when one
// took it (the process then ends with exit code 0), false when the start goes on as a further
// instance. Any other mode is never handed off.
bool HandOffToRunningInstance(const KluStartFields& fields);
