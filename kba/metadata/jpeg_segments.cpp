// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/jpeg_segments.h"

#include <algorithm>
#include <cstring>

#include "kba/metadata/file_bytes.h"

namespace {

constexpr BYTE kMarkerStartOfScan = 0xDA;
constexpr BYTE kMarkerEndOfImage = 0xD9;
// The two-byte length field counts itself, so a segment holds at most 65535 - 2 = 65533 data
// bytes.
constexpr size_t kMaxSegmentData = 65533;
constexpr BYTE kExifSignature[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr BYTE kJfifSignature[] = {'J', 'F', 'I', 'F', 0};

// Markers that stand alone, without a length field.
bool IsStandalone(BYTE marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The segment starting at `at` (its FF byte); nothing when it is damaged or passes the end.
std::optional<JpegFileSegment> SegmentAt(const std::vector<BYTE>& file, size_t at) {
  if (at + 2 > file.size() || file[at] != 0xFF) return std::nullopt;
  JpegFileSegment segment{file[at + 1], at, at + 2};
  if (IsStandalone(segment.marker)) return segment;
  if (at + 4 > file.size()) return std::nullopt;
  // The length is big-endian and covers its own two bytes but not the FF and marker before it.
  // Bytes 00 10 give 16, so the segment ends at `at` + 18 and holds 14 data bytes; a length below
  // 2 is impossible.
  const size_t length = static_cast<size_t>(file[at + 2]) << 8 | file[at + 3];
  if (length < 2 || at + 2 + length > file.size()) return std::nullopt;
  segment.end = at + 2 + length;
  return segment;
}

bool StartsWith(std::span<const BYTE> data, std::span<const BYTE> prefix) {
  return data.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), data.begin());
}

}  // namespace

std::span<const BYTE> JpegFileSegment::Data(const std::vector<BYTE>& file) const {
  // A standalone marker ends at start + 2, so the cap yields an empty span there instead of one
  // that begins past its end.
  const size_t data_start = std::min(start + 4, end);
  return {file.data() + data_start, end - data_start};
}

// The span points into `file`, which must be the buffer the offsets were read from and must stay
// unchanged while the span is used.
std::span<const BYTE> JpegFileSegment::Whole(const std::vector<BYTE>& file) const {
  return {file.data() + start, end - start};
}

std::optional<JpegHead> ReadJpegHead(const std::vector<BYTE>& file) {
  if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) return std::nullopt;
  JpegHead head;
  for (size_t at = 2;;) {
    // Fill bytes before a marker belong to no segment.
    size_t marker_at = at;
    while (marker_at + 2 <= file.size() && file[marker_at] == 0xFF && file[marker_at + 1] == 0xFF) ++marker_at;
    // The loop above stops on the last FF of a run: for FF FF FF E1 it skips two bytes and E1
    // becomes the marker.
    if (marker_at + 2 > file.size() || file[marker_at] != 0xFF) return std::nullopt;
    const BYTE marker = file[marker_at + 1];
    if (marker == kMarkerStartOfScan || marker == kMarkerEndOfImage) {
      // This is `at`, not `marker_at`, so fill bytes before the scan are copied along with the
      // rest of the file.
      head.scan_start = at;
      return head;
    }
    const std::optional<JpegFileSegment> segment = SegmentAt(file, marker_at);
    if (!segment) return std::nullopt;
    head.segments.push_back(*segment);
    at = segment->end;
  }
}

std::optional<std::vector<JpegFileSegment>> ReadMarkerBackup(const std::vector<BYTE>& backup) {
  std::vector<JpegFileSegment> segments;
  for (size_t at = 0; at < backup.size();) {
    // This test must precede SegmentAt, which would read the four FF bytes as marker FF with
    // length 65535. A backup that ends right after a segment without them is accepted too, and an
    // empty one gives an empty list.
    if (at + 4 <= backup.size() && std::all_of(backup.begin() + static_cast<ptrdiff_t>(at),
                                               backup.begin() + static_cast<ptrdiff_t>(at + 4),
                                               [](BYTE b) { return b == 0xFF; }))
      break;
    const std::optional<JpegFileSegment> segment = SegmentAt(backup, at);
    if (!segment || IsStandalone(segment->marker)) return std::nullopt;
    segments.push_back(*segment);
    at = segment->end;
  }
  return segments;
}

// Covers E0 to FE, which takes in the application segments and the comment segment FE.
bool IsMetadataMarker(BYTE marker) { return marker >= 0xE0 && marker != 0xFF; }

bool IsExifSegment(const JpegFileSegment& segment, const std::vector<BYTE>& file) {
  return segment.marker == 0xE1 && StartsWith(segment.Data(file), kExifSignature);
}

bool IsJfifSegment(const JpegFileSegment& segment, const std::vector<BYTE>& file) {
  return segment.marker == 0xE0 && StartsWith(segment.Data(file), kJfifSignature);
}

std::vector<BYTE> AssembleJpeg(const std::vector<BYTE>& file, const JpegHead& head,
                               const std::vector<std::span<const BYTE>>& segments) {
  // Needs a head that ReadJpegHead made from this same file: that guarantees the two start bytes
  // and a valid scan_start. Fill bytes between the old segments are dropped.
  std::vector<BYTE> out(file.begin(), file.begin() + 2);
  for (const std::span<const BYTE> segment : segments) out.insert(out.end(), segment.begin(), segment.end());
  out.insert(out.end(), file.begin() + static_cast<ptrdiff_t>(head.scan_start), file.end());
  return out;
}

std::optional<std::vector<BYTE>> MakeJpegSegment(BYTE marker, std::span<const BYTE> data) {
  if (data.size() > kMaxSegmentData) return std::nullopt;
  const size_t length = data.size() + 2;
  std::vector<BYTE> segment = {0xFF, marker, static_cast<BYTE>(length >> 8), static_cast<BYTE>(length)};
  segment.insert(segment.end(), data.begin(), data.end());
  return segment;
}

bool ReadJpegFile(const wchar_t* path, JpegFile& file) {
  if (!path || !ReadWholeFile(path, file.bytes)) return false;
  std::optional<JpegHead> head = ReadJpegHead(file.bytes);
  if (!head) return false;
  // The head stores offsets rather than pointers, so a JpegFile can be copied or moved without
  // breaking it.
  file.head = std::move(*head);
  return true;
}

bool ReplaceJpegFile(const wchar_t* path, const JpegFile& file, const std::vector<std::span<const BYTE>>& segments) {
  // The new content is assembled in its own buffer first, so the spans may point into file.bytes
  // or another live buffer.
  return ReplaceWholeFile(path, AssembleJpeg(file.bytes, file.head, segments));
}
