// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main application's thumbnail cache lives, the one rule that the application and
// the programs it starts (the RAW converter) both apply.
#pragma once

#include <string>

// "KLUCache.dat" in the cache folder, or the path that key "ForceThumbnailCachePath" of
// section "General" of "klu.ini" beside the program forces when it exists (as it stands, or,
// when relative, below the program's folder). Empty without a cache folder, whatever the file
// says.
std::wstring ThumbnailCacheStorePath(const std::wstring& cacheFolder);
