// SPDX-License-Identifier: GPL-3.0-or-later
// The reader of OMFB files: a plain uncompressed image that the main application receives
// as an open file handle. A 32-byte header (magic, header size, depth, size, resolution), a
// colour table for palette depths, then the pixels (16-bit grey rows without padding, or the
// DIB pixel block in the image's own row order).
#include <cstdint>
#include <cstring>
#include <vector>

#include "kba/kim_loading.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "platform/win/file_handles.h"
#include "platform/win/sync.h"

namespace {

constexpr uint32_t kOmfbMagic = 0x42464D4F;  // "OMFB"
constexpr uint32_t kOmfbHeaderSize = 32;

struct OmfbHeader {
  uint32_t magic;
  uint32_t header_size;
  uint32_t unused;
  uint32_t bits_per_pixel;
  int32_t width;
  int32_t height;
  uint32_t x_dpi;
  uint32_t y_dpi;
};
static_assert(sizeof(OmfbHeader) == kOmfbHeaderSize);

// Closes a handle that the reader opened itself; a caller's handle stays open.
class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

 private:
  HANDLE handle_;
};

bool ReadExact(HANDLE file, void* buffer, uint64_t size) {
  if (size > UINT32_MAX) return false;
  DWORD read = 0;
  return ReadFile(file, buffer, static_cast<DWORD>(size), &read, nullptr) && read == size;
}

bool Rewind(HANDLE file) {
  LARGE_INTEGER start{};
  return SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
}

uint64_t RemainingBytes(HANDLE file) {
  LARGE_INTEGER size{};
  LARGE_INTEGER position{};
  if (!GetFileSizeEx(file, &size) || !SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT)) return 0;
  return size.QuadPart > position.QuadPart ? static_cast<uint64_t>(size.QuadPart - position.QuadPart) : 0;
}

int PaletteEntries(uint32_t bits_per_pixel) {
  if (bits_per_pixel == 1) return 2;
  if (bits_per_pixel <= 4) return 16;
  return bits_per_pixel <= 8 ? 256 : 0;
}

bool IsOmfbDepth(uint32_t bits_per_pixel) {
  switch (bits_per_pixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      return true;
    default:
      return false;
  }
}

// Bytes that the palette and the pixels take in the file.
uint64_t BodySize(const OmfbHeader& header) {
  const uint64_t width = static_cast<uint64_t>(header.width);
  const uint64_t height = static_cast<uint64_t>(header.height);
  const uint64_t rows = header.bits_per_pixel == 16 ? width * 2 : (width * header.bits_per_pixel + 31) / 32 * 4;
  return 4ull * PaletteEntries(header.bits_per_pixel) + rows * height;
}

bool ReadPalette(HANDLE file, HIMAGE image, int entries) {
  std::vector<COLORREF> colors(entries);
  if (!ReadExact(file, colors.data(), colors.size() * sizeof(COLORREF))) return false;
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  for (int i = 0; i < entries; ++i) {
    table[i] = RGBQUAD{static_cast<BYTE>(colors[i] >> 16), static_cast<BYTE>(colors[i] >> 8),
                       static_cast<BYTE>(colors[i]), 0};
  }
  KIMFillDIBColorTable(image);
  return true;
}

// Each 16-bit grey value becomes the three equal channels of a 48-bit pixel.
bool ReadGreyRows(HANDLE file, HIMAGE image, const OmfbHeader& header) {
  std::vector<uint16_t> row(static_cast<size_t>(header.width));
  BYTE* bits = KIMGetBits(image);
  const size_t stride = static_cast<size_t>(KIMGetScanBytes(image));
  for (int32_t y = 0; y < header.height; ++y) {
    if (!ReadExact(file, row.data(), row.size() * sizeof(uint16_t))) return false;
    auto* pixel = reinterpret_cast<uint16_t*>(bits + stride * y);
    for (uint16_t value : row) {
      pixel[0] = pixel[1] = pixel[2] = value;
      pixel += 3;
    }
  }
  return true;
}

void SetResolution(HIMAGE image, const OmfbHeader& header) {
  if (header.x_dpi == 0 || header.y_dpi == 0) return;
  KimImageLock object(image, kKimLockWrite);
  if (!object) return;
  object->resolution_unit = 1;
  object->x_resolution = header.x_dpi;
  object->y_resolution = header.y_dpi;
}

HIMAGE ReadOmfb(HANDLE file) {
  OmfbHeader header{};
  if (!ReadExact(file, &header, sizeof header)) return 0;
  if (header.magic != kOmfbMagic || header.header_size != kOmfbHeaderSize) return 0;
  if (!IsOmfbDepth(header.bits_per_pixel) || header.width <= 0 || header.height <= 0) return 0;
  // A header that promises more than the file holds is refused before any memory is taken.
  if (BodySize(header) > RemainingBytes(file)) return 0;

  const WORD depth = static_cast<WORD>(header.bits_per_pixel == 16 ? 48 : header.bits_per_pixel);
  KimImageRef image(KIMCreateImageFast(header.width, header.height, depth, 1, nullptr));
  if (!image) return 0;
  const int entries = PaletteEntries(header.bits_per_pixel);
  if (entries && !ReadPalette(file, image.Get(), entries)) return 0;
  const bool read = header.bits_per_pixel == 16 ? ReadGreyRows(file, image.Get(), header)
                                                 : ReadExact(file, KIMGetBits(image.Get()), KIMSizeImage(image.Get()));
  if (!read) return 0;
  SetResolution(image.Get(), header);
  return image.Detach();
}

}  // namespace

HIMAGE LoadOMFB(const wchar_t* path, HANDLE file) {
  try {
    if (path) {
      const HANDLE opened = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr);
      if (opened == INVALID_HANDLE_VALUE) return 0;
      OwnedHandle owner(opened);
      return ReadOmfb(opened);
    }
    if (!Rewind(file)) return 0;
    return ReadOmfb(file);
  } catch (...) {
    return 0;
  }
}
