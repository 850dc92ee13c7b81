// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/template_select_preview.h"

#include "klu/publish/publisher/publish_document.h"

// Swaps the document that the preview control draws and keeps the publication in step with it.
// Showing a document first stops the previous one, and Stop clears the control before releasing
// the reference that m_record owns.
CKdaIndependentPreview_PTS::~CKdaIndependentPreview_PTS() { Stop(); }

void CKdaIndependentPreview_PTS::Stop() {
  // An empty record returns early, so repeated stops release the reference only once.
  if (m_record.object == nullptr) return;
  previewCtrl.Clear(TRUE, TRUE);
  OnEndDrawing();
  static_cast<IUnknown*>(m_record.object)->Release();
  m_record = {};
}

void CKdaIndependentPreview_PTS::ShowDocument(IUnknown* document) {
  Stop();
  if (document == nullptr) return;
  document->AddRef();
  m_record = {KDA_LOADED_VECTOR, document, 0};
  OnDrawDocument(document);
  if (!previewCtrl.SetImage(&m_record, -1, FALSE)) return;
  previewCtrl.SetDeviceFlag(TRUE);
  previewCtrl.RedrawDocument();
}

void CKdaIndependentPreview_PTS::OnDrawDocument(IUnknown* document) {
  if (m_publication != nullptr) m_publication->SetTemplate(document, -1, -1, -1, -1, -1, -1);
}

void CKdaIndependentPreview_PTS::OnEndDrawing() {
  if (m_publication != nullptr) m_publication->Reset();
}
