// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the filter host as an exchange file from the editor. An image read
// from them is written back, and the file written must equal the bytes read: the reader takes
// only files the writer makes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kba/kim.h"
#include "klu/editor/filter_exchange.h"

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

std::vector<uint8_t> ContentsOf(int file) {
  std::vector<uint8_t> bytes(static_cast<size_t>(lseek(file, 0, SEEK_END)));
  if (!bytes.empty() && pread(file, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) std::abort();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int source = MemoryFile(data, size);
  if (source < 0) return 0;
  const HIMAGE image = filter_exchange::ReadImage(source);
  close(source);
  if (!image) return 0;
  const int copy = memfd_create("exchange-copy", MFD_CLOEXEC);
  if (copy < 0 || !filter_exchange::WriteImage(copy, image)) std::abort();
  const std::vector<uint8_t> written = ContentsOf(copy);
  close(copy);
  KIMDeleteImage(image);
  if (written.size() != size || std::memcmp(written.data(), data, size) != 0) std::abort();
  return 0;
}
