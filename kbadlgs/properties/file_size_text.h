// SPDX-License-Identifier: GPL-3.0-or-later
// The file size of the image properties dialog's file information: the short size and the exact
// byte count, for sizes of any width.
#pragma once

#include <cstdint>
#include <string>

#include "kba/folder_items.h"

namespace kbadlgs {

// "1 234 567 bytes": the exact byte count in groups of three digits, a blank and the library's
// byte unit; 0 as the digit 0. Cut to length - 1 characters and terminated; the length written.
int FormatByteCount(int64_t count, wchar_t* buffer, int length);

// "1.2 MB (1 234 567 bytes)": the short size text, then the exact count in parentheses.
std::wstring FileSizeText(int64_t bytes);

// The item's file size text from its full 64-bit size; empty when the size cannot be read.
std::wstring ItemFileSizeText(IKdaItem* item);

}  // namespace kbadlgs
