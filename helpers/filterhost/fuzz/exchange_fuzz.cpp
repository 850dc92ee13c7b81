// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the filter host as an exchange file from the editor. An image read
// from them is written back, and the file written must equal the bytes read, its version word
// (which the reader does not look at) aside: the reader takes only files the writer makes.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "klu/wizards/plugin_exchange_bitmap.h"
#include "platform/win/text.h"

namespace {

// A file in memory holding the bytes; -1 when it cannot be made.
int MemoryFile(const uint8_t* data, size_t size) {
  const int file = memfd_create("exchange", MFD_CLOEXEC);
  if (file < 0) return -1;
  size_t done = 0;
  while (done < size) {
    const ssize_t written = pwrite(file, data + done, size - done, static_cast<off_t>(done));
    if (written <= 0) {
      close(file);
      return -1;
    }
    done += static_cast<size_t>(written);
  }
  return file;
}

std::vector<uint8_t> ContentsOf(const std::string& path) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) std::abort();
  std::vector<uint8_t> bytes(static_cast<size_t>(lseek(file, 0, SEEK_END)));
  if (!bytes.empty() && pread(file, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) std::abort();
  close(file);
  return bytes;
}

// The path of an open descriptor, as the exchange files are named by path.
std::wstring PathOf(int file) { return L"/proc/self/fd/" + std::to_wstring(file); }

// A file of a private folder made once, for the copies written back (the writer follows no
// link, so a descriptor's path cannot take them).
const std::string& CopyPath() {
  static const std::string path = [] {
    const char* temp = std::getenv("TMPDIR");
    std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/exchange-fuzz-XXXXXX";
    if (!mkdtemp(folder.data())) std::abort();
    return folder + "/copy";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int source = MemoryFile(data, size);
  if (source < 0) return 0;
  const HIMAGE image = PluginExchangeBitmap::LoadImage(PathOf(source).c_str());
  close(source);
  if (!image) return 0;
  if (!PluginExchangeBitmap::SaveImage(kp::Utf8ToWide(CopyPath()).c_str(), image)) std::abort();
  const std::vector<uint8_t> written = ContentsOf(CopyPath());
  KIMDeleteImage(image);
  if (written.size() != size || size < 4 || std::memcmp(written.data() + 4, data + 4, size - 4) != 0) std::abort();
  return 0;
}
