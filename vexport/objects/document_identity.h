// SPDX-License-Identifier: GPL-3.0-or-later
// The COM identity of a document object: its reference count, its place among the module's
// live documents and objects, and its page, layer and save/load notification chains. The
// document's interface faces are reached through its QueryInterface.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/com/storage.h"
#include "platform/com/unknown.h"
#include "vexport/model/document_face.h"
#include "vexport/model/objects_face.h"
#include "vexport/model/view_server_face.h"
#include "vexport/model/notify.h"
#include "vexport/plugins/document_control.h"
#include "vexport/plugins/page_device_mapping.h"
#include "vexport/plugins/plugin_server.h"

namespace vexport {

class CDoc_IPersistStorage;

class CDoc_IUnknown final : public IUnknown, private CModuleObject {
 public:
  // Starts with no reference (the creator adds the first) and enters the list of live
  // documents. `controller` is the aggregating object, null when there is none.
  explicit CDoc_IUnknown(IUnknown* controller);
  CDoc_IUnknown(const CDoc_IUnknown&) = delete;
  CDoc_IUnknown& operator=(const CDoc_IUnknown&) = delete;

  // IUnknown gives the document object itself, IPersistStorage its storage face, the two
  // document ids the document face, the two objects ids the objects face and the view
  // server's id the view server, the two control ids the control face and the device mapping's
  // id the mapping face; every other interface E_NOINTERFACE.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  // The last reference releases the notification chains, then the document leaves the list
  // of live documents and is deleted. 0 without change when no reference is held.
  ULONG Release() override;

  // Each chain holds a reference to its members, newest first.
  void AddPageNotify(CNotify* notify);
  void RemovePageNotify(CNotify* notify);
  void AddLayerNotify(CNotify* notify);
  void RemoveLayerNotify(CNotify* notify);
  void AddSaveLoadNotify(CNotify* notify);
  void RemoveSaveLoadNotify(CNotify* notify);
  // The chains' heads, or null.
  CNotify* GetSaveLoadNotify();
  CNotify* GetLayerNotify();
  CNotify* GetPageNotify();

  // Reads the storage into a document of its own and moves that document's first page into the
  // target's page (into the target's layer when `into_layer` is set), leaving exactly the
  // moved objects selected; with a point the selection's top-left corner is put there. 0 for a
  // null storage, a storage that cannot be read or a target without document or page; else 1.
  int32_t ImportDocumentFromStorage(IStorage* storage, const tagORVPOSITION* target, int32_t into_layer,
                                    const POINT* point, const void* mapping);

  IUnknown* Controller() const { return controller_; }
  // The storage face (not counted); null when it could not be made.
  CDoc_IPersistStorage* Storage() const { return storage_; }

 private:
  ~CDoc_IUnknown();
  void Add(CNotify*& chain, CNotify* notify);
  void Remove(CNotify*& chain, CNotify* notify);
  CNotify* Head(CNotify* const& chain);

  std::atomic<ULONG> references_{0};
  IUnknown* controller_;
  CDoc_IPersistStorage* storage_ = nullptr;
  CDoc_IOrvaneDocument document_face_;
  CDoc_IOrvaneObjects objects_face_;
  COrvaneViewServer view_server_;
  CDoc_IOrvaneControl control_face_;
  CExportToDCMapper device_mapper_;
  std::recursive_mutex guard_;
  CNotify* page_notify_ = nullptr;
  CNotify* layer_notify_ = nullptr;
  CNotify* save_load_notify_ = nullptr;
};

}  // namespace vexport
