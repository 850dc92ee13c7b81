// SPDX-License-Identifier: GPL-3.0-or-later
// Links to photos in folders and albums, made as symbolic links named "<word> (n) <word>
// <name>.lnk" (plain folders) or "<name> (n).<ext>.lnk" (albums), and the version of a
// library.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// One link to the target in the folder; with a rescan value the folder is rescanned. 1 when
// the link was made.
extern "C" KBA_API BOOL KdaUtilCreateSingleLinkW(void* rescan, const wchar_t* folder, const wchar_t* target);
// Links to every target of the list (texts each ended by a zero, an empty text at the end);
// in an album folders are mirrored as folders of links and a disc album's size is kept. 1 when
// everything was made.
extern "C" KBA_API BOOL KdaUtilCreateMultipleLinksW(void* rescan, const wchar_t* folder, const wchar_t* targets);
// Resolves a link (a symbolic link, or a ".lnk" file with a relative path) into its target,
// written back into path (260 characters); FALSE when the path is no link or cannot resolve.
extern "C" KBA_API BOOL KdaFolderResolveLinkW(HWND window, wchar_t* path);
// The version of a library as major << 16 | minor; 0 when unknown.
extern "C" KBA_API DWORD KdaGetDllVersionW(const wchar_t* name);
extern "C" KBA_API DWORD KdaGetCOMCTL32Version();
