// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the compound-file reader as a file in memory: it must open the
// file or refuse it, and every storage and stream it opens must read to its stated end, all
// within memory bounded by the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/com/malloc.h"
#include "platform/com/storage.h"
#include "platform/win/global_memory.h"

namespace {

constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

void Walk(IStorage* storage, int depth) {
  IEnumSTATSTG* elements = nullptr;
  if (storage->EnumElements(0, nullptr, 0, &elements) != S_OK) std::abort();
  STATSTG stat{};
  while (elements->Next(1, &stat, nullptr) == S_OK) {
    if (stat.type == STGTY_STORAGE) {
      IStorage* child = nullptr;
      if (storage->OpenStorage(stat.pwcsName, nullptr, kRead, nullptr, 0, &child) == S_OK) {
        Walk(child, depth + 1);
        child->Release();
      }
    } else {
      IStream* stream = nullptr;
      if (storage->OpenStream(stat.pwcsName, nullptr, kRead, 0, &stream) == S_OK) {
        char chunk[4096];
        ULONG got = 0;
        ULONGLONG total = 0;
        while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got > 0) total += got;
        if (total != stat.cbSize.QuadPart) std::abort();
        stream->Release();
      }
    }
    CoTaskMemFree(stat.pwcsName);
  }
  elements->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return 0;
  std::memcpy(GlobalLock(block), data, size);
  GlobalUnlock(block);
  ILockBytes* bytes = nullptr;
  if (CreateILockBytesOnHGlobal(block, TRUE, &bytes) != S_OK) return 0;
  IStorage* root = nullptr;
  if (StgOpenStorageOnILockBytes(bytes, nullptr, kRead, nullptr, 0, &root) == S_OK) {
    Walk(root, 0);
    root->Release();
  }
  bytes->Release();
  return 0;
}
