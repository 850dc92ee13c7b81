// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying data of an older version of the suite over: the cached settings of the HTML gallery
// templates, renamed after the current templates, with the older product names brought up to
// date in the copies.
#pragma once

#include <string>

#include "platform/win/types.h"

// The current template name of an older one: a name that starts (without regard to case) with
// a known base name and ".kht" becomes the base name, "_", the language code and ".kht", then
// the rest of the name. The language code is "cz" for data from version 11, else the loaded
// language module's (the default module counts as "en"). Other names stay as they are.
std::wstring MapHtmlTemplateName(const std::wstring& name, BOOL fromVersion11);
// Rewrites a UTF-8 text file with the product names of versions 7 to 12 and the years of the
// old "(c)" notices replaced; an empty file or one that is not UTF-8 stays as it is. FALSE when
// the file cannot be read or written.
BOOL UpdateProductNamesInFile(const wchar_t* path);
// Copies the cached template settings of the newest older version that has them into the
// current version's folder, without their "general" and "preview" sections.
void CarryOverHtmlTemplateCache();
