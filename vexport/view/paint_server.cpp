// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/paint_server.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/win/process.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/view/paint.h"

namespace vexport::view {

// Keeps the open views of one document in step with it. OInit has to come first, since adding a
// view reads the document's settings. A view enters the list through AddPaint, and the list then
// holds a reference that this destructor releases; the relaying methods walk that list, some of
// them passing over a view given as skip. The listeners handle a deletion in two calls: the notice
// before it notes what is about to vanish, and the notice after it acts on that note.
CPaintServer::~CPaintServer() {
  // The list is emptied before the loop, so a DeletePaint that arrives while a view is leaving
  // finds nothing, returns 0 and can't disturb the iteration.
  const std::vector<CPaint*> views = std::move(views_);
  for (CPaint* view : views) {
    view->SetServer(nullptr);
    view->LeaveDocument();
    view->Release();
  }
}

int32_t CPaintServer::OInit(CKWDoc* document) {
  document_ = document;
  initialised_ = 1;
  return 1;
}

CPaint* CPaintServer::AddPaintOnHWND(HWND window, int32_t, const RECT* client) {
  auto* view = new (std::nothrow) CPaint(window);
  if (view == nullptr) return nullptr;
  // The new view isn't in the list yet, so both loops touch just the older views. These resume
  // before the result is tested, so a failed Setup doesn't leave them stopped.
  for (CPaint* other : views_) other->StopForChange(0);
  const int32_t ready = view->Setup(0, client, document_, 1, nullptr, 0, nullptr, 1);
  for (CPaint* other : views_) other->ResumeAfterChange();
  if (!ready) {
    view->Release();
    return nullptr;
  }
  return AddPaint(view);
}

CPaint* CPaintServer::AddPaint(CPaint* view) {
  const tagDOCSETTINGS& settings = document_->Settings();
  const int32_t mode = document_->GetDisplayMode();
  // The mode is a bit set: 1 puts the grid over the picture, 2 puts it on the paper, and 3 does
  // both, provided the grid is visible.
  if ((mode & 1) && settings.grid_visible) view->SetGridOverPicture(1);
  if ((mode & 2) && settings.grid_visible) view->SetGridOnPaper(1);
  if (settings.page_guides) view->SetFirstGuides(1);
  if (!settings.master_guides) view->SetSecondGuides(0);
  view->SetDeviceQuality(6);
  view->SetServer(this);
  views_.push_back(view);
  return view;
}

int32_t CPaintServer::DeletePaint(CPaint* view) {
  const auto at = std::find(views_.begin(), views_.end(), view);
  if (at == views_.end()) return 0;
  views_.erase(at);
  view->SetServer(nullptr);
  return 1;
}

CPaint* CPaintServer::FindPaint(IOrvaneView2* face) {
  for (CPaint* view : views_)
    if (view->Face() == face) return view;
  return nullptr;
}

// Pairs with RestoreDB, which must be given the same skip; otherwise one view stays stopped and
// another is resumed without having been stopped.
void CPaintServer::HandsOffDB(CPaint* skip, int32_t drop_list) {
  for (CPaint* view : views_)
    if (view != skip) view->StopForChange(drop_list);
}

void CPaintServer::RestoreDB(CPaint* skip) {
  for (CPaint* view : views_)
    if (view != skip) view->ResumeAfterChange();
}

void CPaintServer::RebuildViews() {
  for (CPaint* view : views_) view->RebuildDisplayList();
}

void CPaintServer::PauseOtherViews(int32_t command, CPaint* skip) {
  for (CPaint* view : views_)
    if (view != skip) view->PauseDrawing(command);
}

void CPaintServer::SetOrigin(const POINT* origin) {
  for (CPaint* view : views_) {
    CScrMapper* mapper = nullptr;
    view->GetMapper(&mapper);
    mapper->SetOrigin(origin);
  }
}

void CPaintServer::DisableRedraw() {
  // Calls nest: the first takes the frame bit off the views and later ones just count. After two
  // calls, one EnableRedraw brings the count from 2 to 1 and the bit stays off; the next reaches 0
  // and sets it.
  if (suspension_ == 0)
    for (CPaint* view : views_) view->SetDrawState(view->DrawState() & ~kStateSelectionFrame);
  ++suspension_;
}

void CPaintServer::EnableRedraw() {
  if (--suspension_ == 0)
    for (CPaint* view : views_) view->SetDrawState(view->DrawState() | kStateSelectionFrame);
}

void CPaintServer::InvalidateSelection() {
  CNode* page = document_->GetSelectionPage();
  if (page == nullptr) return;
  const tagBOUNDRECT bounds = document_->Selection().bounds;
  for (CPaint* view : views_) view->InvalidatePage(page, &bounds);
}

// Nonzero stops the views and zero resumes them; ReleaseOtherViews reads its flag the other way
// round.
void CPaintServer::HoldViews(int32_t hold) {
  for (CPaint* view : views_) {
    if (hold) view->StopForChange(0);
    else view->ResumeAfterChange();
  }
}

void CPaintServer::ReleaseOtherViews(int32_t release, CPaint* skip) {
  for (CPaint* view : views_) {
    if (view == skip) continue;
    if (release) view->ResumeAfterChange();
    else view->StopForChange(0);
  }
}

void CPaintServer::UpdateViews(CNode* page, const tagBOUNDRECT* area, CPaint* first) {
  if (first != nullptr) {
    first->InvalidatePage(page, area);
    first->RepaintNow();
    // Blocks the calling thread for 100 milliseconds, after the first view has repainted and
    // before the others are marked.
    Sleep(100);
  }
  for (CPaint* view : views_)
    if (view != first) view->InvalidatePage(page, area);
}

void CPaintLayNotify::RedrawWindow() {
  if (view_->Window() == nullptr) return;
  view_->SetRedrawAll();
  InvalidateRect(view_->Window(), nullptr, FALSE);
}

void CPaintLayNotify::OnLayerDeleting(const char* name) {
  CLayerNotify::OnLayerDeleting(name);
  CNode* layer_node = nullptr;
  pending_ = 0;
  // The layer's content has to be examined before the deletion, so the answer is kept for
  // OnLayerDeleted. An empty layer, or one not found on the shown page, leaves 0 and causes no
  // redraw.
  if (view_->CurrentPage() != nullptr && view_->Document()->FindLayer(view_->CurrentPage(), name, &layer_node) == 1) {
    CKWLayer* layer = LayerOf(layer_node);
    pending_ = layer != nullptr && srvGetCount(layer->GetObjectList()) > 0 ? 1 : 0;
  }
}

void CPaintLayNotify::OnLayerDeleted(const char* name) {
  CLayerNotify::OnLayerDeleted(name);
  if (pending_) RedrawWindow();
  pending_ = 0;
}

void CPaintLayNotify::OnLayerChanged(const char* name, int32_t redraw) {
  CLayerNotify::OnLayerChanged(name, redraw);
  if (redraw) RedrawWindow();
}

void CPaintLayNotify::OnLayerAdded(const char* name) {
  CLayerNotify::OnLayerAdded(name);
  RedrawWindow();
}

void CPaintLayNotify::OnLayerRenamed(const char* old_name, const char* new_name) {
  CLayerNotify::OnLayerRenamed(old_name, new_name);
  RedrawWindow();
}

void CPaintPageNotify::OnPageDeleting(CNode* page) {
  CPageNotify::OnPageDeleting(page);
  if (page != view_->CurrentPage()) return;
  removed_ = 1;
  nodeLockServerForRead(page);
  // The neighbours are read while the page is still linked. Of pages 1, 2 and 3, deleting 2 picks
  // 3 and deleting 3 picks 2; a sole page gives null.
  next_ = nodeGetNext(page) != nullptr ? nodeGetNext(page) : nodeGetPrev(page);
  nodeUnlockServer(page);
}

void CPaintPageNotify::OnPageDeleted(CNode* page) {
  CPageNotify::OnPageDeleted(page);
  // The flag is needed besides next_, which is null both when another page went and when the sole
  // page did.
  if (!removed_) return;
  view_->SetPage(next_);
  view_->InvalidatePage(next_, nullptr);
  next_ = nullptr;
  removed_ = 0;
}

}  // namespace vexport::view
