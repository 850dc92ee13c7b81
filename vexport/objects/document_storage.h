// SPDX-License-Identifier: GPL-3.0-or-later
// The document object's compound-file face: it lays out the storage ("Header", the document's
// own stream, the bitmap store, the text styles, the comment and the preview), owns the stream
// and storage wrappers and the bitmap store, writes and reads the header, and makes the
// document when a storage is begun or read. Every call tells the head of the save/load
// notification chain first, and runs under the face's own lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/persist.h"
#include "platform/com/storage.h"
#include "vexport/model/ole_storage.h"

namespace vexport {

class CBitmapManager;
class CTextStyleManager;
class CDoc_IUnknown;
class CKWDoc;
class COleObj;

// The class a document's storage is marked with.
DEFINE_GUID(CLSID_KelvoVectorDocument, 0xFA176570, 0xAB7E, 0x11CF, 0xB9, 0x2E, 0x00, 0x60, 0x8C, 0xC1, 0xC2, 0x49);

// A protected document refused by the face.
constexpr HRESULT kDocumentProtected = static_cast<HRESULT>(0xE0000202);

class CDoc_IPersistStorage final : public IPersistStorage {
 public:
  explicit CDoc_IPersistStorage(CDoc_IUnknown* owner);
  ~CDoc_IPersistStorage();
  CDoc_IPersistStorage(const CDoc_IPersistStorage&) = delete;
  CDoc_IPersistStorage& operator=(const CDoc_IPersistStorage&) = delete;

  // Forwarded to the document object.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetClassID(CLSID* clsid) override;
  // S_OK while the document is modified.
  HRESULT IsDirty() override;
  HRESULT InitNew(IStorage* storage) override;
  // STG_E_READFAULT for a storage whose header or document cannot be read, or whose load was
  // cancelled through the progress; no document is kept then.
  HRESULT Load(IStorage* storage) override;
  HRESULT Save(IStorage* storage, BOOL same_as_load) override;
  HRESULT SaveCompleted(IStorage* storage) override;
  HRESULT HandsOffStorage() override;

  // The wrappers and the bitmap store; false when one cannot be made or set up.
  bool InitStorage();
  // The document (not counted), null before a storage is begun or read.
  CKWDoc* GetDocument() const { return document_; }
  // The root storage with a reference, or null.
  IStorage* GetRootStorage();
  void SetRefuseProtected(int32_t on) { refuse_protected_ = on; }
  // Releases the document, the wrappers and the store.
  void ReleaseAll();

  // The embedded objects' sub-storages in "OleObjects" (opened, or made when missing): a new
  // one named "OleObj" and the next number, with a reference; E_UNEXPECTED before a storage is
  // begun or read.
  HRESULT CreateOleObjectStorage(IStorage** storage, std::string* name);
  // STG_E_INVALIDPOINTER for a null name.
  HRESULT OpenOleObjectStorage(IStorage** storage, const char* name);
  HRESULT DestroyOleObjectStorage(const char* name);
  // The document's embedded objects (not counted), loaded after the document and saved with it.
  void RegisterOleObject(COleObj* object);
  void UnregisterOleObject(COleObj* object);

 private:
  // The streams of the layout in their order of creation, and how many there are.
  static constexpr int kStreams = 6;
  COleStream* Stream(int index) const { return streams_[index]; }
  // Opens or creates the streams and "Bitmaps" in the root storage in the layout's order; on
  // failure closes what was made.
  HRESULT OpenLayout(COleStorage* root, COleStream* const* streams, COleStorage* bitmaps, bool create);
  void CloseAll();
  // The bitmap store's storage face (not counted).
  IPersistStorage* BitmapFace() const;
  // The text-style store's list read from / written to its stream of the layout.
  HRESULT LoadTextStyles(COleStream* stream);
  HRESULT SaveTextStyles(COleStream* stream);
  // Gives the document both stores.
  void AttachStores(CKWDoc* document);
  // Reads the document from its stream; STG_E_READFAULT when it cannot be read or was cancelled.
  HRESULT ReadDocument();
  HRESULT WriteAll(COleStorage* root, COleStream* const* streams, COleStorage* bitmaps, BOOL same_as_load);
  void TakeDocument(CKWDoc* document);
  // Opens "OleObjects" of the root storage when it is not open; makes it when `create` is set
  // and it is missing.
  HRESULT OpenOleObjects(bool create);
  // Each embedded object opens its sub-storage; STG_E_READFAULT when one is missing.
  HRESULT LoadOleObjects();
  // Each embedded object's sub-storage into "OleObjects" of `root` (made there for a save into
  // another storage), then committed; nothing when the document has no "OleObjects".
  HRESULT SaveOleObjects(COleStorage* root, BOOL same_as_load);

  CDoc_IUnknown* owner_;
  CKWDoc* document_ = nullptr;
  COleStorage* root_ = nullptr;
  COleStream* streams_[kStreams] = {};
  COleStorage* bitmaps_ = nullptr;
  uint32_t next_ole_storage_ = 0;
  COleStorage* ole_objects_storage_ = nullptr;
  std::vector<COleObj*> ole_objects_;
  std::recursive_mutex guard_;
  int32_t refuse_protected_ = 1;
  CBitmapManager* bitmap_store_ = nullptr;
  CTextStyleManager* text_styles_ = nullptr;
};

}  // namespace vexport
