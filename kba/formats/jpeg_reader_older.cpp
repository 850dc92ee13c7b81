// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG codec's older forms: the information reader by path and the row-by-row path loader,
// both over a C file at an offset, at full size or at a preview's decoding scale.
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "kba/formats/codec_palette.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/formats/older_forms.h"
#include "kba/kim/codec_texts.h"
#include "kba/kim_metadata.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/metadata/memory_stream.h"
#include "kba/res/resource_ids.h"
#include "platform/win/buffer_copy.h"

namespace {

UINT DescriptionText(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE: return IDS_CODEC_JPEG_GREYSCALE;
    case JCS_RGB: return IDS_CODEC_JPEG_RGB;
    case JCS_YCbCr: return IDS_CODEC_JPEG_YCBCR;
    case JCS_CMYK: return IDS_CODEC_JPEG_CMYK;
    case JCS_YCCK: return IDS_CODEC_JPEG_YCCK;
    default: return IDS_CODEC_JPEG;
  }
}

bool IsCmyk(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

int16_t Dpi(UINT16 density, UINT8 unit) {
  if (unit == 2) return static_cast<int16_t>(std::lround(density * 2.54));
  return static_cast<int16_t>(density);
}

// The EXIF orientation of the first EXIF segment, 0 when there is none.
int SegmentOrientation(const std::vector<JpegSegment>& segments) {
  for (const JpegSegment& segment : segments) {
    if (ClassifyJpegSegment(segment) != JpegSegmentKind::kExif) continue;
    MemoryStreamScope stream(segment.data, segment.length);
    int orientation = 0;
    return stream && KimExifReadOrientation(stream.stream(), &orientation) == 0 ? orientation : 0;
  }
  return 0;
}

// The record of the header read, at the decoding scale chosen.
void FillInfoRecord(tagKimFileRecord& record, const jpeg_decompress_struct& info) {
  record.dataSize = 0;
  record.width = static_cast<int32_t>(info.output_width);
  record.height = static_cast<int32_t>(info.output_height);
  record.xDpi = Dpi(info.X_density, info.density_unit);
  record.yDpi = Dpi(info.Y_density, info.density_unit);
  if (info.density_unit == 0 && (info.X_density <= 1 || info.Y_density <= 1)) {
    record.xDpi = 0;
    record.yDpi = 0;
  }
  record.bitsPerPixel = info.num_components < 3 ? 8 : 24;
  if (IsCmyk(info.jpeg_color_space)) record.bitsPerPixel = 32;
  if (record.bitsPerPixel == 8) KimSetGreyPalette(record);
  const int orientation = KimGetAutoRotateImage() ? SegmentOrientation(JpegSavedSegments(info)) : 0;
  if (orientation >= 5 && orientation <= 8) {
    std::swap(record.width, record.height);
    std::swap(record.xDpi, record.yDpi);
  }
  kp::CopyTerminated(KimGetCodecText(DescriptionText(info.jpeg_color_space)), record.description,
                     std::size(record.description));
}

// The size a preview is wanted at; a width of 0 asks for full size.
struct WantedSize {
  int width;
  int height;
};

// Reads the header at `offset` of the C file and sets the decoding scale for the wanted size;
// false on any failure.
bool OpenAndReadHeader(FILE* file, DWORD offset, WantedSize wanted, KimJpegDecompressor& decoder, bool save_exif) {
  if (!file || std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
  if (decoder.Create() != kKbaOk) return false;
  jpeg_decompress_struct& info = decoder.info();
  return KimJpegGuarded(decoder.errors(), [&] {
           jpeg_stdio_src(&info, file);
           if (save_exif) jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
           jpeg_read_header(&info, TRUE);
           info.scale_num = 1;
           info.scale_denom =
               wanted.width ? JpegPreviewDenominator(info.image_width, info.image_height, wanted.width, wanted.height) : 1;
           jpeg_calc_output_dimensions(&info);
         }) == kKbaOk;
}

// Row depth of the older loader's rows: grey 8, CMYK as 32-bit pixels, else 24.
int RowDepth(const jpeg_decompress_struct& info) {
  if (info.out_color_components == 1) return 8;
  return info.out_color_components == 4 ? 32 : 24;
}

// One decoded row's buffer, which its next reader finds in the processor's cache: libjpeg writes
// rows that start on a 16-byte boundary with stores that go past the cache, and each row is read
// again at once (converted, or taken by the sink), so the row starts 4 bytes past such a boundary.
class CachedRow {
 public:
  explicit CachedRow(size_t length) : bytes_(length + kOffset) {}
  uint8_t* data() { return bytes_.data() + kOffset; }

 private:
  static constexpr size_t kOffset = 4;
  std::vector<uint8_t> bytes_;
};

// Decodes every row and hands it to the sink; KIM_OLD_CANCELLED when the sink stops, else
// KIM_OLD_OK (a library failure ends the rows early).
WORD DeliverRows(tagKimFileRecord& record, KimJpegDecompressor& decoder, KimRowCallback per_row) {
  jpeg_decompress_struct& info = decoder.info();
  info.out_color_space = info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB ? JCS_EXT_BGR
                                                                                                   : info.out_color_space;
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = TRUE;
  if (KimJpegGuarded(decoder.errors(), [&] { jpeg_start_decompress(&info); }) != kKbaOk) return KIM_OLD_OK;
  if (info.output_components != 1 && info.output_components != 3 && info.output_components != 4) {
    return KIM_OLD_WRONG_FORMAT;
  }
  const int depth = RowDepth(info);
  CachedRow decoded(static_cast<size_t>(info.output_width) * static_cast<size_t>(info.output_components));
  CachedRow row(static_cast<size_t>(KimFileRecordRowLength(static_cast<int32_t>(info.output_width), depth)));
  JSAMPROW target = depth == 32 ? decoded.data() : row.data();
  while (info.output_scanline < info.output_height) {
    const auto index = static_cast<int32_t>(info.output_scanline);
    JDIMENSION got = 0;
    if (KimJpegGuarded(decoder.errors(), [&] { got = jpeg_read_scanlines(&info, &target, 1); }) != kKbaOk || got == 0) {
      return KIM_OLD_OK;
    }
    if (depth == 32) JpegCmykToBgr(decoded.data(), row.data(), info.output_width, 4);
    if (per_row) per_row();
    if (record.rowSink && record.rowSink(&record, row.data(), index) != KIM_OLD_OK) return KIM_OLD_CANCELLED;
  }
  return KIM_OLD_OK;
}

}  // namespace

WORD KimGetInfoJPEG(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimGetInfoJPEGForSize(record, path, offset, 0, 0);
}

WORD KimLoadJPEGFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row) {
  return KimLoadJPEGFromFileForSize(record, path, offset, 0, 0, per_row);
}

WORD KimGetInfoJPEGForSize(tagKimFileRecord* record, const wchar_t* path, DWORD offset, int wanted_width,
                           int wanted_height) {
  if (!record || !path) return KIM_OLD_CANNOT_OPEN;
  KimOwnedFile file(KimFOpenW(path, L"rb"));
  if (!file) return KIM_OLD_CANNOT_OPEN;
  record->fileSize = KimOlderFileLength(file.get());
  KimJpegDecompressor decoder;
  const bool save_exif = KimGetAutoRotateImage() != 0;
  if (!OpenAndReadHeader(file.get(), offset, {wanted_width, wanted_height}, decoder, save_exif)) {
    return KIM_OLD_CANNOT_OPEN;
  }
  FillInfoRecord(*record, decoder.info());
  return KIM_OLD_OK;
}

WORD KimLoadJPEGFromFileForSize(tagKimFileRecord* record, const char* path, DWORD offset, int wanted_width,
                                int wanted_height, KimRowCallback per_row) {
  if (!record || !path) return KIM_OLD_CANNOT_OPEN;
  KimOwnedFile file(KimFOpen(path, "rb"));
  if (!file) return KIM_OLD_CANNOT_OPEN;
  KimJpegDecompressor decoder;
  if (!OpenAndReadHeader(file.get(), offset, {wanted_width, wanted_height}, decoder, false)) return KIM_OLD_OK;
  return DeliverRows(*record, decoder, per_row);
}
