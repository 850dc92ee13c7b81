// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/codec_contract.h"

#include <algorithm>
#include <iterator>

#include "kba/formats/bmp_codec.h"
#include "kba/formats/gif_codec.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/formats/jpeg_writer.h"
#include "kba/formats/png_codec.h"
#include "kba/formats/tiff_codec.h"
#include "kba/formats/tiff_writer.h"
#include "kba/runtime/last_error.h"

namespace {

int32_t WriteBmp(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo*, KimProgressCallback progress,
                 void* user) {
  return KimSaveBMPToStream(stream, image, progress, user);
}

const KimCodecEntries kCodecs[] = {
    {KIM_FORMAT_BMP, &KimGetBMPFileInfo, &KimLoadBMPFile, &KimSaveBMPFile, &KimLoadBMPFromStream, &WriteBmp},
    {KIM_FORMAT_GIF, &KimGetInfoGIF, &KimLoadGIFFromFile, &KimSaveGIFToFile, &KimLoadGIFFromStream, nullptr},
    {KIM_FORMAT_JPEG, &KimGetInfoJPEG, &KimLoadJPEGFromFile, &KimSaveJPEGToFile, &KimLoadJPEGFromStream, &KimSaveJPEGWithSettings},
    {KIM_FORMAT_TIFF, nullptr, nullptr, nullptr, &KimLoadTIFFFromStream, &KimWriteTIFFToStream},
    {KIM_FORMAT_PNG, &KimGetPNGFileInfo, &KimLoadPNGFile, &KimSavePNGFile, &KimLoadPNGFromStream, &KimWritePNGToStream},
};

}  // namespace

int32_t KimFinishStreamCodec(int32_t code) {
  KbaSetLastError(code);
  return code;
}

int32_t KimFileRecordImageDepth(int32_t bits_per_pixel) {
  if (bits_per_pixel <= 1) return 1;
  if (bits_per_pixel <= 4) return 4;
  if (bits_per_pixel <= 8) return 8;
  if (bits_per_pixel <= 24) return 24;
  return 32;
}

int64_t KimFileRecordRowLength(int32_t width, int32_t bits_per_pixel) {
  const int64_t pixels = std::max(width, 0);
  const int64_t packed = (pixels + 7) / 8;
  int64_t bytes = 0;
  switch (KimFileRecordImageDepth(bits_per_pixel)) {
    case 1: bytes = packed; break;
    case 4: bytes = 4 * packed; break;
    case 8: bytes = pixels; break;
    case 24: bytes = 3 * pixels; break;
    default: bytes = 4 * pixels; break;
  }
  return (bytes + 3) / 4 * 4;
}

WORD KimFileRecordRowBytes(int32_t width, int32_t bits_per_pixel) {
  return static_cast<WORD>(KimFileRecordRowLength(width, bits_per_pixel));
}

void KimRecordPaletteToTable(const tagKimFileRecord& record, RGBQUAD* table, int entries) {
  for (int i = 0; i < std::min(entries, 256); ++i) {
    table[i] = RGBQUAD{record.palette[i].blue, record.palette[i].green, record.palette[i].red, 0};
  }
}

const KimCodecEntries* KimFindCodecEntries(int32_t format_id) {
  const auto found = std::find_if(std::begin(kCodecs), std::end(kCodecs),
                                  [format_id](const KimCodecEntries& entries) { return entries.formatId == format_id; });
  return found == std::end(kCodecs) ? nullptr : found;
}
