// SPDX-License-Identifier: GPL-3.0-or-later
// Start and stop of the vector-format sub-library of the media services.
#pragma once

// The path of the newest Ghostscript program once searched for: kKvlPathNotSearched until
// a search ran, null when the search found none, else a new[] string owned here.
extern wchar_t* KvlGhostscriptPath;
extern wchar_t* const kKvlPathNotSearched;

void KVLInit();
void KVLDone();
// Frees every drawing left in the preview store, reporting their number to the debug output.
void KvlFreeStore();
// Frees the cached Ghostscript path unless no search has run, and leaves the cache empty.
void KvlFreeGhostscriptPath();
// The number of KVLInitLibraries calls not yet matched by KVLFreeLibraries.
int KvlBindingCount();
