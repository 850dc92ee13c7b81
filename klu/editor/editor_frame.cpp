// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/editor_frame.h"

#include "kba/kim_formats.h"
#include "kba/vector_formats.h"

namespace {

// The module's name in the language module (both editors share it).
constexpr UINT kEditorName = 31743;
// The vector editor's page document in the vector format table.
constexpr UINT kPageDocumentFormat = 1042;

}  // namespace

bool IsVectorDocument(const wchar_t* path) {
  return path != nullptr && *path != L'\0' && KVLGetFormatFileNDAW(path) == kPageDocumentFormat;
}

CKluEditor::CKluEditor() : CRecordingWindow(kEditorName) {}

bool CKluEditor::CanLoad(const wchar_t* path) {
  return path != nullptr && *path != L'\0' && KIMGetFormatFileNDAW(path) != 0;
}

BOOL CKluEditor::LoadPath(const wchar_t* path, CKluBrowser* /*source*/) {
  Record(path);
  m_strFileName = path != nullptr ? path : L"";
  m_bModified = FALSE;
  return TRUE;
}

CKluVectorEditor::CKluVectorEditor() : CRecordingWindow(kEditorName) {}
