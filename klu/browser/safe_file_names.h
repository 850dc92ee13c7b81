// SPDX-License-Identifier: GPL-3.0-or-later
// Names that a web server and every browser take as they are: the names of the pictures and
// folders of an album published as a web site.
#pragma once

#include <string_view>

#include "platform/win/types.h"

// Writes the web-safe form of the name into out (size characters, always terminated): accented
// letters lose their accents, and every character that is not a letter, a digit or one of
// "!#$%&()+-.=@[]^_{}~" becomes "_". TRUE when the safe form equals the name.
BOOL MakeSafeFileName(const wchar_t* name, wchar_t* out, int size);

// True when the folder lies inside an album published as a web site, whose names are kept
// web-safe.
bool IsInWebSiteAlbum(std::wstring_view folder);
