// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/operations/item_operations.h"

#include <algorithm>
#include <cwchar>

#include "kba/album.h"
#include "kba/direct_items.h"
#include "kba/folder_api.h"
#include "kba/media_loader.h"
#include "klu/browser/fileops/compare_file_commands.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/browser/fileops/web_site_names.h"
#include "klu/browser/frame/item_file_path.h"
#include "klu/browser/operations/item_rename.h"
#include "klu/browser/operations/shell_verbs.h"
#include "klu/shell/shell_helpers.h"
#include "platform/com/unknown.h"
#include "platform/shell/recycle_bin.h"

namespace {

// Carries out the browser's commands on the items of its folder. Commands on the selection gather
// the file paths into one double-zero-terminated list and pass it to RunFileOperation, while
// commands on a single item mostly work on the object that ItemOf fetches for its node. After a
// rename or a new folder the listing is read again before the focus is set by name. Test calls
// stop after the early checks, so an enabled command can still answer FALSE when it is run.
constexpr uint32_t kItemWithState = 5;
constexpr size_t kTargetChars = MAX_PATH;

// Each path of a double-zero-terminated list.
template <typename Visit>
void ForEachPath(const std::wstring& list, Visit visit) {
  // For "/a", "/bc" and the closing zero the visits start at 0 and 3, and the empty entry at 7
  // ends the loop. Each path needs its zero: without one, find returns npos, and npos + 1 would
  // start again at 0.
  for (size_t at = 0; at < list.size() && list[at]; at = list.find(L'\0', at) + 1) visit(list.c_str() + at);
}

bool HoldsProtectedFolder(const std::wstring& list) {
  bool found = false;
  // Once one path is found to be protected, the rest are not looked up.
  ForEachPath(list, [&](const wchar_t* path) { found = found || kp::shell::IsProtectedFolder(path); });
  return found;
}

BOOL TransferSelection(HWND owner, const CBrowserFolder& folder, BOOL test, const wchar_t* target, int type) {
  if (!folder.HasSelection()) return FALSE;
  if (test) return TRUE;
  // The scan is bounded by kTargetChars, and the terminating zero must fit too, so 259 characters
  // is the longest target accepted.
  if (!target || !target[0] || wcsnlen(target, kTargetChars) >= kTargetChars) return FALSE;
  const std::wstring files = SelectionFileList(folder);
  if (files.empty()) return FALSE;
  std::wstring destinations;
  // FALSE ends the transfer before any file is touched.
  if (!WebSiteDestinations(owner, files.c_str(), target, &destinations)) return FALSE;
  // An empty list means that the files go into `target` itself. Otherwise the list takes the
  // target's place, and the fifth argument changes to TRUE to go with it.
  if (destinations.empty()) return RunFileOperation(owner, target, files.c_str(), type, FALSE, FALSE);
  return RunFileOperation(owner, destinations.c_str(), files.c_str(), type, TRUE, FALSE);
}

// The folder lists its items again at once, so that the item under its new name takes the
// focus (the old name's item went, and the focus with it).
void FocusListedName(CBrowserFolder& folder, const wchar_t* name) {
  folder.GetFolder()->Refresh();
  folder.GetFolder()->CheckForEvents();
  folder.FocusItemByName(name);
}

}  // namespace

UINT NewFolderBaseName(int kind) {
  switch (kind) {
    case kNewPlainFolder: return IDS_NEW_FOLDER_NAME;
    case kNewAlbum: return IDS_NEW_ALBUM_NAME;
    case kNewArchiveFolder: return IDS_NEW_ARCHIVE_NAME;
    case kNewDiscAlbum: return IDS_NEW_DISC_ALBUM_NAME;
    case kNewWebSiteAlbum: return IDS_NEW_WEB_SITE_NAME;
    default: return 0;
  }
}

std::wstring MakeNewFolder(const std::wstring& root, int kind) {
  const UINT baseName = NewFolderBaseName(kind);
  wchar_t name[MAX_PATH] = {};
  // An unknown kind has the base name 0, which is tested first so that nothing is created for it.
  if (!baseName || root.empty() ||
      !KdaUtilCreateNewFolderW(nullptr, root.c_str(), name, LoadText(baseName).c_str(), kind)) {
    return {};
  }
  return name;
}

void FocusNewFolder(CBrowserFolder& folder, const wchar_t* name) { FocusListedName(folder, name); }

kp::ComPtr<IKdaItem> ItemOf(const CBrowserFolder& folder, KDAITEM node) {
  kp::ComPtr<IKdaItem> item;
  // A null node is normal here, for example when no item has the focus. Every failure ends in the
  // same empty pointer, so callers have one thing to check.
  if (!folder.GetFolder() || !node || FAILED(folder.GetFolder()->GetItem(node, item.Put(), kItemWithState))) {
    return {};
  }
  return item;
}

std::wstring SelectionFileList(const CBrowserFolder& folder) {
  std::wstring list;
  for (KDAITEM node : folder.GetItemArray(KDA_LIST_SELECTION_ORDERED)) {
    const std::wstring path = FilePathOf(ItemOf(folder, node).Get());
    // The zero is added as a character and stays inside the string, so the list must be handled by
    // its size and not as one C string. Items without a file path are skipped.
    if (!path.empty()) list += path + L'\0';
  }
  // The closing zero is added only after at least one path, so that empty() still means that there
  // are no files.
  if (!list.empty()) list += L'\0';
  return list;
}

BOOL DeleteSelection(HWND owner, const CBrowserFolder& folder, BOOL test, BOOL permanent) {
  if (!folder.HasSelection()) return FALSE;
  if (test) return TRUE;
  const std::wstring files = SelectionFileList(folder);
  // One protected path stops the whole deletion, including the other selected files. This is
  // checked only in the real call; the test has already answered TRUE.
  if (files.empty() || HoldsProtectedFolder(files)) return FALSE;
  // Files on a volume without a trash are asked about by the delete dialog over the owner, each
  // volume for itself; without an owner nothing is asked, so such files stay where they are.
  return RunFileOperation(owner, nullptr, files.c_str(), permanent ? FileOperationDeletePermanently : FileOperationDelete,
                          FALSE, FALSE);
}

BOOL CopySelectionTo(HWND owner, const CBrowserFolder& folder, BOOL test, const wchar_t* target) {
  return TransferSelection(owner, folder, test, target, FileOperationCopy);
}

BOOL MoveSelectionTo(HWND owner, const CBrowserFolder& folder, BOOL test, const wchar_t* target) {
  return TransferSelection(owner, folder, test, target, FileOperationMove);
}

BOOL CanRenameFocused(const CBrowserFolder& folder) {
  const kp::ComPtr<IKdaItem> item = ItemOf(folder, folder.GetFocusItem());
  // Without a name and with TRUE, Rename is only asked whether it would work. The comparison with
  // S_OK matters because S_FALSE is a success code as well.
  return item && item->Rename(nullptr, TRUE) == S_OK;
}

BOOL RenameFocused(HWND owner, CBrowserFolder& folder, const wchar_t* newName, bool* retry) {
  return RenameListedItem(owner, folder, folder.GetFocusItem(), newName, retry);
}

BOOL RenameListedItem(HWND owner, CBrowserFolder& folder, KDAITEM item, const wchar_t* newName, bool* retry) {
  if (retry) *retry = false;
  BOOL failed = FALSE;
  wchar_t used[MAX_PATH] = {};
  const BOOL renamed = RenameItem(folder.GetFolder(), item, newName, &failed, used, MAX_PATH, owner);
  if (retry) *retry = failed != FALSE;
  // The focus goes by the name that RenameItem wrote to `used`, not by `newName`, so the item is
  // found even if the two differ.
  if (renamed) FocusListedName(folder, used);
  return renamed;
}

BOOL CreateNewFolder(HWND, CBrowserFolder& folder, BOOL test, int kind, std::wstring* made) {
  if (made) made->clear();
  const std::wstring root = folder.GetFolderText();
  // Only plain and archive folders are made here; the album kinds are refused although
  // MakeNewFolder accepts them.
  if ((kind != kNewPlainFolder && kind != kNewArchiveFolder) || root.empty()) return FALSE;
  if (test) return TRUE;
  const std::wstring name = MakeNewFolder(root, kind);
  if (name.empty()) return FALSE;
  // A slash is added only where the root lacks one: "/" and "New" give "/New", "/home" and "New"
  // give "/home/New". The root is known not to be empty, so back() is valid.
  if (made) *made = root + (root.back() == L'/' ? L"" : L"/") + name;
  FocusListedName(folder, name.c_str());
  return TRUE;
}

BOOL OpenItem(HWND owner, CBrowserFolder& folder, IKdaItem* item, BOOL fileOnly, BOOL test) {
  int32_t kind = 0;
  if (!item || FAILED(item->GetKind(&kind))) return FALSE;
  // Files are handled before `fileOnly` is looked at, since that flag only holds back folders.
  if (kind == KDA_KIND_FILE) return ShellExecuteItem(owner, item, kItemVerbDefault, test, folder.GetNotify());
  if (fileOnly || kind != KDA_KIND_FOLDER) return FALSE;
  if (test) return TRUE;
  kp::ComPtr<IKluPath> location;
  if (FAILED(item->GetPath(location.Put())) || !location) return FALSE;
  // The folder itself changes its location, so the caller's view shows another place after this
  // call.
  return folder.OpenPath(0, location.Get(), nullptr);
}

BOOL OpenFocusedItem(HWND owner, CBrowserFolder& folder, BOOL fileOnly, BOOL test) {
  const kp::ComPtr<IKdaItem> item = ItemOf(folder, folder.GetFocusItem());
  return item ? OpenItem(owner, folder, item.Get(), fileOnly, test) : FALSE;
}

BOOL ShellExecuteItem(HWND owner, IKdaItem* item, int verb, BOOL test, void* notify) {
  const HRESULT result = ExecuteItemVerb(owner, item, verb, test, notify);
  // In a test S_FALSE has to count as no, although SUCCEEDED would accept it. In a real run it is
  // not an error and counts as done.
  return test ? result == S_OK : SUCCEEDED(result);
}

BOOL CopyFocusedImage(const CBrowserFolder& folder, BOOL test) {
  if (!folder.IsSingleSelection()) return FALSE;
  KDAITEM node = nullptr;
  KDAPOSITION position = nullptr;
  // Takes the selected item, whatever has the focus. The null position starts the enumeration at
  // the beginning, and with a single selection one call is enough.
  if (folder.GetFolder()->GetNextItem(&node, &position, KDA_LIST_SELECTION) != S_OK) return FALSE;
  const int imageType = KdaFolderGetImageType(folder.GetFolderHandle(), node, nullptr);
  const std::wstring path = FilePathOf(ItemOf(folder, node).Get());
  // Other image types and items without a file path are refused before the test is answered, so
  // the command is disabled for them.
  if ((imageType != 1 && imageType != 2) || path.empty()) return FALSE;
  if (test) return TRUE;
  KdaLoadedImage image{};
  if (!KdaGetFileImageW(nullptr, path.c_str(), &image)) return FALSE;
  // The loaded image belongs to this function and is freed below whether or not the copy
  // succeeded, so the result is kept in a variable first.
  const BOOL copied = KdaCopyToClipboard(&image);
  KdaFreeLoadedImage(&image);
  return copied;
}
