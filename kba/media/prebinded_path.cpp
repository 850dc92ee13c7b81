// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/prebinded_path.h"

#include <new>

#include "platform/com/unknown.h"

namespace {

class CKluPath_PreBindedItem final : public CKluPath_Base {
 public:
  CKluPath_PreBindedItem(IKluPath* path, int32_t creationFlags, IKdaItem* item)
      : path_(path), creationFlags_(creationFlags), item_(item) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object && IsEqualIID(iid, IID_KluWrappedPath)) {
      *object = kp::ComPtr<IKluPath>(path_).Detach();
      return S_OK;
    }
    return CKluPath_Base::QueryInterface(iid, object);
  }
  HRESULT GetClassID(CLSID* clsid) override { return path_->GetClassID(clsid); }
  HRESULT IsDirty() override { return path_->IsDirty(); }
  HRESULT Load(IStream* stream) override { return path_->Load(stream); }
  HRESULT Save(IStream* stream, BOOL clearDirty) override { return path_->Save(stream, clearDirty); }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override { return path_->GetSizeMax(size); }
  HRESULT GetHash(uint64_t* hash) override { return path_->GetHash(hash); }
  HRESULT IsEqual(IKluPath* other) override { return path_->IsEqual(other); }
  HRESULT GetParent(IKluPath** parent) override { return path_->GetParent(parent); }
  HRESULT BindToObject(tagKdaContext* context, REFIID iid, void** object) override {
    return path_->BindToObject(context, iid, object);
  }

  HRESULT CreateItem(tagKdaContext* context, IKdaItem** item, int32_t creationFlags, IKdaItem* parent) override {
    if (!item) return E_INVALIDARG;
    *item = nullptr;
    if (!item_ || creationFlags != creationFlags_) return path_->CreateItem(context, item, creationFlags, parent);
    if (context) {
      if (const HRESULT hr = item_->AttachContext(context); FAILED(hr)) return hr;
    }
    *item = item_.Detach();
    creationFlags_ = 0;
    return S_OK;
  }

 private:
  kp::ComPtr<IKluPath> path_;
  int32_t creationFlags_;
  kp::ComPtr<IKdaItem> item_;
};

}  // namespace

IKluPath* KluUnwrappedPath(IKluPath* path) {
  kp::ComPtr<IKluPath> inner;
  while (path && SUCCEEDED(path->QueryInterface(IID_KluWrappedPath, inner.PutVoid())) && inner) {
    // The wrapper keeps its own reference on the path it wraps.
    path = inner.Get();
  }
  return path;
}

HRESULT CreatePreBindedItemPath(IKluPath* path, int32_t creationFlags, IKdaItem* item, IKluPath** out) {
  if (out) *out = nullptr;
  if (!path || !item || !out) return E_INVALIDARG;
  auto* made = new (std::nothrow) CKluPath_PreBindedItem(path, creationFlags, item);
  if (!made) return E_OUTOFMEMORY;
  made->AddRef();
  *out = made;
  return S_OK;
}
