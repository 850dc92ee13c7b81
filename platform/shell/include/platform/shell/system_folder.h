// SPDX-License-Identifier: GPL-3.0-or-later
// Marking a folder as customised, so that its "desktop.ini" counts. The mark is the folder's
// read-only attribute, which on this platform is kept in the folder's extended attribute and
// never makes the folder itself unwritable (see SetFileAttributesW).
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

// Gives an existing folder the read-only attribute, keeping its hidden and system bits.
// FALSE for a null or empty path, a file, a missing path, or a file system that cannot keep
// the mark (with the error SetFileAttributesW sets).
extern "C" KPLATFORM_API BOOL PathMakeSystemFolderW(LPCWSTR path);
