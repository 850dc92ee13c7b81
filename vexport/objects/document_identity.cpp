// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/document_identity.h"

#include <new>

#include "vexport/objects/document_storage.h"
#include "vexport/objects/module_registers.h"

namespace vexport {

// Gives a document its COM identity: one reference count, one QueryInterface that hands out the
// storage or one of the member faces, and three notify chains. The faces are built on the
// controller when there is one, otherwise on this object. The document enters the document list
// when it is built and leaves it when it is destroyed. One recursive lock guards the chains and
// the last release, which lets the storage go, frees the chains and only then deletes the object.
CDoc_IUnknown::CDoc_IUnknown(IUnknown* controller)
    : controller_(controller),
      document_face_(controller != nullptr ? controller : this, this),
      objects_face_(controller != nullptr ? controller : this, this),
      view_server_(controller != nullptr ? controller : this, this),
      control_face_(controller != nullptr ? controller : this, this),
      device_mapper_(controller != nullptr ? controller : this) {
  // Lack of memory and a failed InitStorage end the same way, with storage_ null; the object still
  // lives and serves its other interfaces, which is why later uses test the pointer.
  storage_ = new (std::nothrow) CDoc_IPersistStorage(this);
  if (storage_ != nullptr && !storage_->InitStorage()) {
    delete storage_;
    storage_ = nullptr;
  }
  DocListAdd(this);
}

CDoc_IUnknown::~CDoc_IUnknown() {
  delete storage_;
  DocListRemove(this);
}

HRESULT CDoc_IUnknown::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // Each match below casts to the interface before storing, because the caller reads the untyped
  // pointer as exactly that interface and a base may lie at another address than its object.
  const auto is = [&iid](const IID& id) { return IsEqualIID(iid, id) != 0; };
  if (is(IID_IPersistStorage)) {
    *object = storage_ != nullptr ? static_cast<IPersistStorage*>(storage_) : nullptr;
  } else if (is(IID_IOrvaneDocument) || is(IID_IOrvaneDocument2)) {
    *object = static_cast<IOrvaneDocument2*>(&document_face_);
  } else if (is(IID_IOrvaneObjects) || is(IID_IOrvaneObjects2)) {
    *object = static_cast<IOrvaneObjects2*>(&objects_face_);
  } else if (is(IID_IOrvaneViewServer)) {
    *object = static_cast<IOrvaneViewServer*>(&view_server_);
  } else if (is(IID_IOrvaneControl) || is(IID_IOrvaneControl2)) {
    *object = static_cast<IOrvaneControl2*>(&control_face_);
  } else if (is(IID_IExportToDCMapper)) {
    *object = static_cast<IExportToDCMapper*>(&device_mapper_);
  } else {
    *object = is(IID_IUnknown) ? static_cast<IUnknown*>(this) : nullptr;
  }
  // Reached with null for an unknown id and also for IPersistStorage when there is no storage; no
  // reference is added then.
  if (*object == nullptr) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

ULONG CDoc_IUnknown::AddRef() { return ++references_; }

ULONG CDoc_IUnknown::Release() {
  ULONG count = 0;
  {
    // Held across the last-release work and the decrement, so that two threads releasing at
    // once cannot both do that work.
    std::lock_guard<std::recursive_mutex> hold(guard_);
    // A release beyond the last must not wrap the unsigned count round to a huge value.
    if (references_ == 0) return 0;
    // The work is done while the count is still 1, so a balanced AddRef and Release made during it
    // come back to 1 and do not delete the object. The lock is recursive so that such calls on the
    // same thread can enter again.
    if (references_ == 1) {
      // The document goes first: it takes its listeners out of the chains.
      if (storage_ != nullptr) storage_->ReleaseAll();
      page_notify_ = NotifyChainFree(page_notify_);
      layer_notify_ = NotifyChainFree(layer_notify_);
      save_load_notify_ = NotifyChainFree(save_load_notify_);
    }
    count = --references_;
  }
  // Outside the locked block, because deleting the object destroys the lock as well.
  if (count == 0) delete this;
  return count;
}

void CDoc_IUnknown::Add(CNotify*& chain, CNotify* notify) {
  std::lock_guard<std::recursive_mutex> hold(guard_);
  // The chain is a reference to the member, as adding may give it a new head that has to be stored
  // back.
  chain = NotifyChainAdd(chain, notify);
}

void CDoc_IUnknown::Remove(CNotify*& chain, CNotify* notify) {
  std::lock_guard<std::recursive_mutex> hold(guard_);
  chain = NotifyChainRemove(chain, notify);
}

void CDoc_IUnknown::AddPageNotify(CNotify* notify) { Add(page_notify_, notify); }
void CDoc_IUnknown::RemovePageNotify(CNotify* notify) { Remove(page_notify_, notify); }
void CDoc_IUnknown::AddLayerNotify(CNotify* notify) { Add(layer_notify_, notify); }
void CDoc_IUnknown::RemoveLayerNotify(CNotify* notify) { Remove(layer_notify_, notify); }
void CDoc_IUnknown::AddSaveLoadNotify(CNotify* notify) { Add(save_load_notify_, notify); }
void CDoc_IUnknown::RemoveSaveLoadNotify(CNotify* notify) { Remove(save_load_notify_, notify); }

CNotify* CDoc_IUnknown::GetSaveLoadNotify() { return Head(save_load_notify_); }
CNotify* CDoc_IUnknown::GetLayerNotify() { return Head(layer_notify_); }
CNotify* CDoc_IUnknown::GetPageNotify() { return Head(page_notify_); }

CNotify* CDoc_IUnknown::Head(CNotify* const& chain) {
  // Taken because Add, Remove and the last release replace the head under this lock.
  std::lock_guard<std::recursive_mutex> hold(guard_);
  return chain;
}

}  // namespace vexport
