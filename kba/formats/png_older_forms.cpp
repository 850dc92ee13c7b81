// SPDX-License-Identifier: GPL-3.0-or-later
// The older forms of the PNG codec, by path through a C file: the information reader, the
// row-by-row reader and the row-by-row writer.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "kba/formats/older_forms.h"
#include "kba/formats/png_codec.h"
#include "kba/formats/png_header.h"
#include "kba/formats/png_libpng.h"
#include "kba/change_journal.h"
#include "kba/kim/codec_texts.h"
#include "kba/kim/image_layout.h"
#include "kba/kim_streams.h"
#include "kba/metadata/dib_layout.h"
#include "kba/res/resource_ids.h"
#include "platform/win/buffer_copy.h"

namespace {

constexpr int16_t kVariantInterlaced = 0x40;
constexpr uint32_t kSaveInterlaced = 0x80;

// Bytes of the file after the current position, or -1 when they cannot be told; the position is
// kept.
int64_t BytesAfter(FILE* file) {
  const long here = std::ftell(file);
  if (here < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file);
  if (std::fseek(file, here, SEEK_SET) != 0 || end < here) return -1;
  return end - here;
}

// Reads the chunks up to the image data of the file at `offset`; false when libpng fails.
bool ReadHeader(FILE* file, DWORD offset, const PngStructs& structs, PngHeader& header) {
  if (!structs.png() || !structs.info() || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  auto read = [&] {
    png_init_io(structs.png(), file);
    ReadPngHeader(structs.png(), structs.info(), header);
  };
  return PngGuarded(structs.png(), read);
}

int16_t DotsPerInch(png_uint_32 pixels_per_metre) {
  return static_cast<int16_t>(static_cast<uint32_t>(pixels_per_metre * 0.0254 + 0.5));
}

// A grey ramp over the levels of a grey depth of up to 8 bits, full black to full white.
void FillGreyPalette(tagKimFileRecord& record, int depth) {
  if (depth > 8) return;
  const int entries = 1 << depth;
  for (int i = 0; i < entries; ++i) {
    const BYTE level = static_cast<BYTE>(i * (255 / (entries - 1)));
    record.palette[i] = KimPaletteEntry{level, level, level};
  }
}

void FillInfoRecord(tagKimFileRecord& record, const PngHeader& header) {
  record.dataSize = 0;
  record.width = static_cast<int32_t>(header.width);
  record.height = static_cast<int32_t>(header.height);
  const bool metric = header.hasPhys && header.physUnit == PNG_RESOLUTION_METER;
  record.xDpi = metric ? DotsPerInch(header.xPixelsPerUnit) : 0;
  record.yDpi = metric ? DotsPerInch(header.yPixelsPerUnit) : 0;
  record.bitsPerPixel = static_cast<int16_t>(header.PixelDepth());
  const bool interlaced = header.interlace != PNG_INTERLACE_NONE;
  record.variantBits = interlaced ? kVariantInterlaced : 0;
  kp::CopyTerminated(KimGetCodecText(interlaced ? IDS_COMPRESSION_INTERLACED : IDS_COMPRESSION_COMPRESSED),
                     record.description, std::size(record.description));
  std::memset(record.palette, 0, sizeof record.palette);
  if (header.colourType == PNG_COLOR_TYPE_GRAY) FillGreyPalette(record, header.PixelDepth());
  for (int i = 0; header.colourType == PNG_COLOR_TYPE_PALETTE && i < header.paletteEntries; ++i) {
    record.palette[i] = KimPaletteEntry{header.palette[i].red, header.palette[i].green, header.palette[i].blue};
  }
}

// ---- Row-by-row reading ----------------------------------------------------------------------

// Transformations that give rows in the layout of a record depth (1, 4, 8, 24 or 32 bits; blue,
// green, red at 8 bits a sample). 2-bit samples come one to a byte and are packed into 4-bit
// pixels afterwards; alpha does not reach 24-bit rows.
void SetRecordTransformations(png_structp png, const PngHeader& header, int target) {
  if (header.bitDepth == 16) png_set_strip_16(png);
  if (header.bitDepth == 2) png_set_packing(png);
  if (target < 24) return;
  png_set_bgr(png);
  if (!(header.colourType & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
  if (target == 24) png_set_strip_alpha(png);
  else if (!(header.colourType & PNG_COLOR_MASK_ALPHA)) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

struct RowLayout {
  int passes = 1;
  size_t rowBytes = 0;
};

// Packs samples of one byte each into 4-bit pixels.
void PackNibbles(const BYTE* samples, int32_t width, BYTE* row) {
  for (int32_t x = 0; x < width; ++x) row[x / 2] |= static_cast<BYTE>((samples[x] & 0x0F) << (x % 2 ? 0 : 4));
}

// Hands the decoded rows, top row first, to rowSink in the record's layout.
WORD DeliverRows(tagKimFileRecord& record, const std::vector<BYTE>& rows, size_t row_bytes, bool pack,
                 KimRowCallback per_row) {
  std::vector<BYTE> row(static_cast<size_t>(KimFileRecordRowLength(record.width, record.bitsPerPixel)), 0);
  for (int32_t y = 0; y < record.height; ++y) {
    const BYTE* source = rows.data() + y * row_bytes;
    std::fill(row.begin(), row.end(), BYTE{0});
    if (pack) PackNibbles(source, record.width, row.data());
    else std::memcpy(row.data(), source, std::min(row_bytes, row.size()));
    if (per_row) per_row();
    if (record.rowSink(&record, row.data(), y) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
  }
  return KIM_OLD_OK;
}

WORD LoadRecordRows(tagKimFileRecord& record, FILE* file, const PngStructs& structs, const PngHeader& header,
                    KimRowCallback per_row) {
  const bool matches = static_cast<int64_t>(header.width) == record.width &&
                       static_cast<int64_t>(header.height) == record.height &&
                       header.PixelDepth() == record.bitsPerPixel;
  if (!matches) return KIM_OLD_WRONG_FORMAT;
  if (!PngDataCanFit(header, BytesAfter(file))) return KIM_OLD_WRONG_FORMAT;
  RowLayout layout;
  auto prepare = [&] {
    SetRecordTransformations(structs.png(), header, KimFileRecordImageDepth(header.PixelDepth()));
    layout.passes = png_set_interlace_handling(structs.png());
    png_read_update_info(structs.png(), structs.info());
    layout.rowBytes = png_get_rowbytes(structs.png(), structs.info());
  };
  if (!PngGuarded(structs.png(), prepare)) return KIM_OLD_WRONG_FORMAT;
  if (static_cast<int64_t>(layout.rowBytes) * header.height > kKimMaxPixelBytes) return KIM_OLD_WRONG_FORMAT;
  std::vector<BYTE> rows(layout.rowBytes * header.height);
  PngRowReading reading{structs.png(), rows.data(), static_cast<int64_t>(layout.rowBytes), header.height,
                        layout.passes, nullptr, nullptr, false};
  auto read = [&] {
    PngReadPasses(reading);
    png_read_end(structs.png(), nullptr);
  };
  if (!PngGuarded(structs.png(), read)) return KIM_OLD_WRONG_FORMAT;
  return DeliverRows(record, rows, layout.rowBytes, header.bitDepth == 2, per_row);
}

// ---- Row-by-row writing ----------------------------------------------------------------------

// The rows of the record, top row first, from its rowSource.
bool CollectRows(tagKimFileRecord& record, size_t row_length, std::vector<BYTE>& rows, KimRowCallback per_row) {
  rows.assign(row_length * static_cast<size_t>(record.height), 0);
  for (int32_t y = 0; y < record.height; ++y) {
    if (per_row) per_row();
    if (record.rowSource(&record, rows.data() + y * row_length, y) != KIM_OLD_OK) return false;
  }
  return true;
}

// The IHDR and PLTE of a record: a palette of the record's entries for up to 8 bits, else RGB.
void WriteRecordHeader(png_structp png, png_infop info, const tagKimFileRecord& record, png_color* palette) {
  const bool indexed = record.bitsPerPixel <= 8;
  const WORD bits = static_cast<WORD>(record.bitsPerPixel);
  const bool interlaced = record.saveOption & kSaveInterlaced;
  png_set_IHDR(png, info, static_cast<png_uint_32>(record.width), static_cast<png_uint_32>(record.height),
               indexed ? RoundToDibBitCount(bits) : 8, indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (indexed) png_set_PLTE(png, info, palette, DibPaletteSize(bits));
  png_write_info(png, info);
  if (indexed) return;
  png_set_bgr(png);
  if (KimFileRecordImageDepth(record.bitsPerPixel) == 32) png_set_filler(png, 0, PNG_FILLER_AFTER);
}

// The record's rows as one file; plain data, used inside a guarded step.
struct RecordWriting {
  png_structp png;
  png_infop info;
  FILE* file;
  const tagKimFileRecord* record;
  png_color palette[256];
  BYTE* rows;
  size_t rowLength;
};

void WriteRecordFile(RecordWriting& writing) {
  png_init_io(writing.png, writing.file);
  WriteRecordHeader(writing.png, writing.info, *writing.record, writing.palette);
  const int passes = png_set_interlace_handling(writing.png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int32_t y = 0; y < writing.record->height; ++y) {
      png_bytep row = writing.rows + y * writing.rowLength;
      png_write_rows(writing.png, &row, 1);
    }
  }
  png_write_end(writing.png, nullptr);
}

WORD SaveRecord(tagKimFileRecord& record, FILE* file, KimRowCallback per_row) {
  const size_t row_length = static_cast<size_t>(KimFileRecordRowLength(record.width, record.bitsPerPixel));
  if (static_cast<int64_t>(row_length) * record.height > kKimMaxPixelBytes) return KIM_OLD_WRITE_ERROR;
  std::vector<BYTE> rows;
  if (!CollectRows(record, row_length, rows, per_row)) return KIM_OLD_CANCELLED;
  PngStructs structs(PngStructs::Kind::kWrite);
  if (!structs.png()) return KIM_OLD_CANNOT_CREATE;
  if (!structs.CreateInfo()) return KIM_OLD_WRITE_ERROR;
  RecordWriting writing{structs.png(), structs.info(), file, &record, {}, rows.data(), row_length};
  for (int i = 0; i < 256; ++i) {
    writing.palette[i] = png_color{record.palette[i].red, record.palette[i].green, record.palette[i].blue};
  }
  auto write = [&writing] { WriteRecordFile(writing); };
  return PngGuarded(structs.png(), write) ? KIM_OLD_OK : KIM_OLD_WRITE_ERROR;
}

bool SavableRecord(const tagKimFileRecord* record) {
  return record && record->rowSource && record->width > 0 && record->height > 0 && record->bitsPerPixel > 0;
}

}  // namespace

WORD KimGetPNGFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  if (!record || !path) return KIM_OLD_CANNOT_OPEN;
  KimOwnedFile file(KimFOpenW(path, L"rb"));
  if (!file) return KIM_OLD_CANNOT_OPEN;
  return KimRunOlderForm(KIM_OLD_WRONG_FORMAT, [&]() -> WORD {
    // The size of the PNG data: the bytes from the offset to the end of the file.
    const int64_t size = std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) == 0 ? BytesAfter(file.get()) : 0;
    record->fileSize = static_cast<int32_t>(std::clamp<int64_t>(size, 0, INT32_MAX));
    PngStructs structs(PngStructs::Kind::kRead);
    PngHeader header;
    if (!structs.CreateInfo() || !ReadHeader(file.get(), offset, structs, header)) return KIM_OLD_WRONG_FORMAT;
    FillInfoRecord(*record, header);
    return KIM_OLD_OK;
  });
}

WORD KimLoadPNGFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row) {
  if (!record || !record->rowSink || !path) return KIM_OLD_CANNOT_OPEN;
  KimOwnedFile file(KimFOpen(path, "rb"));
  if (!file) return KIM_OLD_CANNOT_OPEN;
  return KimRunOlderForm(KIM_OLD_WRONG_FORMAT, [&]() -> WORD {
    PngStructs structs(PngStructs::Kind::kRead);
    PngHeader header;
    if (!structs.CreateInfo() || !ReadHeader(file.get(), offset, structs, header)) return KIM_OLD_WRONG_FORMAT;
    return LoadRecordRows(*record, file.get(), structs, header, per_row);
  });
}

WORD KimSavePNGFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row) {
  if (!SavableRecord(record)) return KIM_OLD_WRITE_ERROR;
  if (!path) return KIM_OLD_CANNOT_CREATE;
  KimOwnedFile file(KimFOpen(path, "wb"));
  if (!file) return KIM_OLD_CANNOT_CREATE;
  WORD result = KimRunOlderForm(KIM_OLD_WRITE_ERROR, [&] { return SaveRecord(*record, file.get(), per_row); });
  // What the C library still buffers may fail to reach the file only now.
  if (std::fclose(file.release()) != 0 && result == KIM_OLD_OK) result = KIM_OLD_WRITE_ERROR;
  if (result == KIM_OLD_OK) KluJournalNotifyChangeOrAddFileOrFolderA(path);
  return result;
}
