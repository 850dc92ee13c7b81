// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/storage_helpers.h"

#include <string>

#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/ole_storage.h"
#include "vexport/model/stream.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"

namespace vexport {
namespace {

// Reaches storage elements by narrow name and moves whole documents in and out of streams and
// storages. The name calls share one template, which keeps the converted text alive until the
// storage has answered. The stream pair agrees on a layout of blocks closed by an end marker, and
// a load that does not find the marker fails. The storage pair leaves the work to the object's
// IPersistStorage; the save changes settings of the document for the length of the call and then
// puts them back.
template <typename Call>
HRESULT WithWideName(const char* name, Call call) {
  std::wstring wide;
  if (!WideName(name, wide)) return E_OUTOFMEMORY;
  return call(wide.c_str());
}

}  // namespace

HRESULT OpenStreamA(IStorage* storage, const char* name, DWORD mode, IStream** stream) {
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  return WithWideName(name, [&](LPCWSTR wide) { return storage->OpenStream(wide, nullptr, mode, 0, stream); });
}

HRESULT CreateStreamA(IStorage* storage, const char* name, DWORD mode, IStream** stream) {
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  return WithWideName(name, [&](LPCWSTR wide) { return storage->CreateStream(wide, mode, 0, 0, stream); });
}

HRESULT DestroyElementA(IStorage* storage, const char* name) {
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  return WithWideName(name, [&](LPCWSTR wide) { return storage->DestroyElement(wide); });
}

int32_t StreamLoadDocument(CStream* stream, CObjBase** object, CObjBase* parent) {
  if (stream == nullptr || object == nullptr) return E_FAIL;
  CObjBase* loaded = nullptr;
  for (;;) {
    BlockHeader header{};
    // Data that stops before an end marker leaves the loop here and ends in E_FAIL, even if
    // objects were loaded by then.
    if (stream->BytesLeft() < sizeof header || StreamPeekBlockHeader(stream, &header) != 0) break;
    if (header.kind == kBlockEnd) {
      if (StreamSkipEndMarker(stream) != 0) break;
      // The caller's pointer is replaced only now, so a failed or cancelled load leaves it as it
      // was, and so does a stream without an object block. Its old object is released, so the
      // pointer must be initialised on entry.
      if (loaded != nullptr) {
        objRelease(*object);
        *object = loaded;
      }
      return 0;
    }
    if (header.kind != kBlockObject) {
      StreamSkipBlock(stream);
      continue;
    }
    CObjBase* read = nullptr;
    const int32_t result = StreamLoadObject(stream, &read, parent);
    // Of several object blocks the last wins. The new object is taken over before the result is
    // tested, so the exits below also release one that came with an error or a cancel.
    objRelease(loaded);
    loaded = read;
    if (IsError(result)) break;
    if (result == kCancelled) {
      objRelease(loaded);
      return 1;
    }
  }
  objRelease(loaded);
  return E_FAIL;
}

int32_t StreamSaveDocument(CStream* stream, CKWDoc* document, int32_t partial) {
  if (stream == nullptr || document == nullptr) return E_FAIL;
  const int32_t old = document->SetPartialSave(partial);
  const int32_t result = StreamSaveObject(stream, document, 1, 0);
  // Put back before the result is looked at, so a failed save does not leave the document in the
  // other mode.
  document->SetPartialSave(old);
  if (IsError(result) || result < 0) return E_FAIL;
  StreamWriteEndMarker(stream);
  // The stream remembers a failed write, so this one test covers the object block and the marker
  // alike, and also anything that failed on this stream before the call.
  return stream->WriteFailed() ? E_FAIL : 0;
}

HRESULT LoadFromStorage(IStorage* storage, IUnknown* object) {
  if (object == nullptr) return E_INVALIDARG;
  IPersistStorage* persist = nullptr;
  const HRESULT asked = object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
  if (FAILED(asked)) return asked;
  const HRESULT result = persist->Load(storage);
  persist->Release();
  return result;
}

HRESULT SaveToStorage(IStorage* storage, IUnknown* object, BOOL same_as_load, int32_t compression,
                      int32_t switch_to_new, const char* comment) {
  if (object == nullptr) return E_INVALIDARG;
  IPersistStorage* persist = nullptr;
  const HRESULT asked = object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist));
  if (FAILED(asked)) return asked;
  auto* owner = dynamic_cast<CDoc_IUnknown*>(object);
  // Only a CDoc_IUnknown with a storage leads to a document. Any other object is still saved, but
  // `compression` and `comment` then have no effect.
  CKWDoc* document = owner != nullptr && owner->Storage() != nullptr ? owner->Storage()->GetDocument() : nullptr;
  const int32_t old_compression = document != nullptr ? document->SetSaveCompression(compression) : 0;
  // A copy of its own, because SetComment below replaces the text it was taken from.
  const std::string old_comment = document != nullptr ? document->GetComment() : std::string();
  if (document != nullptr && comment != nullptr) document->SetComment(comment);
  HRESULT result = persist->Save(storage, same_as_load);
  // Runs only after a successful Save; otherwise the error of Save is the answer.
  if (SUCCEEDED(result)) result = persist->SaveCompleted(same_as_load || switch_to_new == 0 ? nullptr : storage);
  if (document != nullptr) {
    // Done after a failed save as well, so the settings for this one save do not stay in the
    // document.
    document->SetSaveCompression(old_compression);
    if (comment != nullptr) document->SetComment(old_comment);
  }
  persist->Release();
  return result;
}

}  // namespace vexport
