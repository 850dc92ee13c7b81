// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the image-pack reader twice: as a header in memory, where any
// offset it accepts must lie inside the bytes, and as a pack file on disk, where images
// 0, 1, the last table entry and the indexes just outside are loaded and freed.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "klu/controls/image_pack.h"
#include "platform/win/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t header = size < kImagePackHeaderSize ? size : kImagePackHeaderSize;
  for (int index : {-1, 0, 1, kImagePackMaxImages - 1, kImagePackMaxImages}) {
    uint32_t offset = 0;
    if (ReadImagePackOffset(data, header, size, index, &offset) && offset >= size) std::abort();
  }
  char path[] = "/tmp/image_pack_fuzz_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return 0;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    const std::wstring wide = kp::Utf8ToWide(path);
    for (int index : {-1, 0, 1, kImagePackMaxImages - 1, kImagePackMaxImages}) {
      const HIMAGE image = LoadImageFromPack(wide.c_str(), index);
      if (image) KIMDeleteImage(image);
    }
  }
  unlink(path);
  return 0;
}
