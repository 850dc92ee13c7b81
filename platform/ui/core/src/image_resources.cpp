// SPDX-License-Identifier: GPL-3.0-or-later
// Bitmaps, icons and cursors loaded from the resources of modules or from .bmp, .ico and .cur
// files. Icon and cursor groups (and files) list their images; the one whose size is nearest
// the wanted size is chosen (no stretching). An image is a DIB twice as high as the icon: the
// colour rows, then a 1-bit AND mask, or a PNG picture (the form of large icons).
#include <png.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/objects.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/cursor.h"
#include "platform/ui/sysmetrics.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

constexpr WORD kTypeCursor = 1;
constexpr WORD kTypeBitmap = 2;
constexpr WORD kTypeIcon = 3;
constexpr WORD kTypeGroupCursor = 12;
constexpr WORD kTypeGroupIcon = 14;
constexpr size_t kGroupHeaderSize = 6;
constexpr size_t kGroupEntrySize = 14;
constexpr size_t kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr size_t kFileEntrySize = 16;       // an entry of an .ico or .cur file's directory
constexpr size_t kBitmapFileHeaderSize = 14;
constexpr std::streamoff kLargestFile = std::streamoff{64} << 20;

using Bytes = std::span<const std::byte>;

uint32_t ReadLe(Bytes bytes, size_t offset, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= std::to_integer<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

template <typename Result>
Result Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

std::optional<Bytes> FindBytes(HINSTANCE module, LPCWSTR name, WORD type) {
  const HRSRC found = FindResourceW(module, name, type);
  if (!found) return std::nullopt;
  return Bytes(static_cast<const std::byte*>(LockResource(LoadResource(module, found))),
               SizeofResource(module, found));
}

// The entries of a DIB's colour table.
size_t ColourCount(const BITMAPINFOHEADER& header) {
  if (header.biClrUsed) return header.biClrUsed;
  return header.biBitCount <= 8 ? size_t{1} << header.biBitCount : 0;
}

// A DIB section from a packed DIB (header, colour table, pixels) of `rows` rows; null with
// ERROR_INVALID_DATA when the data is short or not a plain uncompressed DIB.
HBITMAP BitmapFromDib(Bytes dib, LONG rows) {
  if (dib.size() < kInfoHeaderSize) return Fail<HBITMAP>(ERROR_INVALID_DATA);
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.data(), kInfoHeaderSize);
  if (header.biSize < kInfoHeaderSize || header.biSize > dib.size() || header.biWidth <= 0 ||
      header.biBitCount == 0 || header.biBitCount > 32)
    return Fail<HBITMAP>(ERROR_INVALID_DATA);
  const size_t colours = ColourCount(header);
  const size_t masks = header.biCompression == BI_BITFIELDS && header.biSize == kInfoHeaderSize ? 12 : 0;
  const size_t table = header.biSize + masks + colours * 4;
  const size_t stride = (static_cast<size_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
  const size_t pixels = stride * static_cast<size_t>(rows < 0 ? -static_cast<int64_t>(rows) : rows);
  if (colours > 256 || table > dib.size() || pixels > dib.size() - table) return Fail<HBITMAP>(ERROR_INVALID_DATA);
  std::vector<std::byte> info(dib.begin(), dib.begin() + static_cast<std::ptrdiff_t>(table));
  header.biHeight = rows;
  header.biSizeImage = 0;
  std::memcpy(info.data(), &header, kInfoHeaderSize);
  void* bits = nullptr;
  const HBITMAP bitmap =
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap) return nullptr;
  std::memcpy(bits, dib.data() + table, pixels);
  return bitmap;
}

// The AND mask after the colour rows of an icon image, as a packed 1-bit DIB (black, white).
std::vector<std::byte> MaskDib(Bytes image, LONG width, LONG height) {
  BITMAPINFOHEADER header{};
  std::memcpy(&header, image.data(), kInfoHeaderSize);
  const size_t colours = ColourCount(header);
  const size_t colour_stride = (static_cast<size_t>(width) * header.biBitCount + 31) / 32 * 4;
  const size_t mask_offset = header.biSize + colours * 4 + colour_stride * static_cast<size_t>(height);
  if (mask_offset > image.size()) return {};
  BITMAPINFOHEADER mask{};
  mask.biSize = kInfoHeaderSize;
  mask.biWidth = width;
  mask.biHeight = height;
  mask.biPlanes = 1;
  mask.biBitCount = 1;
  std::vector<std::byte> dib(kInfoHeaderSize + 8);
  std::memcpy(dib.data(), &mask, kInfoHeaderSize);
  std::memset(dib.data() + kInfoHeaderSize + 4, 0xFF, 3);  // entry 1: white
  dib.insert(dib.end(), image.begin() + static_cast<std::ptrdiff_t>(mask_offset), image.end());
  return dib;
}

// A top-down 32-bit DIB section of the size; its pixels in `bits`.
HBITMAP Dib32(LONG width, LONG height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader = {kInfoHeaderSize, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

bool IsPng(Bytes image) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return image.size() >= 8 && std::memcmp(image.data(), kSignature, 8) == 0;
}

// Whether every chunk after the signature lies within the picture's bytes. The PNG reader
// allocates a chunk's claimed length before it reads it, so a corrupt length would cost gigabytes.
bool ChunksFit(Bytes png) {
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const size_t length = (static_cast<size_t>(png[at]) << 24) | (static_cast<size_t>(png[at + 1]) << 16) |
                          (static_cast<size_t>(png[at + 2]) << 8) | static_cast<size_t>(png[at + 3]);
    if (length > png.size() - at - 12) return false;
    at += 12 + length;
  }
  return true;
}

// An icon or cursor from a PNG picture: its pixels with their alpha, and an empty mask.
HICON IconFromPng(Bytes png, POINT hotspot, bool icon) {
  constexpr png_uint_32 kLargest = 1024;
  if (!ChunksFit(png)) return Fail<HICON>(ERROR_INVALID_DATA);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return Fail<HICON>(ERROR_INVALID_DATA);
  if (image.width == 0 || image.height == 0 || image.width > kLargest || image.height > kLargest) {
    png_image_free(&image);
    return Fail<HICON>(ERROR_INVALID_DATA);
  }
  image.format = PNG_FORMAT_BGRA;
  const auto width = static_cast<LONG>(image.width), height = static_cast<LONG>(image.height);
  void* pixels = nullptr;
  void* mask_bits = nullptr;
  ICONINFO info{icon ? TRUE : FALSE, static_cast<DWORD>(hotspot.x), static_cast<DWORD>(hotspot.y), nullptr, nullptr};
  info.hbmColor = Dib32(width, height, &pixels);
  info.hbmMask = Dib32(width, height, &mask_bits);
  const bool read = info.hbmColor && info.hbmMask &&
                    png_image_finish_read(&image, nullptr, pixels, static_cast<png_int_32>(width * 4), nullptr);
  if (!read) png_image_free(&image);
  if (mask_bits) std::memset(mask_bits, 0, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  const HICON result = read ? CreateIconIndirect(&info) : Fail<HICON>(ERROR_INVALID_DATA);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return result;
}

// An icon or cursor from one image of a group; a cursor image starts with its hot spot.
HICON IconFromImage(Bytes image, bool icon) {
  POINT hotspot{};
  if (!icon) {
    if (image.size() < 4) return Fail<HICON>(ERROR_INVALID_DATA);
    hotspot = {static_cast<LONG>(ReadLe(image, 0, 2)), static_cast<LONG>(ReadLe(image, 2, 2))};
    image = image.subspan(4);
  }
  if (IsPng(image)) return IconFromPng(image, hotspot, icon);
  if (image.size() < kInfoHeaderSize || ReadLe(image, 0, 4) < kInfoHeaderSize)
    return Fail<HICON>(ERROR_INVALID_DATA);
  const auto width = static_cast<LONG>(ReadLe(image, 4, 4));
  const LONG height = static_cast<LONG>(ReadLe(image, 8, 4)) / 2;
  if (height <= 0) return Fail<HICON>(ERROR_INVALID_DATA);
  const std::vector<std::byte> mask_dib = MaskDib(image, width, height);
  ICONINFO info{icon ? TRUE : FALSE, static_cast<DWORD>(hotspot.x), static_cast<DWORD>(hotspot.y), nullptr, nullptr};
  info.hbmColor = BitmapFromDib(image, height);
  info.hbmMask = mask_dib.empty() ? nullptr : BitmapFromDib(mask_dib, height);
  const HICON result = info.hbmColor && info.hbmMask ? CreateIconIndirect(&info) : Fail<HICON>(ERROR_INVALID_DATA);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return result;
}

// The offset of the directory entry (of entry_size bytes, the width in its first width_bytes)
// whose width is nearest `wanted`, the deeper on a tie; none for an empty or short directory.
std::optional<size_t> ChooseEntry(Bytes directory, size_t entry_size, size_t width_bytes, int wanted) {
  if (directory.size() < kGroupHeaderSize) return std::nullopt;
  const size_t count = ReadLe(directory, 4, 2);
  if (count == 0 || directory.size() < kGroupHeaderSize + count * entry_size) return std::nullopt;
  std::optional<size_t> best;
  int best_distance = 0, best_bits = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kGroupHeaderSize + i * entry_size;
    int width = static_cast<int>(ReadLe(directory, at, width_bytes));
    if (width_bytes == 1 && width == 0) width = 256;
    const int distance = width > wanted ? width - wanted : wanted - width;
    const int bits = static_cast<int>(ReadLe(directory, at + 6, 2));
    if (!best || distance < best_distance || (distance == best_distance && bits > best_bits)) {
      best = at;
      best_distance = distance;
      best_bits = bits;
    }
  }
  return best;
}

HICON LoadGroup(HINSTANCE module, LPCWSTR name, bool icon, int wanted) {
  const auto group = FindBytes(module, name, icon ? kTypeGroupIcon : kTypeGroupCursor);
  if (!group) return nullptr;
  const auto entry = ChooseEntry(*group, kGroupEntrySize, icon ? 1 : 2, wanted);
  if (!entry) return Fail<HICON>(ERROR_INVALID_DATA);
  const auto id = static_cast<WORD>(ReadLe(*group, *entry + 12, 2));
  const auto image = FindBytes(module, MAKEINTRESOURCEW(id), icon ? kTypeIcon : kTypeCursor);
  return image ? IconFromImage(*image, icon) : nullptr;
}

int WantedSize(bool icon, int cx) { return cx > 0 ? cx : GetSystemMetrics(icon ? SM_CXICON : SM_CXCURSOR); }

// The whole file; none with ERROR_FILE_NOT_FOUND when it cannot be read, ERROR_INVALID_DATA
// when it is larger than any picture file the suite loads.
std::optional<std::vector<std::byte>> ReadWholeFile(LPCWSTR name) {
  std::ifstream file(kp::WideToUtf8(name ? name : L""), std::ios::binary | std::ios::ate);
  const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
  if (size > kLargestFile) {
    SetLastError(ERROR_INVALID_DATA);
    return std::nullopt;
  }
  std::vector<std::byte> bytes(static_cast<size_t>(size < 0 ? 0 : size));
  file.seekg(0);
  if (size < 0 || !file.read(reinterpret_cast<char*>(bytes.data()), size)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return std::nullopt;
  }
  return bytes;
}

// An icon or cursor of an .ico (type 1) or .cur (type 2) file; a cursor's hot spot stands in
// its directory entry.
HICON IconFromFile(Bytes file, bool icon, int wanted) {
  if (file.size() < kGroupHeaderSize || ReadLe(file, 0, 2) != 0 || ReadLe(file, 2, 2) != (icon ? 1u : 2u))
    return Fail<HICON>(ERROR_INVALID_DATA);
  const auto entry = ChooseEntry(file, kFileEntrySize, 1, wanted);
  if (!entry) return Fail<HICON>(ERROR_INVALID_DATA);
  const size_t size = ReadLe(file, *entry + 8, 4), offset = ReadLe(file, *entry + 12, 4);
  if (offset > file.size() || size > file.size() - offset) return Fail<HICON>(ERROR_INVALID_DATA);
  std::vector<std::byte> image;
  if (!icon) image.assign(file.begin() + static_cast<std::ptrdiff_t>(*entry + 4), file.begin() + static_cast<std::ptrdiff_t>(*entry + 8));
  image.insert(image.end(), file.begin() + static_cast<std::ptrdiff_t>(offset),
               file.begin() + static_cast<std::ptrdiff_t>(offset + size));
  return IconFromImage(image, icon);
}

HANDLE LoadFromFile(LPCWSTR name, UINT type, int cx) {
  if (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR) return Fail<HANDLE>(ERROR_INVALID_PARAMETER);
  const auto bytes = ReadWholeFile(name);
  if (!bytes) return nullptr;
  const Bytes file(*bytes);
  if (type == IMAGE_ICON && IsPng(file)) return IconFromPng(file, POINT{}, true);
  if (type != IMAGE_BITMAP) return IconFromFile(file, type == IMAGE_ICON, WantedSize(type == IMAGE_ICON, cx));
  if (file.size() < kBitmapFileHeaderSize + kInfoHeaderSize || ReadLe(file, 0, 2) != 0x4D42)  // "BM"
    return Fail<HANDLE>(ERROR_INVALID_DATA);
  const Bytes dib = file.subspan(kBitmapFileHeaderSize);
  return BitmapFromDib(dib, static_cast<LONG>(ReadLe(dib, 8, 4)));
}

HANDLE LoadFromModule(HINSTANCE module, LPCWSTR name, UINT type, int cx) {
  if (type == IMAGE_BITMAP) {
    const auto dib = FindBytes(module, name, kTypeBitmap);
    if (!dib) return nullptr;
    if (dib->size() < kInfoHeaderSize) return Fail<HANDLE>(ERROR_INVALID_DATA);
    return BitmapFromDib(*dib, static_cast<LONG>(ReadLe(*dib, 8, 4)));
  }
  if (type != IMAGE_ICON && type != IMAGE_CURSOR) return Fail<HANDLE>(ERROR_INVALID_PARAMETER);
  const bool icon = type == IMAGE_ICON;
  return LoadGroup(module, name, icon, WantedSize(icon, cx));
}

}  // namespace

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int /*cy*/, UINT fuLoad) {
  return kp::ui::RunGuarded<HANDLE>(nullptr, [&]() -> HANDLE {
    if (fuLoad & LR_LOADFROMFILE) return LoadFromFile(name, type, cx);
    if (!hInst && type == IMAGE_CURSOR) return LoadCursorW(nullptr, name);
    if (!hInst) return Fail<HANDLE>(ERROR_RESOURCE_NAME_NOT_FOUND);
    return LoadFromModule(hInst, name, type, cx);
  });
}

HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName) {
  return static_cast<HICON>(LoadImageW(hInstance, lpIconName, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
}

HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName) {
  return static_cast<HBITMAP>(LoadImageW(hInstance, lpBitmapName, IMAGE_BITMAP, 0, 0, 0));
}
