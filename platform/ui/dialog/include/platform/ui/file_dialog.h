// SPDX-License-Identifier: GPL-3.0-or-later
// The open and save dialogs of the common dialogs (GetOpenFileNameW, GetSaveFileNameW) with
// their record, flags and error codes. Both are our own dialog: places on the left (home,
// the user's folders, mounted volumes), the folder's content in a list or details view, a
// folder field that takes typed paths, the file name field and the file types.
#pragma once

#include "platform/ui/color_dialog.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  // Pairs of a description and a pattern list ("*.jpg;*.jpeg"), each ended by a zero, the
  // whole ended by one more zero.
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based; 0 is taken as 1. On OK the pair chosen.
  // In: the proposed name or path (cleared by callers that propose none). Out: the chosen
  // path; with OFN_ALLOWMULTISELECT and several files the folder, then each name, each ended
  // by a zero and the list by one more.
  LPWSTR lpstrFile;
  DWORD nMaxFile;  // characters of lpstrFile, the zeros included
  LPWSTR lpstrFileTitle;  // out: the chosen name without its folder (may be null)
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;  // the caption; null: "Open" or "Save As"
  DWORD Flags;
  WORD nFileOffset;     // out: where the (first) name starts in lpstrFile
  WORD nFileExtension;  // out: where the extension starts after its dot (0: none)
  // Added to a name typed without an extension: the chosen type's extension when its first
  // pattern names one ("*.png"), else this text when not empty. Null: nothing is added.
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};
using LPOPENFILENAMEW = OPENFILENAMEW*;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;  // save: asks before an existing file is chosen
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;  // the current folder is not set to the chosen one
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;  // the chosen file's folder must exist
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;  // the chosen file must exist (and its folder)
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_SHAREAWARE = 0x00004000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x00020000;
constexpr DWORD OFN_NOLONGNAMES = 0x00040000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;
constexpr DWORD OFN_ENABLEINCLUDENOTIFY = 0x00400000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;
constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;
constexpr DWORD OFN_FORCESHOWHIDDEN = 0x10000000;  // names starting with a dot are listed too

// CommDlgExtendedError codes of the file dialogs.
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
// The chosen path does not fit lpstrFile: its first character then holds the characters
// needed, the zeros included.
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// TRUE when the user chose a file (lpstrFile, nFileOffset, nFileExtension, nFilterIndex and
// lpstrFileTitle set; the current folder becomes the file's unless OFN_NOCHANGEDIR); FALSE on
// Cancel (CommDlgExtendedError 0) or an error (its code). Several files are always returned
// in the zero-separated form, with or without OFN_EXPLORER, since names may hold blanks.
// Hooks and templates are not offered: asking for them is CDERR_NOHOOK / CDERR_NOTEMPLATE.
extern "C" KPLATFORM_API BOOL GetOpenFileNameW(LPOPENFILENAMEW lpofn);
extern "C" KPLATFORM_API BOOL GetSaveFileNameW(LPOPENFILENAMEW lpofn);

// Control ids of the file dialogs and the folder browser.
constexpr int kFileListId = 0x460;      // the folder's content (a list view)
constexpr int kPlacesId = 0x461;        // the places (a list box)
constexpr int kFileTypeId = 0x470;      // the file types (a drop-down list)
constexpr int kFileNameId = 0x480;      // the file name field
constexpr int kFolderFieldId = 0x481;   // the folder field: a typed path and Enter go there
constexpr int kFolderUpId = 0x4A0;      // one folder up
constexpr int kListViewId = 0x4A1;      // names in columns
constexpr int kDetailsViewId = 0x4A2;   // one row per entry with size, type and date
constexpr int kBrowseTitleId = 0x4B0;   // the folder browser's title text
constexpr int kBrowseStatusId = 0x4B1;  // the folder browser's status text
