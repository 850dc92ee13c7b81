// SPDX-License-Identifier: GPL-3.0-or-later
// The encodings a gallery's pages may be written in: a name and its code page, in the order
// the settings page offers them, and whether the suite can write a code page.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

struct OutputEncoding {
  const wchar_t* name;
  UINT codePage;
};

const std::vector<OutputEncoding>& OutputEncodings();
// The text converter knows the code page.
bool IsUsableCodePage(UINT codePage);
// "name   [code page]".
std::wstring OutputEncodingText(const OutputEncoding& encoding);
