// SPDX-License-Identifier: GPL-3.0-or-later
// The cancel check of a long walk run from a dialog: between entries it lets the dialog answer
// its waiting messages (Cancel among them) and tells whether the user asked to stop.
#pragma once

#include "platform/win/types.h"

struct FileListCancelData {
  HWND window;       // the dialog whose messages are dispatched (keyboard navigation included)
  const int* cancel; // the flag the dialog's Cancel sets
};

// Dispatches the waiting messages, then answers the flag `data` (a FileListCancelData*) points
// to; 0 without data. A quit message is put back for the outer loop.
int FileListCancelCheck(void* data);
