// SPDX-License-Identifier: GPL-3.0-or-later
// Debugger output. There is no debugger channel here: the text goes to standard error,
// unchanged and in UTF-8, with one write per call so that lines of several threads do not mix.
// A null text is ignored.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

extern "C" KPLATFORM_API void OutputDebugStringW(LPCWSTR text);
extern "C" KPLATFORM_API void OutputDebugStringA(LPCSTR text);
