// SPDX-License-Identifier: GPL-3.0-or-later
// The wireless bitmap reader: a type byte, a fixed header of continued bytes, width and
// height as multi-byte integers, then the rows, top row first, eight pixels a byte.
#include <vector>

#include "kba/formats/codec_file_info.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/wbmp_codec.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/res/resource_ids.h"

namespace {

constexpr uint8_t kContinued = 0x80;
// A multi-byte integer above this is no image size.
constexpr int64_t kLargestSide = 0x7FFFFFFF;

uint8_t ReadByte(CodecStream& stream) {
  uint8_t byte = 0;
  stream.Read(&byte, 1);
  return byte;
}

// Seven bits a byte, most significant group first, while the top bit says more follow; a
// value too large for a side reads as -1.
int64_t ReadMultiByte(CodecStream& stream) {
  int64_t value = 0;
  for (;;) {
    const uint8_t byte = ReadByte(stream);
    if (value >= 0) value = value << 7 | (byte & 0x7F);
    if (value > kLargestSide) value = -1;
    if (!(byte & kContinued)) return value;
  }
}

HIMAGE Decode(CodecStream& stream, int64_t width, int64_t height, uint32_t flags) {
  const int32_t verdict = KimCheckImageLimit(width, height, 1, stream.BytesAfter(stream.Tell()));
  if (verdict != kKbaOk) KimFail(verdict);
  KimImageRef image(KimCreateImageEx(static_cast<int>(width), static_cast<int>(height), 1, 1,
                                     (flags & KIMLOAD_PLAIN_MEMORY) ? 1 : 0));
  if (!image) KimFail(kKbaOutOfMemory);
  const int64_t row_bytes = (width + 7) / 8;
  const int64_t stride = KIMGetScanBytes(image.Get());
  BYTE* bits = KIMGetBits(image.Get());
  for (int64_t y = 0; y < height; ++y) stream.Read(bits + (height - 1 - y) * stride, row_bytes);
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image.Get()));
  table[0] = RGBQUAD{0, 0, 0, 0};
  table[1] = RGBQUAD{255, 255, 255, 0};
  KIMFillDIBColorTable(image.Get());
  return image.Detach();
}

}  // namespace

int32_t KimLoadWBMPFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback, void*) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t) -> int32_t {
    if (ReadByte(source) != 0) return kKbaWrongFormat;
    while (ReadByte(source) & kContinued) {
    }
    context->formatId = kKimFormatWBMP;
    const uint32_t flags = context->flags;
    if (flags == KIMLOAD_FORMAT_INFO) return kKbaOk;
    *context = tagKimLoadContext{};
    context->flags = flags;
    context->formatId = kKimFormatWBMP;
    const int64_t width = ReadMultiByte(source);
    const int64_t height = ReadMultiByte(source);
    context->bitsPerPixel = 1;
    if (width < 1 || height < 1) return kKbaNoImageData;
    context->width = static_cast<int32_t>(width);
    context->height = static_cast<int32_t>(height);
    if (flags & KIMLOAD_PIXELS) context->image = Decode(source, width, height, flags);
    return kKbaOk;
  });
}

WORD KimGetWBMPFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimStreamReaderFileInfo(record, path, offset, &KimLoadWBMPFromStream, IDS_CODEC_STANDARD);
}
