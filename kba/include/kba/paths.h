// SPDX-License-Identifier: GPL-3.0-or-later
// Paths that may not be what they seem: symbolic links, mount points and paths stored relative
// to the user's home folder ("%USERPROFILE%" stands for $HOME and stays the stored text).
// Paths are wide, at most 260 characters, in caller buffers; results are 1 or 0 unless said.
//
// Attribute and tag caches: an attribute value of 0xFFFFFFFF (or a null pointer) is read and
// stored; a tag of 0 (or a null pointer) is looked up and stored, so a caller that tests one
// path several times passes the same two variables.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

namespace Kba {

// A file or folder opened for reading (and writing when asked), folders included;
// INVALID_HANDLE_VALUE on failure.
KBA_API HANDLE PathOpenDirectory(const wchar_t* path, int writable);

// "%USERPROFILE%..." becomes the home folder followed by the rest; a path without a leading
// '%' stays as it is (1); another variable, a missing home or a result that does not fit the
// capacity answers 0 and leaves the buffer alone.
KBA_API int PathResolvePathUsingEnv(wchar_t* path, int capacity);
// A path inside the home folder becomes "%USERPROFILE%" and the rest; always 1.
KBA_API int PathMakePathRelativeUsingEnv(wchar_t* path, int capacity);

// 1 when the path is a reparse point (a symbolic link or a mount point) whose attributes have
// every bit of `required` and none of `forbidden` (0xFFFFFFFF: no test).
KBA_API int PathCheckReparseTag(const wchar_t* path, DWORD required, DWORD forbidden, DWORD* attributes, DWORD* tag);
KBA_API int PathIsVolumeMountOrJunctionPoint(const wchar_t* path, DWORD* attributes, DWORD* tag);
KBA_API int PathIsSymbolicLink(const wchar_t* path, DWORD* attributes, DWORD* tag);
// 1 when the path or one of its ancestors is a mount point.
KBA_API int PathIsOnDifferentVolumeAsRoot(const wchar_t* path);

// Replaces the buffer by the final target of a folder that is a link, when `use_final_path`
// is set: 1 when it was replaced. Shell links and folder shortcuts do not exist here.
KBA_API int PathResolveToFinalPath(wchar_t* path, int capacity, int use_final_path, DWORD* attributes, HWND owner);

}  // namespace Kba
