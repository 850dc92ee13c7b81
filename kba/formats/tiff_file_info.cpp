// SPDX-License-Identifier: GPL-3.0-or-later
// The TIFF information reader by path: camera RAW and DNG files go to their own readers, all
// others to the quick information reader; the record gets the size, depth, page count,
// resolution (turned with the picture when automatic rotation turns it), a grey ramp and
// the text of the compression and colour kind.
#include <cmath>
#include <string>

#include "kba/formats/codec_file_info.h"
#include "kba/formats/codec_palette.h"
#include "kba/formats/older_forms.h"
#include "kba/formats/raw_codec.h"
#include "kba/formats/tiff_codec.h"
#include "kba/kim/codec_texts.h"
#include "kba/kim/file_access_scopes.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/load_context.h"
#include "kba/kim_metadata.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/res/resource_ids.h"
#include "platform/win/buffer_copy.h"

namespace {

// The text of a compression code; 0 for codes without one.
UINT CompressionText(uint32_t code) {
  switch (code) {
    case 1: return IDS_COMPRESSION_NONE;
    case 4: return IDS_COMPRESSION_COMPRESSED;
    case 6: return IDS_COMPRESSION_DEFLATE;
    case 9: return IDS_COMPRESSION_NEXT;
    case 12: return IDS_COMPRESSION_CCITT_HUFFMAN;
    case 13: return IDS_COMPRESSION_CCITT_GROUP3;
    case 14: return IDS_COMPRESSION_CCITT_GROUP4;
    case 15: return IDS_COMPRESSION_OLD_JPEG;
    case 16: return IDS_CODEC_TIFF_JPEG;
    case 17: return IDS_COMPRESSION_RLE;
    case 20: return IDS_COMPRESSION_CODE_20;
    case 21: return IDS_COMPRESSION_CODE_21;
    case 23: return IDS_COMPRESSION_CODE_23;
    default: return 0;
  }
}

UINT ColourSuffix(int32_t kind) {
  switch (kind) {
    case KIM_COLOUR_CMYK: return IDS_CODEC_SUFFIX_CMYK;
    case KIM_COLOUR_YCBCR: return IDS_CODEC_SUFFIX_YCBCR;
    case KIM_COLOUR_CIE_LAB: return IDS_CODEC_SUFFIX_CIE_LAB;
    default: return 0;
  }
}

void SetDescription(tagKimFileRecord& record, const tagKimLoadContext& context) {
  std::wstring text;
  if (const UINT id = CompressionText(context.compression)) {
    text = KimGetCodecText(id);
    if (const UINT suffix = ColourSuffix(context.colourKind)) text += KimGetCodecText(suffix);
  }
  kp::CopyTerminated(text.c_str(), record.description, std::size(record.description));
}

int16_t Dpi(double resolution) { return static_cast<int16_t>(std::lround(resolution)); }

// With automatic rotation, orientations 5 to 8 turn the picture by a quarter.
bool TurnsQuarter(const wchar_t* path, DWORD offset) {
  if (!KimGetAutoRotateImage()) return false;
  tagSTREAMCB stream = {};
  if (!KimOpenFileStream(path, L"rb", static_cast<int32_t>(offset), &stream, 0)) return false;
  const KimFileStreamScope closer(&stream);
  int orientation = 0;
  return KimExifReadOrientation(&stream, &orientation) == kKbaOk && orientation >= 5 && orientation <= 8;
}

}  // namespace

WORD KimGetTIFFFileInfoW(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  if (!record || !path) return KIM_OLD_CANNOT_OPEN;
  switch (KimRecognizeRawInTiff(path)) {
    case kKimFormatRAW: return KimGetRawFileInfoW(record, path, offset);
    case kKimFormatDNG: return KimGetDNGFileInfoW(record, path, offset);
    default: break;
  }
  tagKimLoadContext context = {};
  const WORD result = KimReadFileInfo(record, path, offset, &KimLoadTIFFInfoFromStream, context);
  if (result != KIM_OLD_OK) return result;
  record->variantBits = 0;
  const int64_t data = CalcDibScanBytes(context.width, context.bitsPerPixel) * context.height;
  record->dataSize = static_cast<int32_t>(std::min<int64_t>(data, INT32_MAX));
  record->xDpi = Dpi(context.xResolution);
  record->yDpi = Dpi(context.yResolution);
  if (TurnsQuarter(path, offset)) {
    std::swap(record->width, record->height);
    std::swap(record->xDpi, record->yDpi);
  }
  SetDescription(*record, context);
  KimSetGreyPalette(*record);
  return KIM_OLD_OK;
}
