// SPDX-License-Identifier: GPL-3.0-or-later
// The icon writer: every page of the images becomes one bitmap entry with its colour table,
// XOR rows and AND mask; a 24-bit page with an alpha image becomes a 32-bit entry.
#include <algorithm>
#include <memory>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/ico_codec.h"
#include "kba/imageops/kim/true_color.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_pages.h"
#include "kba/kim_transparency.h"

namespace {

constexpr uint32_t kInfoHeaderBytes = 40;

// One entry to write: the page's pixels (a true-colour copy for depths an icon cannot hold),
// the alpha of a 32-bit entry and the AND mask.
struct IcoPage {
  std::unique_ptr<KimImageRef> copy;
  HIMAGE image = 0;
  HIMAGE alpha = 0;  // 8 or 16 bits, for 32-bit entries
  int depth = 0;     // bit count of the entry
  std::vector<uint8_t> mask;  // AND rows, bottom row first

  int64_t width() const { return KIMWidth(image); }
  int64_t height() const { return KIMHeight(image); }
  int tableEntries() const { return depth <= 8 ? 1 << depth : 0; }
  int64_t xorBytes() const { return CalcDibScanBytes(width(), depth) * height(); }
  int64_t dataSize() const { return kInfoHeaderBytes + 4 * tableEntries() + xorBytes() + static_cast<int64_t>(mask.size()); }
};

// Opacity 0 to 255 of an 8- or 16-bit alpha image's pixel.
int AlphaAt(HIMAGE alpha, int64_t x, int64_t y) {
  const BYTE* row = KIMGetBits(alpha) + y * KIMGetScanBytes(alpha);
  return KIMbpp(alpha) == 16 ? row[2 * x + 1] : row[x];
}

// AND rows: set where the page's own mask is set or its alpha is below half (below 1 for
// 32-bit entries, whose alpha says the rest); clear without either.
std::vector<uint8_t> MaskRows(const IcoPage& page, HIMAGE transparency) {
  const int64_t width = page.width();
  const int64_t height = page.height();
  const int64_t row_bytes = CalcDibScanBytes(width, 1);
  std::vector<uint8_t> rows(static_cast<size_t>(row_bytes * height), 0);
  if (!transparency || KIMWidth(transparency) != width || KIMHeight(transparency) != height) return rows;
  const int bits = KIMbpp(transparency);
  const int threshold = page.alpha ? 1 : 128;
  for (int64_t y = 0; y < height; ++y) {
    const BYTE* source = KIMGetBits(transparency) + y * KIMGetScanBytes(transparency);
    uint8_t* target = rows.data() + y * row_bytes;
    if (bits == 1) {
      std::copy_n(source, row_bytes, target);
      continue;
    }
    if (bits != 8 && bits != 16) continue;
    for (int64_t x = 0; x < width; ++x) {
      if (AlphaAt(transparency, x, y) < threshold) target[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  return rows;
}

IcoPage PreparePage(HIMAGE original) {
  IcoPage page;
  page.image = original;
  page.depth = KIMbpp(original);
  if (page.depth != 1 && page.depth != 4 && page.depth != 8 && page.depth != 24 && page.depth != 32) {
    page.copy = std::make_unique<KimImageRef>(KimMakeTrueColor(original, -1));
    if (!*page.copy) KimFail(kKbaOutOfMemory);
    page.image = page.copy->Get();
    page.depth = 24;
  }
  if (page.depth <= 8 && !KIMGetBitmapInfoHeader(page.image)) KimFail(kKbaFailed);
  const HIMAGE attached = KIMGetImageTransparentImageEx(original);
  const int attached_bits = attached ? KIMbpp(attached) : 0;
  if (page.depth == 24 && (attached_bits == 8 || attached_bits == 16) && KIMWidth(attached) == page.width() &&
      KIMHeight(attached) == page.height()) {
    page.alpha = attached;
    page.depth = 32;
    page.mask = MaskRows(page, attached);
  } else {
    const KimImageRef transparency(KIMGetImageTransparentImage(original));
    page.mask = MaskRows(page, transparency.Get());
  }
  return page;
}

void WriteDirectoryEntry(CodecStream& stream, const IcoPage& page, uint32_t offset) {
  uint8_t entry[kIcoEntryBytes] = {};
  // 256 pixels and more are written as 0; readers take the size from the bitmap header.
  entry[0] = static_cast<uint8_t>(page.width() >= 256 ? 0 : page.width());
  entry[1] = static_cast<uint8_t>(page.height() >= 256 ? 0 : page.height());
  entry[2] = static_cast<uint8_t>(page.depth < 8 ? 1 << page.depth : 0);
  StoreLE16(entry + 4, 1);
  StoreLE16(entry + 6, static_cast<uint16_t>(page.depth));
  StoreLE32(entry + 8, static_cast<uint32_t>(page.dataSize()));
  StoreLE32(entry + 12, offset);
  stream.Write(entry, sizeof entry);
}

void WriteBitmapHeader(CodecStream& stream, const IcoPage& page) {
  uint8_t header[kInfoHeaderBytes] = {};
  StoreLE32(header, kInfoHeaderBytes);
  StoreLE32(header + 4, static_cast<uint32_t>(page.width()));
  StoreLE32(header + 8, static_cast<uint32_t>(2 * page.height()));
  StoreLE16(header + 12, 1);
  StoreLE16(header + 14, static_cast<uint16_t>(page.depth));
  StoreLE32(header + 20, static_cast<uint32_t>(page.xorBytes() + static_cast<int64_t>(page.mask.size())));
  stream.Write(header, sizeof header);
}

void WriteBgraRows(CodecStream& stream, const IcoPage& page) {
  const int64_t width = page.width();
  std::vector<uint8_t> row(static_cast<size_t>(4 * width));
  for (int64_t y = 0; y < page.height(); ++y) {
    const BYTE* colour = KIMGetBits(page.image) + y * KIMGetScanBytes(page.image);
    for (int64_t x = 0; x < width; ++x) {
      std::copy_n(colour + 3 * x, 3, row.data() + 4 * x);
      row[static_cast<size_t>(4 * x + 3)] = static_cast<uint8_t>(AlphaAt(page.alpha, x, y));
    }
    stream.Write(row.data(), static_cast<int64_t>(row.size()));
  }
}

void WriteEntryData(CodecStream& stream, const IcoPage& page) {
  WriteBitmapHeader(stream, page);
  if (page.depth <= 8) stream.Write(KimColorTable(KIMGetBitmapInfoHeader(page.image)), 4 * page.tableEntries());
  if (page.alpha) {
    WriteBgraRows(stream, page);
  } else {
    stream.Write(KIMGetBits(page.image), page.xorBytes());
  }
  stream.Write(page.mask.data(), static_cast<int64_t>(page.mask.size()));
}

int32_t WriteIcon(CodecStream& stream, const HIMAGE* images, int count) {
  std::vector<IcoPage> pages;
  for (int i = 0; i < count; ++i) {
    if (!images[i]) continue;
    const int page_count = std::max(KimGetPageCount(images[i]), 1);
    for (int index = 1; index <= page_count; ++index) {
      if (const HIMAGE page = KimGetPage(images[i], index)) pages.push_back(PreparePage(page));
    }
  }
  if (pages.empty() || pages.size() > 0xFFFF) return kKbaBadArgument;
  uint8_t header[kIcoHeaderBytes] = {};
  StoreLE16(header + 2, 1);
  StoreLE16(header + 4, static_cast<uint16_t>(pages.size()));
  stream.Write(header, sizeof header);
  int64_t offset = kIcoHeaderBytes + kIcoEntryBytes * static_cast<int64_t>(pages.size());
  for (const IcoPage& page : pages) {
    if (offset + page.dataSize() > UINT32_MAX) return kKbaBadArgument;
    WriteDirectoryEntry(stream, page, static_cast<uint32_t>(offset));
    offset += page.dataSize();
  }
  for (const IcoPage& page : pages) WriteEntryData(stream, page);
  return kKbaOk;
}

}  // namespace

int32_t KimSaveICOToStream(tagSTREAMCB* stream, const HIMAGE* images, int count) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!stream || !images || count <= 0) return kKbaBadArgument;
    CodecStream target(*stream);
    return WriteIcon(target, images, count);
  });
}
