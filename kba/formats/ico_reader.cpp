// SPDX-License-Identifier: GPL-3.0-or-later
// The icon reader: the directory, the choice of an entry, and the decoding of a bitmap entry
// (colour table, XOR rows, AND mask or alpha); PNG entries are handed to the PNG reader.
// Every offset and size from the directory is checked against the bytes the stream holds.
#include <algorithm>
#include <vector>

#include "kba/formats/codec_file_info.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/ico_codec.h"
#include "kba/formats/png_codec.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim/load_context.h"
#include "kba/kim_png.h"
#include "kba/kim_transparency.h"
#include "kba/res/resource_ids.h"

namespace {

constexpr uint32_t kPngSignature = 0x474E5089;  // 0x89 "PNG" read little-endian
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr COLORREF kWhite = 0x00FFFFFF;

struct IcoEntry {
  uint8_t width = 0;
  uint8_t height = 0;
  uint8_t colours = 0;
  uint16_t bitCount = 0;
  uint32_t dataSize = 0;
  uint32_t offset = 0;
};

std::vector<IcoEntry> ReadDirectory(CodecStream& stream, int64_t start) {
  uint8_t header[kIcoHeaderBytes];
  stream.Read(header, kIcoHeaderBytes);
  if (LoadLE16(header) != 0 || LoadLE16(header + 2) != 1) KimFail(kKbaWrongFormat);
  const uint16_t count = LoadLE16(header + 4);
  if (count == 0) KimFail(kKbaNoImageData);
  const int64_t available = stream.BytesAfter(start + kIcoHeaderBytes);
  if (available >= 0 && available < count * kIcoEntryBytes) KimFail(kKbaReadError);
  std::vector<uint8_t> bytes(static_cast<size_t>(count * kIcoEntryBytes));
  stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  std::vector<IcoEntry> entries(count);
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint8_t* e = bytes.data() + i * kIcoEntryBytes;
    entries[i] = IcoEntry{e[0], e[1], e[2], LoadLE16(e + 6), LoadLE32(e + 8), LoadLE32(e + 12)};
  }
  return entries;
}

// A side from its directory byte: 0 stands for 256 pixels.
int Side(uint8_t stored) { return stored == 0 ? 256 : stored; }

// The entry asked for, clamped into the directory; else the last of the entries that are at
// least as large as every one before in width, height, depth and data size.
size_t ChooseEntry(const std::vector<IcoEntry>& entries, const tagKimLoadContext& context) {
  if (context.flags & KIMLOAD_ENTRY_INDEX) {
    return static_cast<size_t>(std::clamp<int64_t>(context.entryIndex, 0, static_cast<int64_t>(entries.size()) - 1));
  }
  size_t chosen = 0;
  for (size_t i = 1; i < entries.size(); ++i) {
    const IcoEntry& a = entries[i];
    const IcoEntry& b = entries[chosen];
    if (Side(a.width) >= Side(b.width) && Side(a.height) >= Side(b.height) && a.bitCount >= b.bitCount && a.dataSize >= b.dataSize) chosen = i;
  }
  return chosen;
}

// The bitmap header of an entry, as far as the reader uses it.
struct EntryBitmap {
  uint32_t headerSize = 0;
  int64_t width = 0;
  int64_t height = 0;  // half the stored height: the XOR rows without the AND rows
  uint16_t bitCount = 0;
  uint32_t coloursUsed = 0;
  bool png = false;
};

EntryBitmap ReadEntryBitmap(CodecStream& stream, int64_t entry_start) {
  stream.SeekTo(entry_start);
  uint8_t bytes[kInfoHeaderBytes] = {};
  stream.Read(bytes, kInfoHeaderBytes);
  EntryBitmap bitmap;
  if (LoadLE32(bytes) == kPngSignature) {
    bitmap.png = true;
    return bitmap;
  }
  bitmap.headerSize = LoadLE32(bytes);
  if (bitmap.headerSize == kCoreHeaderBytes) {
    bitmap.width = LoadLE16(bytes + 4);
    bitmap.height = LoadLE16(bytes + 6) / 2;
    bitmap.bitCount = LoadLE16(bytes + 10);
  } else if (bitmap.headerSize >= kInfoHeaderBytes) {
    bitmap.width = static_cast<int32_t>(LoadLE32(bytes + 4));
    bitmap.height = static_cast<int32_t>(LoadLE32(bytes + 8)) / 2;
    bitmap.bitCount = LoadLE16(bytes + 14);
    bitmap.coloursUsed = LoadLE32(bytes + 32);
  } else {
    KimFail(kKbaUnsupported);
  }
  return bitmap;
}

// Runs the PNG reader on the PNG entry at the stream's position with the flags given.
int32_t ReadPngEntry(CodecStream& stream, int64_t entry_start, tagKimLoadContext& png, uint32_t flags) {
  stream.SeekTo(entry_start);
  png = tagKimLoadContext{};
  png.flags = flags;
  return KimLoadPNGFromStream(&stream.raw(), &png, nullptr, nullptr);
}

// Width and height of an entry whose directory bytes say 0 or 255 (256 or more pixels).
void ReadLargeEntrySize(CodecStream& stream, const IcoEntry& entry, int64_t entry_start, tagKimLoadContext& context) {
  const int64_t back = stream.Tell();
  const EntryBitmap bitmap = ReadEntryBitmap(stream, entry_start);
  if (bitmap.png) {
    tagKimLoadContext png{};
    const bool read = ReadPngEntry(stream, entry_start, png, KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE) >= 0;
    context.width = read ? png.width : 0;
    context.height = read ? png.height : 0;
    KimFreeLoadContextData(&png);
  } else {
    context.width = static_cast<int32_t>(std::clamp<int64_t>(bitmap.width, entry.width, INT32_MAX));
    context.height = static_cast<int32_t>(std::clamp<int64_t>(bitmap.height, entry.height, INT32_MAX));
  }
  stream.SeekTo(back);
}

// Bytes of a row of `width` pixels at `depth`, padded to 4.
int64_t RowBytes(int64_t width, int depth) { return CalcDibScanBytes(width, depth); }

// The entry's depth: the directory's, else the header's, else what its data size leaves room for.
int EntryDepth(const IcoEntry& entry, const EntryBitmap& bitmap) {
  if (entry.bitCount != 0) return entry.bitCount;
  if (bitmap.bitCount != 0) return bitmap.bitCount;
  const int64_t table_entry = bitmap.headerSize == kCoreHeaderBytes ? 3 : 4;
  const int64_t h = bitmap.height;
  const int64_t free_bytes = static_cast<int64_t>(entry.dataSize) - 40 - RowBytes(bitmap.width, 1) * h;
  if (RowBytes(bitmap.width, 24) * h <= free_bytes) return 24;
  if ((entry.colours ? entry.colours : 256) * table_entry + RowBytes(bitmap.width, 8) * h <= free_bytes) return 8;
  if ((entry.colours ? entry.colours : 16) * table_entry + RowBytes(bitmap.width, 4) * h <= free_bytes) return 4;
  return 1;
}

// Reads the colour table into the image and answers its entry count.
int ReadColourTable(CodecStream& stream, const EntryBitmap& bitmap, int depth, HIMAGE image) {
  const int entries = 1 << depth;
  const int stored = bitmap.coloursUsed > 0 && bitmap.coloursUsed < static_cast<uint32_t>(entries)
                         ? static_cast<int>(bitmap.coloursUsed)
                         : entries;
  const int entry_bytes = bitmap.headerSize == kCoreHeaderBytes ? 3 : 4;
  std::vector<uint8_t> bytes(static_cast<size_t>(stored * entry_bytes));
  stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  for (int i = 0; i < stored; ++i) {
    const uint8_t* e = bytes.data() + i * entry_bytes;
    table[i] = RGBQUAD{e[0], e[1], e[2], 0};
  }
  return stored;
}

// The colour-table index nearest to white; the first of equally near ones.
int NearestToWhite(HIMAGE image, int entries) {
  const RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  int best = 0;
  int best_distance = INT32_MAX;
  for (int i = 0; i < entries; ++i) {
    const int r = 255 - table[i].rgbRed;
    const int g = 255 - table[i].rgbGreen;
    const int b = 255 - table[i].rgbBlue;
    const int distance = r * r + g * g + b * b;
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

bool MaskBit(const BYTE* row, int64_t x) { return (row[x / 8] >> (7 - x % 8)) & 1; }

// Gives every pixel under a set AND-mask bit the index nearest to white, or white itself.
void ApplyMask(HIMAGE image, HIMAGE mask, int table_entries) {
  const int depth = KIMbpp(image);
  const int white = depth <= 8 ? NearestToWhite(image, table_entries) : 0;
  const int64_t width = KIMWidth(image);
  for (int64_t y = 0; y < KIMHeight(image); ++y) {
    const BYTE* mask_row = KIMGetBits(mask) + y * KIMGetScanBytes(mask);
    BYTE* row = KIMGetBits(image) + y * KIMGetScanBytes(image);
    for (int64_t x = 0; x < width; ++x) {
      if (!MaskBit(mask_row, x)) continue;
      switch (depth) {
        case 1: {
          const BYTE bit = static_cast<BYTE>(0x80 >> (x % 8));
          row[x / 8] = static_cast<BYTE>(white ? row[x / 8] | bit : row[x / 8] & ~bit);
          break;
        }
        case 4:
          row[x / 2] = static_cast<BYTE>(x % 2 ? (row[x / 2] & 0xF0) | white : (row[x / 2] & 0x0F) | white << 4);
          break;
        case 8: row[x] = static_cast<BYTE>(white); break;
        default: std::fill_n(row + 3 * x, 3, BYTE{0xFF}); break;
      }
    }
  }
}

// 16-bit entries hold 5-5-5 pixels; they become 24-bit pixels.
void WidenRgb555(const std::vector<uint8_t>& rows, int64_t row_bytes, HIMAGE image) {
  const int64_t width = KIMWidth(image);
  for (int64_t y = 0; y < KIMHeight(image); ++y) {
    const uint8_t* source = rows.data() + y * row_bytes;
    BYTE* target = KIMGetBits(image) + y * KIMGetScanBytes(image);
    for (int64_t x = 0; x < width; ++x) {
      const uint16_t pixel = LoadLE16(source + 2 * x);
      for (int c = 0; c < 3; ++c) {
        const int value = pixel >> (5 * c) & 0x1F;
        target[3 * x + c] = static_cast<BYTE>(value << 3 | value >> 2);
      }
    }
  }
}

HIMAGE NewImage(int64_t width, int64_t height, int depth) {
  const HIMAGE image = KIMCreateImageFast(static_cast<int>(width), static_cast<int>(height), static_cast<WORD>(depth), 1,
                                          nullptr);
  if (!image) KimFail(kKbaOutOfMemory);
  return image;
}

// BGRA rows: colour into the image, alpha into an 8-bit alpha image attached to it.
void ReadBgraRows(CodecStream& stream, HIMAGE image) {
  const int64_t width = KIMWidth(image);
  const int64_t height = KIMHeight(image);
  KimImageRef alpha(NewImage(width, height, 8));
  KimInitAlphaPalette(alpha.Get());
  std::vector<uint8_t> row(static_cast<size_t>(4 * width));
  for (int64_t y = 0; y < height; ++y) {
    stream.Read(row.data(), static_cast<int64_t>(row.size()));
    BYTE* colour = KIMGetBits(image) + y * KIMGetScanBytes(image);
    BYTE* opacity = KIMGetBits(alpha.Get()) + y * KIMGetScanBytes(alpha.Get());
    for (int64_t x = 0; x < width; ++x) {
      std::copy_n(row.data() + 4 * x, 3, colour + 3 * x);
      opacity[x] = row[static_cast<size_t>(4 * x + 3)];
    }
  }
  if (KIMSetImageTransparentEx(image, alpha.Get())) alpha.Detach();
}

// The XOR rows, then the AND mask: kept as the image's mask or applied onto white.
void ReadMaskedRows(CodecStream& stream, HIMAGE image, int depth, int table_entries, uint32_t flags) {
  const int64_t width = KIMWidth(image);
  const int64_t height = KIMHeight(image);
  if (depth == 16) {
    std::vector<uint8_t> rows(static_cast<size_t>(RowBytes(width, 16) * height));
    stream.Read(rows.data(), static_cast<int64_t>(rows.size()));
    WidenRgb555(rows, RowBytes(width, 16), image);
  } else {
    stream.Read(KIMGetBits(image), RowBytes(width, depth) * height);
  }
  KimImageRef mask(NewImage(width, height, 1));
  stream.Read(KIMGetBits(mask.Get()), RowBytes(width, 1) * height);
  if (flags & KIMLOAD_KEEP_ALPHA) {
    if (KIMSetImageTransparentEx(image, mask.Get())) mask.Detach();
  } else {
    ApplyMask(image, mask.Get(), table_entries);
  }
}

HIMAGE DecodeBitmapEntry(CodecStream& stream, const IcoEntry& entry, int64_t entry_start, tagKimLoadContext& context) {
  const EntryBitmap bitmap = ReadEntryBitmap(stream, entry_start);
  if (bitmap.width <= 0 || bitmap.height <= 0) KimFail(kKbaNoImageData);
  context.width = static_cast<int32_t>(bitmap.width);
  context.height = static_cast<int32_t>(bitmap.height);
  const int depth = context.bitsPerPixel != 0 ? context.bitsPerPixel : EntryDepth(entry, bitmap);
  context.bitsPerPixel = depth;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) KimFail(kKbaUnsupported);
  const int image_depth = depth <= 8 ? depth : 24;
  const int32_t verdict =
      KimCheckImageLimit(bitmap.width, bitmap.height, image_depth, std::min<int64_t>(entry.dataSize, stream.BytesAfter(entry_start)));
  if (verdict != kKbaOk) KimFail(verdict);
  KimImageRef image(NewImage(bitmap.width, bitmap.height, image_depth));
  stream.SeekTo(entry_start + bitmap.headerSize);
  const int table_entries = depth <= 8 ? ReadColourTable(stream, bitmap, depth, image.Get()) : 0;
  if (depth == 32) {
    ReadBgraRows(stream, image.Get());
    if (!(context.flags & KIMLOAD_KEEP_ALPHA)) {
      const HIMAGE flat = FlattenImageTransparency(image.Get(), kWhite);
      if (!flat) KimFail(kKbaOutOfMemory);
      return flat;
    }
  } else {
    ReadMaskedRows(stream, image.Get(), depth, table_entries, context.flags);
  }
  if (depth <= 8) KIMFillDIBColorTable(image.Get());
  return image.Detach();
}

HIMAGE DecodePngEntry(CodecStream& stream, int64_t entry_start, uint32_t flags) {
  tagKimLoadContext png{};
  const int32_t code = ReadPngEntry(stream, entry_start, png, flags & (KIMLOAD_PIXELS | KIMLOAD_PREVIEW | KIMLOAD_KEEP_ALPHA));
  const HIMAGE image = png.image;
  png.image = 0;
  KimFreeLoadContextData(&png);
  if (code < 0) {
    KIMDeleteImage(image);
    KimFail(code);
  }
  if (!image) KimFail(kKbaNoImageData);
  return image;
}

// The end of the icon data: the largest end of an entry, within the stream.
int64_t DataEnd(CodecStream& stream, const std::vector<IcoEntry>& entries, int64_t start) {
  int64_t end = start;
  for (const IcoEntry& entry : entries) end = std::max<int64_t>(end, start + entry.offset + entry.dataSize);
  const int64_t available = stream.BytesAfter(start);
  return available < 0 ? end : std::min(end, start + available);
}

}  // namespace

int32_t KimLoadICOFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback, void*) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t start) -> int32_t {
    const std::vector<IcoEntry> entries = ReadDirectory(source, start);
    const size_t chosen = ChooseEntry(entries, *context);
    const IcoEntry& entry = entries[chosen];
    const uint32_t flags = context->flags;
    *context = tagKimLoadContext{};
    context->flags = flags;
    context->entryIndex = static_cast<int32_t>(chosen);
    if (flags & KIMLOAD_FORMAT_INFO) {
      context->formatId = kKimFormatICO;
      context->compression = KIM_COMPRESSION_NONE;
      context->formatFlags |= KIM_FORMATFLAG_GIF_ICO_PNG_ALPHA;
      context->colourKind = entries[0].bitCount != 0 ? KIM_COLOUR_INDEXED : KIM_COLOUR_RGB;
    }
    if (flags == KIMLOAD_FORMAT_INFO) return kKbaOk;
    const int64_t entry_start = start + entry.offset;
    const int64_t available = source.BytesAfter(start);
    if (available >= 0 && (entry.offset > available || entry.dataSize > available - entry.offset)) {
      KimFail(kKbaReadError);
    }
    if (flags & KIMLOAD_SIZE) {
      context->width = entry.width;
      context->height = entry.height;
      context->bitsPerPixel = entry.bitCount;
      if (entry.width == 0 || entry.width == 255 || entry.height == 0 || entry.height == 255) {
        ReadLargeEntrySize(source, entry, entry_start, *context);
      }
    }
    if (flags & KIMLOAD_FRAME_COUNT) context->frameCount = static_cast<int32_t>(entries.size());
    if (!(flags & (KIMLOAD_PIXELS | KIMLOAD_PREVIEW))) return kKbaOk;
    context->bitsPerPixel = entry.bitCount;
    const bool png = ReadEntryBitmap(source, entry_start).png;
    context->image = png ? DecodePngEntry(source, entry_start, flags) : DecodeBitmapEntry(source, entry, entry_start, *context);
    if (flags & KIMLOAD_PIXELS) source.SeekTo(DataEnd(source, entries, start));
    return kKbaOk;
  });
}

WORD KimGetInfoICO(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimStreamReaderFileInfo(record, path, offset, &KimLoadICOFromStream, IDS_CODEC_ICON);
}
