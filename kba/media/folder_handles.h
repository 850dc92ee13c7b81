// SPDX-License-Identifier: GPL-3.0-or-later
// The folder object behind a folder handle of the flat folder functions, and the file tests
// and the link overlay the path and item kinds use.
#pragma once

#include "kba/folder_items.h"
#include "platform/com/unknown.h"

// The handle's folder object, or null when the handle is null or not a folder (the flat
// functions then answer their failure value: no exception leaves them).
kp::ComPtr<IKdaFolder> KdaFolderOf(IUnknown* handle);

// FALSE for null; a drive root (or "/") counts as existing; else whether its attributes read.
BOOL KdaFolderPathExists(const wchar_t* path);
// FALSE for a drive root. Attributes other than INVALID_FILE_ATTRIBUTES given by the caller
// decide (not a directory); otherwise they are read, stored back, and the path must be an
// existing non-directory.
BOOL KdaFolderIsExistingFile(const wchar_t* path, DWORD* attributes);
// FALSE for a drive root, else whether the attributes say anything but a directory.
BOOL KdaFolderIsFileByAttributes(const wchar_t* path, DWORD attributes);
// The overlay icon index and the overlay index of a link: -1 and 0 here, the desktops of
// this system drawing no link overlay.
void KdaFolderGetLinkOverlay(int* overlayIcon, int* overlayIndex);
