// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/object_persistence.h"

#include <cstring>

#include "kba/runtime/components/component_engine.h"
#include "platform/com/com.h"
#include "platform/com/persist.h"
#include "platform/com/stream.h"
#include "platform/win/global_memory.h"

namespace {

HRESULT WriteAll(IStream* stream, const void* bytes, ULONG count) {
  ULONG written = 0;
  const HRESULT result = stream->Write(bytes, count, &written);
  return FAILED(result) ? result : (written == count ? S_OK : E_FAIL);
}

// A new movable block holding the stream's bytes from the start.
HRESULT CopyStreamToBlock(IStream* stream, HGLOBAL* block, uint64_t* length) {
  ULARGE_INTEGER end{};
  HRESULT result = stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_END, &end);
  if (FAILED(result)) return result;
  if (end.QuadPart > 0xFFFFFFFFull) return E_OUTOFMEMORY;
  const auto size = static_cast<ULONG>(end.QuadPart);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return E_OUTOFMEMORY;
  void* bytes = GlobalLock(copy);
  ULONG read = 0;
  result = bytes ? stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr) : E_FAIL;
  if (SUCCEEDED(result)) result = stream->Read(bytes, size, &read);
  if (bytes) GlobalUnlock(copy);
  if (FAILED(result) || read != size) {
    GlobalFree(copy);
    return FAILED(result) ? result : E_FAIL;
  }
  *block = copy;
  *length = size;
  return S_OK;
}

}  // namespace

extern "C" KBA_API HRESULT KluSaveObjectToMemory(IUnknown* object, HGLOBAL* block, uint64_t* length) {
  if (block) *block = nullptr;
  if (length) *length = 0;
  if (!object || !block) return E_INVALIDARG;
  kp::ComPtr<IPersistStream> persist;
  if (FAILED(object->QueryInterface(IID_IPersistStream, persist.PutVoid())) || !persist.Get()) return E_NOINTERFACE;
  CLSID clsid{};
  HRESULT result = persist.Get()->GetClassID(&clsid);
  if (FAILED(result)) return result;
  kp::ComPtr<IStream> stream;
  stream.Attach(SHCreateMemStream(nullptr, 0));
  if (!stream.Get()) return E_OUTOFMEMORY;
  result = WriteAll(stream.Get(), &clsid, sizeof(clsid));
  if (SUCCEEDED(result)) result = persist.Get()->Save(stream.Get(), FALSE);
  if (FAILED(result)) return result;
  uint64_t size = 0;
  result = CopyStreamToBlock(stream.Get(), block, &size);
  if (SUCCEEDED(result) && length) *length = size;
  return result;
}

extern "C" KBA_API HRESULT KluLoadObjectFromMemory(HGLOBAL block, IUnknown** object) {
  if (object) *object = nullptr;
  if (!block || !object) return E_INVALIDARG;
  const size_t size = GlobalSize(block);
  const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
  if (!bytes) return E_INVALIDARG;
  kp::ComPtr<IStream> stream;
  stream.Attach(SHCreateMemStream(bytes, static_cast<UINT>(size)));
  GlobalUnlock(block);
  if (!stream.Get()) return E_OUTOFMEMORY;
  CLSID clsid{};
  ULONG read = 0;
  if (FAILED(stream.Get()->Read(&clsid, sizeof(clsid), &read)) || read != sizeof(clsid)) return E_FAIL;
  kp::ComPtr<IUnknown> created;
  HRESULT result = KgiCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, created.PutVoid());
  if (FAILED(result)) return result;
  kp::ComPtr<IPersistStream> persist;
  if (FAILED(created.Get()->QueryInterface(IID_IPersistStream, persist.PutVoid())) || !persist.Get()) {
    return E_NOINTERFACE;
  }
  result = persist.Get()->Load(stream.Get());
  if (FAILED(result)) return result;
  *object = created.Detach();
  return S_OK;
}
