// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/image_pack.h"

#include <cstdio>
#include <cstring>

#include "kba/kim_loading.h"
#include "klu/utils/byte_order.h"
#include "platform/win/stdio_files.h"

namespace {

// Finds one image in a pack and decodes it from there. LoadImageFromPack reads the header and the
// file's size, lets ReadImagePackOffset check both and pick the offset, and closes the file before
// the loader opens it by path.
constexpr size_t kVersionAt = 68;
constexpr size_t kCountAt = 72;
constexpr size_t kOffsetsAt = 76;

}  // namespace

bool ReadImagePackOffset(const uint8_t* header, size_t size, uint64_t fileSize, int index, uint32_t* offset) {
  if (!header || size != kImagePackHeaderSize || std::memcmp(header, "KDAT", 4) != 0) return false;
  if (LoadLE32(header + kVersionAt) != kImagePackVersion) return false;
  const auto count = static_cast<int32_t>(LoadLE32(header + kCountAt));
  // The count comes from the file and may exceed the table, so the index is held to the table's
  // size as well. A count read as negative refuses every index.
  if (index < 0 || index >= count || index >= kImagePackMaxImages) return false;
  // Index 2 reads at 76 + 8 = 84; index 99 reads the header's last four bytes, 472 to 475.
  const uint32_t at = LoadLE32(header + kOffsetsAt + 4 * static_cast<size_t>(index));
  if (at >= fileSize) return false;
  *offset = at;
  return true;
}

HIMAGE LoadImageFromPack(const wchar_t* path, int index) {
  FILE* file = _wfopen(path, L"rb");
  if (!file) return 0;
  uint8_t header[kImagePackHeaderSize];
  const size_t read = std::fread(header, 1, sizeof header, file);
  long fileSize = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) fileSize = std::ftell(file);
  std::fclose(file);
  uint32_t offset = 0;
  if (fileSize < 0 || !ReadImagePackOffset(header, read, static_cast<uint64_t>(fileSize), index, &offset)) return 0;
  // The offset is a signed 32-bit position for the loader; packs beyond 2 GiB are refused.
  if (offset > INT32_MAX) return 0;
  KIMLockBreakLoad(1);
  const HIMAGE image = KIMLoadImageOffsetW(nullptr, path, static_cast<int32_t>(offset), nullptr, 0, 0);
  KIMLockBreakLoad(0);
  return image;
}
