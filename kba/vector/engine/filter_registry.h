// SPDX-License-Identifier: GPL-3.0-or-later
// The registry of import and export filters behind the global object. Filters register on the
// engine's main thread while it starts; lookups run on any thread without a lock, since the
// registry no longer changes once the engine runs.
#pragma once

#include <cstdint>

#include "kba/orv_filters.h"

// 0 with the entry (when asked for); E_UNEXPECTED off the main thread, E_INVALIDARG for null,
// E_OUTOFMEMORY.
HRESULT KvdRegisterFilter(IOrvIEFilterCaps* filter, void** entry);
// The pattern lists (or the descriptions) of the filters of the kinds and flags, each followed
// by ';' (or '|'): 0 when a text was written, S_FALSE when none; without a buffer only the size.
HRESULT KvdGetFilterTexts(bool descriptions, uint32_t language, uint32_t kinds, uint32_t flags, wchar_t* buffer,
                          uint32_t* size);
// The native filter's plug-in class; E_FAIL when none is registered.
HRESULT KvdGetNativeFilterId(GUID* id);
// Enumerators of the filters the selection code picks that accept the endpoint (when given).
HRESULT KvdEnumFilters(uint32_t selection, const tagORVIESOURCE* endpoint, IOrvEnumFilter** ids,
                       IOrvEnumFilterCaps** filters);
// Lets every filter go, as the engine stops.
void KvdUnregisterFilters();
