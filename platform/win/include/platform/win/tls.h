// SPDX-License-Identifier: GPL-3.0-or-later
// Thread-local storage slots with the Windows calls: 1088 slots per process, one pointer
// per slot and thread, 0 for a thread that never set it.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFF;

// A free slot index, or TLS_OUT_OF_INDEXES with ERROR_NO_MORE_ITEMS when all are taken.
extern "C" KPLATFORM_API DWORD TlsAlloc();
// Frees the slot and clears its value in every thread. FALSE with ERROR_INVALID_PARAMETER
// for an index that is not allocated.
extern "C" KPLATFORM_API BOOL TlsFree(DWORD dwTlsIndex);
// The calling thread's value; sets ERROR_SUCCESS so that a stored 0 can be told from a
// failure (0 with ERROR_INVALID_PARAMETER for an index that is not allocated).
extern "C" KPLATFORM_API LPVOID TlsGetValue(DWORD dwTlsIndex);
// FALSE with ERROR_INVALID_PARAMETER for an index that is not allocated.
extern "C" KPLATFORM_API BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue);
