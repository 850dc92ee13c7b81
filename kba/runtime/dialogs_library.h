// SPDX-License-Identifier: GPL-3.0-or-later
// The binding of the dialogs library, which the support library loads by name on first use.
#pragma once

#include "kbadlgs/include/kbadlgs/interface_record.h"
#include "platform/win/types.h"

// The dialogs library's handle, loaded on first use; null when it cannot be loaded.
HMODULE KbaGetDlgsLibrary();
// Releases the dialogs library (after destroying its theme) and forgets the handle.
void KbaFreeDlgsLibrary();
// Forgets the handle without releasing anything, so the next use loads the library afresh.
void KbaResetDlgsLibrary();
// Fills the record from the library's interface; false when the library (null allowed) offers
// none.
bool KbaGetDlgsInterface(HMODULE library, tagKbaDlgsInterface& record);
// Hands the bitmap core's message callback to a loaded dialogs library through its interface
// record: 1 on success, 0 when the library offers no interface, no image-properties entry
// or no set-callback entry.
int KbaHandMessageCallbackToDlgs(HMODULE library);
