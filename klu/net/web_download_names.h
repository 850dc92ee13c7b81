// SPDX-License-Identifier: GPL-3.0-or-later
// The names under which the web download saves the pictures it fetched: a folder below the
// target folder and a file name, built by the naming scheme from the URL's server, path and
// object. Every piece of the URL becomes whole folder or file names of its own ("..", "." and
// empty names never reach the file system), so a picture never lands outside the target folder.
#pragma once

#include <string>

// The characters \ / < > | ? * : and the double quote each become "_".
std::wstring SanitizeFileName(const std::wstring& name);

// The naming schemes: 0 everything into the target folder as <object>; 1 into <server> as
// <path>_<object>; 2 into <server>/<path> as <object>.
enum : int { kNameByObject = 0, kNameByServer = 1, kNameByServerAndPath = 2 };

// The free file name (" (1)", " (2)"... before the extension when taken) for the picture of the
// URL with the extension (".jpg"), its folders made below the target folder. Empty when the
// folders cannot be made or the name would lie outside the target folder.
std::wstring MakeTargetFileName(const std::wstring& targetFolder, const std::wstring& url, int scheme,
                                const std::wstring& extension);
