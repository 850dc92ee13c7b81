// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/data_manager.h"

#include <new>

#include "platform/win/process.h"
#include "vexport/model/medium.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"

namespace vexport {

class CDataManager::ItemScope {
 public:
  explicit ItemScope(CDataManager& manager) : server_(manager.items_) {
    std::lock_guard<std::mutex> hold(manager.guard_);
    if (manager.lock_count_ != 0 && manager.owner_ == GetCurrentThreadId()) server_ = nullptr;
    if (server_ != nullptr) server_->LockForWrite();
  }
  ItemScope(const ItemScope&) = delete;
  ItemScope& operator=(const ItemScope&) = delete;
  ~ItemScope() {
    if (server_ != nullptr) server_->Unlock();
  }

 private:
  CStdServer* server_;
};

CDataManager::CDataManager() = default;

CDataManager::~CDataManager() { Done(); }

HRESULT CDataManager::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
  *object = static_cast<IUnknown*>(this);
  AddRef();
  return S_OK;
}

ULONG CDataManager::AddRef() { return ++references_; }

ULONG CDataManager::Release() {
  if (references_ == 0) return 0;
  if (references_ == 1) Done();
  const ULONG count = --references_;
  if (count == 0) delete this;
  return count;
}

HRESULT CDataManager::Init() {
  if (items_ != nullptr) return S_OK;
  items_ = srvCreate(1);
  return items_ != nullptr ? S_OK : E_OUTOFMEMORY;
}

void CDataManager::Done() {
  CStdServer* items = items_;
  items_ = nullptr;
  objRelease(items);
}

void CDataManager::OnItemFreed(uint32_t) {}

CLinkObj* CDataManager::LinkAt(uint32_t index) {
  if (index == 0 || items_ == nullptr) return nullptr;
  return static_cast<CLinkObj*>(nodeGetObject(items_->GetNode(index - 1)));
}

uint32_t CDataManager::IndexOf(CNode* node) {
  const int32_t position = items_->GetAbsIndex(node);
  return position < 0 ? 0 : static_cast<uint32_t>(position) + 1;
}

CNode* CDataManager::FindItem(void* payload) {
  for (CNode* node = items_->GetFirst(); node != nullptr; node = items_->GetNext(node)) {
    auto* link = static_cast<CLinkObj*>(node->Object());
    if (!link->IsUnused() && link->ComparePayload(payload) != 0) return node;
  }
  return nullptr;
}

CNode* CDataManager::FindFreeItem() {
  for (CNode* node = items_->GetFirst(); node != nullptr; node = items_->GetNext(node))
    if (static_cast<CLinkObj*>(node->Object())->IsUnused()) return node;
  return nullptr;
}

bool CDataManager::AddItem(void** payload, uint32_t* index) {
  if (index != nullptr) *index = 0;
  if (payload == nullptr || items_ == nullptr) return false;
  ItemScope scope(*this);
  CNode* node = FindItem(*payload);
  if (node != nullptr) {
    auto* link = static_cast<CLinkObj*>(node->Object());
    link->AddUse();
    if (link->GetPayload() == *payload) *payload = nullptr;
  } else {
    node = AddNewItem(*payload);
    if (node == nullptr) return false;
    *payload = nullptr;
  }
  if (index != nullptr) *index = IndexOf(node);
  return true;
}

CNode* CDataManager::AddNewItem(void* payload) {
  if (items_ == nullptr) return nullptr;
  ItemScope scope(*this);
  if (CNode* node = FindFreeItem()) {
    auto* link = static_cast<CLinkObj*>(node->Object());
    if (link->SetPayload(payload) == 0) return nullptr;
    link->AddUse();
    return node;
  }
  auto* link = static_cast<CLinkObj*>(CreateObjectByType(nullptr, ItemType()));
  if (link == nullptr) return nullptr;
  CNode* node = nodeCreate(link, 0);
  if (node == nullptr) {
    link->Release();
    return nullptr;
  }
  if (link->SetPayload(payload) == 0) {
    // The link refused the payload, which stays the caller's.
    node->Release();
    return nullptr;
  }
  link->AddUse();
  items_->Attach(node, items_->GetLast());
  return node;
}

CNode* CDataManager::AddRefItem(uint32_t index) {
  if (items_ == nullptr) return nullptr;
  ItemScope scope(*this);
  CLinkObj* link = LinkAt(index);
  if (link == nullptr) return nullptr;
  link->AddUse();
  return items_->GetNode(index - 1);
}

bool CDataManager::ReleaseItem(uint32_t index) {
  if (items_ == nullptr) return false;
  ItemScope scope(*this);
  CLinkObj* link = LinkAt(index);
  if (link == nullptr) return false;
  link->ReleaseUse();
  if (link->IsUnused()) OnItemFreed(index);
  Compact();
  return true;
}

void* CDataManager::GetItem(uint32_t index) {
  if (items_ == nullptr) return nullptr;
  ItemScope scope(*this);
  CLinkObj* link = LinkAt(index);
  if (link == nullptr) link = static_cast<CLinkObj*>(nodeGetObject(items_->GetLast()));
  return link != nullptr ? link->GetPayload() : nullptr;
}

void CDataManager::Compact() {
  if (items_ == nullptr) return;
  ItemScope scope(*this);
  for (CNode* node = items_->GetLast(); node != nullptr; node = items_->GetLast()) {
    if (!static_cast<CLinkObj*>(node->Object())->IsUnused()) break;
    items_->Detach(node);
    node->Release();
  }
}

int32_t CDataManager::Lock(int on) {
  std::lock_guard<std::mutex> hold(guard_);
  const DWORD caller = GetCurrentThreadId();
  if (on != 0) {
    if (lock_count_ != 0 && owner_ != caller) return 0;
    if (lock_count_++ == 0) {
      owner_ = caller;
      if (items_ != nullptr) items_->LockForWrite();
    }
    return 1;
  }
  if (lock_count_ == 0 || owner_ != caller) return 0;
  if (--lock_count_ == 0) {
    owner_ = 0;
    if (items_ != nullptr) items_->Unlock();
  }
  return 1;
}

namespace {

// A pack stream over `target` (one reference of its own), or null.
CStream* StreamOver(IStream* target) {
  auto* medium = new (std::nothrow) COleMedium(target);
  if (medium == nullptr) return nullptr;
  auto* stream = new (std::nothrow) CStream(medium);
  medium->Release();
  return stream;
}

HRESULT Judged(int32_t code, uint32_t failed_from) {
  return static_cast<uint32_t>(code) >= failed_from ? E_FAIL : S_OK;
}

}  // namespace

HRESULT SaveItemList(IStream* target, CStdServer* items, uint32_t failed_from) {
  ULARGE_INTEGER empty{};
  if (const HRESULT emptied = target->SetSize(empty); FAILED(emptied)) return emptied;
  CStream* stream = StreamOver(target);
  if (stream == nullptr) return E_OUTOFMEMORY;
  const int32_t result = StreamSaveObjectList(stream, items, 0, 1, 0);
  stream->Release();
  return Judged(result, failed_from);
}

HRESULT LoadItemList(IStream* source, CStdServer* items, uint32_t failed_from) {
  CStream* stream = StreamOver(source);
  if (stream == nullptr) return E_OUTOFMEMORY;
  const int32_t result = StreamLoadObjectList(stream, items, nullptr);
  stream->Release();
  return Judged(result, failed_from);
}

}  // namespace vexport
