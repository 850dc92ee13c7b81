// SPDX-License-Identifier: GPL-3.0-or-later
// What the user does to a folder of the folder tree through its menu and its keys: the clipboard,
// copying and moving to a chosen folder, deleting, a new folder, opening, adding to the
// favourites, customising and preparing for the catalogue. Every command acts on the target
// item and is enabled by the same rule the menu shows.
#include <cwchar>
#include <string>

#include "kba/drag_drop.h"
#include "kba/album.h"
#include "kba/folder_api.h"
#include "kba/media_events.h"
#include "klu/browser/catalogue/index_folders_dialog.h"
#include "klu/browser/fileops/file_operation_cookie.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/browser/navigator_window.h"
#include "klu/browser/navigators/navigator_tree_base.h"
#include "klu/browser/navigators/shell_navigator.h"
#include "klu/browser/operations/clipboard_operations.h"
#include "klu/browser/operations/shell_verbs.h"
#include "klu/dialogs/copy_move/copy_move_dialog.h"
#include "klu/dialogs/customize_folder/customize_folder_dialog.h"
#include "klu/dialogs/favorites/favorite_add_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/ole.h"
#include "platform/ui/user.h"

namespace {

// IsCommandEnabled, RunCommand and HandlesCommand each switch over these ids, so a new one needs a
// case in all three: left out of HandlesCommand it passes on to the base class, left out of
// IsCommandEnabled it stays disabled and never runs.
enum : UINT {
  kCmdNewFolder = 10416,
  kCmdCopy = 10386,
  kCmdCut = 10391,
  kCmdPaste = 10420,
  kCmdCopyTo = 10387,
  kCmdMoveTo = 10412,
  kCmdRename = 10434,
  kCmdDelete = 10393,
  kCmdDeleteForGood = 10394,
  kCmdAddFavorite = 10355,
  kCmdCustomize = 10390,
  kCmdOpen = 10419,
  kCmdProperties = 10424,
  kCmdAddToCatalogue = 10371,
};

// Texts: a copy or a move the folder's effects forbid.
constexpr UINT kCopyRefused = 30511;
constexpr UINT kMoveRefused = 30512;

// The item object every item of the tree is asked for.
constexpr uint32_t kEntryObjectKind = 5;

// GetKeyState reports a held key in the high bit of its 16-bit result; the low bit is the toggle
// state, so testing the whole value for non-zero would also succeed with the key up.
bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// Puts the data object on the clipboard filled with the folder of the entry.
bool PutFolderOnClipboard(IDataObject* data, IKdaFolder* folder, KDAITEM entry) {
  if (!data || !folder) return false;
  int effects = 0;
  KDAITEM entries[] = {entry};
  // The fill must answer exactly S_OK, so a mere success code such as S_FALSE counts as failure
  // and leaves the clipboard as it was. OleSetClipboard takes its own reference, so callers may
  // release theirs on return. The allowed effects are not used here.
  return KdaFolderFillDataObject(data, folder, entries, 1, &effects) == S_OK && SUCCEEDED(OleSetClipboard(data));
}

}  // namespace

// While an item is drop-highlighted the commands act on it and not on the selected folder, so code
// here must not assume that the target is the folder the browser shows. Null when there is
// neither.
HTREEITEM CKluNavigatorShell::GetTargetItem() const {
  if (const HTREEITEM drop = GetDropHilightItem()) return drop;
  return GetSelectedItem();
}

std::wstring CKluNavigatorShell::FileSystemPathOf(HTREEITEM item) const {
  const kp::ComPtr<IKdaItem> object = TargetObject(item);
  wchar_t path[MAX_PATH] = {};
  if (!object || FAILED(object->GetFilePath(path, MAX_PATH))) return {};
  return path;
}

kp::ComPtr<IKdaItem> CKluNavigatorShell::TargetObject(HTREEITEM item) const {
  kp::ComPtr<IKdaItem> object;
  // Clearing the pointer on failure lets callers test it for null without seeing the result code.
  if (!item || FAILED(GetItemObject(item, object.Put(), 0))) object.Reset();
  return object;
}

// The root fails this test for want of a parent, and a null item fails it too, so callers can pass
// GetTargetItem's answer unchecked.
bool CKluNavigatorShell::HasParentAndIsReal(HTREEITEM item) const {
  return item && GetParentItem(item) && !IsVirtualItem(item);
}

std::wstring CKluNavigatorShell::FileListOf(HTREEITEM item, int* effects) const {
  *effects = 0;
  // The root's record has no entry, so it yields an empty list with the effects at 0, which
  // callers take as nothing to operate on.
  const ItemRecord* record = RecordOf(item);
  IKdaFolder* folder = ParentFolderOf(item);
  if (!record || !record->entry || !folder) return {};
  KDAITEM entries[] = {record->entry};
  // The first call has no buffer and only asks for the length; the second fills a string of that
  // size. The result holds embedded zeros, so pass it on as a whole buffer: copying it through
  // c_str() into another string would cut it at the first zero.
  const size_t size = KdaFolderGenerateFileListW(folder, entries, 1, effects, nullptr, 0);
  if (size == 0) return {};
  std::wstring list(size, L'\0');
  KdaFolderGenerateFileListW(folder, entries, 1, effects, list.data(), list.size());
  return list;
}

// ---- The clipboard ----

bool CKluNavigatorShell::CopyToClipboard() {
  const HTREEITEM target = GetTargetItem();
  const ItemRecord* record = RecordOf(target);
  kp::ComPtr<IDataObject> data;
  // Only the root is refused: unlike a cut, a copy leaves the source alone, so items without a
  // file-system folder are accepted.
  if (!record || !GetParentItem(target) || FAILED(Kda::CreateDataObject(data.Put()))) return false;
  return PutFolderOnClipboard(data.Get(), ParentFolderOf(target), record->entry);
}

bool CKluNavigatorShell::CutToClipboard() {
  const HTREEITEM target = GetTargetItem();
  const ItemRecord* record = RecordOf(target);
  kp::ComPtr<IDataObject> data;
  // The data object of a cut is created with the DeleteCutFiles callback, where a copy uses a
  // plain one. Virtual items are refused, which in the archive mode means every item.
  if (!record || !HasParentAndIsReal(target) ||
      FAILED(Kda::CreateDataObject_FileCut(data.Put(), &DeleteCutFiles))) {
    return false;
  }
  return PutFolderOnClipboard(data.Get(), ParentFolderOf(target), record->entry);
}

bool CKluNavigatorShell::PasteFromClipboard(bool test) {
  const HTREEITEM target = GetTargetItem();
  if (!target || IsVirtualItem(target)) return false;
  const std::wstring path = FileSystemPathOf(target);
  // The test and the real paste take the same route up to this call, so the menu's answer and the
  // command rest on the same checks.
  return !path.empty() && PasteFilesFromClipboard(m_hWnd, path.c_str(), FALSE, test ? TRUE : FALSE);
}

// ---- Copy to, move to, delete ----

void CKluNavigatorShell::CopyOrMoveTo(bool copy) {
  const HTREEITEM target = GetTargetItem();
  // A virtual item may be copied but not moved; the dialog then starts from an empty path when the
  // item has no folder on disk.
  if (!target || !GetParentItem(target) || (!copy && IsVirtualItem(target))) return;
  const std::wstring initial = FileSystemPathOf(target);
  CCopyMoveToDlg dialog(this, copy ? 1 : 0, initial.c_str());
  if (dialog.DoModal() != IDOK) return;
  // The folder ends with two zeros, as the file operation reads its target.
  wchar_t folder[MAX_PATH + 1] = {};
  // At most 259 characters go into the 261 zeroed ones, so even the longest name leaves the last
  // two, at 259 and 260, as the double zero.
  std::wcsncpy(folder, dialog.GetTargetFolder(), MAX_PATH - 1);
  if (!KluPrepareCopyMoveTarget(m_hWnd, folder, FALSE)) return;
  int effects = 0;
  const std::wstring files = FileListOf(target, &effects);
  if (files.empty()) return;
  // The effects are a bit mask filled along with the list. If it holds only DROPEFFECT_COPY (1), a
  // move tests 1 & 2, gets 0 and shows the move refusal, while a copy goes on.
  if (!(effects & (copy ? DROPEFFECT_COPY : DROPEFFECT_MOVE))) {
    AppMessageBox(m_hWnd, LoadTextFilled(copy ? kCopyRefused : kMoveRefused, {files.c_str()}).c_str(), MB_OK, nullptr);
    return;
  }
  RunFileOperation(m_hWnd, folder, files.c_str(), copy ? FileOperationCopy : FileOperationMove, FALSE, FALSE);
}

bool CKluNavigatorShell::DeleteItem(bool test, bool forGood) {
  const HTREEITEM target = GetTargetItem();
  if (!HasParentAndIsReal(target)) return false;
  // The test looks at the item alone and builds no file list, so an enabled delete can still
  // return false below, for instance when the list comes out empty.
  if (test) return true;
  int effects = 0;
  std::wstring files = FileListOf(target, &effects);
  // The list is handed over as a writable buffer, and a zero answer ends the delete before any
  // file operation starts. This check has to stay ahead of RunFileOperation.
  if (files.empty() || RemoveRootPathsFromList(files.data()) == L'\0') return false;
  // A delete has no destination, hence the null folder. When the operation reports failure, the
  // item stays in the tree.
  if (!RunFileOperation(m_hWnd, nullptr, files.c_str(), forGood ? FileOperationDeletePermanently : FileOperationDelete,
                        FALSE, FALSE)) {
    return false;
  }
  CTreeCtrl::DeleteItem(target);
  return true;
}

// ---- New folder, opening ----

bool CKluNavigatorShell::CreateNewFolder(bool test) {
  const HTREEITEM target = GetTargetItem();
  if (!target || IsVirtualItem(target)) return false;
  const std::wstring parent = FileSystemPathOf(target);
  if (parent.empty()) return false;
  if (test) return true;
  wchar_t name[MAX_PATH] = {};
  const std::wstring base = LoadText(kNewFolderName);
  // The base text is only the wish; the name actually given comes back in the buffer, and the path
  // below must be built from that one.
  if (!KdaUtilCreateNewFolderW(m_pContext, parent.c_str(), name, base.c_str(), 0)) return false;
  // The new folder enters the tree before it is looked for.
  KdaCheckForEvents(0);
  wchar_t full[MAX_PATH] = {};
  std::wcsncpy(full, parent.c_str(), MAX_PATH - 1);
  AppendSlash(full, MAX_PATH);
  // The count is the room left without the final zero: with 10 characters already in the buffer,
  // at most 260 - 10 - 1 = 249 are appended.
  std::wcsncat(full, name, MAX_PATH - std::wcslen(full) - 1);
  kp::ComPtr<IKluPath> path;
  // From here on a false result does not mean that nothing happened: the folder already exists on
  // disk and is not removed again, only its renaming did not start.
  if (FAILED(KluCreateShellPathFromPath(full, path.Put()))) return false;
  const HTREEITEM made = FindItemOfPath(path.Get());
  return made && BeginRename(made, false);
}

bool CKluNavigatorShell::InvokeItem(HTREEITEM item, int verb, bool test) {
  kp::ComPtr<IKdaItem> object;
  if (!item || FAILED(GetItemObject(item, object.Put(), kEntryObjectKind)) || !object) return false;
  // Any verb other than kVerbProperties opens the item.
  const int shellVerb = verb == kVerbProperties ? kItemVerbProperties : kItemVerbOpen;
  // The opener answers 1 for a verb that does not apply: the command is not offered then.
  return ExecuteItemVerb(m_hWnd, object.Get(), shellVerb, test ? TRUE : FALSE, m_pNotify) == S_OK;
}

// ---- The command table ----

bool CKluNavigatorShell::IsCommandEnabled(UINT id) {
  const HTREEITEM target = GetTargetItem();
  switch (id) {
    case kCmdNewFolder: return CreateNewFolder(true);
    case kCmdCopy:
    case kCmdCopyTo: return target && GetParentItem(target);
    case kCmdCut:
    case kCmdMoveTo:
    case kCmdDelete:
    case kCmdDeleteForGood: return HasParentAndIsReal(target);
    case kCmdPaste: return PasteFromClipboard(true);
    case kCmdRename: return BeginRename(target, true);
    case kCmdAddFavorite: {
      const ItemRecord* record = RecordOf(target);
      // The root is left out, and so is a folder without a path on disk.
      return record && record->entry && GetParentItem(target) && !FileSystemPathOf(target).empty();
    }
    case kCmdCustomize: return target && !IsVirtualItem(target);
    case kCmdOpen: return InvokeItem(target, kVerbOpen, true);
    case kCmdProperties: return InvokeItem(target, kVerbProperties, true);
    case kCmdAddToCatalogue: {
      const CKluCoordinator* coordinator = GetCoordinator();
      return coordinator && coordinator->GetCacheEnabled() && target && !IsVirtualItem(target);
    }
    default: return false;
  }
}

// Several cases check nothing themselves, and the results of the commands are dropped. OnCmdMsg
// therefore asks IsCommandEnabled first, and any other caller must do the same.
void CKluNavigatorShell::RunCommand(UINT id) {
  const HTREEITEM target = GetTargetItem();
  switch (id) {
    case kCmdNewFolder: CreateNewFolder(false); break;
    case kCmdCopy: CopyToClipboard(); break;
    case kCmdCut: CutToClipboard(); break;
    case kCmdPaste: PasteFromClipboard(false); break;
    case kCmdCopyTo: CopyOrMoveTo(true); break;
    case kCmdMoveTo: CopyOrMoveTo(false); break;
    case kCmdRename: BeginRename(target, false); break;
    // The plain delete becomes a permanent one when Shift is down at this moment; the command
    // below is permanent whatever the keys.
    case kCmdDelete: DeleteItem(false, ShiftHeld()); break;
    case kCmdDeleteForGood: DeleteItem(false, true); break;
    case kCmdAddFavorite: {
      kp::ComPtr<IKluPath> path;
      if (SUCCEEDED(GetItemPath(target, path.Put()))) CFavAddDlg(this, path.Get()).DoModal();
      break;
    }
    case kCmdCustomize: CDlgCustomizeFolder(this, nullptr, FileSystemPathOf(target).c_str()).DoModal(); break;
    case kCmdOpen: InvokeItem(target, kVerbOpen, false); break;
    case kCmdProperties: InvokeItem(target, kVerbProperties, false); break;
    case kCmdAddToCatalogue: {
      kp::ComPtr<IKluPath> path;
      GetItemPath(target, path.Put());
      CCatalogueIndexFoldersDlg(this, path.Get()).DoModal();
      break;
    }
    default: break;
  }
}

// The commands the tree answers. The desktop has no shell menu of its own (ShowShellContextMenu
// answers E_NOTIMPL): that command finds no handler here and the menu greys it.
bool CKluNavigatorShell::HandlesCommand(UINT id) {
  switch (id) {
    case kCmdNewFolder: case kCmdCopy: case kCmdCut: case kCmdPaste: case kCmdCopyTo: case kCmdMoveTo:
    case kCmdRename: case kCmdDelete: case kCmdDeleteForGood: case kCmdAddFavorite: case kCmdCustomize:
    case kCmdOpen: case kCmdProperties: case kCmdAddToCatalogue:
      return true;
    default:
      return false;
  }
}

BOOL CKluNavigatorShell::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The host's browser commands go to the current browser first.
  if (m_pOwner && m_pOwner->RouteBrowserCommand(nID, nCode, pHandlerInfo)) return TRUE;
  // With handler info the framework only asks who would handle the command, so nothing may run;
  // that query goes to the base class.
  if (pHandlerInfo == nullptr && HandlesCommand(nID)) {
    if (nCode == CN_UPDATE_COMMAND_UI && pExtra) {
      static_cast<CCmdUI*>(pExtra)->Enable(IsCommandEnabled(nID) ? TRUE : FALSE);
      return TRUE;
    }
    if (nCode == CN_COMMAND) {
      // The state is checked again because it may have changed since the menu was last updated. A
      // disabled command still returns TRUE, so it ends here and is not offered to the base class.
      if (IsCommandEnabled(nID)) RunCommand(nID);
      return TRUE;
    }
  }
  return CTreeCtrl::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- The context menu ----

// The menu acts on the target: the clicked item when it is not the target already.
void CKluNavigatorShell::OnContextMenu(POINT screen) {
  CKluNavigatorTreeBase::RunContextMenu(*this, screen, GetTargetItem(), [this](POINT at) {
    // The point is stored before the menu is tracked, so a command chosen from it can already read
    // the new value through ContextMenuPoint.
    m_contextPoint = at;
    return CKluNavigatorTreeBase::TrackTreeMenu(*this, kContextMenu, kShellTreeHotkeyContext, 0, at);
  });
}
