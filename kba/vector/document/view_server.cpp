// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/view_server.h"

#include <algorithm>

#include "kba/engine_services.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/render/paint_server.h"

COrvViewServer::COrvViewServer(CDocUnknown* aggregate)
    : COrvUnknownNested<IOrvViewServer>(aggregate), aggregate_(aggregate) {}

COrvViewServer::~COrvViewServer() {
  // Returns the reference `Views` took; there is none if the paint server was never fetched.
  if (paint_server_) paint_server_->Release();
}

// Fetches the paint server on first use and keeps it with a reference. While the document has no
// data the answer is null and a later call tries again. Callers get a borrowed pointer.
CPaintServer* COrvViewServer::Views() {
  if (!paint_server_ && aggregate_->Data()) {
    paint_server_ = aggregate_->Data()->GetPaintServer();
    if (paint_server_) paint_server_->AddRef();
  }
  return paint_server_;
}

// The results of the calls are not collected: S_OK means that the list was walked, even when it
// was empty.
template <typename Each>
HRESULT COrvViewServer::ForEachView(Each each) {
  CPaintServer* views = Views();
  if (!views) return E_UNEXPECTED;
  // The next node is taken before the call, so that a view may leave the list while it is served.
  for (CStdNode* node = views->GetFirst(); node;) {
    CStdNode* next = views->GetNext(node);
    each(views->ViewOf(node));
    node = next;
  }
  return S_OK;
}

// An empty list answers S_FALSE with both outputs null. The view comes with a reference for the
// caller, while the position is a plain list node without one.
HRESULT COrvViewServer::GetFirstView(CStdNode** position, IOrvView** view) {
  if (!position || !view) return E_INVALIDARG;
  *position = nullptr;
  *view = nullptr;
  CPaintServer* views = Views();
  if (!views) return E_UNEXPECTED;
  *position = views->GetFirst();
  if (!*position) return S_FALSE;
  *view = views->ViewOf(*position);
  (*view)->AddRef();
  return S_OK;
}

// At the end the position becomes null together with S_FALSE, so calling once more with it answers
// E_INVALIDARG.
HRESULT COrvViewServer::GetNextView(CStdNode** position, IOrvView** view) {
  if (!position || !*position || !view) return E_INVALIDARG;
  *view = nullptr;
  CPaintServer* views = Views();
  if (!views) return E_UNEXPECTED;
  // A position that is no node of this list ends the walk rather than leading elsewhere.
  *position = views->ViewOf(*position) ? views->GetNext(*position) : nullptr;
  if (!*position) return S_FALSE;
  *view = views->ViewOf(*position);
  (*view)->AddRef();
  return S_OK;
}

// Lets only the outermost pair of a nested bracket through. Two hands-off commands count 0 to 1
// (passed) and 1 to 2 (held back); two restores count 2 to 1 (held back) and 1 to 0 (passed).
// Pausing has its own count.
bool COrvViewServer::PassesBracket(uint32_t command) {
  switch (command) {
    case kViewHandsOff: return hands_off_++ == 0;
    case kViewPause: return paused_++ == 0;
    // A close without its open is not passed on and leaves the count at 0.
    case kViewRestore: return hands_off_ != 0 && --hands_off_ == 0;
    case kViewResume: return paused_ != 0 && --paused_ == 0;
    default: return true;
  }
}

HRESULT COrvViewServer::CommandAll(IOrvView* sender, uint32_t command, void* data) {
  if (!PassesBracket(command)) return S_OK;
  // Reached just for the outermost open or close, and before the views receive the command. Pause
  // and resume are not reported.
  if (command == kViewHandsOff || command == kViewRestore) aggregate_->ReportViewCommand(command);
  return ForEachView([&](IOrvView* view) {
    if (view != sender) view->Command(command, data);
  });
}

HRESULT COrvViewServer::CreateView(IOrvView** out, HWND window, uint32_t flags) {
  if (out) *out = nullptr;
  if (!out || !window) return E_INVALIDARG;
  CPaintServer* views = Views();
  if (!views) return E_UNEXPECTED;
  IOrvView* view = views->AddPaintOnHWND(window, flags);
  if (!view) return E_OUTOFMEMORY;
  // Quality and draw state are set before the event goes out, so its receivers meet a view that
  // already matches the others' settings.
  view->SetRedrawQuality(KvdGetRedrawQuality());
  view->SetDrawState(draw_state_);
  const tagORVEVENT_VIEW payload{sizeof payload, 1, view};
  aggregate_->ReportToolEvent(kEventViewCreated, &payload);
  *out = view;
  return S_OK;
}

// Each view's own state is modified instead of being replaced by the shared one, so bits that
// differ between views survive. With state 5, setting 2 gives 7, and clearing 4 then gives 3.
HRESULT COrvViewServer::ChangeDrawState(uint32_t (*change)(uint32_t state, uint32_t bits), uint32_t bits) {
  const HRESULT result = ForEachView([&](IOrvView* view) {
    uint32_t state = 0;
    if (SUCCEEDED(view->GetDrawState(&state))) view->SetDrawState(change(state, bits));
  });
  // Updated even when the walk failed for want of a paint server, so that views created later
  // still start with the change.
  draw_state_ = change(draw_state_, bits);
  return result;
}

HRESULT COrvViewServer::SetDrawStateBits(uint32_t bits) {
  return ChangeDrawState([](uint32_t state, uint32_t set) { return state | set; }, bits);
}

HRESULT COrvViewServer::ClearDrawStateBits(uint32_t bits) {
  return ChangeDrawState([](uint32_t state, uint32_t cleared) { return state & ~cleared; }, bits);
}

// The value is not remembered here; `CreateView` takes the engine's quality setting for new views.
HRESULT COrvViewServer::SetRedrawQuality(uint32_t quality) {
  return ForEachView([&](IOrvView* view) {
    view->SetRedrawQuality(quality);
    view->DrawDocument(nullptr);
  });
}

HRESULT COrvViewServer::FindView(HWND window, IOrvView** out) {
  if (out) *out = nullptr;
  if (!window || !out) return E_INVALIDARG;
  const HRESULT walked = ForEachView([&](IOrvView* view) {
    HWND shown = nullptr;
    // The walk cannot be stopped early, so the test on `*out` keeps the first match. The reference
    // is added after the walk.
    if (!*out && SUCCEEDED(view->GetHWND(&shown)) && shown == window) *out = view;
  });
  if (FAILED(walked)) return walked;
  if (!*out) return S_FALSE;
  (*out)->AddRef();
  return S_OK;
}

HRESULT COrvViewServer::InvalidatePage(int32_t page, const RECT* area) {
  RECT normal{};
  if (area) {
    // Corners may come in either order: left 50 and right 10 become 10 and 50.
    normal = {std::min(area->left, area->right), std::min(area->top, area->bottom), std::max(area->left, area->right),
              std::max(area->top, area->bottom)};
  }
  return ForEachView([&](IOrvView* view) {
    uint32_t shown = kViewNoPage;
    // Page -1 addresses every view. Otherwise a view that shows another page, or cannot tell its
    // page, is skipped.
    if (page != -1 && (FAILED(view->GetCurrentPage(&shown)) || shown != static_cast<uint32_t>(page))) return;
    view->DrawDocument(area ? &normal : nullptr);
  });
}

HRESULT COrvViewServer::InvalidateAll() { return InvalidatePage(-1, nullptr); }

HRESULT COrvViewServer::CoreNotifyAll(uint32_t code, void* data) {
  // Unlike `CommandAll`, this counts no brackets and leaves out no sender.
  return ForEachView([&](IOrvView* view) { view->OnCoreNotify(code, data); });
}
