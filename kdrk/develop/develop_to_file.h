// SPDX-License-Identifier: GPL-3.0-or-later
// Where a develop to file writes: destination folders and numbered names.
#pragma once

#include <string>

namespace kdrk {

// The folder path with "." and ".." levels and repeated "/" taken out, ending with "/" when
// asked (else without one).
std::wstring TidyFolderPath(std::wstring path, bool trailing_slash);

// Makes every missing folder of the path, reporting what it made to the change journal.
bool CreateFolderTree(const std::wstring& path);

// The destination setting as a folder ending with "/": absolute with a leading "/", else
// relative to the photo's folder; the folder tree is made. Empty when it cannot be made.
std::wstring ResolveDestination(const std::wstring& source, const std::wstring& destination);

// The output path of a develop: the forced name as it is; else the photo's name in the
// destination (or the photo's folder) with the format's extension, numbered " (1)", " (2)"...
// while the name exists when `number_existing`. Empty when the destination cannot be made.
std::wstring OutputPath(const std::wstring& source, const std::wstring& destination, const std::wstring& forced_name,
                        int format, bool number_existing);

}  // namespace kdrk
