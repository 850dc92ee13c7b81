// SPDX-License-Identifier: GPL-3.0-or-later
// The folder browser (SHBrowseForFolderW) with its record, flags and callback messages: the
// file dialogs' places, folder field and list, showing folders only.
#pragma once

#include "platform/shell/idlist.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/messages.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

using BFFCALLBACK = int (*)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

struct BROWSEINFOW {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;  // the browser does not go above it (null: anywhere)
  LPWSTR pszDisplayName;       // out: the chosen folder's name (MAX_PATH characters; may be null)
  LPCWSTR lpszTitle;           // the text above the list
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;  // handed to the callback
  int iImage;     // out: always 0
};
using LPBROWSEINFOW = BROWSEINFOW*;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;  // every folder offered here is one
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;
constexpr UINT BIF_STATUSTEXT = 0x0004;  // a status line the callback sets
constexpr UINT BIF_RETURNFSANCESTORS = 0x0008;
constexpr UINT BIF_EDITBOX = 0x0010;  // a field for the folder's name or a typed path
constexpr UINT BIF_VALIDATE = 0x0020;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
constexpr UINT BIF_USENEWUI = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
constexpr UINT BIF_NONEWFOLDERBUTTON = 0x0200;
constexpr UINT BIF_BROWSEINCLUDEFILES = 0x4000;

// Callback messages (uMsg), with the browser's window: BFFM_INITIALIZED once it is shown
// (lParam 0), BFFM_SELCHANGED for each newly selected folder (lParam its item list, valid
// during the call).
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
// Messages to the browser's window from the callback.
constexpr UINT BFFM_ENABLEOK = WM_USER + 101;        // lParam: nonzero enables OK
constexpr UINT BFFM_SETSELECTIONW = WM_USER + 103;   // wParam TRUE: lParam a path, else an item list
constexpr UINT BFFM_SETSTATUSTEXTW = WM_USER + 104;  // lParam: the text

// The chosen folder's item list (the caller frees it with ILFree / CoTaskMemFree), or null
// on Cancel or when the browser could not be made. The selected folder is the one picked in
// the list, else the folder shown; OK takes it, and a path typed into the field (BIF_EDITBOX)
// goes there first.
extern "C" KPLATFORM_API PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW lpbi);
