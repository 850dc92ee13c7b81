// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the control face's paste as one of its formats: the first byte picks
// the format (a document in a compound file, a symbol record, a dropped file list, a DIB, a
// colour record or a metafile picture: mapping mode and extents, then the metafile), the rest is
// its content. The data is asked for in query mode, then pasted
// into a page of a new document; nothing is read outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "kba/drag_drop.h"
#include "platform/com/storage.h"
#include "platform/gdi/metafile.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "vexport/model/document.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/plugins/document_control.h"
#include "vexport/plugins/module_start.h"
#include "vexport/plugins/tests/picture_data.h"

namespace {

HGLOBAL Block(const uint8_t* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (block != nullptr && size != 0) {
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
  }
  return block;
}

// The bytes as a compound file in memory, or null when they are not one.
IStorage* Storage(const uint8_t* data, size_t size) {
  ILockBytes* bytes = nullptr;
  if (CreateILockBytesOnHGlobal(Block(data, size), TRUE, &bytes) != S_OK) return nullptr;
  IStorage* storage = nullptr;
  StgOpenStorageOnILockBytes(bytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage);
  bytes->Release();
  return storage;
}

// The metafile picture of the bytes (mapping mode and extents, then the metafile), or null.
IDataObject* OfferedPicture(const uint8_t* data, size_t size, HMETAFILE* metafile) {
  METAFILEPICT picture{};
  constexpr size_t kMapping = 3 * sizeof(LONG);
  if (size < kMapping) return nullptr;
  std::memcpy(&picture, data, kMapping);
  picture.hMF = *metafile = SetMetaFileBitsEx(static_cast<UINT>(size - kMapping), data + kMapping);
  if (picture.hMF == nullptr) return nullptr;
  auto* offered = new vexport::test::PictureData(picture);
  offered->AddRef();
  return offered;
}

// The data object offering the bytes under the chosen format; null when they cannot be.
IDataObject* Offered(uint8_t choice, const uint8_t* data, size_t size, HMETAFILE* metafile) {
  const vexport::ModuleClipboardFormats& formats = vexport::ClipboardFormats();
  const CLIPFORMAT globals[] = {static_cast<CLIPFORMAT>(formats.table[1]), CF_HDROP, CF_DIB,
                                static_cast<CLIPFORMAT>(formats.table[3])};
  const size_t kinds = std::size(globals) + 2;
  if (choice % kinds == kinds - 1) return OfferedPicture(data, size, metafile);
  STGMEDIUM medium{};
  FORMATETC format{};
  if (choice % kinds == 0) {
    medium.tymed = TYMED_ISTORAGE;
    medium.pstg = Storage(data, size);
    if (medium.pstg == nullptr) return nullptr;
    format = {static_cast<CLIPFORMAT>(formats.table[0]), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
  } else {
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = Block(data, size);
    format = {globals[choice % kinds - 1], nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  }
  IDataObject* object = nullptr;
  if (Kda::CreateDataObject(&object) != S_OK) {
    ReleaseStgMedium(&medium);
    return nullptr;
  }
  if (object->SetData(&format, &medium, TRUE) != S_OK) ReleaseStgMedium(&medium);
  return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexport;
  if (size == 0) return 0;
  HMETAFILE metafile = nullptr;
  IDataObject* offered = Offered(data[0], data + 1, size - 1, &metafile);
  if (offered == nullptr) {
    if (metafile != nullptr) DeleteMetaFile(metafile);
    return 0;
  }
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  IOrvaneControl2* control = nullptr;
  IOrvaneDocument2* document = nullptr;
  owner->QueryInterface(IID_IOrvaneControl2, reinterpret_cast<void**>(&control));
  owner->QueryInterface(IID_IOrvaneDocument2, reinterpret_cast<void**>(&document));
  view::CScrMapper* mapper = nullptr;
  if (control->OpenDocument(nullptr, kOpenNew, nullptr, nullptr, nullptr) == S_OK &&
      document->CreateMapper(&mapper, 1) == S_OK) {
    CKWDoc* kw = owner->Storage()->GetDocument();
    kw->AddPage(nullptr, 0);
    kw->AddPage(nullptr, 0);
    kw->AddLayer("Main", 1, 0, 1, 0, 1);
    control->PasteDataEx(offered, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const tagORVRECTD destination{0, 100, 0, 100};
    const double anchor[2] = {10, 10};
    control->PasteDataEx(offered, 1, "Main", mapper, &destination, anchor, nullptr, nullptr);
    document->FreeMapper(mapper);
  }
  document->Release();
  control->Release();
  owner->Release();
  offered->Release();
  if (metafile != nullptr) DeleteMetaFile(metafile);
  return 0;
}
