// SPDX-License-Identifier: GPL-3.0-or-later
// Tone tables applied to the colours of an image.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"

// Called with the rows done and the rows in all; nonzero stops the work.
using KimTableProgress = int (*)(int done, int total, void* user);

// Sends each colour of the source through its channel's table and then through the master
// table into the destination of the same size and depth (which may be the source): 256
// bytes a table for 24- and 32-bit images, 65536 words for 48-bit ones. A null table leaves
// its step out; alpha is copied. 1 done; 0 for null or unlike images, another depth, or a stop.
extern "C" KBA_API int KIMModifyImageUsingTables(HIMAGE source, HIMAGE destination, const void* master,
                                                 const void* red, const void* green, const void* blue,
                                                 KimTableProgress progress, void* user);
