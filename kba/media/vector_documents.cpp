// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector_documents.h"

#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kba/media/preview_files.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kZipMagic = 0x04034B50;
constexpr uint32_t kStreamMagic = 0xD4015ADD;
constexpr uint32_t kByteOrderWord = 0x12345678;
constexpr size_t kHeaderSize = 92;
constexpr size_t kEntrySize = 12;
constexpr size_t kBitmapFileHeader = 14;
// A preview larger than this is not read: its declared size may be anything.
constexpr uint64_t kPreviewLimit = 256u << 20;
constexpr const char* kContentEntry = "content.kvd";
constexpr const char* kPreviewEntry = "preview.bmp";
constexpr int kNamesWithoutCase = 2;

struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};
using Zip = std::unique_ptr<void, ZipCloser>;

// The first four bytes of the file; nothing when it is shorter or cannot be opened.
std::optional<uint32_t> Start(const std::string& path) {
  const PreviewFile file = OpenPreviewFile(path);
  uint8_t start[4];
  if (!file || std::fread(start, 1, sizeof start, file.get()) != sizeof start) return std::nullopt;
  return ReadLe32(start);
}

// An entry of a zip package opened for reading, with its uncompressed size.
class ZipEntry {
 public:
  ZipEntry(const std::string& path, const char* name) : zip_(unzOpen64(path.c_str())) {
    unz_file_info64 info{};
    if (!zip_ || unzLocateFile(zip_.get(), name, kNamesWithoutCase) != UNZ_OK ||
        unzGetCurrentFileInfo64(zip_.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip_.get()) != UNZ_OK) {
      zip_.reset();
      return;
    }
    size_ = info.uncompressed_size;
  }
  ~ZipEntry() {
    if (zip_) unzCloseCurrentFile(zip_.get());
  }
  ZipEntry(const ZipEntry&) = delete;
  ZipEntry& operator=(const ZipEntry&) = delete;

  bool IsOpen() const { return zip_ != nullptr; }
  uint64_t Size() const { return size_; }
  // Reads up to `size` bytes; the count read.
  size_t Read(void* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
      const int read = unzReadCurrentFile(zip_.get(), static_cast<uint8_t*>(buffer) + done,
                                          static_cast<unsigned>(std::min<size_t>(size - done, 1u << 30)));
      if (read <= 0) break;
      done += static_cast<size_t>(read);
    }
    return done;
  }

 private:
  Zip zip_;
  uint64_t size_ = 0;
};

bool IsValidHeader(const uint8_t* header) {
  return ReadLe32(header + 4) == kStreamMagic && ReadLe32(header + 8) == kByteOrderWord && ReadLe32(header + 12) < 2;
}

// A movable zero-filled block; null when memory runs out.
HGLOBAL NewBlock(size_t size) { return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size); }

// Copies the header and reads its entries with `read` into a new block.
template <typename Reader>
HGLOBAL HeaderBlock(const uint8_t* header, uint64_t streamSize, Reader read) {
  const uint64_t entries = ReadLe32(header + 24);
  const uint64_t size = kHeaderSize + kEntrySize * entries;
  if (!IsValidHeader(header) || size > streamSize) return nullptr;
  const HGLOBAL block = NewBlock(static_cast<size_t>(size));
  if (!block) return nullptr;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  std::memcpy(bytes, header, kHeaderSize);
  const bool complete = read(bytes + kHeaderSize, static_cast<size_t>(size - kHeaderSize));
  GlobalUnlock(block);
  if (complete) return block;
  GlobalFree(block);
  return nullptr;
}

HGLOBAL PackageHeader(const std::string& path) {
  ZipEntry entry(path, kContentEntry);
  uint8_t header[kHeaderSize];
  if (!entry.IsOpen() || entry.Size() <= kHeaderSize || entry.Read(header, sizeof header) != sizeof header) {
    return nullptr;
  }
  return HeaderBlock(header, entry.Size(), [&entry](uint8_t* to, size_t size) { return entry.Read(to, size) == size; });
}

HGLOBAL StreamHeader(const std::string& path) {
  const PreviewFile file = OpenPreviewFile(path);
  uint8_t header[kHeaderSize];
  if (!file || std::fread(header, 1, sizeof header, file.get()) != sizeof header) return nullptr;
  std::fseek(file.get(), 0, SEEK_END);
  const long size = std::ftell(file.get());
  std::fseek(file.get(), static_cast<long>(kHeaderSize), SEEK_SET);
  return HeaderBlock(header, size < 0 ? 0 : static_cast<uint64_t>(size), [&file](uint8_t* to, size_t count) {
    return std::fread(to, 1, count, file.get()) == count;
  });
}

}  // namespace

extern "C" KBA_API HGLOBAL Kvd4xLoadCompressedPreviewData(const char* path) {
  if (!path || Start(path) != kZipMagic) return nullptr;
  ZipEntry entry(path, kPreviewEntry);
  if (!entry.IsOpen() || entry.Size() <= kBitmapFileHeader || entry.Size() > kPreviewLimit) return nullptr;
  const auto size = static_cast<size_t>(entry.Size());
  const HGLOBAL block = NewBlock(size);
  if (!block) return nullptr;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  // The file header is read over by the rest: the block holds the bitmap without it.
  const size_t read = entry.Read(bytes, kBitmapFileHeader) + entry.Read(bytes, size - kBitmapFileHeader);
  GlobalUnlock(block);
  if (read == size) return block;
  GlobalFree(block);
  return nullptr;
}

extern "C" KBA_API HGLOBAL Kvd4xLoadHeader(const wchar_t* path) {
  if (!path) return nullptr;
  const std::string narrow = kp::WideToUtf8(path);
  const std::optional<uint32_t> start = Start(narrow);
  if (!start) return nullptr;
  return *start == kZipMagic ? PackageHeader(narrow) : StreamHeader(narrow);
}

// The walk hands packets over in the vector pack's run-time form, which only the pack makes;
// until the pack exists the walk answers as for a missing pack.
extern "C" KBA_API HRESULT Kvd4xFastEnumPacket(const wchar_t*, KvdPacketFilter, KvdPacketReceiver, void*) {
  return E_UNEXPECTED;
}
