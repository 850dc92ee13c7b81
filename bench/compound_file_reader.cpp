// SPDX-License-Identifier: GPL-3.0-or-later
// Our side of the compound-file benchmark: opens the file given and reads every stream of
// it through the storage interfaces, printing the number of bytes read.
#include <cstdio>
#include <vector>

#include "platform/com/malloc.h"
#include "platform/com/storage.h"
#include "platform/win/text.h"

namespace {

constexpr DWORD kRead = STGM_READ | STGM_SHARE_EXCLUSIVE;

// Sums the stream bytes below one storage by calling itself for each sub-storage. An element that
// does not open adds nothing, and a storage that cannot be enumerated counts as 0.
ULONGLONG ReadEvery(IStorage* storage) {
  ULONGLONG total = 0;
  IEnumSTATSTG* elements = nullptr;
  if (storage->EnumElements(0, nullptr, 0, &elements) != S_OK) return 0;
  STATSTG stat{};
  // One 64 KB buffer serves the streams of this level. A 102,400-byte stream takes reads of 65,536
  // and 36,864 bytes, then a read of 0 ends the loop.
  std::vector<char> buffer(1 << 16);
  while (elements->Next(1, &stat, nullptr) == S_OK) {
    if (stat.type == STGTY_STORAGE) {
      IStorage* child = nullptr;
      if (storage->OpenStorage(stat.pwcsName, nullptr, kRead, nullptr, 0, &child) == S_OK) {
        total += ReadEvery(child);
        child->Release();
      }
    } else {
      IStream* stream = nullptr;
      if (storage->OpenStream(stat.pwcsName, nullptr, kRead, 0, &stream) == S_OK) {
        ULONG got = 0;
        while (SUCCEEDED(stream->Read(buffer.data(), static_cast<ULONG>(buffer.size()), &got)) && got > 0) total += got;
        stream->Release();
      }
    }
    // Next allocates the name with the COM task allocator and the caller owns it, so it is freed
    // on each turn, after the open calls have used it.
    CoTaskMemFree(stat.pwcsName);
  }
  elements->Release();
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  // Exit code 2 means wrong arguments, 1 a file that did not open as a compound file.
  if (argc != 2) return 2;
  const char* file = argv[1];
  IStorage* root = nullptr;
  if (StgOpenStorage(kp::Utf8ToWide(file).c_str(), nullptr, kRead, nullptr, 0, &root) != S_OK) return 1;
  std::printf("%llu\n", static_cast<unsigned long long>(ReadEvery(root)));
  root->Release();
  return 0;
}

