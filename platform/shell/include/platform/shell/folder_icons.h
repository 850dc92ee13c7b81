// SPDX-License-Identifier: GPL-3.0-or-later
// Icons read from icon files, and a folder's own icon kept in its "desktop.ini".
//
// An icon file here is an .ico file (one icon, in several sizes) or a PNG picture (one icon of
// one size). A folder's icon is written to the section ".ShellClassInfo" of the folder's
// "desktop.ini" (UTF-8, CR LF, as the albums write it): "IconFile" the file as given, environment
// variables unexpanded, and "IconIndex" the index in decimal; the file gets the hidden and system
// marks (the archive mark has no meaning here and is not kept) and the folder the customised-folder
// mark (PathMakeSystemFolderW).
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

// With index -1 and both arrays null: the number of icons in the file (0 for a missing file or
// one of no icon kind). Otherwise extracts up to `count` icons from the index on, large ones
// (the SM_CXICON size or the nearest) into `large` and small ones (SM_CXSMICON) into `small`
// (either may be null) and answers how many icons were extracted; the caller destroys each
// with DestroyIcon.
extern "C" KPLATFORM_API UINT ExtractIconExW(LPCWSTR file, int index, HICON* large, HICON* small, UINT count);

struct SHFOLDERCUSTOMSETTINGS {
  DWORD dwSize;
  DWORD dwMask;
  void* pvid;
  LPWSTR pszWebViewTemplate;
  DWORD cchWebViewTemplate;
  LPWSTR pszWebViewTemplateVersion;
  LPWSTR pszInfoTip;
  DWORD cchInfoTip;
  void* pclsid;
  DWORD dwFlags;
  LPWSTR pszIconFile;
  DWORD cchIconFile;
  int iIconIndex;
  LPWSTR pszLogo;
  DWORD cchLogo;
};
using LPSHFOLDERCUSTOMSETTINGS = SHFOLDERCUSTOMSETTINGS*;

constexpr DWORD FCS_READ = 0x1;
constexpr DWORD FCS_FORCEWRITE = 0x2;
constexpr DWORD FCS_WRITE = FCS_READ | FCS_FORCEWRITE;
constexpr DWORD FCSM_ICONFILE = 0x10;

// Reads or writes the icon part of a folder's settings (the only part kept here; other masks
// are ignored). FCS_READ fills pszIconFile (cchIconFile characters) and iIconIndex, S_FALSE
// without an icon. FCS_FORCEWRITE stores pszIconFile and iIconIndex, or with a null or empty
// pszIconFile removes both keys (other keys of the file stay). E_INVALIDARG for a bad record or
// a path that is no folder; the error of the file write otherwise.
extern "C" KPLATFORM_API HRESULT SHGetSetFolderCustomSettings(LPSHFOLDERCUSTOMSETTINGS pfcs, LPCWSTR pszPath,
                                                              DWORD dwReadWrite);
