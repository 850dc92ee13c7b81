// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/kvl_library.h"

namespace {
wchar_t g_not_searched_marker[1] = {L'\0'};
}

wchar_t* const kKvlPathNotSearched = g_not_searched_marker;
wchar_t* KvlGhostscriptPath = kKvlPathNotSearched;

// A library started again after a shutdown searches for Ghostscript again.
void KVLInit() {
  if (!KvlGhostscriptPath) KvlGhostscriptPath = kKvlPathNotSearched;
}

void KVLDone() { KvlFreeStore(); }

void KvlFreeGhostscriptPath() {
  if (KvlGhostscriptPath != kKvlPathNotSearched) delete[] KvlGhostscriptPath;
  KvlGhostscriptPath = nullptr;
}
