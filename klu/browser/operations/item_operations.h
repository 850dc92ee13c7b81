// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser's commands do to the selected or focused items of its folder: delete them,
// copy or move them to a folder, rename the focused one, make a new folder, open an item, run
// a shell verb on it and copy the focused photo to the clipboard. Each operation is called once
// with `test` set to tell whether its command is enabled (nothing changes) and once without it
// to do the work; it answers 1 when the work was (or could be) done.
#pragma once

#include <string>

#include "kba/folder_items.h"
#include "klu/browser/frame/browser_folder.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

// Base names of new folders by kind.
constexpr UINT IDS_NEW_ALBUM_NAME = 30920;
constexpr UINT IDS_NEW_DISC_ALBUM_NAME = 30921;
constexpr UINT IDS_NEW_FOLDER_NAME = 30922;
constexpr UINT IDS_NEW_WEB_SITE_NAME = 30923;
constexpr UINT IDS_NEW_ARCHIVE_NAME = 30924;

// New-folder kinds.
constexpr int kNewPlainFolder = 0;
constexpr int kNewAlbum = 1;
constexpr int kNewArchiveFolder = 3;
constexpr int kNewDiscAlbum = 5;
constexpr int kNewWebSiteAlbum = 6;

// The object of the folder's item, with its name and file path; empty when it cannot be had.
kp::ComPtr<IKdaItem> ItemOf(const CBrowserFolder& folder, KDAITEM node);

// The file paths of the selected items in view order as a double-zero-terminated list; empty
// when no selected item has a file.
std::wstring SelectionFileList(const CBrowserFolder& folder);

// Deletes the selected files: into the trash unless `permanent` is set. A file whose volume has
// no trash is deleted permanently only after the user agreed. A list holding "/", a mount point
// or the home folder deletes nothing.
BOOL DeleteSelection(HWND owner, const CBrowserFolder& folder, BOOL test, BOOL permanent);
// Copies or moves the selected files into the folder (at most 260 characters) in the
// background; a taken name is never replaced.
BOOL CopySelectionTo(HWND owner, const CBrowserFolder& folder, BOOL test, const wchar_t* target);
BOOL MoveSelectionTo(HWND owner, const CBrowserFolder& folder, BOOL test, const wchar_t* target);

// True when the focused item can be renamed (the rename command's enabling).
BOOL CanRenameFocused(const CBrowserFolder& folder);
// Renames the focused item. *retry becomes true when the rename was tried and refused, so the
// caller starts renaming again. The renamed item keeps the focus.
BOOL RenameFocused(HWND owner, CBrowserFolder& folder, const wchar_t* newName, bool* retry);
// The same for an item the folder lists, focused or not; the renamed item takes the focus.
BOOL RenameListedItem(HWND owner, CBrowserFolder& folder, KDAITEM item, const wchar_t* newName, bool* retry);

// The text id of the kind's base name; 0 for a kind that does not exist.
UINT NewFolderBaseName(int kind);
// Makes a folder of the kind (an album kind with its marks and icon) in the root under the first
// free name of its base name, "name (1)" to "name (999)"; the name used, empty when none was made.
std::wstring MakeNewFolder(const std::wstring& root, int kind);
// The folder lists its items again and the one of that name takes the focus.
void FocusNewFolder(CBrowserFolder& folder, const wchar_t* name);

// Makes a new folder of the kind in the open folder (plain folders and offline archive
// folders), under the first free name of the kind's base name, "name (1)" to "name (999)";
// the folder re-reads its items and the new one is selected and focused. `made` receives its
// path.
BOOL CreateNewFolder(HWND owner, CBrowserFolder& folder, BOOL test, int kind, std::wstring* made);

// Opens an item: a folder in this browser; a file with the desktop's default application.
// With fileOnly a folder is not opened (0).
BOOL OpenItem(HWND owner, CBrowserFolder& folder, IKdaItem* item, BOOL fileOnly, BOOL test);
BOOL OpenFocusedItem(HWND owner, CBrowserFolder& folder, BOOL fileOnly, BOOL test);

// Runs a verb of the shell-verb table on the item. In test mode 1 when the verb applies;
// otherwise 1 unless the verb failed with an error.
BOOL ShellExecuteItem(HWND owner, IKdaItem* item, int verb, BOOL test, void* notify);

// Puts the picture of the single selected photo on the clipboard; the clipboard is left as it
// was when the photo cannot be loaded.
BOOL CopyFocusedImage(const CBrowserFolder& folder, BOOL test);
