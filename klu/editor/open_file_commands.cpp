// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/open_file_commands.h"

#include "kba/folder_items.h"
#include "klu/browser/fileops/file_operation_cookie.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/dialogs/copy_move/copy_move_dialog.h"
#include "klu/dialogs/rename/rename_dialog.h"
#include "klu/utils/path_helpers.h"
#include "platform/com/unknown.h"

namespace {

// Checks the path, asks the user where a choice is needed, and hands one file to the browser's
// file operations. Copying and moving take two calls: ChooseCopyMoveTarget gives the folder, and
// the caller passes it to CopyOpenFile or MoveOpenFile. Renaming asks and acts in one call. An
// empty string or FALSE means that the command went no further.
constexpr UINT kRenameCaption = 31336;
// The item's options for the rename dialog: a file item of the path, without its picture.
constexpr int32_t kShellItemOptions = 5;

// The file as the zero-terminated list of one that the file operations take.
std::wstring OneFile(const std::wstring& path) {
  // The added zero and the string's own terminator make two in a row, which end the list: "a.txt"
  // is stored as six characters and read as one name followed by an empty one.
  std::wstring files = path;
  files.push_back(L'\0');
  return files;
}

}  // namespace

std::wstring ChooseCopyMoveTarget(CWnd* owner, bool copy, const std::wstring& path) {
  if (!FileExists(path.c_str())) return {};
  wchar_t folder[MAX_PATH] = {};
  GetFolderOfPath(path.c_str(), folder);
  CCopyMoveToDlg dialog(owner, copy ? 1 : 0, folder);
  if (dialog.DoModal() != IDOK) return {};
  std::wstring target = dialog.GetTargetFolder();
  // The chosen folder is returned only after this preparation succeeds, so a caller needs just the
  // test for an empty string.
  if (!KluPrepareCopyMoveTarget(owner->GetSafeHwnd(), target.c_str(), FALSE)) return {};
  return target;
}

BOOL CopyOpenFile(HWND owner, const std::wstring& path, const std::wstring& folder) {
  return RunFileOperation(owner, folder.c_str(), OneFile(path).c_str(), FileOperationCopy, FALSE, FALSE);
}

BOOL MoveOpenFile(HWND owner, const std::wstring& path, const std::wstring& folder) {
  // The modal variant is used here, unlike for a copy, so the result tells of the finished move
  // and not merely of its start.
  return RunFileOperationModal(owner, folder.c_str(), OneFile(path).c_str(), FileOperationMove, FALSE, FALSE);
}

BOOL DeleteOpenFile(HWND owner, const std::wstring& path, bool forGood) {
  if (!FileExists(path.c_str())) return FALSE;
  const int operation = forGood ? FileOperationDeletePermanently : FileOperationDelete;
  return RunFileOperation(owner, nullptr, OneFile(path).c_str(), operation, FALSE, FALSE);
}

std::wstring RenameOpenFile(CWnd* owner, tagKdaContext* context, const std::wstring& path, const RenameAnswer& answer) {
  if (path.empty()) return {};
  kp::ComPtr<IKdaItem> item;
  // Attach takes over the reference that the create call returns, without adding another, so the
  // Reset below gives it back.
  item.Attach(KdaCreateShellItem(context, path.c_str(), kShellItemOptions));
  if (!item) return {};
  std::wstring renamed;
  if (answer) {
    if (!answer(item.Get(), renamed)) return {};
  } else {
    CRenameDlg dialog(kRenameCaption, item.Get(), owner);
    // Both names are tested for null because building a string from a null pointer is undefined.
    // The path is then copied while the dialog that holds it still exists.
    if (dialog.DoModal() != IDOK || dialog.GetNewName() == nullptr || dialog.GetNewPath() == nullptr) return {};
    renamed = dialog.GetNewPath();
  }
  // The item is let go before the file it stands for changes its name on disk.
  item.Reset();
  // The comparison is exact, so a change of case alone still goes through. A path of 259
  // characters passes and one of 260 does not, as MAX_PATH counts the terminator.
  if (renamed.empty() || renamed == path || renamed.size() >= MAX_PATH) return {};
  // For a rename the target argument is the full new path, not a folder.
  if (!RunFileOperation(owner->GetSafeHwnd(), renamed.c_str(), OneFile(path).c_str(), FileOperationRename, FALSE,
                        FALSE)) {
    return {};
  }
  return renamed;
}
