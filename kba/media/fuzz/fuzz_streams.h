// SPDX-License-Identifier: GPL-3.0-or-later
// Loading an object from fuzz bytes and saving it again, through memory streams.
#pragma once

#include <string>

#include "fuzz_folder.h"
#include "platform/com/persist.h"
#include "platform/com/stream.h"

inline HRESULT FuzzLoadBytes(IPersistStream* object, const void* data, size_t size) {
  IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(data), static_cast<UINT>(size));
  const HRESULT hr = object->Load(stream);
  stream->Release();
  return hr;
}

// Every byte the object saves; empty when it does not save.
inline std::string FuzzSavedBytes(IPersistStream* object) {
  IStream* stream = SHCreateMemStream(nullptr, 0);
  std::string bytes;
  if (object->Save(stream, FALSE) == S_OK) {
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    bytes.resize(stat.cbSize.QuadPart);
    stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
    ULONG read = 0;
    stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    FuzzCheck(read == bytes.size());
  }
  stream->Release();
  return bytes;
}

// Loads the bytes into `first`; when they load and save, the saved bytes must load into
// `second` and save the same.
inline void FuzzCheckRoundTrip(IPersistStream* first, IPersistStream* second, const void* data, size_t size) {
  if (FuzzLoadBytes(first, data, size) != S_OK) return;
  const std::string saved = FuzzSavedBytes(first);
  if (saved.empty()) return;
  FuzzCheck(FuzzLoadBytes(second, saved.data(), saved.size()) == S_OK);
  FuzzCheck(FuzzSavedBytes(second) == saved);
}

// Two new objects of a class made by `construct` (as the built-in class table makes them),
// checked with FuzzCheckRoundTrip.
inline void FuzzCheckNewObjects(IUnknown* (*construct)(int), const void* data, size_t size) {
  IUnknown* first = construct(0);
  IUnknown* second = construct(0);
  first->AddRef();
  second->AddRef();
  IPersistStream* a = nullptr;
  IPersistStream* b = nullptr;
  FuzzCheck(first->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&a)) == S_OK);
  FuzzCheck(second->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&b)) == S_OK);
  FuzzCheckRoundTrip(a, b, data, size);
  a->Release();
  b->Release();
  first->Release();
  second->Release();
}
