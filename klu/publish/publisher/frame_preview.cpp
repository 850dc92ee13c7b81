// SPDX-License-Identifier: GPL-3.0-or-later
// The publication's preview: a view of the output document on a window, the photo frames of the
// page it shows mapped into the window, and the frames drawn over each of its drawings (empty
// frames hatched, the highlighted one outlined in red).
#include <algorithm>

#include "kba/orv_device_type.h"
#include "kba/orv_mapper.h"
#include "kba/orv_tool_host.h"
#include "klu/publish/publisher/publish_document.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

constexpr uint32_t kViewModePreview = 3;
constexpr uint32_t kPreviewDrawState = kDrawToolFeedback | kDrawPage;
// The device's kind word: the preview is no interactive screen, and draws text as outlines.
constexpr uint32_t kInteractiveScreen = 0x400;
constexpr uint32_t kTextAsOutlines = 0x200;
constexpr uint32_t kZoomSheet = 0, kZoomPage = 1;
constexpr COLORREF kFrameGrey = RGB(128, 128, 128);
constexpr COLORREF kHighlightRed = RGB(255, 0, 0);

// Two interfaces are of one object when their IUnknowns are the same.
bool SameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  COrvSmartPtr<IUnknown> x, y;
  if (FAILED(a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&x))) ||
      FAILED(b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&y)))) {
    return false;
  }
  return x.get() == y.get();
}

// The view's settings for the preview, while its drawing is paused.
void PreparePreview(IOrvView* view, HWND window) {
  view->Command(kViewPause, nullptr);
  tagDEVICETYPE device{};
  view->GetDeviceType(&device);
  device.kind = (device.kind & ~kInteractiveScreen) | kTextAsOutlines;
  view->SetDeviceType(&device);
  view->SetDrawState(kPreviewDrawState);
  view->SetCurrentPage(1);
  RECT client{};
  GetClientRect(window, &client);
  view->SetClient(&client);
  view->Zoom(kZoomSheet, nullptr);
  view->Zoom(kZoomPage, nullptr);
  view->Command(kViewResume, nullptr);
}

}  // namespace

int CPublishDocument::CreatePreviewView(HWND window, IOrvView** view) {
  if (!view) return 0;
  *view = nullptr;
  COrvSmartPtr<IOrvViewServer> server;
  if (!output_ || FAILED(output_->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&server))) || !server ||
      FAILED(server->CreateView(view, window, kViewModePreview)) || !*view) {
    return 0;
  }
  PreparePreview(*view, window);
  return 1;
}

int CPublishDocument::GetFrameCorners(IOrvView* view, int frame, POINT corners[4]) const {
  const PublishFrame* found = FindFrame(frame, nullptr, nullptr);
  COrvSmartPtr<IOrvMapper> mapper;
  if (!found || !view || !corners || FAILED(view->GetDefaultMapper(&mapper)) || !mapper) return 0;
  POINT document[4];
  for (int i = 0; i < 4; ++i) document[i] = {found->corners[2 * i], found->corners[2 * i + 1]};
  return SUCCEEDED(mapper->TransformPoints(document, corners, 4, nullptr, nullptr, 0)) ? 1 : 0;
}

int CPublishDocument::GetFrameBounds(IOrvView* view, int frame, RECT* bounds) const {
  POINT c[4];
  if (!bounds || !GetFrameCorners(view, frame, c)) return 0;
  const auto [left, right] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
  const auto [top, bottom] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
  *bounds = {left, top, right, bottom};
  return 1;
}

int CPublishDocument::FrameRangeOfPage(int page, int* first, int* last) const {
  if (!output_ || !template_ || !first || !last) return 0;
  int before = 0, n = 1;
  for (const PublishPageSlots& slots : pages_) {
    if (n == page) {
      *first = before;
      *last = before + slots.info->count - 1;
      return 1;
    }
    before += slots.info->count;
    ++n;
  }
  // A page beyond the publication's holds no frames.
  *first = before;
  *last = before - 1;
  return 1;
}

int CPublishDocument::GetFrameRange(IOrvView* view, int* first, int* last) const {
  uint32_t page = kViewNoPage;
  if (!view || FAILED(view->GetCurrentPage(&page))) return 0;
  return FrameRangeOfPage(static_cast<int>(page), first, last);
}

void CPublishDocument::DrawFramePlaceholders(IOrvView* view, int page, HDC dc) const {
  int first = 0, last = -1;
  if (!dc || !FrameRangeOfPage(page, &first, &last)) return;
  HPEN grey = CreatePen(PS_SOLID, 1, kFrameGrey);
  HPEN red = CreatePen(PS_SOLID, 2, kHighlightRed);
  HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, kFrameGrey);
  for (int frame = first; frame <= last; ++frame) {
    POINT corners[4];
    if (!GetFrameCorners(view, frame, corners)) break;
    const bool filled = GetPlacedImage(frame, nullptr, nullptr, nullptr) != 0;
    const bool highlighted = frame == highlightedFrame_;
    if (filled && !highlighted) continue;
    SelectObject(dc, highlighted ? red : grey);
    SelectObject(dc, filled ? GetStockObject(NULL_BRUSH) : hatch);
    Polygon(dc, corners, 4);
  }
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  DeleteObject(grey);
  DeleteObject(red);
  DeleteObject(hatch);
}

// After a view of the output document was drawn, its frames go over the drawing.
void CPublishDocument::OnEnginePaint(void* model, IUnknown* document, uint32_t event, void* data) {
  const auto* self = static_cast<const CPublishDocument*>(model);
  const auto* drawn = static_cast<const tagORVTOOLFEEDBACK*>(data);
  if (event != kToolDrawFeedback || !drawn || !drawn->view || !drawn->dc || !SameObject(document, self->output_.get()))
    return;
  uint32_t page = kViewNoPage;
  if (FAILED(drawn->view->GetCurrentPage(&page))) return;
  self->DrawFramePlaceholders(drawn->view, static_cast<int>(page), drawn->dc);
}
