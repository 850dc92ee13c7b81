// SPDX-License-Identifier: GPL-3.0-or-later
// The document's shared bitmap store: a data manager whose items are bitmap links, so equal
// images are kept once and counted. Its storage face keeps the item list ("BitmapDB.kvd") and
// one stream per image in use ("Bitmap<index>.BMI", bitmap core format) in the storage the
// document gives it; an image is written the moment it enters the store, so saving only
// rewrites the item list.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "platform/com/persist.h"
#include "platform/com/storage.h"
#include "vexport/model/data_manager.h"

namespace vexport {

class CBitmapManager;

// The store's persistence; its IUnknown is the controlling object's.
class CBitmapManager_IPStg : public IPersistStorage {
 public:
  CBitmapManager_IPStg(IUnknown* controller, CBitmapManager* manager);
  CBitmapManager_IPStg(const CBitmapManager_IPStg&) = delete;
  CBitmapManager_IPStg& operator=(const CBitmapManager_IPStg&) = delete;
  virtual ~CBitmapManager_IPStg();

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  // E_NOTIMPL: the store is part of a document, not an object of its own class.
  HRESULT GetClassID(CLSID* clsid) override;
  // Always S_OK.
  HRESULT IsDirty() override;
  HRESULT InitNew(IStorage* storage) override;
  // The item list, then the image of every item in use; E_UNEXPECTED when the store holds
  // items already. On failure the store is left empty.
  HRESULT Load(IStorage* storage) override;
  // Into another storage, every image stream written so far is copied along.
  HRESULT Save(IStorage* storage, BOOL same_as_load) override;
  HRESULT SaveCompleted(IStorage* storage) override;
  HRESULT HandsOffStorage() override;

  // Writes the image as the stream of item `index` (replacing one of that name); false
  // without a storage or when the stream cannot be made or written.
  bool WriteImage(uint32_t index, HIMAGE image);
  // Removes the stream of item `index`, if there is one.
  void DestroyImage(uint32_t index);

 private:
  // Gives each item in use its image; the first stream that cannot be opened or read fails.
  HRESULT LoadImages();
  void Drop();

  IUnknown* controller_;
  CBitmapManager* manager_;
  IStorage* storage_ = nullptr;
  IStream* list_ = nullptr;
};

class CBitmapManager : public CDataManager {
 public:
  ~CBitmapManager() override;

  // IUnknown as the data manager; IPersistStorage gives the storage face.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  // The item server, then the storage face; E_OUTOFMEMORY when either cannot be made.
  HRESULT Init() override;
  void Done() override;
  // Removes the freed item's image stream.
  void OnItemFreed(uint32_t index) override;

  // 1 when the image is in the store afterwards, with its 1-based index. An equal image
  // already stored takes its place: `image` is deleted and the stored one's index given. A
  // new image is written to its stream at once; when that fails the store is left as it
  // was, the image stays the caller's and the answer is 0.
  int32_t AddBitmap(HIMAGE image, uint32_t* index);

 private:
  CBitmapManager_IPStg* face_ = nullptr;
};

}  // namespace vexport
