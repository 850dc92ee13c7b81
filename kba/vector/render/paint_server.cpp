// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/paint_server.h"

#include <atomic>
#include <new>

namespace {

std::atomic<KvdViewMaker> view_maker{nullptr};

// A view's place in the list: the node's data, holding the list's reference of the view.
class CViewEntry final : public CObjBase {
 public:
  explicit CViewEntry(IOrvView* view) : view_(view) { view_->AddRef(); }
  ~CViewEntry() override { view_->Release(); }
  IOrvView* View() const { return view_; }

 private:
  IOrvView* const view_;
};

}  // namespace

void KvdSetViewMaker(KvdViewMaker maker) { view_maker = maker; }

CPaintServer::CPaintServer() : views_(new (std::nothrow) CStdServer) {}

CPaintServer::~CPaintServer() {
  if (views_) views_->Release();
}

IOrvView* CPaintServer::ViewOf(CStdNode* node) const {
  if (!node || node->Server() != views_) return nullptr;
  return static_cast<CViewEntry*>(node->Data())->View();
}

CStdNode* CPaintServer::AddView(IOrvView* view) {
  if (!view || !views_) return nullptr;
  auto* entry = new (std::nothrow) CViewEntry(view);
  if (!entry) return nullptr;
  auto* node = new (std::nothrow) CStdNode(entry);
  if (!node) {
    entry->Release();
    return nullptr;
  }
  // The views already shown stay off the document while the list changes.
  for (CStdNode* other = GetFirst(); other; other = GetNext(other)) ViewOf(other)->Command(kViewHandsOff, nullptr);
  views_->LockForWrite();
  views_->Attach(node, views_->GetLast());
  views_->Unlock();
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
