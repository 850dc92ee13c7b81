// SPDX-License-Identifier: GPL-3.0-or-later
// The update check thread: one GET to the machine's update server, whose reply fills the
// shared record (the offer, the server's token, the stored messages, the uninstall address).
#pragma once

#include "helpers/autoupdate/update_context.h"

// The key whose values the uninstaller reads: below the current user.
constexpr wchar_t kUninstallKey[] = L"Software\\Kelvo\\Uninstall";

// Runs the check and fills the context under its lock; may set the state to StateShowMessage
// when the reply brings a new popup message. Returns 0.
unsigned CheckThreadProc(SUpdateContext* context);
