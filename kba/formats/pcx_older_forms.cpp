// SPDX-License-Identifier: GPL-3.0-or-later
// The older forms of the PCX codec: the information reader, which also reads the palette
// into the record, and the row-by-row reader and writer by path, which run the stream
// decoding and encoding over the file.
#include <cstdio>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/older_forms.h"
#include "kba/formats/pcx_codec.h"
#include "kba/formats/pcx_format.h"
#include "kba/kim/codec_texts.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/res/resource_ids.h"
#include "platform/win/buffer_copy.h"

namespace {

constexpr int16_t kPaletteChanged = kKimPaletteChangedWhileLoading;

void CopyTriples(tagKimFileRecord& record, const uint8_t* triples, int entries) {
  for (int i = 0; i < entries; ++i) record.palette[i] = {triples[3 * i], triples[3 * i + 1], triples[3 * i + 2]};
}

// The palette block 769 bytes before the file's end, when its mark is there.
WORD ReadEndPalette(FILE* file, tagKimFileRecord& record, const PcxHeader& header) {
  uint8_t block[1 + kPcxPaletteBytes];
  if (std::fseek(file, -(1 + kPcxPaletteBytes), SEEK_END) != 0 || std::fread(block, 1, 1, file) != 1 ||
      block[0] != kPcxPaletteMark) {
    CopyTriples(record, header.palette.data(), 16);
    return KIM_OLD_OK;
  }
  if (std::fread(block + 1, 1, kPcxPaletteBytes, file) != kPcxPaletteBytes) return KIM_OLD_READ_ERROR;
  CopyTriples(record, block + 1, 256);
  return KIM_OLD_OK;
}

WORD ReadInfo(tagKimFileRecord& record, FILE* file, DWORD offset) {
  uint8_t bytes[kPcxHeaderBytes];
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0 || std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
    return KIM_OLD_WRONG_FORMAT;
  }
  const PcxHeader header = ParsePcxHeader(bytes);
  kp::CopyTerminated(KimGetCodecText(IDS_COMPRESSION_PCX_RLE), record.description, std::size(record.description));
  record.width = static_cast<int32_t>(header.width);
  record.height = static_cast<int32_t>(header.height);
  record.bitsPerPixel = static_cast<int16_t>(header.depth);
  const int64_t data = CalcDibScanBytes(header.width, header.depth) * header.height;
  record.dataSize = static_cast<int32_t>(std::min<int64_t>(data, INT32_MAX));
  if (header.depth == 1) {
    record.palette[0] = {0, 0, 0};
    record.palette[1] = {255, 255, 255};
    return KIM_OLD_OK;
  }
  if (header.depth == 8 && header.version >= 5) return ReadEndPalette(file, record, header);
  CopyTriples(record, header.version == 3 ? kPcxDefaultPalette.data() : header.palette.data(), 16);
  return KIM_OLD_OK;
}

WORD LoadRows(tagKimFileRecord& record, FILE* file, DWORD offset, KimRowCallback per_row) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  stream.SeekTo(file ? offset : stream.Tell());
  const PcxHeader header = ReadPcxHeader(stream);
  const PcxDecoded decoded = DecodePcxImage(stream, header, nullptr, nullptr);
  const KimImageRef image(decoded.image);
  if (decoded.paletteBlock) {
    const RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image.Get()));
    for (int i = 0; i < 256; ++i) record.palette[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
    record.variantBits = kPaletteChanged;
  }
  return KimDeliverImageRows(record, image.Get(), per_row, true);
}

WORD SaveRows(tagKimFileRecord& record, FILE* file, KimRowCallback per_row) {
  const int depth = KimFileRecordImageDepth(record.bitsPerPixel);
  if (depth > 24) return KIM_OLD_WRITE_ERROR;
  KimImageRef image(KimCreateImageEx(record.width, record.height, depth, 1, 1));
  if (!image) return KIM_OLD_NO_MEMORY;
  const WORD filled = KimFillImageFromRecord(record, image.Get(), per_row, true);
  if (filled != KIM_OLD_OK) return filled;
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  WritePcxImage(stream, image.Get(), depth == 4 ? record.bitsPerPixel : 4, nullptr, nullptr);
  return KIM_OLD_OK;
}

}  // namespace

WORD KimGetInfoPCX(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  if (!record || !path) return KIM_OLD_CANNOT_OPEN;
  KimOwnedFile file(KimFOpenW(path, L"rb"));
  if (!file) return KIM_OLD_CANNOT_OPEN;
  record->fileSize = KimOlderFileLength(file.get());
  return KimRunOlderForm(KIM_OLD_WRONG_FORMAT, [&] { return ReadInfo(*record, file.get(), offset); });
}

WORD KimLoadPCXFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row) {
  if (!record || !record->rowSink) return KIM_OLD_CANNOT_OPEN;
  return KimWithOlderSource(path, "rb", KIM_OLD_CANNOT_OPEN,
                            [&](FILE* file) { return LoadRows(*record, file, offset, per_row); });
}

WORD KimSavePCXToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row) {
  if (!KimSavableRecord(record)) return KIM_OLD_WRITE_ERROR;
  return KimSaveOlderFile(path, [&](FILE* file) { return SaveRows(*record, file, per_row); });
}
