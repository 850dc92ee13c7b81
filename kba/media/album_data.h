// SPDX-License-Identifier: GPL-3.0-or-later
// What the album functions share: the album data file's place and the escaping of values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kba::media {

constexpr wchar_t kAlbumDataFileName[] = L"_@KdaAlbumData.kda";

// The folder, a '/' when it ends in no separator, and the album data file's name.
std::wstring AlbumDataPath(std::wstring_view folder);

// Whether an existing folder, given the attributes read for it, is an album root: marked
// read-only (or the disc viewer's folder on exported discs) and holding the album data file.
bool IsAlbumRoot(const std::wstring& folder, uint32_t attributes);

// A non-empty path made only of separators: where Windows had a drive root.
bool IsRootPath(std::wstring_view path);

// Values of the generic functions are kept on one line: line feed as "\n", carriage return
// as "\r", quotes as "\"" and "\'", backslash as "\\". Unescaping keeps a backslash before any
// other character together with that character.
std::wstring EscapeAlbumValue(std::wstring_view value);
std::wstring UnescapeAlbumValue(std::wstring_view text);

}  // namespace kba::media
