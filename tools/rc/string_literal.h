// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a string literal as UTF-16, with RC's escapes: \n \t \r, \a (0x08, which menus
// use to right-align), \\ and \", "" for a quote, \x with up to 2 hex digits (4 in L"...")
// giving one UTF-16 unit, and \ooo octal. Any other backslash stays as written. The source
// text is UTF-8.
#pragma once

#include <string>

#include "tools/rc/lexer.h"

namespace rc {

std::u16string DecodeStringLiteral(const Token& literal);

}  // namespace rc
