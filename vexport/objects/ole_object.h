// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded object of another program, placed by four corners. Embedding needs the object
// servers of the programs that made such objects, which this system does not have: creating
// one always fails and leaves nothing behind, and a loaded one never gets its embedded object,
// so it draws and exports nothing. What a document holds of it is kept as it was read: its
// stored form, and its own sub-storage of the document's "OleObjects" storage, which every
// save writes back unchanged.
#pragma once

#include <cstdint>

#include "platform/com/storage.h"
#include "platform/ui/ole.h"
#include "vexport/objects/kw_object_4p.h"

namespace vexport {

class CDoc_IPersistStorage;

constexpr uint32_t kTypeOleObject = 21;

class COleObj : public CKWObject4P {
 public:
  // Where a new embedded object would come from.
  enum Source : int32_t { kFromClass = 1, kFromFile = 2, kFromData = 3 };

  ~COleObj() override;
  uint32_t GetType() override { return kTypeOleObject; }
  // After the corners: the sub-storage's name and the display format, each a 32-bit length
  // (at most 32) and its bytes, then whether the object had a sub-storage. A loaded object
  // enters its document's list of embedded objects.
  int32_t Load(CStream* stream, LoadContext* context) override;
  int32_t Save(CStream* stream, SaveContext* context) override;
  // Without an embedded object there is no picture: nothing is exported (1).
  int32_t Export(IOrvTransportCore* core, void* style_map, const POINT* origin) override;
  // Without a picture nothing is drawn.
  int32_t DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context,
                      int32_t mode) override;
  // A copy in its document (mode 0) gets a sub-storage of its own holding a copy of the
  // original's; an object moved to another document (mode 1) takes its sub-storage along into
  // that document's "OleObjects" and leaves the old one's. Then the base's change.
  void OnDocumentChange(int32_t mode, CKWDoc* from, CKWDoc* to) override;
  // The corners become the upright box of the mirrored ones; the picture is never mirrored.
  void Mirror(POINT a, POINT b, const UndoLocation* where) override;
  void Rotate(POINT, float, const UndoLocation*) override {}
  void Skew(int32_t, const RECT&, const POINT[4], const UndoLocation*) override {}
  void Distort(const POINT[4], const POINT[4], const UndoLocation*) override {}

  // Makes the embedded object in a new sub-storage of the document: `source` is a class id,
  // a narrow file name or an IDataObject by `kind`. No object server exists here, so the
  // result is 0 and the sub-storage is destroyed again.
  int32_t Create(int32_t kind, const void* source, const FORMATETC* format);
  // Opens the object's sub-storage in its document and keeps it: 1, or 0 when it is missing
  // (1 for an object that had none). Its embedded object cannot be loaded here, so the object
  // stays empty.
  int32_t LoadFromDocument();
  // Writes the kept sub-storage: nothing to do into the storage it came from, else copied
  // unchanged into `storage`.
  HRESULT SaveToStorage(IStorage* storage, BOOL same_as_load);
  // After the document moved to another file (`moved`) the sub-storage of the same name is
  // opened there; otherwise the object keeps its own.
  HRESULT SaveCompleted(int32_t moved);
  // Lets go of the sub-storage, as the document lets go of its file.
  void HandsOffStorage();
  // The document's storage face goes away before the object: the object forgets it.
  void LeaveDocument();
  const char* GetStorageName() const { return storage_name_; }
  // Whether the object has a sub-storage of its document.
  bool HasStorage() const { return storage_name_[0] != '\0'; }

 private:
  // The storage face of the document the object is in (not counted), or null.
  CDoc_IPersistStorage* DocumentFace() const;
  void Enrol();
  // The sub-storage copied into a new one of `target`'s document, which the object then holds,
  // names and is listed in; with `source` (a move) the old one is destroyed there. Nothing
  // changes when the copy cannot be made.
  void CopyStorageInto(CDoc_IPersistStorage* target, CDoc_IPersistStorage* source);
  void DropStorage();

  char storage_name_[32] = {};
  FORMATETC format_{};
  IStorage* storage_ = nullptr;
  CDoc_IPersistStorage* enrolled_ = nullptr;
};

static_assert(sizeof(FORMATETC) == 32, "the display format is stored in the 64-bit layout");

}  // namespace vexport
