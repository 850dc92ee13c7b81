// SPDX-License-Identifier: GPL-3.0-or-later
// Names, type descriptions and icon indexes of files, as the shell tells them. Type names
// come from the shared MIME database (through GIO's content types). Icon indexes are fixed
// slots of the system image list (system_image_list.h): a generic file, a closed folder and
// an open folder.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

struct SHFILEINFOW {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  WCHAR szDisplayName[MAX_PATH];
  WCHAR szTypeName[80];
};

constexpr UINT SHGFI_SMALLICON = 0x000001;
constexpr UINT SHGFI_OPENICON = 0x000002;
constexpr UINT SHGFI_PIDL = 0x000008;
constexpr UINT SHGFI_USEFILEATTRIBUTES = 0x000010;
constexpr UINT SHGFI_DISPLAYNAME = 0x000200;
constexpr UINT SHGFI_TYPENAME = 0x000400;
constexpr UINT SHGFI_ATTRIBUTES = 0x000800;
constexpr UINT SHGFI_SYSICONINDEX = 0x004000;

// The fixed icon slots.
constexpr int KP_ICON_FILE = 0;
constexpr int KP_ICON_FOLDER = 3;
constexpr int KP_ICON_FOLDER_OPEN = 4;

// Fills the asked fields for the path (an item identifier list with SHGFI_PIDL). With
// SHGFI_USEFILEATTRIBUTES the disk is not touched: the attributes given say whether it is a
// folder. Otherwise the file must exist. Answers 0 on failure; nonzero on success, and a
// call with SHGFI_SYSICONINDEX answers the system image list's handle (16 pixels with
// SHGFI_SMALLICON, else 32). Display names are the last path component; type names are cut
// to 79 characters.
extern "C" KPLATFORM_API DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD attributes, SHFILEINFOW* info, UINT size,
                                                 UINT flags);
