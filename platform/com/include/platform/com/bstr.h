// SPDX-License-Identifier: GPL-3.0-or-later
// System strings: wide texts with their length in bytes stored in front of the first
// character and a NUL behind the last, made and freed by these calls only.
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/win/export.h"

using BSTR = OLECHAR*;

// A new string of `length` characters copied from `text` (left zero when text is null), or
// null when memory is short.
extern "C" KPLATFORM_API BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
// The same for a NUL-terminated text; null for null.
extern "C" KPLATFORM_API BSTR SysAllocString(const OLECHAR* text);
// Frees a string of SysAllocStringLen; null does nothing.
extern "C" KPLATFORM_API void SysFreeString(BSTR text);
// The number of characters; 0 for null.
extern "C" KPLATFORM_API uint32_t SysStringLen(BSTR text);
