// SPDX-License-Identifier: GPL-3.0-or-later
// The open file renamed from the editor, and the path the view follows: the outside-change
// check watches the file under its present name, and the folder walk goes on from it.
#include <string>

#include "klu/editor/editor_view.h"
#include "klu/editor/open_file_commands.h"
#include "klu/shell/shell_helpers.h"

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
  const std::wstring renamed = RenameOpenFile(this, GetAppMediaContext(), filePath_, renameAnswer_);
  if (renamed.empty()) return;
  SetFilePath(renamed.c_str());
  SetCurrentPath(renamed.c_str());
}
