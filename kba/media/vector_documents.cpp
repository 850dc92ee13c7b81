// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector_documents.h"

#include <dlfcn.h>
#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "kba/media/preview_files.h"
#include "kba/runtime/program_folder.h"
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


// ---- The packet walk ----

constexpr size_t kPacketHeaderSize = 28;
constexpr size_t kScratchSize = 16384;
constexpr uint32_t kBitmapStylePacket = 14;
constexpr uint32_t kPreviewPacket = 30;
// Where the pack's record of a bitmap style, and of a preview, tells that image data follows.
constexpr size_t kBitmapStyleImageField = 44;
constexpr size_t kPreviewImageField = 36;
constexpr size_t kBmiHeaderSize = 21;
constexpr size_t kBmiEntrySize = 6;
constexpr uint16_t kBmiEndEntry = 255;
constexpr char kBmiSignature[] = "KelvoBMI";
constexpr const char* kVectorPackLibrary = "libvexport.so";

// The vector pack's translation of a stored packet into its run-time record, and back to free.
struct VectorPack {
  tagORVTRANSPORTHEADER_RT* (*translate)(const void* stored) = nullptr;
  void (*free)(tagORVTRANSPORTHEADER_RT* record) = nullptr;
};

// The pack beside the program, bound once both functions are found; a library once loaded
// stays loaded, and a pack not found is looked for again at the next walk.
const VectorPack* BoundVectorPack() {
  static std::mutex lock;
  static VectorPack pack;
  const std::lock_guard<std::mutex> guard(lock);
  if (pack.translate && pack.free) return &pack;
  const std::string library = kp::WideToUtf8(KbaProgramFolder()) + kVectorPackLibrary;
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  pack.translate = reinterpret_cast<decltype(pack.translate)>(::dlsym(handle, "TranslateST2RT"));
  pack.free = reinterpret_cast<decltype(pack.free)>(::dlsym(handle, "FreeTranslatedDataRT"));
  return pack.translate && pack.free ? &pack : nullptr;
}

// The packet stream of a package entry or a bare file, read from its first packet on. Every
// size read from the stream is weighed against what the stream still holds.
class PacketSource {
 public:
  virtual ~PacketSource() = default;
  // Reads up to `size` bytes; the count read.
  virtual size_t Read(void* buffer, size_t size) = 0;
  virtual bool Skip(uint64_t size) = 0;
  virtual uint64_t Remaining() const = 0;
  virtual bool IsPackage() const = 0;
  bool ReadAll(void* buffer, size_t size) { return Read(buffer, size) == size; }
};

class PackageSource final : public PacketSource {
 public:
  explicit PackageSource(const std::string& path) : entry_(path, kContentEntry) {}
  bool IsOpen() const { return entry_.IsOpen(); }
  uint64_t Size() const { return entry_.Size(); }
  size_t Read(void* buffer, size_t size) override {
    const size_t read = entry_.Read(buffer, size);
    consumed_ += read;
    return read;
  }
  bool Skip(uint64_t size) override {
    uint8_t piece[kScratchSize];
    while (size > 0) {
      const size_t step = static_cast<size_t>(std::min<uint64_t>(size, sizeof piece));
      if (Read(piece, step) != step) return false;
      size -= step;
    }
    return true;
  }
  uint64_t Remaining() const override { return entry_.Size() > consumed_ ? entry_.Size() - consumed_ : 0; }
  bool IsPackage() const override { return true; }

 private:
  ZipEntry entry_;
  uint64_t consumed_ = 0;
};

class BareSource final : public PacketSource {
 public:
  explicit BareSource(PreviewFile file) : file_(std::move(file)) {
    std::fseek(file_.get(), 0, SEEK_END);
    size_ = std::max<int64_t>(0, ftello(file_.get()));
    std::fseek(file_.get(), 0, SEEK_SET);
  }
  size_t Read(void* buffer, size_t size) override { return std::fread(buffer, 1, size, file_.get()); }
  bool Skip(uint64_t size) override {
    if (size > Remaining()) return false;
    return fseeko(file_.get(), static_cast<off_t>(size), SEEK_CUR) == 0;
  }
  bool SeekTo(uint64_t offset) { return offset <= size_ && fseeko(file_.get(), static_cast<off_t>(offset), SEEK_SET) == 0; }
  uint64_t Remaining() const override {
    const int64_t at = ftello(file_.get());
    return at >= 0 && static_cast<uint64_t>(at) < size_ ? size_ - static_cast<uint64_t>(at) : 0;
  }
  bool IsPackage() const override { return false; }

 private:
  PreviewFile file_;
  uint64_t size_ = 0;
};

std::unique_ptr<PacketSource> OpenPackageStream(const std::string& path) {
  auto source = std::make_unique<PackageSource>(path);
  uint8_t header[kHeaderSize];
  if (!source->IsOpen() || source->Size() <= kHeaderSize || !source->ReadAll(header, sizeof header) ||
      !IsValidHeader(header)) {
    return nullptr;
  }
  const uint32_t first = ReadLe32(header + 32);
  if (first < kHeaderSize || !source->Skip(first - kHeaderSize)) return nullptr;
  return source;
}

std::unique_ptr<PacketSource> OpenBareStream(const std::string& path) {
  PreviewFile file = OpenPreviewFile(path);
  if (!file) return nullptr;
  auto source = std::make_unique<BareSource>(std::move(file));
  uint8_t header[kHeaderSize];
  if (!source->ReadAll(header, sizeof header) || !IsValidHeader(header)) return nullptr;
  if (!source->SeekTo(ReadLe32(header + 32))) return nullptr;
  return source;
}

uint64_t ReadLe64(const uint8_t* bytes) { return ReadLe32(bytes) | uint64_t{ReadLe32(bytes + 4)} << 32; }

bool RecordField(const tagORVTRANSPORTHEADER_RT* record, size_t offset) {
  return ReadLe64(reinterpret_cast<const uint8_t*>(record) + offset) != 0;
}

// Skips an image in the bitmap core's own format: its header, its palette and its directory up
// to the end entry, whose value is the image's whole length from the header on.
bool SkipBmiImage(PacketSource& source) {
  uint8_t header[kBmiHeaderSize];
  if (!source.ReadAll(header, sizeof header) || std::memcmp(header, kBmiSignature, 8) != 0 ||
      ReadLe16(header + 17) == 0) {
    return false;
  }
  uint64_t read = kBmiHeaderSize;
  const unsigned exponent = header[15];
  if (ReadLe16(header + 13) == 1 && exponent > 0 && exponent <= 8) {
    const uint64_t palette = 4u << exponent;
    if (!source.Skip(palette)) return false;
    read += palette;
  }
  const auto entries = static_cast<int16_t>(ReadLe16(header + 19));
  for (int16_t i = 0; i < entries; ++i) {
    uint8_t entry[kBmiEntrySize];
    if (!source.ReadAll(entry, sizeof entry)) return false;
    read += kBmiEntrySize;
    if (ReadLe16(entry) != kBmiEndEntry) continue;
    const uint32_t length = ReadLe32(entry + 2);
    return length >= read && source.Skip(length - read);
  }
  return false;
}

// Skips a preview bitmap file, which must be an uncompressed 8-bit one.
bool SkipPreviewBitmap(PacketSource& source) {
  constexpr size_t kFileAndInfoHeader = 14 + 40;
  uint8_t header[kFileAndInfoHeader];
  if (!source.ReadAll(header, sizeof header) || header[0] != 'B' || header[1] != 'M' ||
      ReadLe16(header + 14 + 14) != 8 || ReadLe32(header + 14 + 16) != 0) {
    return false;
  }
  const uint32_t length = ReadLe32(header + 2);
  return length >= kFileAndInfoHeader && source.Skip(length - kFileAndInfoHeader);
}

// Reads the rest of a packet into the scratch buffer (grown for a larger one) after its stored
// header and translates it; null when the packet is cut short or the pack refuses it.
tagORVTRANSPORTHEADER_RT* TranslatePacket(PacketSource& source, const VectorPack& pack, const uint8_t* stored,
                                          uint32_t size, std::vector<uint8_t>& scratch) {
  if (scratch.size() < size) scratch.resize(size);
  std::memcpy(scratch.data(), stored, kPacketHeaderSize);
  if (!source.ReadAll(scratch.data() + kPacketHeaderSize, size - kPacketHeaderSize)) return nullptr;
  return pack.translate(scratch.data());
}

// Skips the image data that follows a bitmap style's or a preview's packet when its record says
// there is some: in packages only a bitmap style's.
bool SkipTrailingImage(PacketSource& source, uint32_t type, const tagORVTRANSPORTHEADER_RT* record) {
  if (type == kBitmapStylePacket && RecordField(record, kBitmapStyleImageField)) return SkipBmiImage(source);
  if (type == kPreviewPacket && !source.IsPackage() && RecordField(record, kPreviewImageField)) {
    return SkipPreviewBitmap(source);
  }
  return true;
}

HRESULT WalkPackets(PacketSource& source, const VectorPack& pack, KvdPacketFilter filter, KvdPacketReceiver receive,
                    void* user) {
  std::vector<uint8_t> scratch(kScratchSize);
  int proceed = 1;
  while (proceed) {
    proceed = 0;
    int want = 0;
    uint8_t stored[kPacketHeaderSize];
    const size_t got = source.Read(stored, sizeof stored);
    if (got == 0) return S_OK;
    const uint32_t size = ReadLe32(stored);
    // A packet smaller than its own header, or larger than what the stream still holds, is
    // no packet: its size must not decide what is allocated or skipped.
    if (got < sizeof stored || size < kPacketHeaderSize || size - kPacketHeaderSize > source.Remaining()) {
      return E_FAIL;
    }
    const uint32_t type = ReadLe32(stored + 4);
    filter(user, type, ReadLe32(stored + 8), proceed, want);
    if (want || type == kBitmapStylePacket || type == kPreviewPacket) {
      tagORVTRANSPORTHEADER_RT* record = TranslatePacket(source, pack, stored, size, scratch);
      if (!record) return E_FAIL;
      if (want) {
        proceed = 0;
        receive(user, record, proceed);
      }
      const bool skipped = SkipTrailingImage(source, type, record);
      pack.free(record);
      if (!skipped) return E_FAIL;
      continue;
    }
    if (!proceed) return S_OK;
    if (!source.Skip(size - kPacketHeaderSize)) return E_FAIL;
  }
  return S_OK;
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

extern "C" KBA_API HRESULT Kvd4xFastEnumPacket(const wchar_t* path, KvdPacketFilter filter, KvdPacketReceiver receive,
                                               void* user) {
  const VectorPack* pack = BoundVectorPack();
  if (!pack) return E_UNEXPECTED;
  if (!path || !*path || !filter || !receive) return E_INVALIDARG;
  try {
    const std::string narrow = kp::WideToUtf8(path);
    const std::optional<uint32_t> start = Start(narrow);
    if (!start) return E_FAIL;
    std::unique_ptr<PacketSource> source = *start == kZipMagic ? OpenPackageStream(narrow) : OpenBareStream(narrow);
    if (!source) return E_FAIL;
    return WalkPackets(*source, *pack, filter, receive, user);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}
