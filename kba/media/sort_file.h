// SPDX-License-Identifier: GPL-3.0-or-later
// The user sort order file of a folder: a "[SortIndex]" line, then one file name per line in
// the user's order, UTF-8.
#pragma once

#include <string>
#include <vector>

// The names of the file in order: lines of at most 519 bytes (the rest of a longer line is
// skipped), line ends removed, each cut to 259 characters. False when the file cannot be
// read or does not begin with the header.
bool KdaReadSortFile(const std::wstring& file, std::vector<std::wstring>* names);
