// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_index.h"

// Answers the indexing-thread calls without running one: starting yields a null handle and
// E_NOTIMPL, and marking a usable path yields S_FALSE.
HRESULT KluIndexingThreadStart(KluIndexingThread** thread, tagKdaContext*) {
  if (thread) *thread = nullptr;
  return E_NOTIMPL;
}

void KluIndexingThreadStop(KluIndexingThread*) {}

HRESULT KluIndexingThreadMarkPath(const wchar_t* path) { return !path || !path[0] ? E_INVALIDARG : S_FALSE; }
