// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/crash_report.h"

#include "platform/com/hresult.h"

HRESULT KdaWerRegisterMemoryBlock(void*, DWORD) { return E_NOTIMPL; }
