// SPDX-License-Identifier: GPL-3.0-or-later
// Vector documents in the preview control. The suite has no page engine yet, so no document
// offers a view: a document record is refused and the page questions answer "unknown" (-1).
#include "klu/viewer/preview_ctrl.h"

BOOL CKluPreviewCtrl::CreateDocumentView() { return FALSE; }

void CKluPreviewCtrl::FitDocumentView() {}

void CKluPreviewCtrl::ReleaseDocument() {}

int CKluPreviewCtrl::GetPageCount() const {
  if (!record || customize->IsLoading()) return -1;
  return record->kind == KDA_LOADED_VECTOR ? -1 : 1;
}

int CKluPreviewCtrl::GetCurrentPage() const {
  if (!record || customize->IsLoading()) return -1;
  return record->kind == KDA_LOADED_VECTOR ? -1 : 1;
}

void CKluPreviewCtrl::SetCurrentPage(int) {}

void CKluPreviewCtrl::SetDeviceFlag(BOOL) {}

void CKluPreviewCtrl::RedrawDocument() {}
