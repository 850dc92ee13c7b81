// SPDX-License-Identifier: GPL-3.0-or-later
// The stored-data helpers of the paths that hold other paths and filters.
#include "kba/media/path_data.h"

#include <new>

#include "kba/components.h"
#include "platform/com/com.h"

HRESULT KluWriteBytes(IStream* stream, const void* data, ULONG size) {
  ULONG written = 0;
  const HRESULT hr = stream->Write(data, size, &written);
  return FAILED(hr) ? hr : (written == size ? S_OK : E_FAIL);
}

HRESULT KluReadBytes(IStream* stream, void* data, ULONG size) {
  ULONG read = 0;
  const HRESULT hr = stream->Read(data, size, &read);
  return FAILED(hr) ? hr : (read == size ? S_OK : E_FAIL);
}

HRESULT KluSaveObject(IStream* stream, IPersistStream* object, BOOL clearDirty) {
  CLSID clsid{};
  HRESULT hr = object->GetClassID(&clsid);
  if (SUCCEEDED(hr)) hr = KluWriteBytes(stream, &clsid, sizeof clsid);
  return SUCCEEDED(hr) ? object->Save(stream, clearDirty) : hr;
}

HRESULT KluAddObjectSize(IPersistStream* object, ULARGE_INTEGER* size) {
  ULARGE_INTEGER own{};
  const HRESULT hr = object->GetSizeMax(&own);
  if (SUCCEEDED(hr)) size->QuadPart += own.QuadPart + sizeof(CLSID);
  return hr;
}

HRESULT KluLoadNested(const std::function<HRESULT()>& load) {
  constexpr int kMaxDepth = 8;
  thread_local int depth = 0;
  if (depth >= kMaxDepth) return E_FAIL;
  ++depth;
  HRESULT hr = E_OUTOFMEMORY;
  try {
    hr = load();
  } catch (const std::bad_alloc&) {
  }
  --depth;
  return hr;
}

HRESULT KluLoadObject(IStream* stream, REFIID iid, void** out) {
  CLSID clsid{};
  HRESULT hr = KluReadBytes(stream, &clsid, sizeof clsid);
  if (FAILED(hr)) return hr;
  kp::ComPtr<IPersistStream> object;
  hr = KgiCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStream, object.PutVoid());
  if (SUCCEEDED(hr)) hr = object->Load(stream);
  if (SUCCEEDED(hr)) hr = object->QueryInterface(iid, out);
  return hr;
}
