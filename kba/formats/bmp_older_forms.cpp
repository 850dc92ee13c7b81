// SPDX-License-Identifier: GPL-3.0-or-later
// The older forms of the BMP codec: the information reader, the row-by-row reader and writer
// by path, and the writer's forms over an OLE or callback stream. They run the stream
// reader's header and pixel decoding and the stream writer over the current source: the file
// they opened, else the current OLE stream, else the current callback stream.
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "kba/formats/bmp_codec.h"
#include "kba/formats/codec_palette.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/older_forms.h"
#include "kba/kim/codec_texts.h"
#include "kba/kim/current_stream.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "platform/win/buffer_copy.h"

namespace {

// Description texts of the information reader.
constexpr UINT kTextUncompressed = 2005;
constexpr UINT kTextRle8 = 2011;
constexpr UINT kTextRle4 = 2010;
constexpr UINT kTextUnsupported = 2069;

constexpr int16_t kVariantRunLength = 0x40;

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

UINT DescriptionText(uint32_t compression) {
  switch (compression) {
    case BI_RLE8: return kTextRle8;
    case BI_RLE4: return kTextRle4;
    default: return kTextUncompressed;
  }
}

void SetDescription(tagKimFileRecord& record, UINT text_id) {
  kp::CopyTerminated(KimGetCodecText(text_id), record.description, std::size(record.description));
}

// The file's palette as red, green, blue; a current stream keeps black and white for 1 bit
// and gets a grey ramp for 24 bits.
void ReadRecordPalette(CodecStream& stream, const BmpHeaders& headers, tagKimFileRecord& record, bool from_file) {
  if (!from_file && headers.bitsPerPixel == 24) {
    KimSetGreyPalette(record);
    return;
  }
  if (headers.bitsPerPixel == 0 || headers.bitsPerPixel > 8) return;
  if (!from_file && headers.bitsPerPixel == 1) return;
  const int entry_size = headers.core() ? 3 : 4;
  const int entries = 1 << headers.bitsPerPixel;
  std::vector<uint8_t> bytes(static_cast<size_t>(entries * entry_size));
  stream.SeekTo(headers.start + kBmpFileHeaderSize + headers.headerSize);
  stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  for (int i = 0; i < entries; ++i) {
    const uint8_t* entry = bytes.data() + i * entry_size;
    record.palette[i] = {entry[2], entry[1], entry[0]};
  }
}

// (width + 7) / 8 x rows x bits per pixel, held at the largest int32; the product is never
// formed when it would pass that.
int32_t DataSize(const BmpHeaders& headers) {
  constexpr int64_t kLargest = std::numeric_limits<int32_t>::max();
  const int64_t row = (std::max<int64_t>(headers.width, 0) + 7) / 8 * headers.bitsPerPixel;
  if (row == 0) return 0;
  return headers.rows() > kLargest / row ? static_cast<int32_t>(kLargest) : ClampToInt32(row * headers.rows());
}

WORD ReadInfo(tagKimFileRecord& record, FILE* file, DWORD offset) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  const int64_t start = file ? offset : stream.Tell();
  stream.SeekTo(start);
  record.variantBits = 0;
  record.frameCount = 1;
  record.palette[0] = {0, 0, 0};
  record.palette[1] = {255, 255, 255};
  const BmpHeaders headers = ReadBmpHeaders(stream, start);
  SetDescription(record, DescriptionText(headers.compression));
  if (headers.runLength()) record.variantBits = kVariantRunLength;
  record.width = ClampToInt32(headers.width);
  record.height = ClampToInt32(headers.rows());
  record.bitsPerPixel = static_cast<int16_t>(headers.bitsPerPixel);
  record.dataSize = DataSize(headers);
  ReadRecordPalette(stream, headers, record, file != nullptr);
  if (!file) stream.SeekTo(start);
  return KIM_OLD_OK;
}

bool MatchesRecord(const BmpHeaders& headers, const tagKimFileRecord& record) {
  return headers.width == record.width && headers.rows() == record.height &&
         headers.bitsPerPixel == record.bitsPerPixel;
}

WORD LoadRows(tagKimFileRecord& record, FILE* file, DWORD offset, KimRowCallback per_row) {
  tagSTREAMCB raw = KimOlderSourceStream(file);
  CodecStream stream(raw);
  const int64_t start = file ? offset : stream.Tell();
  stream.SeekTo(start);
  const BmpHeaders headers = ReadBmpHeaders(stream, start);
  if (!MatchesRecord(headers, record)) return KIM_OLD_WRONG_FORMAT;
  try {
    KimImageRef image(DecodeBmpImage(stream, headers, KIMLOAD_PLAIN_MEMORY, nullptr, nullptr));
    return KimDeliverImageRows(record, image.Get(), per_row, false);
  } catch (const KimCodecFailure& failure) {
    if (failure.code == kKbaUnsupported) SetDescription(record, kTextUnsupported);
    throw;
  }
}

WORD SaveRows(tagKimFileRecord& record, FILE* file, KimRowCallback per_row) {
  KimImageRef image(
      KimCreateImageEx(record.width, record.height, KimFileRecordImageDepth(record.bitsPerPixel), 1, 1));
  if (!image) return KIM_OLD_NO_MEMORY;
  const WORD filled = KimFillImageFromRecord(record, image.Get(), per_row, false);
  if (filled != KIM_OLD_OK) return filled;
  tagSTREAMCB raw = KimOlderSourceStream(file);
  const int32_t written = KimSaveBMPToStream(&raw, image.Get(), nullptr, nullptr);
  return written == kKbaOk ? KIM_OLD_OK : written == kKbaOutOfMemory ? KIM_OLD_NO_MEMORY : KIM_OLD_WRITE_ERROR;
}

template <typename SetStream, typename Stream>
WORD SaveToStream(tagKimFileRecord* record, Stream* stream, SetStream set_stream) {
  if (!stream) return KIM_OLD_CANNOT_OPEN;
  set_stream(stream);
  const WORD result = KimSaveBMPToFile(record, nullptr, nullptr);
  KimClearCurrentStreams();
  return result;
}

}  // namespace

WORD KimGetInfoBMP(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  if (!record) return KIM_OLD_CANNOT_OPEN;
  WORD result = KIM_OLD_OK;
  if (path) {
    KimOwnedFile file(KimFOpenW(path, L"rb"));
    if (!file) return KIM_OLD_CANNOT_OPEN;
    record->fileSize = KimOlderFileLength(file.get());
    result = KimRunOlderForm(KIM_OLD_WRONG_FORMAT, [&] { return ReadInfo(*record, file.get(), offset); });
  } else {
    record->fileSize = 0;
    result = KimWithOlderSource(nullptr, nullptr, KIM_OLD_CANNOT_OPEN, [&](FILE*) { return ReadInfo(*record, nullptr, 0); });
  }
  // A source too short for its headers is not a bitmap to this reader.
  return result == KIM_OLD_READ_ERROR ? KIM_OLD_WRONG_FORMAT : result;
}

WORD KimLoadBMPFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row) {
  if (!record || !record->rowSink) return KIM_OLD_CANNOT_OPEN;
  return KimWithOlderSource(path, "rb", KIM_OLD_CANNOT_OPEN,
                    [&](FILE* file) { return LoadRows(*record, file, offset, per_row); });
}

WORD KimSaveBMPToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row) {
  if (!KimSavableRecord(record)) return KIM_OLD_WRITE_ERROR;
  const WORD result =
      KimWithOlderSource(path, "wb", KIM_OLD_CANNOT_CREATE, [&](FILE* file) { return SaveRows(*record, file, per_row); });
  // A file that could not be completed is not left behind half written.
  if (path && result != KIM_OLD_OK && result != KIM_OLD_CANNOT_CREATE) std::remove(path);
  return result;
}

WORD KimSaveBMPToOleStream(tagKimFileRecord* record, IStream* stream) {
  return SaveToStream(record, stream, &KimSetCurrentOleStream);
}

WORD KimSaveBMPToCallbackStream(tagKimFileRecord* record, tagSTREAMCB* stream) {
  if (record && record->imageIndex != 0) return KIM_OLD_OK;
  return SaveToStream(record, stream, &KimSetCurrentCallbackStream);
}
