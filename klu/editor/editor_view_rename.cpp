// SPDX-License-Identifier: GPL-3.0-or-later
// The open file renamed from the editor, and the path the view follows: the outside-change
// check watches the file under its present name, and the folder walk goes on from it.
#include <string>

#include "kba/folder_items.h"
#include "klu/browser/fileops/file_operation_cookie.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/dialogs/rename/rename_dialog.h"
#include "klu/editor/editor_view.h"
#include "klu/shell/shell_helpers.h"
#include "platform/com/unknown.h"

namespace {

constexpr UINT kRenameCaption = 31336;
constexpr int32_t kShellItemOptions = 5;

}  // namespace

void CKluEditorView::SetFilePath(const wchar_t* path) {
  if (path != nullptr && *path != L'\0') {
    filePath_ = path;
    Watch(filePath_.c_str());
  } else {
    filePath_.clear();
    Clear();
  }
  UpdateTitle();
}

void CKluEditorView::OnRenameCommand(UINT) {
  if (filePath_.empty()) return;
  kp::ComPtr<IKdaItem> item;
  item.Attach(KdaCreateShellItem(GetAppMediaContext(), filePath_.c_str(), kShellItemOptions));
  if (!item) return;
  std::wstring renamed;
  if (renameAnswer_) {
    if (!renameAnswer_(item.Get(), renamed)) return;
  } else {
    CRenameDlg dialog(kRenameCaption, item.Get(), this);
    if (dialog.DoModal() != IDOK || dialog.GetNewName() == nullptr || dialog.GetNewPath() == nullptr) return;
    renamed = dialog.GetNewPath();
  }
  item.Reset();
  if (renamed.empty() || renamed == filePath_ || renamed.size() >= MAX_PATH) return;
  std::wstring files = filePath_;
  files.push_back(L'\0');
  if (!RunFileOperation(m_hWnd, renamed.c_str(), files.c_str(), FileOperationRename, FALSE, FALSE)) return;
  SetFilePath(renamed.c_str());
  SetCurrentPath(renamed.c_str());
}
