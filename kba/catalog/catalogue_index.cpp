// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_index.h"

HRESULT KluIndexOpen(IKluIndex** index, const wchar_t*) {
  if (index) *index = nullptr;
  return E_NOTIMPL;
}

HRESULT KluIndexingThreadStart(KluIndexingThread** thread, tagKdaContext*) {
  if (thread) *thread = nullptr;
  return E_NOTIMPL;
}

void KluIndexingThreadStop(KluIndexingThread*) {}

HRESULT KluIndexingThreadMarkPath(const wchar_t* path) { return !path || !path[0] ? E_INVALIDARG : S_FALSE; }
