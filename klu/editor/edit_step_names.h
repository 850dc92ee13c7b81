// SPDX-License-Identifier: GPL-3.0-or-later
// The names under which the later tools open, end and record their edits: each is one of the
// document's own operations under another name.
#pragma once

#include "klu/editor/image_document.h"

inline HRESULT BeginStep(CKluImageDocument& document, CKluImageDocument::EditTransaction** edit, int kinds) {
  return document.BeginEdit(edit, kinds);
}
inline HRESULT CommitStep(CKluImageDocument& document, CKluImageDocument::EditTransaction** edit, unsigned titleId) {
  return document.CommitEdit(edit, titleId);
}
inline HRESULT RollbackStep(CKluImageDocument& document, CKluImageDocument::EditTransaction** edit) {
  return document.AbortEdit(edit);
}
inline HRESULT RecordToolStateStep(CKluImageDocument& document, unsigned titleId, int mergeId = -1) {
  return document.RecordToolStep(titleId, mergeId);
}
