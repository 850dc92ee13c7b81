// SPDX-License-Identifier: GPL-3.0-or-later
// Which reader a TIFF-structured file belongs to: DNG files carry their version in the first
// directory; camera RAW files name their maker there and LibRaw finds sensor data in them.
#include "kba/formats/raw_codec.h"
#include "kba/formats/raw_decoder.h"
#include "kba/formats/tiff_quick_directory.h"
#include "kba/kim_formats.h"
#include "kba/kim_streams.h"

namespace {

constexpr uint16_t kTagMake = 271;
constexpr uint16_t kTagDngVersion = 50706;

UINT RecognizeStream(CodecStream& stream) {
  const TiffQuickDirectory directory(stream, 0);
  if (directory.Has(kTagDngVersion)) return kKimFormatDNG;
  // A plain TIFF file without a maker is never a camera's RAW file; LibRaw is not asked.
  if (!directory.Has(kTagMake)) return kKimFormatTIFF;
  const RawDecoder decoder(stream, 0);
  return decoder.kind() == RawKind::kCamera ? kKimFormatRAW : kKimFormatTIFF;
}

}  // namespace

UINT KimRecognizeRawInTiff(const wchar_t* path) {
  if (!path) return 0;
  tagSTREAMCB stream{};
  if (!KimOpenFileStream(path, L"rb", 0, &stream, 0)) return 0;
  UINT format_id = kKimFormatTIFF;
  try {
    CodecStream source(stream);
    format_id = RecognizeStream(source);
  } catch (...) {
    // Whatever cannot be read as RAW stays a TIFF file for the TIFF reader to judge.
  }
  KimCloseFileStream(&stream, 0);
  return format_id;
}
