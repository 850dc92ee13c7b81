// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/document_storage.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "vexport/model/bitmap_manager.h"
#include "vexport/model/document.h"
#include "vexport/model/document_header.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/notify.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/model/storage_helpers.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/ole_object.h"

namespace vexport {
namespace {

// Saves a document object to a structured storage and reads it back through one set of stream and
// storage wrappers. InitNew and Load attach the root wrapper, pass through OpenLayout and end with
// a document in `document_`, to which AttachStores gives the bitmap and text style stores. Save
// sends both its cases through WriteAll, either over the face's own wrappers or over a temporary
// set. SaveCompleted and HandsOffStorage move the wrappers to another storage or let go of it
// while the document stays in memory. InitStorage has to succeed before any of this, and InitNew
// and Load also need the root to be closed.
enum StreamIndex { kComment = 0, kPreview, kHeader, kDocument, kPages, kTextStyles };
const char* const kStreamNames[] = {"Comment.txt", "Preview.bmp", "Header", "Orvane_doc.kvd", "Orvane_pages.kvd",
                                    "TextStyles.kvd"};
// STGM_CREATE replaces an element of the same name, while the open modes below leave it out.
// Structured storage wants STGM_SHARE_EXCLUSIVE for elements opened inside another storage.
constexpr DWORD kCreateStream = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
// Transacted, so changes inside such a storage reach its parent only when it is committed.
constexpr DWORD kCreateBitmaps = kCreateStream | STGM_TRANSACTED;
constexpr DWORD kOpenStream = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kOpenBitmaps = kOpenStream | STGM_TRANSACTED;
constexpr DWORD kOpenOleObjects = kOpenBitmaps;
const char* const kOleObjects = "OleObjects";

// The downcast is unchecked: it relies on the save/load chain holding nothing but CSaveLoadNotify
// objects.
CSaveLoadNotify* ChainHead(CDoc_IUnknown* owner) { return static_cast<CSaveLoadNotify*>(owner->GetSaveLoadNotify()); }

// True when either of the two top bits is set, which is wider than FAILED: 0x80004005 and
// 0x40000000 both count as failures here, 1 does not.
bool Fails(int32_t code) { return (static_cast<uint32_t>(code) & 0xC0000000u) != 0; }

// Empties a stream and puts it at its start.
void Empty(COleStream* stream) {
  if (IStream* raw = stream->GetIStream()) {
    // Without the cut a shorter rewrite would keep the old tail: 600 bytes written over 900 would
    // leave 300 stale ones. SetSize does not move the seek pointer, hence the Rewind that follows.
    raw->SetSize(ULARGE_INTEGER{});
    raw->Release();
  }
  stream->Rewind();
}

// The size in millimetres of a length in document units of 1/25400 inch.
double Millimetres(int32_t from, int32_t to) {
  // Widened before subtracting, so that corners far apart cannot overflow 32 bits; the sign is
  // dropped, so either order of corners will do. From 0 to 210000 gives 210000 * 25.4 / 25400 =
  // 210 mm.
  const int64_t length = static_cast<int64_t>(to) - from;
  return static_cast<double>(length < 0 ? -length : length) * 25.4 / 25400.0;
}

// A carried header text; an empty one is stored as absent, as it was read.
const char* TextOf(const char* text) { return text[0] != '\0' ? text : nullptr; }

// 0 when the index yields no page. WriteAll asks for page 0 alone, so the header's layer count is
// that of the first page, not of the whole document.
uint32_t LayerCountOf(CKWDoc* document, uint32_t index) {
  CKWPage* page = PageOf(document->GetPage(index));
  return page != nullptr ? srvGetCount(page->GetLayerList()) : 0;
}

// A fresh set of the layout's stream wrappers, or false when memory runs out.
bool MakeStreams(COleStream* streams[], int count) {
  // On failure the streams already made stay in the array for the caller to hand to
  // ReleaseStreams, so the array must hold nulls on entry.
  for (int i = 0; i < count; ++i) {
    streams[i] = new (std::nothrow) COleStream();
    if (streams[i] == nullptr) return false;
  }
  return true;
}

// Skips null entries and nulls the rest, so it copes with a half-filled array and with being
// called twice.
void ReleaseStreams(COleStream* streams[], int count) {
  for (int i = 0; i < count; ++i) {
    if (streams[i] != nullptr) streams[i]->Release();
    streams[i] = nullptr;
  }
}

}  // namespace

// The owner is kept as a plain pointer without a reference: references to this face are counted on
// the owner itself, through the forwarding methods below.
CDoc_IPersistStorage::CDoc_IPersistStorage(CDoc_IUnknown* owner) : owner_(owner) {}

CDoc_IPersistStorage::~CDoc_IPersistStorage() { ReleaseAll(); }

HRESULT CDoc_IPersistStorage::QueryInterface(REFIID iid, void** object) { return owner_->QueryInterface(iid, object); }
ULONG CDoc_IPersistStorage::AddRef() { return owner_->AddRef(); }
ULONG CDoc_IPersistStorage::Release() { return owner_->Release(); }

bool CDoc_IPersistStorage::InitStorage() {
  root_ = new (std::nothrow) COleStorage();
  bitmaps_ = new (std::nothrow) COleStorage();
  ole_objects_storage_ = new (std::nothrow) COleStorage();
  if (root_ == nullptr || bitmaps_ == nullptr || ole_objects_storage_ == nullptr || !MakeStreams(streams_, kStreams))
    return false;
  bitmap_store_ = new (std::nothrow) CBitmapManager();
  text_styles_ = new (std::nothrow) CTextStyleManager();
  if (bitmap_store_ == nullptr || text_styles_ == nullptr) return false;
  // The face takes one reference to each store here, and ReleaseAll gives it back.
  bitmap_store_->AddRef();
  text_styles_->AddRef();
  return SUCCEEDED(bitmap_store_->Init()) && SUCCEEDED(text_styles_->Init());
}

// The document is let go first and the stores last, so the face still holds the stores while its
// document goes away. Every member is nulled or emptied because the destructor runs this again
// after an explicit call.
void CDoc_IPersistStorage::ReleaseAll() {
  TakeDocument(nullptr);
  ReleaseStreams(streams_, kStreams);
  objRelease(root_);
  objRelease(bitmaps_);
  objRelease(ole_objects_storage_);
  root_ = bitmaps_ = ole_objects_storage_ = nullptr;
  // Objects still held elsewhere outlive the face.
  for (COleObj* object : ole_objects_) object->LeaveDocument();
  ole_objects_.clear();
  if (bitmap_store_ != nullptr) bitmap_store_->Release();
  if (text_styles_ != nullptr) text_styles_->Release();
  bitmap_store_ = nullptr;
  text_styles_ = nullptr;
}

// Takes over the caller's reference without adding one. The old document is released first, so the
// one already held must not be passed in again.
void CDoc_IPersistStorage::TakeDocument(CKWDoc* document) {
  objRelease(document_);
  document_ = document;
}

IPersistStorage* CDoc_IPersistStorage::BitmapFace() const {
  IPersistStorage* face = nullptr;
  if (bitmap_store_ == nullptr ||
      FAILED(bitmap_store_->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&face))))
    return nullptr;
  face->Release();  // the store holds its face as long as the face is held
  return face;
}

// An empty stream holds no styles (earlier writers left it so): the document then takes its
// default style as a new one does. A stream that cannot be read fails the load.
HRESULT CDoc_IPersistStorage::LoadTextStyles(COleStream* stream) {
  // The position at the end serves as the length. The Rewind after it is needed so that the store
  // reads from the first byte.
  stream->SeekEnd();
  const int32_t size = stream->GetPos();
  stream->Rewind();
  if (size == 0) return S_OK;
  IStream* raw = stream->GetIStream();
  IPersistStream* face = nullptr;
  HRESULT result = raw != nullptr ? text_styles_->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&face))
                                  : STG_E_READFAULT;
  if (SUCCEEDED(result)) {
    result = face->Load(raw);
    face->Release();
  }
  if (raw != nullptr) raw->Release();
  return result;
}

HRESULT CDoc_IPersistStorage::SaveTextStyles(COleStream* stream) {
  IStream* raw = stream->GetIStream();
  IPersistStream* face = nullptr;
  HRESULT result = raw != nullptr ? text_styles_->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&face))
                                  : STG_E_WRITEFAULT;
  if (SUCCEEDED(result)) {
    // FALSE asks the store not to clear its own dirty flag. The document's modified flag is
    // handled separately, at the end of Save.
    result = face->Save(raw, FALSE);
    face->Release();
  }
  if (raw != nullptr) raw->Release();
  return result;
}

// Both InitNew and Load call this before AttachToOwner, so the document has its stores by the time
// it joins its owner.
void CDoc_IPersistStorage::AttachStores(CKWDoc* document) {
  document->SetBitmapManager(bitmap_store_);
  document->SetTextStyleManager(text_styles_);
}

IStorage* CDoc_IPersistStorage::GetRootStorage() { return root_ != nullptr ? root_->GetIStorage() : nullptr; }

HRESULT CDoc_IPersistStorage::GetClassID(CLSID* clsid) {
  if (clsid == nullptr) return E_INVALIDARG;
  *clsid = CLSID_KelvoVectorDocument;
  return S_OK;
}

// S_FALSE is also the answer when there is no document. Both results are success codes, so callers
// must compare with S_OK and not use SUCCEEDED.
HRESULT CDoc_IPersistStorage::IsDirty() { return document_ != nullptr && document_->IsModified() ? S_OK : S_FALSE; }

HRESULT CDoc_IPersistStorage::OpenLayout(COleStorage* root, COleStream* const* streams, COleStorage* bitmaps,
                                         bool create) {
  HRESULT result = S_OK;
  // Stops short of kTextStyles, covering indexes 0 to 4, because "Bitmaps" comes between them and
  // the text styles. The first failure ends the loop and skips the later steps, so opening a
  // storage that lacks one of these elements fails as a whole.
  for (int i = 0; i < kTextStyles && SUCCEEDED(result); ++i)
    result = create ? streams[i]->CreateStream(root, kStreamNames[i], kCreateStream)
                    : streams[i]->OpenStream(root, kStreamNames[i], kOpenStream);
  if (SUCCEEDED(result))
    result = create ? bitmaps->CreateSubStorage("Bitmaps", kCreateBitmaps, root)
                    : bitmaps->OpenSubStorage("Bitmaps", kOpenBitmaps, root);
  if (SUCCEEDED(result))
    result = create ? streams[kTextStyles]->CreateStream(root, kStreamNames[kTextStyles], kCreateStream)
                    : streams[kTextStyles]->OpenStream(root, kStreamNames[kTextStyles], kOpenStream);
  // Only the children are closed; the root stays as it was and is the caller's to close or
  // release.
  if (FAILED(result)) {
    for (int i = 0; i < kStreams; ++i) streams[i]->Close();
    bitmaps->Close();
  }
  return result;
}

// Closes the children before the root they were opened in. The wrappers themselves survive and can
// be attached or opened again.
void CDoc_IPersistStorage::CloseAll() {
  for (COleStream* stream : streams_) stream->Close();
  if (bitmaps_ != nullptr) bitmaps_->Close();
  if (ole_objects_storage_ != nullptr) ole_objects_storage_->Close();
  if (root_ != nullptr) root_->Close();
}

HRESULT CDoc_IPersistStorage::OpenOleObjects(bool create) {
  if (root_ == nullptr || root_->IsOpen() == 0) return E_UNEXPECTED;
  if (ole_objects_storage_->IsOpen() != 0) return S_OK;
  // Opening is tried first, so existing objects are kept. The mode has no STGM_CREATE, so when the
  // open fails for another reason than absence, the creation below does not ask to replace what is
  // there.
  const HRESULT opened = ole_objects_storage_->OpenSubStorage(kOleObjects, kOpenOleObjects, root_);
  if (SUCCEEDED(opened) || !create) return opened;
  return ole_objects_storage_->CreateSubStorage(kOleObjects, kOpenOleObjects, root_);
}

// The name comes from a counter that is saved in the header and restored by Load, so names stay
// distinct across sessions: with the counter at 3 the new storage is "OleObj3" and the next one
// "OleObj4". `name` is filled in even when creation then fails, so callers should go by the
// result.
HRESULT CDoc_IPersistStorage::CreateOleObjectStorage(IStorage** storage, std::string* name) {
  if (storage == nullptr || name == nullptr) return E_INVALIDARG;
  *storage = nullptr;
  std::lock_guard<std::recursive_mutex> hold(guard_);
  HRESULT result = OpenOleObjects(true);
  if (FAILED(result)) return result;
  *name = "OleObj" + std::to_string(next_ole_storage_);
  auto* made = new (std::nothrow) COleStorage();
  if (made == nullptr) return E_OUTOFMEMORY;
  result = made->CreateSubStorage(name->c_str(), kOpenStream, ole_objects_storage_);
  if (SUCCEEDED(result)) {
    // Advanced only on success, so a failed attempt does not use up a number.
    ++next_ole_storage_;
    *storage = made->GetIStorage();
  }
  objRelease(made);
  return result;
}

HRESULT CDoc_IPersistStorage::OpenOleObjectStorage(IStorage** storage, const char* name) {
  if (storage == nullptr) return E_INVALIDARG;
  *storage = nullptr;
  if (name == nullptr) return STG_E_INVALIDPOINTER;
  std::lock_guard<std::recursive_mutex> hold(guard_);
  HRESULT result = OpenOleObjects(false);
  if (FAILED(result)) return result;
  auto* opened = new (std::nothrow) COleStorage();
  if (opened == nullptr) return E_OUTOFMEMORY;
  result = opened->OpenSubStorage(name, kOpenStream, ole_objects_storage_);
  if (SUCCEEDED(result)) *storage = opened->GetIStorage();
  objRelease(opened);
  return result;
}

// Unlike the two methods above, this does not open "OleObjects" itself; it works on the wrapper as
// it stands.
HRESULT CDoc_IPersistStorage::DestroyOleObjectStorage(const char* name) {
  std::lock_guard<std::recursive_mutex> hold(guard_);
  std::wstring wide;
  IStorage* objects = ole_objects_storage_ != nullptr ? ole_objects_storage_->GetIStorage() : nullptr;
  if (objects == nullptr || name == nullptr || !WideName(name, wide)) {
    // The reference from GetIStorage has to be given back on this path too, when only the name was
    // at fault.
    if (objects != nullptr) objects->Release();
    return STG_E_INVALIDPOINTER;
  }
  const HRESULT result = objects->DestroyElement(wide.c_str());
  objects->Release();
  return result;
}

// The list holds plain pointers, so an object must unregister before it is destroyed; otherwise
// the next load, save or hands-off would call through a dangling pointer.
void CDoc_IPersistStorage::RegisterOleObject(COleObj* object) {
  std::lock_guard<std::recursive_mutex> hold(guard_);
  ole_objects_.push_back(object);
}

void CDoc_IPersistStorage::UnregisterOleObject(COleObj* object) {
  std::lock_guard<std::recursive_mutex> hold(guard_);
  // Removes every occurrence, and does nothing for an object that was not registered.
  ole_objects_.erase(std::remove(ole_objects_.begin(), ole_objects_.end(), object), ole_objects_.end());
}

// Stops at the first object that returns 0. With no objects registered it succeeds without needing
// "OleObjects".
HRESULT CDoc_IPersistStorage::LoadOleObjects() {
  for (COleObj* object : ole_objects_) {
    if (object->LoadFromDocument() == 0) return STG_E_READFAULT;
  }
  return S_OK;
}

HRESULT CDoc_IPersistStorage::SaveOleObjects(COleStorage* root, BOOL same_as_load) {
  if (ole_objects_storage_->IsOpen() == 0) return S_OK;
  COleStorage* target = ole_objects_storage_;
  HRESULT result = S_OK;
  // The objects write into the sub-storages they already have. After a failure the loop still runs
  // on, but the conditional skips the remaining saves and keeps the first error.
  if (same_as_load) {
    for (COleObj* object : ole_objects_) result = SUCCEEDED(result) ? object->SaveToStorage(nullptr, TRUE) : result;
  } else {
    target = new (std::nothrow) COleStorage();
    result = target != nullptr ? target->CreateSubStorage(kOleObjects, kCreateBitmaps, root) : E_OUTOFMEMORY;
    for (COleObj* object : ole_objects_) {
      // Objects without a storage have nothing to copy. The others keep their storage name in the
      // new "OleObjects", so the same name finds them there.
      if (FAILED(result) || !object->HasStorage()) continue;
      auto* into = new (std::nothrow) COleStorage();
      result = into != nullptr ? into->CreateSubStorage(object->GetStorageName(), kCreateStream, target) : E_OUTOFMEMORY;
      IStorage* raw = SUCCEEDED(result) ? into->GetIStorage() : nullptr;
      if (raw != nullptr) {
        result = object->SaveToStorage(raw, FALSE);
        raw->Release();
      }
      objRelease(into);
    }
  }
  // "OleObjects" is opened and created transacted, so without this commit the changes made in it
  // would be discarded on release. It is reached only when each object was saved.
  if (SUCCEEDED(result)) result = target->Commit(STGC_ONLYIFCURRENT);
  if (target != ole_objects_storage_) objRelease(target);
  return result;
}

// The notification goes out before the lock and before the checks, so the chain hears of calls
// that are then refused. A failure after attaching closes the wrappers but leaves any earlier
// document in place, since TakeDocument comes last.
HRESULT CDoc_IPersistStorage::InitNew(IStorage* storage) {
  if (CSaveLoadNotify* head = ChainHead(owner_)) head->OnNewDocument(storage);
  std::lock_guard<std::recursive_mutex> hold(guard_);
  if (root_ == nullptr) return E_UNEXPECTED;
  if (root_->IsOpen() != 0) return E_UNEXPECTED;
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  root_->Attach(storage);
  HRESULT result = OpenLayout(root_, streams_, bitmaps_, true);
  if (SUCCEEDED(result)) result = WriteClassStg(storage, CLSID_KelvoVectorDocument);
  IStorage* bitmaps = SUCCEEDED(result) ? bitmaps_->GetIStorage() : nullptr;
  if (bitmaps != nullptr) {
    result = BitmapFace()->InitNew(bitmaps);
    bitmaps->Release();
  }
  // Stays null after any earlier failure, so the branch below covers both a failed layout and a
  // failed allocation, and its return tells them apart.
  auto* document = SUCCEEDED(result) ? new (std::nothrow) CKWDoc() : nullptr;
  if (document == nullptr) {
    CloseAll();
    return FAILED(result) ? result : E_OUTOFMEMORY;
  }
  document->SetOwner(owner_);
  AttachStores(document);
  // A new storage has no embedded objects yet, so numbering starts with "OleObj0".
  next_ole_storage_ = 0;
  document->AttachToOwner();
  TakeDocument(document);
  return S_OK;
}

HRESULT CDoc_IPersistStorage::ReadDocument() {
  CDocOwnerLink link(owner_);
  CObjBase* read = nullptr;
  const int32_t result = StreamLoadDocument(Stream(kDocument), &read, &link);
  // The reader returns a general object, so its type is checked before the cast. An object of
  // another type, or one that came with an error code, is released and reported as a read fault.
  auto* document = read != nullptr && TypeOf(read) == kTypeDocument ? static_cast<CKWDoc*>(read) : nullptr;
  if (result != 0 || document == nullptr) {
    objRelease(read);
    return STG_E_READFAULT;
  }
  TakeDocument(document);
  return S_OK;
}

HRESULT CDoc_IPersistStorage::Load(IStorage* storage) {
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  if (CSaveLoadNotify* head = ChainHead(owner_)) head->OnLoad(storage);
  HRESULT result = S_OK;
  {
    std::lock_guard<std::recursive_mutex> hold(guard_);
    // Refused before anything is touched, so a second Load without HandsOffStorage in between
    // leaves the present document and storage alone.
    if (root_ == nullptr || root_->IsOpen() != 0) return E_UNEXPECTED;
    root_->Attach(storage);
    result = OpenLayout(root_, streams_, bitmaps_, false);
    DocumentHeader header{};
    if (SUCCEEDED(result) && Fails(StreamReadDocHeader(Stream(kHeader), &header))) result = STG_E_READFAULT;
    // Either of the two low protection bits is enough: 1, 2 and 3 are refused, 4 passes. Refusing
    // is the default until SetRefuseProtected(0), and the test comes before the bitmaps and the
    // document are read.
    if (SUCCEEDED(result) && refuse_protected_ != 0 && (header.protection & 3u) != 0) result = kDocumentProtected;
    IStorage* bitmaps = SUCCEEDED(result) ? bitmaps_->GetIStorage() : nullptr;
    if (bitmaps != nullptr) {
      result = BitmapFace()->Load(bitmaps);
      bitmaps->Release();
    }
    if (SUCCEEDED(result) && FAILED(LoadTextStyles(Stream(kTextStyles)))) result = STG_E_READFAULT;
    if (SUCCEEDED(result)) result = ReadDocument();
    if (SUCCEEDED(result)) {
      // Kept with the document because WriteAll takes the carried value, the protection and the
      // two texts from it when the header is written again.
      document_->SetLoadedHeader(header);
      AttachStores(document_);
      next_ole_storage_ = header.next_ole_storage;
      document_->AttachToOwner();
      COleStream* comment = Stream(kComment);
      comment->SeekEnd();
      const int32_t size = comment->GetPos();
      comment->Rewind();
      // The stored comment has no terminator; the string supplies one. An empty or unreadable
      // comment is passed over and does not fail the load.
      std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
      if (!text.empty() && comment->Read(text.data(), static_cast<uint32_t>(text.size())) != 0)
        document_->SetComment(text.c_str());
    }
    // Runs after the document is in place and with the root still open, which OpenOleObjectStorage
    // needs. The lock is recursive, so an object may call back into this face from here.
    if (SUCCEEDED(result)) result = LoadOleObjects();
    if (FAILED(result)) {
      // Drops the document and closes the root, so that no half-read document remains and another
      // Load can be tried on the same face.
      TakeDocument(nullptr);
      CloseAll();
      return result;
    }
  }
  // Sent after the lock's scope has ended, and only for a load that succeeded.
  if (CSaveLoadNotify* head = ChainHead(owner_)) head->OnLoadCompleted();
  return S_OK;
}

HRESULT CDoc_IPersistStorage::WriteAll(COleStorage* root, COleStream* const* streams, COleStorage* bitmaps,
                                       BOOL same_as_load) {
  IStorage* raw_root = root->GetIStorage();
  const HRESULT marked = raw_root != nullptr ? WriteClassStg(raw_root, CLSID_KelvoVectorDocument) : E_UNEXPECTED;
  if (raw_root != nullptr) raw_root->Release();
  if (FAILED(marked)) return marked;

  // Null for a document that was not loaded; the header then gets zeros and no texts.
  const DocumentHeader* loaded = document_->GetLoadedHeader();
  const RECT& page = document_->GetAttachedData()->page;
  const bool sized = page.right != page.left || page.bottom != page.top;
  Empty(streams[kHeader]);
  StreamWriteDocHeader(streams[kHeader], loaded != nullptr ? loaded->carried : 0,
                       loaded != nullptr ? loaded->protection : 0, loaded != nullptr ? TextOf(loaded->first_text) : nullptr,
                       loaded != nullptr ? TextOf(loaded->second_text) : nullptr, next_ole_storage_,
                       static_cast<uint32_t>(document_->GetPageCount()), document_->Settings().object_count,
                       LayerCountOf(document_, 0), sized ? Millimetres(page.left, page.right) : 0.0,
                       sized ? Millimetres(page.top, page.bottom) : 0.0);

  IStorage* raw_bitmaps = bitmaps->GetIStorage();
  HRESULT result = raw_bitmaps != nullptr ? BitmapFace()->Save(raw_bitmaps, same_as_load) : E_UNEXPECTED;
  if (raw_bitmaps != nullptr) raw_bitmaps->Release();
  if (FAILED(result)) return result;
  if (FAILED(SaveTextStyles(streams[kTextStyles]))) return STG_E_WRITEFAULT;

  Empty(streams[kDocument]);
  if (StreamSaveDocument(streams[kDocument], document_, document_->GetSaveCompression()) != 0) return STG_E_WRITEFAULT;
  if (!document_->GetComment().empty()) {
    Empty(streams[kComment]);
    const std::string& comment = document_->GetComment();
    streams[kComment]->Write(comment.data(), static_cast<uint32_t>(comment.size()));
  }
  if (FAILED(SaveOleObjects(root, same_as_load))) return STG_E_WRITEFAULT;
  // The header and comment writes above are not checked one by one; a failure in them is picked up
  // here from the streams' own flags.
  for (int i = 0; i < kStreams; ++i) {
    if (streams[i]->WriteFailed()) return STG_E_WRITEFAULT;
  }
  return S_OK;
}

HRESULT CDoc_IPersistStorage::Save(IStorage* storage, BOOL same_as_load) {
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  if (CSaveLoadNotify* head = ChainHead(owner_)) head->OnSave(storage, same_as_load);
  std::lock_guard<std::recursive_mutex> hold(guard_);
  if (document_ == nullptr) return E_UNEXPECTED;
  HRESULT result = S_OK;
  if (same_as_load) {
    // The streams stand wherever the last read or write left them. In this case the `storage`
    // argument goes only to the notification; the data goes to the face's own root.
    for (COleStream* stream : streams_) stream->Rewind();
    result = WriteAll(root_, streams_, bitmaps_, same_as_load);
  } else {
    // A save into another storage writes through wrappers of its own; the face stays on its
    // storage until the save is completed there.
    COleStream* streams[kStreams] = {};
    auto* root = new (std::nothrow) COleStorage(storage);
    auto* bitmaps = new (std::nothrow) COleStorage();
    // The array starts out zeroed, so ReleaseStreams below can clean up after a partly failed
    // MakeStreams.
    result = root != nullptr && bitmaps != nullptr && MakeStreams(streams, kStreams) ? S_OK : E_OUTOFMEMORY;
    if (SUCCEEDED(result) && FAILED(OpenLayout(root, streams, bitmaps, true))) result = E_OUTOFMEMORY;
    if (SUCCEEDED(result)) result = WriteAll(root, streams, bitmaps, same_as_load);
    ReleaseStreams(streams, kStreams);
    objRelease(bitmaps);
    objRelease(root);
  }
  // Cleared only after everything was written, so a failed save leaves a modified document
  // reported as dirty.
  if (SUCCEEDED(result)) document_->SetModified(0);
  return result;
}

HRESULT CDoc_IPersistStorage::SaveCompleted(IStorage* storage) {
  HRESULT result = S_OK;
  {
    std::lock_guard<std::recursive_mutex> hold(guard_);
    if (root_ == nullptr) return E_UNEXPECTED;
    IStorage* bitmaps = nullptr;
    if (storage != nullptr) {
      // Has to be read before CloseAll, which closes that storage. Without it a document that
      // never had "OleObjects" would fail on the attempt to open it in the new storage.
      const bool had_ole_objects = ole_objects_storage_->IsOpen() != 0;
      CloseAll();
      root_->Attach(storage);
      result = OpenLayout(root_, streams_, bitmaps_, false);
      if (SUCCEEDED(result) && had_ole_objects) result = OpenOleObjects(false);
      if (FAILED(result)) return result;
      bitmaps = bitmaps_->GetIStorage();
    }
    // With a null storage the face stays where it is and the objects are told 0; with a new one
    // they get 1, after "OleObjects" was reopened there if it had been open. After a failure the
    // remaining objects are skipped, but the bitmap store is still told.
    for (COleObj* object : ole_objects_) {
      if (SUCCEEDED(result)) result = object->SaveCompleted(storage != nullptr ? 1 : 0);
    }
    BitmapFace()->SaveCompleted(bitmaps);
    if (bitmaps != nullptr) bitmaps->Release();
  }
  if (CSaveLoadNotify* head = ChainHead(owner_)) head->OnSaveCompleted(storage);
  return result;
}

HRESULT CDoc_IPersistStorage::HandsOffStorage() {
  if (CSaveLoadNotify* head = ChainHead(owner_)) head->OnHandsOff();
  std::lock_guard<std::recursive_mutex> hold(guard_);
  // The objects let go before CloseAll closes the storages that theirs lie in. The document stays
  // in memory, and SaveCompleted with a storage attaches the face again.
  for (COleObj* object : ole_objects_) object->HandsOffStorage();
  if (root_ != nullptr) CloseAll();
  IPersistStorage* face = BitmapFace();
  return face != nullptr ? face->HandsOffStorage() : S_OK;
}

}  // namespace vexport
