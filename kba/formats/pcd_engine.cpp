// SPDX-License-Identifier: GPL-3.0-or-later
// A read rebuilds the whole level in the stored orientation (Base and below from the stored
// images, above through the residuals), then takes the rectangle from it through the
// orientation and converts each output row to the format.
#include "kba/formats/pcd_engine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "kba/formats/older_forms.h"
#include "kba/formats/pcd_colour.h"
#include "kba/formats/pcd_residuals.h"
#include "kba/kim_streams.h"
#include "platform/gdi/bitmap.h"
#include "platform/win/global_memory.h"

struct PcdPalette {
  int references = 1;
  bool convert = true;
  bool diffusion = true;
  RGBQUAD colours[256] = {};
};

namespace {

void Release(PcdPalette* palette) {
  if (palette && --palette->references == 0) delete palette;
}

}  // namespace

struct PcdPackReader {
  PcdPackReader() = default;
  PcdPackReader(const PcdPackReader&) = delete;
  PcdPackReader& operator=(const PcdPackReader&) = delete;
  ~PcdPackReader() { Release(palette); }

  KimOwnedFile file;
  PcdPackHeader header;
  int level = 3;
  int format = kPcdFormatRgb;
  int orientation = 0;
  PcdPalette* palette = nullptr;
  std::unique_ptr<PcdExtension> extension;
  std::optional<PcdPackInfo> info;
  PcdDitherer ditherer;
};

namespace {

constexpr size_t kHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr size_t kColourTableBytes = 256 * sizeof(RGBQUAD);
constexpr int kOrientations = 8;

template <typename Body>
uint16_t Run(Body&& body) noexcept {
  try {
    return body();
  } catch (const PcdFailure& failure) {
    return failure.code;
  } catch (const std::bad_alloc&) {
    return kPcdNoMemory;
  } catch (...) {
    return kPcdDamaged;
  }
}

bool Turned(int orientation) { return orientation >= 4; }

// Width and height of a level as the orientation shows it.
void LevelSize(int level, int orientation, int& width, int& height) {
  width = PcdLevelWidth(level);
  height = PcdLevelHeight(level);
  if (Turned(orientation)) std::swap(width, height);
}

int BytesPerPixel(int format) { return format == kPcdFormatRgb || format == kPcdFormatYcc ? 3 : 1; }

// Whether the reader can give `level`: in the pack, or every level above the pack's in the
// extension.
bool LevelAvailable(const PcdPackReader& reader, int level) {
  for (int above = reader.header.highestLevel + 1; above <= level; ++above) {
    if (!reader.extension || !reader.extension->Has(above)) return false;
  }
  return true;
}

// The stored pixel that output pixel (x, y) of the whole oriented image shows; `w` and `h` are
// the stored size.
void StoredPixel(int orientation, int x, int y, int w, int h, int& sx, int& sy) {
  switch (orientation) {
    case 1: sx = x; sy = h - 1 - y; return;
    case 2: sx = w - 1 - x; sy = y; return;
    case 3: sx = w - 1 - x; sy = h - 1 - y; return;
    case 4: sx = w - 1 - y; sy = x; return;
    case 5: sx = y; sy = x; return;
    case 6: sx = w - 1 - y; sy = h - 1 - x; return;
    case 7: sx = y; sy = h - 1 - x; return;
    default: sx = x; sy = y; return;
  }
}

void FillHeader(BITMAPINFOHEADER& header, int width, int height, int format, int64_t row_bytes) {
  header.biSize = kHeaderBytes;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(BytesPerPixel(format) * 8);
  header.biCompression = 0;
  header.biSizeImage = static_cast<DWORD>(row_bytes * height);
  header.biClrUsed = format == kPcdFormatRgb ? 256 : 0;
}

void FillColourTable(const PcdPackReader& reader, RGBQUAD* table) {
  if (reader.format == kPcdFormatGrey) PcdSetGreyTable(table);
  else if (reader.format == kPcdFormatPalette && reader.palette) std::memcpy(table, reader.palette->colours, kColourTableBytes);
  else PcdSetCubeTable(table);
}

// Writes the rectangle's rows, the top one into the bitmap's last row.
void WriteRows(PcdPackReader& reader, const PcdPlanes& planes, int left, int top, int width, int height,
               int64_t row_bytes, BYTE* bits) {
  const int w = planes.luma.width;
  const int h = planes.luma.height;
  const bool grey = reader.format == kPcdFormatGrey;
  std::vector<uint8_t> ycc(static_cast<size_t>(width) * 3);
  for (int row = 0; row < height; ++row) {
    for (int x = 0; x < width; ++x) {
      int sx = 0;
      int sy = 0;
      StoredPixel(reader.orientation, left + x, top + row, w, h, sx, sy);
      uint8_t* pixel = ycc.data() + 3 * static_cast<size_t>(x);
      pixel[0] = planes.luma.At(sx, sy);
      pixel[1] = grey ? 0 : planes.c1.At(sx, sy);
      pixel[2] = grey ? 0 : planes.c2.At(sx, sy);
    }
    BYTE* out = bits + static_cast<int64_t>(height - 1 - row) * row_bytes;
    switch (reader.format) {
      case kPcdFormatGrey:
        for (int x = 0; x < width; ++x) out[x] = ycc[3 * static_cast<size_t>(x)];
        break;
      case kPcdFormatRgb: PcdYccRowToBgr(ycc.data(), out, width); break;
      case kPcdFormatYcc: std::memcpy(out, ycc.data(), ycc.size()); break;
      default: reader.ditherer.DitherRow(ycc.data(), out, width); break;
    }
  }
}

uint16_t LoadImage(PcdPackReader& reader, const PcdRect* asked, HGLOBAL* out) {
  if (!out) return kPcdBadArgument;
  *out = nullptr;
  if (!LevelAvailable(reader, reader.level)) return kPcdBadArgument;
  int full_width = 0;
  int full_height = 0;
  LevelSize(reader.level, reader.orientation, full_width, full_height);
  const PcdRect rect = asked ? *asked
                             : PcdRect{0, 0, static_cast<int16_t>(full_height), static_cast<int16_t>(full_width)};
  const int left = std::min(rect.left, rect.right);
  const int top = std::min(rect.top, rect.bottom);
  const int width = std::abs(rect.right - rect.left);
  const int height = std::abs(rect.bottom - rect.top);
  if (width % 4 != 0 || height % 4 != 0 || (width == 0) != (height == 0)) return kPcdBadArgument;
  if (left < 0 || top < 0 || left + width > full_width || top + height > full_height) return kPcdBadArgument;
  const int64_t row_bytes = (reader.format == kPcdFormatRgb || reader.format == kPcdFormatYcc ? 12 : 4) *
                            ((static_cast<int64_t>(width) + 3) / 4);
  const size_t table = reader.format == kPcdFormatYcc ? 0 : kColourTableBytes;
  const HGLOBAL block = GlobalAlloc(GHND, kHeaderBytes + table + static_cast<size_t>(row_bytes * height));
  if (!block) return kPcdNoMemory;
  auto* bytes = static_cast<BYTE*>(GlobalLock(block));
  const uint16_t result = Run([&]() -> uint16_t {
    FillHeader(*reinterpret_cast<BITMAPINFOHEADER*>(bytes), width, height, reader.format, row_bytes);
    if (table) FillColourTable(reader, reinterpret_cast<RGBQUAD*>(bytes + kHeaderBytes));
    if (width == 0) return kPcdOk;
    const bool grey = reader.format == kPcdFormatGrey;
    const PcdPlanes planes =
        reader.level <= 3 ? PcdReadStoredLevel(reader.file.get(), reader.level, grey)
                          : PcdRebuildLevel(PcdResidualSources{reader.file.get(), &reader.header, reader.extension.get()},
                                            reader.level, grey);
    WriteRows(reader, planes, left, top, width, height, row_bytes, bytes + kHeaderBytes + table);
    return kPcdOk;
  });
  GlobalUnlock(block);
  if (result != kPcdOk) {
    GlobalFree(block);
    return result;
  }
  *out = block;
  return kPcdOk;
}

// The levels the pack's files hold: a stored image of Base or below only when the pack file
// holds it whole; the levels above Base, in a chain that stops at the first missing one, only
// with Base and their own residuals: in the pack, which must then reach past Base into its
// residual sectors, or in the extension.
uint32_t HeldLevels(PcdPackReader& reader) {
  const int64_t bytes = KimOlderFileLength(reader.file.get());
  uint32_t levels = 0;
  for (int level = 0; level <= 3 && PcdBaseImageEnd(level) <= bytes; ++level) levels |= 1U << level;
  if (!(levels & 8)) return levels;
  const PcdPackHeader& header = reader.header;
  const int64_t residuals =
      PcdDataToPhysical(kPcdFourBaseStartSector, header.interleaveImage, header.interleaveOther) * kPcdSector;
  const PcdExtension* extension = reader.extension.get();
  for (int level = 4; level <= 8; ++level) {
    const bool in_pack = level <= header.highestLevel && bytes > residuals;
    if (!in_pack && !(extension && extension->Has(level))) break;
    levels |= 1U << level;
  }
  return levels;
}

}  // namespace

uint16_t PcdOpen(const char* path, PcdPackReader** out) {
  if (!path || !out) return kPcdBadArgument;
  *out = nullptr;
  return Run([&]() -> uint16_t {
    const std::filesystem::path folder = PcdLocateExtension(std::filesystem::u8path(path));
    auto reader = std::make_unique<PcdPackReader>();
    reader->file.reset(KimFOpen(path, "rb"));
    if (!reader->file) return kPcdCannotOpen;
    if (PcdCreatePalette(nullptr, 256, 3, 3, 2, true, true, &reader->palette) != kPcdOk) return kPcdNoMemory;
    reader->header = PcdReadPackHeader(reader->file.get());
    reader->orientation = reader->header.storedOrientation;
    if (!folder.empty()) reader->extension = PcdReadExtension(folder);
    *out = reader.release();
    return kPcdOk;
  });
}

uint16_t PcdClose(PcdPackReader* reader) {
  if (!reader) return kPcdBadArgument;
  delete reader;
  return kPcdOk;
}

uint16_t PcdSetFormat(PcdPackReader* reader, int format) {
  if (!reader || format < kPcdFormatGrey || format > kPcdFormatPalette) return kPcdBadArgument;
  reader->format = format;
  return kPcdOk;
}

uint16_t PcdSetResolution(PcdPackReader* reader, int level) {
  if (!reader || level < 0 || level > kPcdHighestLevel) return kPcdBadArgument;
  reader->level = level;
  return kPcdOk;
}

uint16_t PcdSetTransform(PcdPackReader* reader, int orientation) {
  if (!reader || orientation < 0 || orientation >= kOrientations) return kPcdBadArgument;
  reader->orientation = orientation;
  return kPcdOk;
}

uint16_t PcdGetTransform(PcdPackReader* reader, int* orientation) {
  if (!reader || !orientation) return kPcdBadArgument;
  *orientation = reader->header.storedOrientation;
  return kPcdOk;
}

uint16_t PcdGetResolutions(PcdPackReader* reader, uint32_t* mask, int* count) {
  if (!reader || !mask || !count) return kPcdBadArgument;
  uint32_t levels = 15;
  const PcdExtension* extension = reader->extension.get();
  for (int level = 4; level <= 8; ++level) {
    const bool in_pack = level <= reader->header.highestLevel;
    if (!in_pack && !(extension && extension->Has(level))) break;
    levels |= 1U << level;
  }
  *mask = levels;
  *count = std::popcount(levels);
  return kPcdOk;
}

uint16_t PcdGetHeldLevels(PcdPackReader* reader, uint32_t* mask) {
  if (!reader || !mask) return kPcdBadArgument;
  return Run([&]() -> uint16_t {
    *mask = HeldLevels(*reader);
    return kPcdOk;
  });
}

uint16_t PcdGetExtensionInfo(PcdPackReader* reader, uint32_t* mask, int* count) {
  if (!reader) return kPcdBadArgument;
  uint32_t levels = 0;
  if (reader->extension) {
    // In the extension's numbering: bit k stands for level k + 1; the pack holds 1 to its highest.
    levels = static_cast<uint32_t>(reader->extension->levelMask) | ((1U << reader->header.highestLevel) - 1);
  }
  if (mask) *mask = levels;
  if (count) *count = std::popcount(levels);
  return kPcdOk;
}

uint16_t PcdGetImageRect(PcdPackReader* reader, PcdRect* rect) {
  if (!reader || !rect) return kPcdBadArgument;
  int width = 0;
  int height = 0;
  LevelSize(reader->level, reader->orientation, width, height);
  *rect = PcdRect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  return kPcdOk;
}

uint16_t PcdGetPackInfo(PcdPackReader* reader, PcdPackInfo* info) {
  if (!reader || !info) return kPcdBadArgument;
  if (!reader->info) reader->info = PcdMakePackInfo(reader->header);
  *info = *reader->info;
  return kPcdOk;
}

uint16_t PcdLoadImage(PcdPackReader* reader, const PcdRect* rect, HGLOBAL* bitmap) {
  if (!reader) return kPcdBadArgument;
  return Run([&] { return LoadImage(*reader, rect, bitmap); });
}

uint16_t PcdFreeDib(HGLOBAL bitmap) {
  if (!bitmap) return kPcdBadArgument;
  while (GlobalUnlock(bitmap)) {
  }
  return GlobalFree(bitmap) ? kPcdBadArgument : kPcdOk;
}

uint16_t PcdCreatePalette(const void*, int count, int red_bits, int green_bits, int blue_bits, bool convert,
                          bool diffusion, PcdPalette** palette) {
  if (!palette || red_bits < 0 || green_bits < 0 || blue_bits < 0 || red_bits + green_bits + blue_bits == 0) {
    return kPcdBadArgument;
  }
  (void)count;
  auto* made = new (std::nothrow) PcdPalette;
  if (!made) return kPcdNoMemory;
  made->convert = convert;
  made->diffusion = diffusion;
  PcdSetCubeTable(made->colours);
  *palette = made;
  return kPcdOk;
}

uint16_t PcdSetPalette(PcdPackReader* reader, PcdPalette* palette) {
  if (!reader || !palette) return kPcdBadArgument;
  ++palette->references;
  Release(reader->palette);
  reader->palette = palette;
  return kPcdOk;
}

uint16_t PcdFreePalette(PcdPalette* palette) {
  if (!palette) return kPcdBadArgument;
  Release(palette);
  return kPcdOk;
}
