// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the marker segment walk, as a JPEG file and as a marker backup,
// and reassembles what it found.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kba/metadata/jpeg_segments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<BYTE> bytes(data, data + size);
  if (const auto head = ReadJpegHead(bytes)) {
    std::vector<std::span<const BYTE>> segments;
    for (const JpegFileSegment& segment : head->segments) {
      if (IsExifSegment(segment, bytes) || IsJfifSegment(segment, bytes)) segment.Data(bytes);
      segments.push_back(segment.Whole(bytes));
    }
    AssembleJpeg(bytes, *head, segments);
  }
  if (const auto saved = ReadMarkerBackup(bytes)) {
    for (const JpegFileSegment& segment : *saved) MakeJpegSegment(segment.marker, segment.Data(bytes));
  }
  return 0;
}
