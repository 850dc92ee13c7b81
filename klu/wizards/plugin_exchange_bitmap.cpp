// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/plugin_exchange_bitmap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/win/text.h"

namespace {

// Written as the header's first word; loading reads that word but does not compare it.
constexpr uint32_t kVersion = 1;
// Sides and stride have to fit the signed 32-bit fields and the int arguments of the bitmap core.
constexpr uint64_t kLargestField = std::numeric_limits<int32_t>::max();

// Moves all `size` bytes through read or write, across short moves and signals.
template <typename Byte, typename Move>
bool MoveAll(Move move, int file, Byte* data, uint64_t size) {
  // A size of 0 succeeds without a call.
  while (size > 0) {
    const ssize_t moved = move(file, data, static_cast<size_t>(size));
    // errno means something only after a negative return; a call broken off by a signal moved
    // nothing and is repeated.
    if (moved < 0 && errno == EINTR) continue;
    // A read that returns 0 has met the end of the file, so a file that is too short fails here
    // instead of looping.
    if (moved <= 0) return false;
    data += moved;
    size -= static_cast<uint64_t>(moved);
  }
  return true;
}

bool WriteAll(int file, const uint8_t* data, uint64_t size) { return MoveAll(write, file, data, size); }
bool ReadAll(int file, uint8_t* data, uint64_t size) { return MoveAll(read, file, data, size); }

// Closes the descriptor when the scope ends.
class OpenFile {
 public:
  // Takes over the descriptor. A negative one from a failed open is accepted and never closed.
  explicit OpenFile(int file) : file_(file) {}
  ~OpenFile() {
    if (file_ >= 0) close(file_);
  }
  // A copy would close the same descriptor a second time.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int get() const { return file_; }
  // Closes now; false when the close reports a failure.
  bool Close() {
    // The descriptor is forgotten before closing, so the destructor cannot close it again, even
    // when this close fails.
    const int file = file_;
    file_ = -1;
    return close(file) == 0;
  }

 private:
  int file_;
};

// A null path becomes an empty string, so the conversion is never handed a null pointer.
std::string NarrowPath(const wchar_t* path) { return path ? kp::WideToUtf8(path) : std::string(); }

}  // namespace

bool WriteUInt32(int file, uint32_t value) {
  uint8_t bytes[4];
  // Lowest byte first on any machine: 300 goes out as 44, 1, 0, 0.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  return WriteAll(file, bytes, 4);
}

bool ReadUInt32(int file, uint32_t* value) {
  // A short read leaves the caller's value untouched. Each byte is widened before its shift,
  // because a byte of 128 or more moved up by 24 would not fit a signed int.
  uint8_t bytes[4];
  if (!ReadAll(file, bytes, 4)) return false;
  *value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  return true;
}

uint64_t PluginExchangeBitmap::RowBytes(uint64_t width, uint64_t bitsPerPixel) {
  // Rounds up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 is 3, so 12
  // bytes. Two 32-bit factors, as read from a header, cannot overflow 64 bits.
  return (width * bitsPerPixel + 31) / 32 * 4;
}

bool PluginExchangeBitmap::IsExchangeDepth(int64_t bits) {
  return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 48;
}

bool PluginExchangeBitmap::Allocate(uint32_t width, int64_t height, int64_t bits) {
  // A negative depth counts as 0 here, so it cannot turn into a huge unsigned factor; the depth
  // check below refuses it.
  const uint64_t stride = RowBytes(width, bits > 0 ? static_cast<uint64_t>(bits) : 0);
  // A stride too large for the field is stored as 0, and the comparison in the check below then
  // fails.
  stride_ = stride <= kLargestField ? static_cast<int32_t>(stride) : 0;
  bytesPerPixel_ = static_cast<int32_t>(bits / 8);
  // The old sides and pixels go before anything is checked, so a record used again never keeps
  // them after a refusal.
  width_ = 0;
  height_ = bitsPerPixel_ = 0;
  pixels_.reset();
  if (width < 1 || width > kLargestField || height < 1 || height > static_cast<int64_t>(kLargestField) ||
      !IsExchangeDepth(bits) || stride != static_cast<uint64_t>(stride_)) {
    return false;
  }
  // Both factors are below 2^31, so the product fits 64 bits; the next check matters where size_t
  // is narrower.
  const uint64_t size = stride * static_cast<uint64_t>(height);
  if (size > std::numeric_limits<size_t>::max()) return false;
  pixels_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(size)]);
  if (!pixels_) return false;
  // Set only once the pixels exist, so a width other than 0 means there are pixels. FromImage
  // relies on this.
  width_ = width;
  height_ = static_cast<int32_t>(height);
  bitsPerPixel_ = static_cast<int32_t>(bits);
  return true;
}

PluginExchangeBitmap* PluginExchangeBitmap::Create(uint32_t width, int32_t height, int32_t bitsPerPixel) {
  auto* bitmap = new (std::nothrow) PluginExchangeBitmap;
  // The outcome is left to the caller, who sees a refusal as a width of 0; null means the record
  // itself could not be made.
  if (bitmap) bitmap->Allocate(width, height, bitsPerPixel);
  return bitmap;
}

PluginExchangeBitmap* PluginExchangeBitmap::FromImage(HIMAGE image) {
  const int width = KIMWidth(image), height = KIMHeight(image), bits = KIMbpp(image);
  if (!image || width < 1 || !IsExchangeDepth(bits)) return nullptr;
  PluginExchangeBitmap* bitmap = Create(static_cast<uint32_t>(width), height, bits);
  const int scan = KIMGetScanBytes(image);
  // Rows shorter than the stride would make the copy read past them. Longer ones are fine, their
  // extra bytes being left out.
  if (!bitmap || bitmap->width_ == 0 || scan < bitmap->stride_) {
    if (bitmap) bitmap->Free();
    return nullptr;
  }
  const uint8_t* rows = KIMGetBits(image);
  // Copied row by row because the image's rows may be spaced wider than the record's.
  for (int32_t y = 0; y < bitmap->height_; ++y) {
    std::memcpy(bitmap->pixels_.get() + static_cast<size_t>(y) * static_cast<size_t>(bitmap->stride_),
                rows + static_cast<size_t>(y) * static_cast<size_t>(scan), static_cast<size_t>(bitmap->stride_));
  }
  return bitmap;
}

BOOL PluginExchangeBitmap::SaveToFile(const wchar_t* path) const {
  if (!pixels_) return FALSE;
  // A symbolic link as the last part of the path is refused, and programs started later do not
  // inherit the descriptor. Mode 0600 applies only when the file is created; an existing one keeps
  // its mode.
  OpenFile file(open(NarrowPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.get() < 0) return FALSE;
  // The order of these words is the file format, and LoadFromFile reads them in the same order.
  // The first failure skips the rest.
  const bool written = WriteUInt32(file.get(), kVersion) && WriteUInt32(file.get(), width_) &&
                       WriteUInt32(file.get(), static_cast<uint32_t>(height_)) &&
                       WriteUInt32(file.get(), static_cast<uint32_t>(bitsPerPixel_)) &&
                       WriteUInt32(file.get(), static_cast<uint32_t>(stride_)) &&
                       WriteAll(file.get(), pixels_.get(), static_cast<uint64_t>(stride_) * height_);
  // Close stands first so that it runs even after a failed write; an error reported only at
  // closing also makes the save fail.
  return file.Close() && written ? TRUE : FALSE;
}

BOOL PluginExchangeBitmap::LoadFromFile(PluginExchangeBitmap* bitmap, const wchar_t* path) {
  if (!bitmap) return FALSE;
  OpenFile file(open(NarrowPath(path).c_str(), O_RDONLY | O_CLOEXEC));
  struct stat facts {};
  // For a 3 x 2 bitmap of 24 bits the stride must be 12 and the file 20 + 2 * 12 = 44 bytes long.
  uint32_t version = 0, width = 0, height = 0, bits = 0, stride = 0;
  // Only a regular file has a length that can be held against the header.
  if (file.get() < 0 || fstat(file.get(), &facts) != 0 || !S_ISREG(facts.st_mode) ||
      !ReadUInt32(file.get(), &version) || !ReadUInt32(file.get(), &width) || !ReadUInt32(file.get(), &height) ||
      !ReadUInt32(file.get(), &bits) || !ReadUInt32(file.get(), &stride)) {
    return FALSE;
  }
  // The stride must be the formula's and the file exactly the header and its rows, in 64 bits,
  // so a damaged header can neither overrun the pixels nor ask for more than the file holds.
  if (stride != RowBytes(width, bits) ||
      static_cast<uint64_t>(facts.st_size) != kHeaderBytes + static_cast<uint64_t>(stride) * height ||
      !bitmap->Allocate(width, height, bits)) {
    return FALSE;
  }
  // When this read fails the record already has its new size and perhaps some of the rows; Load
  // frees such a record.
  if (!ReadAll(file.get(), bitmap->pixels_.get(), static_cast<uint64_t>(stride) * height)) return FALSE;
  return TRUE;
}

PluginExchangeBitmap* PluginExchangeBitmap::Load(const wchar_t* path) {
  auto* bitmap = new (std::nothrow) PluginExchangeBitmap;
  if (bitmap && !LoadFromFile(bitmap, path)) {
    bitmap->Free();
    return nullptr;
  }
  return bitmap;
}

HIMAGE PluginExchangeBitmap::ToImage() const {
  if (!pixels_) return 0;
  const HIMAGE image = KIMCreateImage(static_cast<int>(width_), height_, bitsPerPixel_);
  if (!image) return 0;
  const int scan = KIMGetScanBytes(image);
  // A row of the image shorter than the stride would be overrun by the copy, so the new image is
  // given up.
  if (scan < stride_) {
    KIMDeleteImage(image);
    return 0;
  }
  uint8_t* rows = KIMGetBits(image);
  for (int32_t y = 0; y < height_; ++y) {
    std::memcpy(rows + static_cast<size_t>(y) * static_cast<size_t>(scan),
                pixels_.get() + static_cast<size_t>(y) * static_cast<size_t>(stride_), static_cast<size_t>(stride_));
  }
  return image;
}

bool PluginExchangeBitmap::SaveImage(const wchar_t* path, HIMAGE image) {
  PluginExchangeBitmap* bitmap = FromImage(image);
  if (!bitmap) return false;
  const bool written = bitmap->Save(path);
  bitmap->Free();
  return written;
}

HIMAGE PluginExchangeBitmap::LoadImage(const wchar_t* path) {
  PluginExchangeBitmap* bitmap = Load(path);
  if (!bitmap) return 0;
  // The rows are copied into the image, so the record can be freed straight after.
  const HIMAGE image = bitmap->ToImage();
  bitmap->Free();
  return image;
}

BOOL PluginExchangeBitmap::Free() {
  // Records come only from new in Create and Load, the constructor being private. The pointer is
  // dead after this call.
  delete this;
  return TRUE;
}
