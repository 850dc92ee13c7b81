// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/kvl_library.h"

#include "kba/media/vector_binding.h"
#include "kba/vector_formats.h"

namespace {
wchar_t g_not_searched_marker[1] = {L'\0'};

// The binding of KVLInitLibraries, with the count of its calls (main thread only).
int g_bindingCount = 0;

KdaVectorBinding& Binding() {
  static KdaVectorBinding binding;
  return binding;
}
}  // namespace

wchar_t* const kKvlPathNotSearched = g_not_searched_marker;
wchar_t* KvlGhostscriptPath = kKvlPathNotSearched;

// A library started again after a shutdown searches for Ghostscript again.
void KVLInit() {
  if (!KvlGhostscriptPath) KvlGhostscriptPath = kKvlPathNotSearched;
}

void KVLDone() {
  KvlFreeStore();
  while (g_bindingCount > 0) KVLFreeLibraries();
}

void KvlFreeGhostscriptPath() {
  if (KvlGhostscriptPath != kKvlPathNotSearched) delete[] KvlGhostscriptPath;
  KvlGhostscriptPath = nullptr;
}

int KvlBindingCount() { return g_bindingCount; }

// Every call is counted, also one whose binding failed.
extern "C" KBA_API void KVLInitLibraries() {
  Binding().Bind(CLSID_CKvdModuleInit);
  ++g_bindingCount;
}

extern "C" KBA_API void KVLFreeLibraries() {
  if (g_bindingCount == 0) return;
  if (--g_bindingCount == 0) Binding().Unbind();
}
