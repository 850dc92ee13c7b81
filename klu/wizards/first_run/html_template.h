// SPDX-License-Identifier: GPL-3.0-or-later
// The first start's HTML pages as text: a file in UTF-16 (little-endian, with its mark) or
// UTF-8 (with or without its mark) whose first "${BG_COLOR}" becomes the colour of button faces
// and whose first "${RESOURCES_PATH}" becomes the file's own folder.
#pragma once

#include <string>

// The page's text; empty for a null path, a missing file or one of three bytes or fewer.
std::wstring LoadHtmlTemplate(const wchar_t* path);
