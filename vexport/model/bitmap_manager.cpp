// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/bitmap_manager.h"

#include <cstdio>
#include <new>
#include <string>

#include "kba/kim_depth.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"

namespace vexport {
namespace {

constexpr wchar_t kItemListName[] = L"BitmapDB.kvd";
constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kOpenMode = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

// "Bitmap", the index in decimal, ".BMI"; the characters are all ASCII, so widening each one
// is the code-page conversion.
std::wstring ImageStreamName(uint32_t index) {
  char name[32];
  const int length = std::snprintf(name, sizeof name, "Bitmap%u.BMI", index);
  return std::wstring(name, name + length);
}

HRESULT Rewind(IStream* stream) {
  LARGE_INTEGER start{};
  return stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

template <typename T>
void ReleaseHeld(T*& held) {
  if (held != nullptr) held->Release();
  held = nullptr;
}

// The item list as one compressed block of every node; E_FAIL when it cannot be written.
HRESULT WriteItemList(IStream* target, CStdServer* items) { return SaveItemList(target, items, kNegativeCodes); }

// Reads the item list into the (empty) item server; E_FAIL for a block that cannot be read or
// an item that is not a bitmap link.
HRESULT ReadItemList(IStream* source, CStdServer* items) {
  if (FAILED(LoadItemList(source, items, kNegativeCodes))) return E_FAIL;
  for (CNode* node = items->GetFirst(); node != nullptr; node = items->GetNext(node))
    if (node->Object() == nullptr || node->Object()->GetType() != kTypeLinkBmp) return E_FAIL;
  return S_OK;
}

void ClearItems(CStdServer* items) {
  while (CNode* node = items->GetLast()) {
    items->Detach(node);
    node->Release();
  }
}

}  // namespace

CBitmapManager_IPStg::CBitmapManager_IPStg(IUnknown* controller, CBitmapManager* manager)
    : controller_(controller), manager_(manager) {}

CBitmapManager_IPStg::~CBitmapManager_IPStg() { Drop(); }

HRESULT CBitmapManager_IPStg::QueryInterface(REFIID iid, void** object) {
  return controller_->QueryInterface(iid, object);
}

ULONG CBitmapManager_IPStg::AddRef() { return controller_->AddRef(); }

ULONG CBitmapManager_IPStg::Release() { return controller_->Release(); }

HRESULT CBitmapManager_IPStg::GetClassID(CLSID*) { return E_NOTIMPL; }

HRESULT CBitmapManager_IPStg::IsDirty() { return S_OK; }

void CBitmapManager_IPStg::Drop() {
  ReleaseHeld(list_);
  ReleaseHeld(storage_);
}

HRESULT CBitmapManager_IPStg::InitNew(IStorage* storage) {
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  if (storage_ != nullptr) return E_UNEXPECTED;
  storage_ = storage;
  storage_->AddRef();
  const HRESULT result = storage_->CreateStream(kItemListName, kCreateMode, 0, 0, &list_);
  if (FAILED(result)) Drop();
  return result;
}

HRESULT CBitmapManager_IPStg::Load(IStorage* storage) {
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  CStdServer* items = manager_->GetServer();
  // Items already in the store would shift every stored index.
  if (storage_ != nullptr || items == nullptr || items->GetCount() != 0) return E_UNEXPECTED;
  storage_ = storage;
  storage_->AddRef();
  HRESULT result = storage_->OpenStream(kItemListName, nullptr, kOpenMode, 0, &list_);
  if (SUCCEEDED(result)) result = Rewind(list_);
  if (SUCCEEDED(result)) result = ReadItemList(list_, items);
  if (SUCCEEDED(result)) result = LoadImages();
  if (FAILED(result)) {
    // A store half loaded would hand out images of the wrong items.
    ClearItems(items);
    Drop();
  }
  return result;
}

HRESULT CBitmapManager_IPStg::LoadImages() {
  CStdServer* items = manager_->GetServer();
  HRESULT result = S_OK;
  items->LockForWrite();
  uint32_t index = 1;
  for (CNode* node = items->GetFirst(); node != nullptr && SUCCEEDED(result); node = items->GetNext(node), ++index) {
    auto* link = static_cast<CLinkObj*>(node->Object());
    if (link->IsUnused()) continue;
    IStream* stream = nullptr;
    result = storage_->OpenStream(ImageStreamName(index).c_str(), nullptr, kOpenMode, 0, &stream);
    if (FAILED(result)) break;
    const HIMAGE image = KIMLoadImageOleStream(nullptr, stream, nullptr);
    stream->Release();
    if (image == 0) {
      result = E_FAIL;
    } else if (link->SetPayload(reinterpret_cast<void*>(image)) == 0) {
      KIMDeleteImage(image);
      result = E_FAIL;
    }
  }
  items->Unlock();
  return result;
}

HRESULT CBitmapManager_IPStg::Save(IStorage* storage, BOOL same_as_load) {
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  IStream* target = nullptr;
  HRESULT result = S_OK;
  if (same_as_load) {
    if (list_ == nullptr) return E_UNEXPECTED;
    target = list_;
    target->AddRef();
    result = Rewind(target);
  } else {
    if (storage_ != nullptr) result = storage_->CopyTo(0, nullptr, nullptr, storage);
    if (SUCCEEDED(result)) result = storage->CreateStream(kItemListName, kCreateMode, 0, 0, &target);
  }
  if (SUCCEEDED(result)) result = WriteItemList(target, manager_->GetServer());
  if (target != nullptr) target->Release();
  if (SUCCEEDED(result)) result = storage->Commit(STGC_ONLYIFCURRENT);
  return result;
}

HRESULT CBitmapManager_IPStg::SaveCompleted(IStorage* storage) {
  if (storage == nullptr) return S_OK;
  Drop();
  storage_ = storage;
  storage_->AddRef();
  const HRESULT result = storage_->OpenStream(kItemListName, nullptr, kOpenMode, 0, &list_);
  return FAILED(result) ? result : S_OK;
}

HRESULT CBitmapManager_IPStg::HandsOffStorage() {
  Drop();
  return S_OK;
}

bool CBitmapManager_IPStg::WriteImage(uint32_t index, HIMAGE image) {
  if (storage_ == nullptr) return false;
  IStream* stream = nullptr;
  if (FAILED(storage_->CreateStream(ImageStreamName(index).c_str(), kCreateMode, 0, 0, &stream))) return false;
  const bool written = KIMSaveImageOleStream(image, stream, kKimFormatBMI) != 0;
  stream->Release();
  return written;
}

void CBitmapManager_IPStg::DestroyImage(uint32_t index) {
  if (storage_ != nullptr) storage_->DestroyElement(ImageStreamName(index).c_str());
}

CBitmapManager::~CBitmapManager() { Done(); }

HRESULT CBitmapManager::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (!IsEqualIID(iid, IID_IPersistStorage)) return CDataManager::QueryInterface(iid, object);
  if (face_ == nullptr) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IPersistStorage*>(face_);
  face_->AddRef();
  return S_OK;
}

HRESULT CBitmapManager::Init() {
  if (const HRESULT made = CDataManager::Init(); FAILED(made)) return made;
  if (face_ == nullptr) face_ = new (std::nothrow) CBitmapManager_IPStg(Controller(), this);
  if (face_ == nullptr) return E_OUTOFMEMORY;
  SetItemType(kTypeLinkBmp);
  return S_OK;
}

void CBitmapManager::Done() {
  CDataManager::Done();
  delete face_;
  face_ = nullptr;
}

void CBitmapManager::OnItemFreed(uint32_t index) {
  if (face_ != nullptr) face_->DestroyImage(index);
}

int32_t CBitmapManager::AddBitmap(HIMAGE image, uint32_t* index) {
  if (index != nullptr) *index = 0;
  void* payload = reinterpret_cast<void*>(image);
  uint32_t stored = 0;
  if (image == 0 || face_ == nullptr || !AddItem(&payload, &stored)) return 0;
  if (payload != nullptr) {
    // An equal but different image was stored already.
    KIMDeleteImage(image);
  } else if (!face_->WriteImage(stored, image)) {
    // Undo the add: a new item gives its image back before its use is released, so the
    // release removes the item (and the stream begun) without deleting the caller's image.
    auto* link = static_cast<CLinkObj*>(nodeGetObject(GetServer()->GetNode(stored - 1)));
    if (link->UseCount() == 1) link->TakePayload();
    ReleaseItem(stored);
    return 0;
  }
  if (index != nullptr) *index = stored;
  return 1;
}

}  // namespace vexport
