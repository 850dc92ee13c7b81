// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the standard filter's stored-text reader; a text that loads is
// written again, and that text must load and write back to the same bytes.

#include <cstdint>
#include <string>

#include "fuzz_folder.h"
#include "kba/folder_filter.h"
#include "platform/com/stream.h"

namespace {

// The bytes the filter writes; empty when it does not write.
std::string SavedBytes(IKdaFilter* filter) {
  IStream* stream = SHCreateMemStream(nullptr, 0);
  std::string bytes;
  if (filter->Save(stream, FALSE) == S_OK) {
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

HRESULT LoadBytes(IKdaFilter* filter, const void* data, size_t size) {
  IStream* stream = SHCreateMemStream(static_cast<const BYTE*>(data), static_cast<UINT>(size));
  const HRESULT hr = filter->Load(stream);
  stream->Release();
  return hr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzFolder("filter_text");
  IKdaFilter* filter = KdaCreateFilter(nullptr);
  if (LoadBytes(filter, data, size) == S_OK) {
    const std::string first = SavedBytes(filter);
    if (!first.empty()) {
      IKdaFilter* again = KdaCreateFilter(nullptr);
      FuzzCheck(LoadBytes(again, first.data(), first.size()) == S_OK);
      FuzzCheck(SavedBytes(again) == first);
      again->Release();
    }
  }
  filter->Release();
  return 0;
}
