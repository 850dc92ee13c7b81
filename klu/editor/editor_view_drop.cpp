// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped on the view: the first picture of a kind the editor edits opens in place of
// the document shown (which may first ask about its unsaved changes); a drag that brings none
// is refused while it is still over the view. The files are examined once a drag, not at every
// move of the pointer.
#include "klu/editor/editor_view.h"

#include <cwchar>

namespace {

// The first path of a dropped list (each ended by a zero, the list by a second one) that the
// editor opens; null when there is none.
const wchar_t* FirstOpenable(const wchar_t* files) {
  for (const wchar_t* path = files; path != nullptr && *path != L'\0'; path += std::wcslen(path) + 1) {
    if (CKluEditorView::IsOpenableFile(path)) return path;
  }
  return nullptr;
}

}  // namespace

bool CKluEditorView::OpenDroppedFile(const wchar_t* path) {
  if (OpenFile(path) != S_OK) return false;
  WalkFolderOf(path);
  return true;
}

DWORD CKluEditorView::CanAcceptFiles(const wchar_t* files, POINT) {
  if (!dropChecked_) {
    const wchar_t* path = FirstOpenable(files);
    dropPicture_ = path != nullptr ? path : L"";
    dropChecked_ = true;
  }
  return dropPicture_.empty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
}

BOOL CKluEditorView::OnDropFiles(const wchar_t* files, DWORD effect, POINT point) {
  if (CanAcceptFiles(files, point) == DROPEFFECT_NONE || effect == DROPEFFECT_NONE) return FALSE;
  // The drag's state ends with the drop: the path is kept for the opening.
  const std::wstring path = dropPicture_;
  return OpenDroppedFile(path.c_str()) ? TRUE : FALSE;
}
