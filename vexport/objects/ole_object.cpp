// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/ole_object.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/com/com.h"
#include "vexport/model/document.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/ole_storage.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/objects/geometry.h"

namespace vexport {
namespace {

// Keeps an embedded object's sub-storage with its document through loading, saving, copying and
// moving. The name in storage_name_ decides whether the object has a sub-storage at all; storage_
// is merely the open handle and may be null while the name is set. Load reads the name and enrols
// the object with the document's storage face, and LoadFromDocument later opens the sub-storage by
// that name. Enrolment puts a plain pointer to the object in the face's list, so it has to end
// before either side goes away.
const bool kRegistered =
    RegisterObjectClass(kTypeOleObject, []() -> CObjBase* { return new (std::nothrow) COleObj(); });

// A stored block of at most `size` bytes into `field` (the rest zeroed); false for a longer
// block or one the stream does not hold.
bool ReadField(CStream* stream, void* field, uint32_t size) {
  uint32_t length = 0;
  // The length is checked against the field and the stream before a byte is copied: for the
  // 32-byte name 32 passes, and 33 fails with the field untouched.
  if (stream->Read(&length, sizeof length) == 0 || length > size || length > stream->BytesLeft()) return false;
  std::memset(field, 0, size);
  // A zero length counts as success and leaves the field all zero; Read is skipped because its 0
  // would mean failure.
  return length == 0 || stream->Read(field, length) != 0;
}

// What the creation of the embedded object answers for each kind of source.
HRESULT CreateEmbedded(int32_t kind, const void* source, IStorage* storage, IUnknown** object) {
  void** out = reinterpret_cast<void**>(object);
  switch (kind) {
    case COleObj::kFromClass:
      return OleCreate(*static_cast<const CLSID*>(source), IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, storage,
                       out);
    case COleObj::kFromFile: {
      std::wstring name;
      if (source == nullptr || !WideName(static_cast<const char*>(source), name)) return STG_E_INVALIDPOINTER;
      return OleCreateFromFile(CLSID{}, name.c_str(), IID_IUnknown, OLERENDER_DRAW, nullptr, nullptr, storage, out);
    }
    case COleObj::kFromData:
      return OleCreateFromData(static_cast<IDataObject*>(const_cast<void*>(source)), IID_IUnknown, OLERENDER_DRAW,
                               nullptr, nullptr, storage, out);
    default: return E_INVALIDARG;
  }
}

CDoc_IPersistStorage* FaceOf(CKWDoc* document) {
  CDoc_IUnknown* owner = document != nullptr ? document->GetOwner() : nullptr;
  return owner != nullptr ? owner->Storage() : nullptr;
}

}  // namespace

COleObj::~COleObj() {
  // The document's list must not keep a pointer to a destroyed object. After LeaveDocument
  // enrolled_ is null and the face, by then gone, is not called.
  if (enrolled_ != nullptr) enrolled_->UnregisterOleObject(this);
  DropStorage();
}

CDoc_IPersistStorage* COleObj::DocumentFace() const {
  CObjBase* parent = Parent();
  return parent != nullptr && TypeOf(parent) == kTypeDocument ? FaceOf(static_cast<CKWDoc*>(parent)) : nullptr;
}

void COleObj::Enrol() {
  // Load and Create both come here, so an enrolled object returns at once and is not listed twice.
  // Without a document parent enrolled_ stays null, and a later call tries again.
  if (enrolled_ != nullptr) return;
  enrolled_ = DocumentFace();
  if (enrolled_ != nullptr) enrolled_->RegisterOleObject(this);
}

void COleObj::DropStorage() {
  if (storage_ != nullptr) storage_->Release();
  storage_ = nullptr;
}

int32_t COleObj::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CKWObject4P::Load(stream, context)) return result;
  uint32_t had_storage = 0;
  if (!ReadField(stream, storage_name_, sizeof storage_name_) || !ReadField(stream, &format_, sizeof format_))
    return kErrLoadFailed;
  // A stored name may fill all 32 bytes without a terminator, and strlen in Save would then run
  // past the field.
  storage_name_[sizeof storage_name_ - 1] = '\0';
  format_.ptd = nullptr;  // a pointer of the writing process, never followed
  if (stream->Read(&had_storage, sizeof had_storage) == 0) return kErrLoadFailed;
  if (had_storage == 0) storage_name_[0] = '\0';
  // Enrolment comes last, so a load that fails on the fields above does not enter the object in
  // the list.
  Enrol();
  return 0;
}

int32_t COleObj::Save(CStream* stream, SaveContext* context) {
  if (const int32_t result = CKWObject4P::Save(stream, context)) return result;
  // The terminator is stored too: a name of 31 characters makes 32 bytes, the most that ReadField
  // accepts.
  stream->WriteBlock(storage_name_, static_cast<uint32_t>(std::strlen(storage_name_) + 1));
  stream->WriteBlock(&format_, sizeof format_);
  stream->WriteInt(HasStorage() ? 1 : 0);
  return 0;
}

int32_t COleObj::Export(IOrvTransportCore*, void*, const POINT*) { return 1; }

int32_t COleObj::DrawContent(HDC, const view::CMapper*, const RECT*, const view::ShapeContext*, int32_t) { return 1; }

void COleObj::OnDocumentChange(int32_t mode, CKWDoc* from, CKWDoc* to) {
  if (mode == 0) CopyStorageInto(FaceOf(to), nullptr);
  // A move within one document copies nothing, as the sub-storage is already in the right place.
  if (mode == 1 && from != to) CopyStorageInto(FaceOf(to), FaceOf(from));
  CKWObject4P::OnDocumentChange(mode, from, to);
}

void COleObj::CopyStorageInto(CDoc_IPersistStorage* target, CDoc_IPersistStorage* source) {
  if (target == nullptr || !HasStorage()) return;
  IStorage* original = storage_;
  // The extra reference lets both ways of getting the original, the kept handle or one opened by
  // name, end in the same Release below.
  if (original != nullptr) original->AddRef();
  else if (enrolled_ == nullptr || FAILED(enrolled_->OpenOleObjectStorage(&original, storage_name_))) return;
  IStorage* made = nullptr;
  std::string name;
  HRESULT result = target->CreateOleObjectStorage(&made, &name);
  if (SUCCEEDED(result)) result = original->CopyTo(0, nullptr, nullptr, made);
  original->Release();
  if (FAILED(result)) {
    // A failed creation may leave nothing to undo. After a failed copy the new sub-storage is
    // closed first and then destroyed; the object's name, handle and enrolment have not been
    // touched yet.
    if (made != nullptr) {
      made->Release();
      target->DestroyOleObjectStorage(name.c_str());
    }
    return;
  }
  // The old name is saved before the field is overwritten, since a move needs it to destroy the
  // old sub-storage, and the object's own handle on that is released before.
  const std::string old_name = storage_name_;
  DropStorage();
  storage_ = made;
  std::memset(storage_name_, 0, sizeof storage_name_);
  std::memcpy(storage_name_, name.data(), std::min(name.size(), sizeof storage_name_ - 1));
  if (source != nullptr) source->DestroyOleObjectStorage(old_name.c_str());
  if (enrolled_ != target) {
    if (enrolled_ != nullptr) enrolled_->UnregisterOleObject(this);
    enrolled_ = target;
    target->RegisterOleObject(this);
  }
}

void COleObj::Mirror(POINT a, POINT b, const UndoLocation* where) {
  CKWObject4P::Mirror(a, b, where);
  POINT low{}, high{};
  objects::geoBoundingBox(&low, &high, Corners(), 4);
  // Starting again from the low corner restores the corner order too: mirrored corners (10,0),
  // (0,0), (0,5), (10,5) become (0,0), (10,0), (10,5), (0,5).
  const POINT box[4] = {low, {high.x, low.y}, high, {low.x, high.y}};
  SetCorners(box, nullptr);
}

int32_t COleObj::Create(int32_t kind, const void* source, const FORMATETC* format) {
  Enrol();
  if (enrolled_ == nullptr || HasStorage()) return 0;
  IStorage* storage = nullptr;
  std::string name;
  if (FAILED(enrolled_->CreateOleObjectStorage(&storage, &name))) return 0;
  if (format != nullptr) format_ = *format;
  IUnknown* embedded = nullptr;
  CreateEmbedded(kind, source, storage, &embedded);
  // No object server answers here: the new sub-storage goes again and the object stays empty.
  if (embedded != nullptr) embedded->Release();
  storage->Release();
  enrolled_->DestroyOleObjectStorage(name.c_str());
  return 0;
}

int32_t COleObj::LoadFromDocument() {
  // Opening writes straight into storage_, so a handle still held there would lose its Release.
  DropStorage();
  if (!HasStorage()) return 1;  // an object saved without one has nothing to load
  CDoc_IPersistStorage* face = enrolled_ != nullptr ? enrolled_ : DocumentFace();
  if (face == nullptr || FAILED(face->OpenOleObjectStorage(&storage_, storage_name_))) return 0;
  IUnknown* embedded = nullptr;
  // The result is not looked at: the 1 returned below says that the sub-storage was opened, not
  // that an embedded object was loaded.
  OleLoad(storage_, IID_IUnknown, nullptr, reinterpret_cast<void**>(&embedded));
  // Without the object's server it stays unloaded; its sub-storage is kept for the next save.
  if (embedded != nullptr) embedded->Release();
  return 1;
}

HRESULT COleObj::SaveToStorage(IStorage* storage, BOOL same_as_load) {
  if (same_as_load || storage_ == nullptr) return S_OK;
  // Checked after the cases with nothing to copy, so a null storage is an error only when there is
  // something to write.
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  return storage_->CopyTo(0, nullptr, nullptr, storage);
}

HRESULT COleObj::SaveCompleted(int32_t moved) {
  if (moved == 0 || !HasStorage()) return S_OK;
  return LoadFromDocument() != 0 ? S_OK : STG_E_FILENOTFOUND;
}

// Name and enrolment stay, which is what lets SaveCompleted open the sub-storage again.
void COleObj::HandsOffStorage() { DropStorage(); }

void COleObj::LeaveDocument() {
  DropStorage();
  enrolled_ = nullptr;
}

}  // namespace vexport
