// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the EXIF reader (as an EXIF segment, a TIFF structure or a JPEG
// stream), serialises what it read and reads that back, and parses them as IPTC and as the
// suite's special-data block as well.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/kim_metadata.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/exif_special_data.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStreamScope stream(data, static_cast<uint32_t>(size));
  std::unique_ptr<CExifData> exif;
  if (ExifLoadAny(stream.stream(), exif) == 0 && exif) {
    std::vector<BYTE> segment;
    if (exif->BuildJpegSegment(segment, 0, 0, 0)) {
      MemoryStreamScope again(segment.data(), static_cast<uint32_t>(segment.size()));
      std::unique_ptr<CExifData> reread;
      ExifLoadAny(again.stream(), reread);
    }
    std::vector<BYTE> sub;
    exif->SerializeExifIFD(sub, 0);
  }
  tagKimLoadContext context{};
  KimSpecialDataFromIFD(data, static_cast<uint32_t>(size), &context);
  int orientation = 0;
  KimExifReadOrientation(stream.stream(), &orientation);
  std::unique_ptr<PhotoInfo> iptc = IPTCParseBlock(data, static_cast<uint32_t>(size));
  std::unique_ptr<PhotoInfo> photoshop = KimIPTCFromPhotoshopSegment(data, static_cast<uint32_t>(size));
  std::vector<BYTE> bytes;
  if (photoshop) photoshop->BuildJpegSegment(bytes);
  return 0;
}
