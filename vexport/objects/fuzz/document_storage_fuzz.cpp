// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a compound file to a document object's storage face: a file that is
// not a compound file, a damaged one or one whose streams claim anything is refused or read
// without reading outside its bytes; a document that was read saves again into a new file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/com/storage.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"

namespace {

// A temporary file of the bytes; empty on failure.
std::string WriteTemporary(const uint8_t* data, size_t size) {
  const char* folder = std::getenv("TMPDIR");
  std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/vexport_storage_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (!written) {
    unlink(path.c_str());
    return {};
  }
  return path;
}

std::wstring Wide(const std::string& path) { return std::wstring(path.begin(), path.end()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vexport;
  const std::string path = WriteTemporary(data, size);
  if (path.empty()) return 0;
  IStorage* storage = nullptr;
  if (StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage) == S_OK) {
    auto* owner = new CDoc_IUnknown(nullptr);
    owner->AddRef();
    CDoc_IPersistStorage* face = owner->Storage();
    if (face != nullptr && face->Load(storage) == S_OK) {
      const std::string copy = path + ".copy";
      IStorage* target = nullptr;
      if (StgCreateDocfile(Wide(copy).c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &target) ==
          S_OK) {
        face->Save(target, FALSE);
        target->Release();
      }
      unlink(copy.c_str());
      face->HandsOffStorage();
    }
    owner->Release();
    storage->Release();
  }
  unlink(path.c_str());
  return 0;
}
