// SPDX-License-Identifier: GPL-3.0-or-later
// Memory blocks added to the system's crash report, such as the text of a fatal error written
// just before the process ends.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// Adds `size` bytes at `block` to the crash report of this process. This system has no crash
// reporting service, so the answer is always E_NOTIMPL and callers keep their own record (the
// debug log and the standard error stream).
extern "C" KBA_API HRESULT KdaWerRegisterMemoryBlock(void* block, DWORD size);
