// SPDX-License-Identifier: GPL-3.0-or-later
// Listings of the program folder's files of one kind, kept while the folder stays as it was: a
// start looks for its language guide and its description files many times, and each search
// reads the whole folder.
#pragma once

#include <string>
#include <vector>

// The names of the files (not folders) of `folder` (with its closing slash) that match the
// wildcard `pattern`, in the order a search reports them. A listing is kept until an entry of
// the folder is added, removed or renamed, which changes the folder's status time; it is kept
// only for a folder whose last change lies a second in the past, since a change within the file
// system's clock tick after a listing could leave that time as it was.
std::vector<std::string> KbaKeptFileNames(const std::string& folder, const std::string& pattern);
