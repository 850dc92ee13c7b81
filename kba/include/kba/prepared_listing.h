// SPDX-License-Identifier: GPL-3.0-or-later
// A folder listed ahead of its opening: a program that knows early which folder it will show
// first has a worker thread list it while the rest of the program starts.
#pragma once

#include "kba/export.h"

// Lists the folder of the location (the location itself when it is a folder, else the folder
// that holds the file) on a worker thread, in place of any earlier preparation. The first
// listing of that folder with its files takes the entries when nothing in the folder changed
// since before they were read; otherwise it lists the folder itself. A listing nobody takes
// within a few seconds is dropped with its thread. Nothing happens for a null, empty or missing
// location.
extern "C" KBA_API void KluPrepareFolderListingW(const wchar_t* location);
