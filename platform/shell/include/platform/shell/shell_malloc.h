// SPDX-License-Identifier: GPL-3.0-or-later
// The shell allocator: the same process-wide allocator as the COM task allocator, so shell
// blocks (item identifier lists, strings) are freed with CoTaskMemFree or IMalloc::Free alike.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/win/export.h"

// Answers the allocator with S_OK; E_INVALIDARG for a null `allocator`.
extern "C" KPLATFORM_API HRESULT SHGetMalloc(LPMALLOC* allocator);
