// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/view_server_face.h"

#include <vector>

#include "platform/ui/user.h"
#include "vexport/model/document.h"
#include "vexport/model/document_face.h"
#include "vexport/model/objects_face.h"
#include "vexport/model/units.h"
#include "vexport/view/paint.h"
#include "vexport/view/paint_server.h"

namespace vexport {
namespace {

// Serves requests about the document's views by walking the list that the paint server holds. The
// public methods first fetch that server through Views() and answer E_UNEXPECTED without one; the
// three redraw methods then meet in Repaint, which picks the views by the page they show. Areas
// arrive as two corner points and are rearranged here into the views' order of both x values, then
// both y values. The mapper that measured an area travels with it to the view.
view::tagFCRECT AreaOf(const tagORVRECTD& rect) { return {rect.x1, rect.x2, rect.y1, rect.y2}; }

}  // namespace

COrvaneViewServer::~COrvaneViewServer() {
  if (views_ != nullptr) views_->Release();
}

// A null result is not remembered: the next call asks the document again.
view::CPaintServer* COrvaneViewServer::Views() {
  if (views_ == nullptr)
    if (CKWDoc* document = link_.Document()) views_ = document->GetPaintServer();
  return views_;
}

// A null `view` starts at the first view, or at the last when walking backwards. With three views,
// going forward from the third gives index 3, so S_FALSE and a null `out`.
HRESULT COrvaneViewServer::EnumViews(view::IOrvaneView2* view, view::IOrvaneView2** out, int32_t forward) {
  view::CPaintServer* server = Views();
  if (server == nullptr) return E_UNEXPECTED;
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  const std::vector<view::CPaint*>& views = server->Views();
  const auto count = static_cast<int64_t>(views.size());
  // The index is signed so that walking backwards in an empty list can start at -1 and fail the
  // range check below.
  int64_t at = forward ? 0 : count - 1;
  if (view != nullptr) {
    int64_t found = -1;
    for (int64_t i = 0; i < count; ++i)
      if (views[i]->Face() == view) found = i;
    if (found < 0) return E_INVALIDARG;
    at = forward ? found + 1 : found - 1;
  }
  if (at < 0 || at >= count) return S_FALSE;
  *out = views[at]->Face();
  (*out)->AddRef();
  return S_OK;
}

// The server is used unchecked here, so callers test Views() first. The result is that of the last
// view repainted, and S_FALSE also when no view shows the page.
HRESULT COrvaneViewServer::Repaint(view::CScrMapper* mapper, const tagORVRECTD* area, int32_t page, int32_t update,
                                   int32_t erase, int32_t redraw_all) {
  HRESULT result = S_FALSE;
  const view::tagFCRECT user = area != nullptr ? AreaOf(*area) : view::tagFCRECT{};
  for (view::CPaint* view : Views()->Views()) {
    // A view that leaves this at -1 is passed over whenever a page is asked for.
    int32_t shown = -1;
    view->Face()->GetCurrentPage(&shown);
    if (page >= 0 && shown != page) continue;
    result = view->Face()->InvalidateArea(area != nullptr ? mapper : nullptr, area != nullptr ? &user : nullptr, update,
                                          erase, redraw_all);
  }
  return result;
}

HRESULT COrvaneViewServer::InvalidateViews(view::CScrMapper* mapper, const tagORVRECTD* area, int32_t redraw_all,
                                           const void*) {
  if (Views() == nullptr) return E_UNEXPECTED;
  if (area != nullptr && mapper == nullptr) return E_INVALIDARG;
  // The result is dropped: a document without views still answers S_OK.
  Repaint(mapper, area, -1, 0, 0, redraw_all);
  return S_OK;
}

HRESULT COrvaneViewServer::RedrawViews(int32_t selection_only, int32_t update, int32_t erase, int32_t redraw_all) {
  if (Views() == nullptr) return E_UNEXPECTED;
  if (!selection_only) return Repaint(nullptr, nullptr, -1, update, erase, redraw_all);
  IOrvaneDocument2* document = nullptr;
  IOrvaneObjects2* objects = nullptr;
  // Each step runs only while the result is S_OK, and the clean-up below goes by which pointers
  // were filled, so a failure anywhere still releases what was obtained.
  HRESULT result = link_.QueryInterface(IID_IOrvaneDocument2, reinterpret_cast<void**>(&document));
  if (result == S_OK) result = link_.QueryInterface(IID_IOrvaneObjects2, reinterpret_cast<void**>(&objects));
  view::CScrMapper* mapper = nullptr;
  if (result == S_OK) result = document->CreateMapper(&mapper, kUnitMillimetre);
  int32_t page = -1;
  tagORVRECTD bounds{};
  // The bounds are measured with this mapper, and Repaint gets the same one to read them by. The
  // page limits the repaint to views showing the selection's page.
  if (result == S_OK) result = objects->GetSelectionInfo(&page, nullptr, nullptr, mapper, nullptr, &bounds);
  if (result == S_OK) result = Repaint(mapper, &bounds, page, update, erase, redraw_all);
  // A mapper exists only if `document` was obtained, and it goes back before the document is
  // released.
  if (mapper != nullptr) document->FreeMapper(mapper);
  if (objects != nullptr) objects->Release();
  if (document != nullptr) document->Release();
  return result;
}

HRESULT COrvaneViewServer::RedrawPageViews(view::CScrMapper* mapper, const tagORVRECTD* area, int32_t page,
                                           int32_t update, int32_t erase, int32_t redraw_all) {
  if (Views() == nullptr) return E_UNEXPECTED;
  if (area != nullptr && mapper == nullptr) return E_INVALIDARG;
  return Repaint(mapper, area, page, update, erase, redraw_all);
}

HRESULT COrvaneViewServer::NotifyOtherViews(view::IOrvaneView2*, int32_t) {
  // The views take no change codes: there is nothing to pass on.
  return Views() != nullptr ? S_OK : E_UNEXPECTED;
}

HRESULT COrvaneViewServer::CreateView(view::IOrvaneView2** out, HWND window, int32_t reserved) {
  view::CPaintServer* server = Views();
  if (server == nullptr) return E_UNEXPECTED;
  // Cleared before the window is checked, so a null window also leaves a null result.
  if (out != nullptr) *out = nullptr;
  if (out == nullptr || window == nullptr) return E_INVALIDARG;
  RECT client{};
  GetClientRect(window, &client);
  view::CPaint* made = server->AddPaintOnHWND(window, reserved, &client);
  if (made == nullptr) return E_OUTOFMEMORY;
  *out = made->GetViewInterface();
  return S_OK;
}

HRESULT COrvaneViewServer::SetViewFlags(uint32_t bits) {
  view::CPaintServer* server = Views();
  if (server == nullptr) return E_UNEXPECTED;
  // Only the given bits change: state 5 with bits 2 becomes 7, and clearing bits 2 again brings
  // back 5.
  for (view::CPaint* view : server->Views()) view->SetDrawState(view->DrawState() | bits);
  return S_OK;
}

HRESULT COrvaneViewServer::ClearViewFlags(uint32_t bits) {
  view::CPaintServer* server = Views();
  if (server == nullptr) return E_UNEXPECTED;
  for (view::CPaint* view : server->Views()) view->SetDrawState(view->DrawState() & ~bits);
  return S_OK;
}

}  // namespace vexport
