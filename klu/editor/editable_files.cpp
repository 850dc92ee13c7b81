// SPDX-License-Identifier: GPL-3.0-or-later
// What the raster editor edits. The media layer classifies the file; the editor takes its
// stills, its GIFs (examined or not) and its animated GIFs, and only when the layer says the
// suite opens the file itself. The shell's name-only test and the tests on a file, a folder's
// item and a browser item apply the same rule.
#include "kba/media_formats.h"
#include "klu/editor/clipboard_blocks.h"
#include "klu/editor/editor_frame.h"

namespace {

bool IsEditableKind(int kind, DWORD capabilities) {
  if ((capabilities & KDA_CAN_OPEN) == 0) return false;
  return kind == KDA_MEDIA_RASTER || kind == KDA_MEDIA_ANIMATED_GIF || kind == KDA_MEDIA_GIF_UNEXAMINED;
}

// GIF frames are not counted: both answers are taken.
bool IsEditablePath(const wchar_t* path, BOOL mustExist) {
  if (path == nullptr || *path == L'\0') return false;
  DWORD attributes = static_cast<DWORD>(-1);
  DWORD capabilities = 0;
  const int kind = KdaGetImageTypeExW(path, mustExist, &attributes, FALSE, &capabilities);
  return IsEditableKind(kind, capabilities);
}

}  // namespace

bool CanEditFile(const wchar_t* path) { return IsEditablePath(path, TRUE); }

bool CKluEditor::CanLoad(const wchar_t* path) { return IsEditablePath(path, FALSE); }

bool CKluEditorView::IsOpenableFile(const wchar_t* path) { return CanEditFile(path); }

bool CanEditFolderItem(IUnknown* folder, KDAITEM item) {
  uint32_t flags = 0;
  const int kind = folder != nullptr ? KdaFolderGetImageType(folder, item, &flags) : KDA_MEDIA_NONE;
  return IsEditableKind(kind, flags);
}

bool CKluEditorView::IsOpenableFolderItem(IUnknown* folder, KDAITEM item) { return CanEditFolderItem(folder, item); }

bool IsEditableDataItem(IKdaItem* item) {
  wchar_t path[MAX_PATH] = {};
  return item != nullptr && SUCCEEDED(item->GetFilePath(path, MAX_PATH)) && CanEditFile(path);
}

bool IsEditorDataObject(IDataObject* data) { return editor_clipboard::OffersEditorBlocks(data); }
