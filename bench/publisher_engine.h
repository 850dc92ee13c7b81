// SPDX-License-Identifier: GPL-3.0-or-later
// The print publisher's model as the benchmark programs run it without the application: the
// media services with the context the model reads photos through, the application's texts from
// the language module KLURes.res, and the page engine's module, started for the program's life;
// the photo book's layout; the photos placed by the automatic placement as its page places them (as they are, trimmed to
// their frames, pages added while photos remain); and a publication exported through the page
// engine's PDF writer. The caller starts and stops the support library.
#pragma once

#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/media_context.h"
#include "kba/orv_document.h"
#include "kba/orv_transport.h"
#include "klu/publish/progress/publish_progress.h"
#include "klu/publish/publisher/auto_placement.h"
#include "klu/publish/publisher/publish_document.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "klu/utils/app_media_context.h"
#include "platform/com/com.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"

class PublisherEngine {
 public:
  PublisherEngine() {
    KdaInit();
    context_ = KdaContextCreate_V6W(0, 0);
    SetAppMediaContext(context_);
    texts_ = LoadLibraryW(L"KLURes.res");
    AfxSetResourceHandle(texts_);
    if (context_ && texts_) {
      KgiCreateInstance(CLSID_CKvdModuleInit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &engine_);
    }
  }
  ~PublisherEngine() {
    if (engine_) static_cast<IUnknown*>(engine_)->Release();
    AfxSetResourceHandle(nullptr);
    if (texts_) FreeLibrary(texts_);
    SetAppMediaContext(nullptr);
    if (context_) KdaContextClose(context_);
    KdaDone();
  }
  PublisherEngine(const PublisherEngine&) = delete;
  PublisherEngine& operator=(const PublisherEngine&) = delete;

  bool Ready() const { return engine_ != nullptr; }
  tagKdaContext* Context() const { return context_; }

 private:
  tagKdaContext* context_ = nullptr;
  HMODULE texts_ = nullptr;
  void* engine_ = nullptr;
};

// The photo book's layout on A4 with `border` micrometres all round: four photos a page in two
// columns and two rows, each with its numbered title, every page with its header and footer.
inline bool GenerateBookGrid(CPublishDocument& model, int border) {
  model.SetTextTemplates(L"Holidays, page {PAGE} of {PAGES}", L"Printed {PAGE}", L"Photo {II}", nullptr);
  GridTextStyle band;
  band.faceName = L"Arial";
  band.frameHeight = 4000;
  return model.GenerateGrid(-1, 210000, 297000, border, border, border, border, 2, 2, 5000, 5000, nullptr,
                            {&band, nullptr}, {&band, nullptr}, {&band, nullptr}, {}, nullptr) == 1;
}

// The automatic placement of the photos into the built publication, with a progress window
// that is never shown or cancelled.
inline bool PlaceAutomatically(CPublishDocument& model, const std::vector<std::wstring>& photos) {
  CPublishProgress progress;
  return PlacePhotos(model, photos, kPlaceAsTheyAre, FitModeOfFitting(kFittingTrim), progress) == TRUE;
}

// Every page of the publication into the PDF file.
inline bool ExportPublication(CPublishDocument& model, const std::wstring& pdf) {
  IOrvDocument* output = model.GetOutputDocument();
  void* found = nullptr;
  if (!output || output->QueryInterface(IID_IOrvTransportCore, &found) != S_OK) return false;
  auto* core = static_cast<IOrvTransportCore*>(found);
  const uint32_t ids[] = {304, 305};
  const intptr_t values[] = {1, output->GetPageCount()};
  const HRESULT exported = core->ExportFile(pdf.c_str(), 1, 0, 0, ids, values, 2);
  core->Release();
  return exported == S_OK;
}
