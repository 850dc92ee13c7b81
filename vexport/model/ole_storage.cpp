// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/ole_storage.h"

#include <string>

#include "platform/win/text.h"

namespace vexport {

// Keeps structured-storage objects behind holders that own one COM reference apiece. A name goes
// through WideName first, which converts the terminator too, so "Data" gives a string of five
// elements. FromParent and FromStorage do the work shared by opening and creating: they check the
// source, convert the name, run the call passed in and keep its result on success. A storage must
// therefore be open before a substorage or stream can be taken from it.
bool WideName(const char* name, std::wstring& wide) {
  if (name == nullptr) return false;
  const int length = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (length <= 0) return false;
  wide.resize(static_cast<size_t>(length));
  return MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), length) == length;
}

COleStorage::COleStorage(IStorage* storage) { Hold(storage); }

COleStorage::~COleStorage() { Close(); }

// The new storage gains its reference before the old one loses its own, so passing the storage
// already held cannot destroy it in between. Null just empties the holder.
void COleStorage::Hold(IStorage* storage) {
  if (storage != nullptr) storage->AddRef();
  if (storage_ != nullptr) storage_->Release();
  storage_ = storage;
}

HRESULT COleStorage::Attach(IStorage* storage) {
  if (storage == nullptr) return STG_E_INVALIDPOINTER;
  Hold(storage);
  return S_OK;
}

HRESULT COleStorage::CreateDocfile(const char* name, DWORD mode, ILockBytes* bytes) {
  // The old storage is given up before anything is tried, so a failure below leaves the object
  // closed.
  Close();
  IStorage* created = nullptr;
  HRESULT result;
  if (bytes != nullptr) {
    result = StgCreateDocfileOnILockBytes(bytes, mode, 0, &created);
  } else {
    std::wstring wide;
    // A null name is passed on as null, for which StgCreateDocfile makes a temporary file with a
    // unique name.
    if (name != nullptr && !WideName(name, wide)) return E_OUTOFMEMORY;
    result = StgCreateDocfile(name != nullptr ? wide.c_str() : nullptr, mode, 0, &created);
  }
  if (FAILED(result)) return result;
  // The new storage arrives with a reference that becomes this object's own; going through Hold
  // would add a second one.
  storage_ = created;
  return result;
}

HRESULT COleStorage::OpenSubStorage(const char* name, DWORD mode, COleStorage* parent) {
  return FromParent(name, parent, [mode](IStorage* storage, LPCWSTR wide, IStorage** opened) {
    return storage->OpenStorage(wide, nullptr, mode, nullptr, 0, opened);
  });
}

HRESULT COleStorage::CreateSubStorage(const char* name, DWORD mode, COleStorage* parent) {
  return FromParent(name, parent, [mode](IStorage* storage, LPCWSTR wide, IStorage** created) {
    return storage->CreateStorage(wide, mode, 0, 0, created);
  });
}

// The checks and the conversion come before Close, so a bad parent or name leaves the present
// storage in place, while a failed call leaves the object closed.
template <typename Call>
HRESULT COleStorage::FromParent(const char* name, COleStorage* parent, Call call) {
  if (parent == nullptr || parent->storage_ == nullptr) return STG_E_INVALIDPOINTER;
  std::wstring wide;
  if (!WideName(name, wide)) return E_OUTOFMEMORY;
  Close();
  IStorage* made = nullptr;
  const HRESULT result = call(parent->storage_, wide.c_str(), &made);
  if (SUCCEEDED(result)) storage_ = made;
  return result;
}

HRESULT COleStorage::Commit(DWORD flags) {
  return storage_ != nullptr ? storage_->Commit(flags) : E_UNEXPECTED;
}

IStorage* COleStorage::GetIStorage() {
  if (storage_ != nullptr) storage_->AddRef();
  return storage_;
}

void COleStorage::Close() { Hold(nullptr); }

COleStream::COleStream() {
  auto* medium = new COleMedium(nullptr);
  SetMedium(medium);
  // Drops the constructor's own reference, which leaves the medium to the stream. OleMedium's cast
  // relies on the medium set here.
  medium->Release();
}

void COleStream::Close() { OleMedium()->SetStream(nullptr); }

HRESULT COleStream::OpenStream(COleStorage* storage, const char* name, DWORD mode) {
  return FromStorage(storage, name, [mode](IStorage* held, LPCWSTR wide, IStream** stream) {
    return held->OpenStream(wide, nullptr, mode, 0, stream);
  });
}

HRESULT COleStream::CreateStream(COleStorage* storage, const char* name, DWORD mode) {
  return FromStorage(storage, name, [mode](IStorage* held, LPCWSTR wide, IStream** stream) {
    return held->CreateStream(wide, mode, 0, 0, stream);
  });
}

template <typename Call>
HRESULT COleStream::FromStorage(COleStorage* storage, const char* name, Call call) {
  // Closing comes before the checks here, so after any failure the stream is closed, whatever it
  // held before.
  Close();
  if (storage == nullptr || !storage->IsOpen()) return STG_E_INVALIDPOINTER;
  std::wstring wide;
  if (!WideName(name, wide)) return E_OUTOFMEMORY;
  IStorage* held = storage->GetIStorage();
  IStream* stream = nullptr;
  const HRESULT result = call(held, wide.c_str(), &stream);
  // GetIStorage added this reference, which was needed just for the length of the call.
  held->Release();
  if (FAILED(result)) return result;
  OleMedium()->SetStream(stream);
  // The medium keeps the stream from here on, so the reference from the open or create call is
  // given back.
  stream->Release();
  return result;
}

IStream* COleStream::GetIStream() {
  IStream* stream = OleMedium()->Stream();
  if (stream != nullptr) stream->AddRef();
  return stream;
}

}  // namespace vexport
