// SPDX-License-Identifier: GPL-3.0-or-later
// Character classes and case folding for matching text: what a letter or digit is in any
// script, and the one-to-one folded form in which texts that differ only in case are equal.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp {

// Simple case folding (one code point to one code point, so positions stay): final sigma,
// long s and the Kelvin sign fold like their ordinary letters.
KPLATFORM_API std::wstring FoldCaseSimple(std::wstring_view text);

}  // namespace kp

// TRUE for a letter or a decimal digit of any script.
extern "C" KPLATFORM_API BOOL IsCharAlphaNumericW(WCHAR c);
