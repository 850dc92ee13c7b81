// SPDX-License-Identifier: GPL-3.0-or-later
// The preview of the template selection page: a stand-alone preview window showing a layout
// document through the preview control. While it shows a document the publication takes that
// document as its template; when it stops, the publication is reset.
#pragma once

#include "kba/media_loader.h"
#include "klu/viewer/preview_wnd.h"

struct IUnknown;
class CPublishDocument;

class CKdaIndependentPreview_PTS : public CKluIndependentPreview {
 public:
  ~CKdaIndependentPreview_PTS() override;

  // Shows the page-engine document (a reference of its own), or nothing for null.
  void ShowDocument(IUnknown* document);
  // The publication that follows what the preview shows; null for none.
  void SetPublication(CPublishDocument* publication) { m_publication = publication; }

 protected:
  // The hooks of drawing a document and of ending the drawing.
  virtual void OnDrawDocument(IUnknown* document);
  virtual void OnEndDrawing();

 private:
  void Stop();

  KdaLoadedImage m_record{};
  CPublishDocument* m_publication = nullptr;
};
