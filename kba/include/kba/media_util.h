// SPDX-License-Identifier: GPL-3.0-or-later
// The utility functions that the media services export.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// 1 when name matches the wildcard pattern ('*', '?' and "[...]" classes) compared without
// regard to case, else 0; a null argument gives 0.
extern "C" KBA_API BOOL KdaUtilCheckWildcardW(const wchar_t* pattern, const wchar_t* name);

// Creates a folder with all its missing parents (with pathNamesFile, the folder that holds
// the named file; with trim, white space around the path and its components is ignored).
// Nonzero when the folder exists afterwards. The first argument is reserved.
extern "C" KBA_API BOOL KdaUtilCreateDirectoryRecursiveW(void* reserved, const wchar_t* path, BOOL trim,
                                                         BOOL pathNamesFile);
