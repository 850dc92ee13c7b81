// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a JPEG file and as a TIFF file, to the metadata rewrites, with the
// EXIF block read from the same bytes (maker notes that keep their offsets included), the IPTC
// record of the bytes taken as a Photoshop segment and the bytes as an XMP packet as the records
// to write.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/memory_stream.h"
#include "kba/metadata/metadata_flush.h"
#include "kba/metadata/xmp_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStreamScope source(data, static_cast<uint32_t>(size));
  std::unique_ptr<CExifData> exif;
  ExifLoadAny(source.stream(), exif);
  const std::unique_ptr<PhotoInfo> iptc = KimIPTCFromPhotoshopSegment(data, static_cast<uint32_t>(size));
  const std::unique_ptr<KimXMPData> xmp = KimXMPData::Create(data, static_cast<int32_t>(size));
  const MetadataRecords records{exif.get(), iptc.get(), xmp.get()};
  for (auto* flush : {FlushJpegMetadata, FlushTiffMetadata}) {
    MemoryStreamScope destination;
    source.stream()->seek(source.stream(), 0, 0);
    if (flush(source.stream(), destination.stream(), records) != 0) continue;
    // What was written reads back.
    const std::vector<BYTE> written = KimMemoryStreamBytes(destination.stream());
    MemoryStreamScope again(written.data(), static_cast<uint32_t>(written.size()));
    std::unique_ptr<CExifData> reread;
    ExifLoadAny(again.stream(), reread);
  }
  return 0;
}
