// SPDX-License-Identifier: GPL-3.0-or-later
// The binding of the dialogs library, which the support library loads by name on first use.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

// The record through which the dialogs library hands out its entry points.
struct tagKbaDlgsInterface {
  uint32_t size;          // 40 on this platform's layout of the request
  uint32_t request_fill;  // 1 asks the dialogs library to fill in the entry points
  void* restore_jpeg_markers_dialog;
  void* set_callback;  // takes the host's message callback
  void* image_properties_dialog;
  void* remove_jpeg_markers_dialog;
};
static_assert(sizeof(tagKbaDlgsInterface) == 40);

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
