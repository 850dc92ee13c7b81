// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main application's thumbnail cache lives, the one rule that the application and
// the programs it starts (the RAW converter, the slideshow maker) all apply.
#pragma once

#include <string>

// "KLUCache.dat" in the cache folder, or the path that key "ForceThumbnailCachePath" of
// section "General" of "klu.ini" beside the program forces when it exists (as it stands, or,
// when relative, below the program's folder). Empty without a cache folder, whatever the file
// says.
std::wstring ThumbnailCacheStorePath(const std::wstring& cacheFolder);

// The main application's thumbnail cache file by its settings under the registry root that is
// set ("Preferences\\Cache" "CachePathEx", at most 260 characters, a leading %USERPROFILE%
// expanded) through the rule above, cut to 259 characters; empty without a cache folder.
std::wstring ResolveThumbnailCachePath();
