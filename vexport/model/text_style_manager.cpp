// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/text_style_manager.h"

#include <new>

#include "vexport/model/text_style.h"
#include "vexport/view/font_checks.h"

namespace vexport {

// Keeps text styles in a shared, counted store and reads and writes its item list through a
// separate stream face. Init makes that face, and Done or the destructor deletes it; in between,
// QueryInterface hands it out for IPersistStream. Load and Save work on the manager's item server
// and hold its lock for the whole list.
HRESULT CTextStyleManager_IPStr::GetClassID(CLSID*) { return E_NOTIMPL; }

HRESULT CTextStyleManager_IPStr::IsDirty() { return E_NOTIMPL; }

HRESULT CTextStyleManager_IPStr::GetSizeMax(ULARGE_INTEGER*) { return E_NOTIMPL; }

HRESULT CTextStyleManager_IPStr::Load(IStream* stream) {
  if (stream == nullptr) return STG_E_INVALIDPOINTER;
  CStdServer* items = manager_->GetServer();
  if (items == nullptr) return E_FAIL;
  items->LockForWrite();
  const HRESULT result = LoadItemList(stream, items, kWarningCodes);
  items->Unlock();
  return result;
}

HRESULT CTextStyleManager_IPStr::Save(IStream* stream, BOOL) {
  if (stream == nullptr) return STG_E_INVALIDPOINTER;
  CStdServer* items = manager_->GetServer();
  if (items == nullptr) return E_FAIL;
  items->LockForRead();
  const HRESULT result = SaveItemList(stream, items, kWarningCodes);
  items->Unlock();
  // Any failure becomes E_FAIL here, while Load passes its result on unchanged.
  return FAILED(result) ? E_FAIL : S_OK;
}

CTextStyleManager::~CTextStyleManager() { delete face_; }

HRESULT CTextStyleManager::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IPersistStream && face_ != nullptr) {
    *object = static_cast<IPersistStream*>(face_);
    // The face forwards AddRef to its controller, so this counts a reference on the controlling
    // object, not on the face.
    face_->AddRef();
    return S_OK;
  }
  return CDataManager::QueryInterface(iid, object);
}

HRESULT CTextStyleManager::Init() {
  if (const HRESULT result = CDataManager::Init(); FAILED(result)) return result;
  face_ = new (std::nothrow) CTextStyleManager_IPStr(Controller(), this);
  if (face_ == nullptr) return E_OUTOFMEMORY;
  SetItemType(kTypeTextStyleLink);
  return S_OK;
}

void CTextStyleManager::Done() {
  CDataManager::Done();
  delete face_;
  face_ = nullptr;
}

int32_t CTextStyleManager::AddStyle(CTextStyle* style, uint32_t* index) {
  if (index != nullptr) *index = 0;
  if (style == nullptr) return 0;
  // Copies the face name into the logical font again, so that ResolveFont starts from the
  // requested face. Only the logical font is passed to it; face_name_ keeps the request.
  style->SetFaceName(style->FaceName());
  view::ResolveFont(&style->LogFont(), nullptr, 0);
  void* payload = style;
  if (!AddItem(&payload, index)) {
    style->Release();
    return 0;
  }
  // An equal style was stored before: the passed one is not kept.
  if (payload != nullptr) static_cast<CTextStyle*>(payload)->Release();
  return 1;
}

CTextStyle* CTextStyleManager::GetStyle(uint32_t index) {
  // Indexes run from 1 to GetCount(); 0 is what AddStyle reports on failure.
  if (index == 0 || index > GetCount()) return nullptr;
  return static_cast<CTextStyle*>(GetItem(index));
}

}  // namespace vexport
