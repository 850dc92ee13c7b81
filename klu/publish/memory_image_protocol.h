// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory image scheme: the suite's pages show pictures made from the viewer's current
// preview without temporary files. memimg://PreviewImage(n) is the preview within an n x n
// square, memimg://HistogramImage(n) its histogram on an n x n/2 picture (n 128 when left out or
// below 10, at most 4096), both served as BMP data. A request made while the preview is still
// being made waits and is served when the preview cache has it. Only the suite's own pages get
// these pictures; the engine refuses them to remote pages.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

// Start-up, just before the main frame is made: the program serves the scheme.
void RegisterMemoryImageProtocol();
// Shut-down (and a start-up that failed after the registration): the scheme is served no more
// and the waiting requests are forgotten.
void UnregisterMemoryImageProtocol();
// The preview cache has made its current entry's preview: the waiting requests are served.
void RetryMemoryImageRequests();
// The picture of a resource name (the address's text after "memimg://" up to the first slash),
// the caller's to delete; 0 when there is none, `missing` cleared when there is none yet
// because the preview is still being made.
HIMAGE FindMemoryImage(const wchar_t* name, BOOL* missing);
