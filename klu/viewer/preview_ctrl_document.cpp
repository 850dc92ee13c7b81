// SPDX-License-Identifier: GPL-3.0-or-later
// Vector documents in the preview control: the record's document draws itself through a view
// of the page engine made on the control's window, fitted to the window as a whole page or as
// its drawing, on every page it turns to, and updates the window when it is painted.
#include "klu/viewer/preview_ctrl.h"

#include <utility>

#include "kba/orv_device_type.h"
#include "kba/orv_document.h"
#include "kba/orv_view.h"

namespace {

// The view's device kind: it draws text as outlines, and the frame bit the owner may set.
constexpr uint32_t kDeviceTextAsOutlines = 0x200;
constexpr uint32_t kDeviceFrameFlag = 0x400;
constexpr uint32_t kViewOnWindow = 3;
constexpr uint32_t kZoomWholePage = 1, kZoomDrawing = 4;

// Runs the changes with the view's drawing work paused.
template <typename Changes>
void Paused(IOrvView* view, Changes changes) {
  view->Command(kViewPause, nullptr);
  changes();
  view->Command(kViewResume, nullptr);
}

}  // namespace

BOOL CKluPreviewCtrl::CreateDocumentView() {
  auto* object = static_cast<IUnknown*>(record->object);
  if (object == nullptr || FAILED(object->QueryInterface(IID_IOrvDocument, reinterpret_cast<void**>(&document))) ||
      !document) {
    document = nullptr;
    return FALSE;
  }
  kp::ComPtr<IOrvViewServer> server;
  if (FAILED(document->QueryInterface(IID_IOrvViewServer, server.PutVoid())) || !server ||
      FAILED(server->CreateView(&documentView, m_hWnd, kViewOnWindow)) || !documentView) {
    documentView = nullptr;
    return FALSE;
  }
  Paused(documentView, [this] {
    tagDEVICETYPE device{};
    documentView->GetDeviceType(&device);
    device.kind = (device.kind | kDeviceTextAsOutlines) & ~kDeviceFrameFlag;
    documentView->SetDeviceType(&device);
    documentView->SetDrawState(pageView ? kDrawPage : 0);
    documentView->SetCurrentPage(1);
  });
  FitDocumentView();
  return TRUE;
}

void CKluPreviewCtrl::FitDocumentView() {
  if (!documentView) return;
  Paused(documentView, [this] {
    RECT client{};
    if (m_hWnd) GetClientRect(&client);
    documentView->SetClient(&client);
    documentView->Zoom(0, nullptr);
    documentView->Zoom(FitZoom(), nullptr);
  });
}

uint32_t CKluPreviewCtrl::FitZoom() const { return pageView ? kZoomWholePage : kZoomDrawing; }

void CKluPreviewCtrl::ReleaseDocument() {
  if (documentView) std::exchange(documentView, nullptr)->Release();
  if (document) std::exchange(document, nullptr)->Release();
}

void CKluPreviewCtrl::PaintDocument() {
  if (documentView) documentView->Update(nullptr, nullptr);
}

int CKluPreviewCtrl::GetPageCount() const {
  if (!record || customize->IsLoading()) return -1;
  if (record->kind != KDA_LOADED_VECTOR) return 1;
  return document ? static_cast<int>(document->GetPageCount()) : -1;
}

int CKluPreviewCtrl::GetCurrentPage() const {
  if (!record || customize->IsLoading()) return -1;
  if (record->kind != KDA_LOADED_VECTOR) return 1;
  uint32_t page = 0;
  return documentView && SUCCEEDED(documentView->GetCurrentPage(&page)) ? static_cast<int>(page) : -1;
}

void CKluPreviewCtrl::SetCurrentPage(int page) {
  if (!record || record->kind != KDA_LOADED_VECTOR || !documentView || customize->IsLoading()) return;
  documentView->SetCurrentPage(static_cast<uint32_t>(page));
  // Another page is fitted as the first one was: a control showing whole pages keeps doing so.
  documentView->Zoom(FitZoom(), nullptr);
}

void CKluPreviewCtrl::SetDeviceFlag(BOOL on) {
  if (!record || record->kind != KDA_LOADED_VECTOR || !documentView) return;
  tagDEVICETYPE device{};
  documentView->GetDeviceType(&device);
  device.kind = on ? (device.kind | kDeviceFrameFlag) : (device.kind & ~kDeviceFrameFlag);
  documentView->SetDeviceType(&device);
}

void CKluPreviewCtrl::RedrawDocument() {
  if (documentView) documentView->DrawDocument(nullptr);
}
