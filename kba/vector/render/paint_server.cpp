// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/paint_server.h"

#include "kba/vector/render/paint.h"

#include <atomic>
#include <new>

namespace {

// Wraps views in list nodes, changes the list under its write lock and passes requests on to the
// views in list order. Requests sent through Command reach views of any kind, while those that
// need a CPaint pass over the views PaintOf does not recognise. Hand-offs and restores have to
// pair up, as they do around an insertion in AddView. The installed maker is one value shared by
// all the lists.
std::atomic<KvdViewMaker> view_maker{nullptr};

// A view's place in the list: the node's data, naming the view without holding it.
class CViewEntry final : public CObjBase {
 public:
  explicit CViewEntry(IOrvView* view) : view_(view) {}
  IOrvView* View() const { return view_; }

 private:
  IOrvView* const view_;
};

// The view this module made behind an interface, or null for a view of another kind.
CPaint* PaintOf(IOrvView* view) {
  auto* own = dynamic_cast<CPaint::XOrvView*>(view);
  return own ? own->Owner() : nullptr;
}

}  // namespace

void KvdSetViewMaker(KvdViewMaker maker) { view_maker = maker; }

// If this allocation fails views_ stays null: the list then reads as empty and AddView refuses
// views.
CPaintServer::CPaintServer() : views_(new (std::nothrow) CStdServer) {}

CPaintServer::~CPaintServer() {
  if (views_) views_->Release();
}

IOrvView* CPaintServer::ViewOf(CStdNode* node) const {
  // The cast below relies on this test: a node of this list carries a CViewEntry, while a node of
  // another server may carry anything.
  if (!node || node->Server() != views_) return nullptr;
  return static_cast<CViewEntry*>(node->Data())->View();
}

CStdNode* CPaintServer::AddView(IOrvView* view) {
  if (!view || !views_) return nullptr;
  auto* entry = new (std::nothrow) CViewEntry(view);
  if (!entry) return nullptr;
  auto* node = new (std::nothrow) CStdNode(entry);
  if (!node) {
    // No node took the entry over, so it is released here.
    entry->Release();
    return nullptr;
  }
  // The views already shown stay off the document while the list changes.
  for (CStdNode* other = GetFirst(); other; other = GetNext(other)) ViewOf(other)->Command(kViewHandsOff, nullptr);
  views_->LockForWrite();
  views_->Attach(node, views_->GetLast());
  views_->Unlock();
  // The loop stops at the new node, which stands last and was not handed off. A restore without
  // its hand-off would upset that view's counts.
  for (CStdNode* other = GetFirst(); other != node; other = GetNext(other)) {
    ViewOf(other)->Command(kViewRestore, nullptr);
  }
  return node;
}

HRESULT CPaintServer::RemoveView(IOrvView* view) {
  CStdNode* node = FindPaint(view);
  if (!node) return S_FALSE;
  views_->LockForWrite();
  views_->Detach(node);
  views_->Unlock();
  node->Release();
  return S_OK;
}

IOrvView* CPaintServer::AddPaintOnHWND(HWND window, uint32_t flags) {
  // The maker is read once, so the test and the call below use the same function even if another
  // is installed in between.
  const KvdViewMaker maker = view_maker;
  if (!maker || !window) return nullptr;
  IOrvView* view = maker(document_, window, flags);
  if (!view) return nullptr;
  if (!AddView(view)) {
    view->Release();
    return nullptr;
  }
  return view;
}

CStdNode* CPaintServer::FindPaint(IOrvView* view) const {
  for (CStdNode* node = GetFirst(); node; node = GetNext(node)) {
    if (ViewOf(node) == view) return node;
  }
  return nullptr;
}

CMapper* CPaintServer::MapperOf(IOrvView* view) const {
  // The pointer is just compared until it is found in the list, so a view of another list gives
  // null without being touched.
  CPaint* paint = FindPaint(view) ? PaintOf(view) : nullptr;
  return paint ? paint->GetMapper() : nullptr;
}

int CPaintServer::DeletePaint(CPaint* paint) {
  return paint && RemoveView(&paint->View()) == S_OK ? 1 : 0;
}

template <typename Each>
static void EachPaint(const CPaintServer& views, CPaint* except, Each each) {
  for (CStdNode* node = views.GetFirst(); node; node = views.GetNext(node)) {
    IOrvView* view = views.ViewOf(node);
    if (except && view == &except->View()) continue;
    each(view);
  }
}

void CPaintServer::PauseViews() {
  EachPaint(*this, nullptr, [](IOrvView* view) {
    // The list holds no reference, so one is taken for the length of the call; otherwise a command
    // that dropped the last one would destroy the view while it runs.
    view->AddRef();
    view->Command(kViewPause, nullptr);
    view->Release();
  });
}

void CPaintServer::ResumeViews() {
  EachPaint(*this, nullptr, [](IOrvView* view) {
    view->AddRef();
    view->Command(kViewResume, nullptr);
    view->Release();
  });
}

void CPaintServer::HandsOffDB(CPaint* except) {
  EachPaint(*this, except, [](IOrvView* view) { view->Command(kViewHandsOff, nullptr); });
}

void CPaintServer::RestoreDB(CPaint* except) {
  EachPaint(*this, except, [](IOrvView* view) { view->Command(kViewRestore, nullptr); });
}

void CPaintServer::SetOrigin(const POINT& origin) {
  for (CStdNode* node = GetFirst(); node; node = GetNext(node)) {
    // Views of another kind have no CPaint to reach a mapper through and are passed over.
    if (CPaint* paint = PaintOf(ViewOf(node))) paint->GetMapper()->SetOrigin(&origin);
  }
}
