// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata segments of a JPEG file rewritten, with the scan and every other segment copied
// byte for byte.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/kba_error.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/memory_stream.h"
#include "kba/metadata/metadata_flush.h"
#include "kba/metadata/xmp_packet.h"

namespace {

constexpr BYTE kMarkerStartOfScan = 0xDA;
constexpr BYTE kMarkerEndOfImage = 0xD9;
constexpr size_t kMaxSegmentData = 65533;
constexpr size_t kCopyBlock = size_t{1} << 16;
constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";  // with its zero byte
constexpr char kPhotoshopSignature[] = "Photoshop 3.0";          // with its zero byte

// One marker segment before the scan: its marker byte and the data after its length field.
struct FileSegment {
  BYTE marker = 0;
  std::vector<BYTE> data;
};

JpegSegmentKind KindOf(const FileSegment& segment) {
  if (segment.marker < 0xE0 || segment.marker > 0xEF) return JpegSegmentKind::kOther;
  const JpegSegment view{segment.marker, segment.data.data(), static_cast<uint32_t>(segment.data.size())};
  return ClassifyJpegSegment(view);
}

// Markers that stand alone, without a length field.
bool IsStandalone(BYTE marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// Reads the segments after the start-of-image marker up to the scan (or the end of the
// image); `stop` receives the marker that ended the list.
std::vector<FileSegment> ReadSegments(CodecStream& stream, BYTE& stop) {
  std::vector<FileSegment> segments;
  for (;;) {
    BYTE marker[2];
    stream.Read(marker, 2);
    if (marker[0] != 0xFF) KimFail(kKbaWrongFormat);
    while (marker[1] == 0xFF) stream.Read(&marker[1], 1);
    if (marker[1] == kMarkerStartOfScan || marker[1] == kMarkerEndOfImage) {
      stop = marker[1];
      return segments;
    }
    FileSegment segment;
    segment.marker = marker[1];
    if (!IsStandalone(marker[1])) {
      BYTE length[2];
      stream.Read(length, 2);
      const size_t size = static_cast<size_t>(length[0] << 8 | length[1]);
      if (size < 2) KimFail(kKbaWrongFormat);
      segment.data.resize(size - 2);
      stream.Read(segment.data.data(), static_cast<int64_t>(segment.data.size()));
    }
    segments.push_back(std::move(segment));
  }
}

FileSegment WithSignature(BYTE marker, const char* signature, size_t signature_size, const std::vector<BYTE>& body) {
  FileSegment segment{marker, std::vector<BYTE>(signature, signature + signature_size)};
  segment.data.insert(segment.data.end(), body.begin(), body.end());
  return segment;
}

// The new segment of each record: nothing for a record that leaves the file's segment alone,
// an empty segment for one that removes it. A file's segment that already holds what the
// record holds stays as it is.
struct Replacement {
  JpegSegmentKind kind;
  std::optional<FileSegment> segment;
  std::function<bool(const FileSegment&)> holds_record;
  bool done = false;
};

bool HoldsExif(const CExifData* exif, const FileSegment& segment) {
  if (!exif || segment.data.size() <= kJpegExifDataOffset) return false;
  MemoryStreamScope stream(segment.data.data() + kJpegExifDataOffset,
                           static_cast<uint32_t>(segment.data.size() - kJpegExifDataOffset));
  CExifData* loaded = nullptr;
  if (!stream || ExifLoadFromStream(stream.stream(), &loaded) != kKbaOk) return false;
  const std::unique_ptr<CExifData> file(loaded);
  return ExifSameTree(&file->main(), &exif->main());
}

bool HoldsIptc(const PhotoInfo* iptc, const FileSegment& segment) {
  if (!iptc) return false;
  const std::unique_ptr<PhotoInfo> file =
      KimIPTCFromPhotoshopSegment(segment.data.data(), static_cast<uint32_t>(segment.data.size()));
  const auto same_dataset = [](const IPTCDataSet& a, const IPTCDataSet& b) {
    return a.record == b.record && a.dataset == b.dataset && a.data == b.data;
  };
  return file && file->other_resources == iptc->other_resources &&
         std::equal(file->datasets.begin(), file->datasets.end(), iptc->datasets.begin(), iptc->datasets.end(),
                    same_dataset);
}

std::optional<FileSegment> ExifSegment(const CExifData* exif) {
  if (!exif) return std::nullopt;
  FileSegment segment{0xE1, {}};
  if (!exif->BuildJpegSegment(segment.data, 0, 0, 0)) KimFail(kKbaFailed);
  return segment;
}

std::optional<FileSegment> XmpSegment(const KimXMPData* xmp) {
  if (!xmp) return std::nullopt;
  std::vector<BYTE> packet;
  if (!xmp->Serialize(packet, kMaxSegmentData - sizeof kXmpSignature)) KimFail(kKbaFailed);
  if (packet.empty()) return FileSegment{};
  return WithSignature(0xE1, kXmpSignature, sizeof kXmpSignature, packet);
}

std::optional<FileSegment> PhotoshopSegment(const PhotoInfo* iptc) {
  if (!iptc) return std::nullopt;
  if (iptc->datasets.empty()) {
    // The other image resources stay when the last dataset went.
    if (iptc->other_resources.empty()) return FileSegment{};
    return WithSignature(0xED, kPhotoshopSignature, sizeof kPhotoshopSignature, iptc->other_resources);
  }
  FileSegment segment{0xED, {}};
  if (!iptc->BuildJpegSegment(segment.data)) KimFail(kKbaFailed);
  return segment;
}

void WriteSegment(CodecStream& stream, const FileSegment& segment) {
  if (segment.data.size() > kMaxSegmentData) KimFail(kKbaFailed);
  const size_t length = segment.data.size() + 2;
  const BYTE header[4] = {0xFF, segment.marker, static_cast<BYTE>(length >> 8), static_cast<BYTE>(length)};
  stream.Write(header, IsStandalone(segment.marker) ? 2 : 4);
  stream.Write(segment.data.data(), static_cast<int64_t>(segment.data.size()));
}

// Where a segment of a kind the file lacks goes: after the leading JFIF, EXIF, XMP and
// Photoshop segments.
size_t InsertionPoint(const std::vector<FileSegment>& segments) {
  size_t at = 0;
  for (size_t i = 0; i < segments.size(); ++i) {
    const JpegSegmentKind kind = KindOf(segments[i]);
    if (kind == JpegSegmentKind::kJfif || kind == JpegSegmentKind::kExif || kind == JpegSegmentKind::kXmp ||
        kind == JpegSegmentKind::kPhotoshop)
      at = i + 1;
    else if (segments[i].marker < 0xE0 || segments[i].marker > 0xEF)
      break;
  }
  return at;
}

// The file's segments with the replacements put in.
std::vector<FileSegment> ReplaceSegments(std::vector<FileSegment> segments, std::vector<Replacement>& replacements) {
  std::vector<FileSegment> out;
  for (FileSegment& segment : segments) {
    const JpegSegmentKind kind = KindOf(segment);
    auto replacement = std::find_if(replacements.begin(), replacements.end(),
                                    [&](const Replacement& r) { return r.kind == kind && r.segment; });
    if (replacement == replacements.end()) {
      out.push_back(std::move(segment));
      continue;
    }
    if (!replacement->done && replacement->holds_record && replacement->holds_record(segment))
      out.push_back(std::move(segment));
    else if (!replacement->done && replacement->segment->marker != 0)
      out.push_back(*replacement->segment);
    replacement->done = true;
  }
  for (Replacement& replacement : replacements) {
    if (!replacement.segment || replacement.done || replacement.segment->marker == 0) continue;
    const size_t at = InsertionPoint(out);
    out.insert(out.begin() + static_cast<ptrdiff_t>(at), *replacement.segment);
  }
  return out;
}

void CopyRest(CodecStream& source, CodecStream& destination) {
  std::vector<BYTE> block(kCopyBlock);
  for (;;) {
    const int32_t read = source.raw().read(&source.raw(), block.data(), static_cast<int32_t>(block.size()));
    if (read <= 0) return;
    destination.Write(block.data(), read);
  }
}

int32_t Flush(tagSTREAMCB& source, tagSTREAMCB& destination, const MetadataRecords& records) {
  CodecStream in(source);
  CodecStream out(destination);
  BYTE start[2];
  in.Read(start, 2);
  if (start[0] != 0xFF || start[1] != 0xD8) return kKbaWrongFormat;
  BYTE stop = 0;
  std::vector<FileSegment> segments = ReadSegments(in, stop);
  // The order of the list is the order in which new kinds are inserted, each after the last.
  // A packet that did not change serialises to the file's own bytes.
  std::vector<Replacement> replacements = {
      {JpegSegmentKind::kExif, ExifSegment(records.exif),
       [&](const FileSegment& segment) { return HoldsExif(records.exif, segment); }},
      {JpegSegmentKind::kXmp, XmpSegment(records.xmp), nullptr},
      {JpegSegmentKind::kPhotoshop, PhotoshopSegment(records.iptc),
       [&](const FileSegment& segment) { return HoldsIptc(records.iptc, segment); }}};
  out.Write(start, 2);
  for (const FileSegment& segment : ReplaceSegments(std::move(segments), replacements)) WriteSegment(out, segment);
  const BYTE marker[2] = {0xFF, stop};
  out.Write(marker, 2);
  CopyRest(in, out);
  return kKbaOk;
}

}  // namespace

bool BuildMetadataSegments(const MetadataRecords& records, std::vector<MetadataSegment>& segments) try {
  segments.clear();
  for (const std::optional<FileSegment>& segment :
       {ExifSegment(records.exif), PhotoshopSegment(records.iptc), XmpSegment(records.xmp)}) {
    if (segment && segment->marker != 0) segments.push_back({segment->marker, segment->data});
  }
  return true;
} catch (...) {
  return false;
}

int FlushJpegMetadata(tagSTREAMCB* source, tagSTREAMCB* destination, const MetadataRecords& records) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!source || !destination) return kKbaBadArgument;
    return Flush(*source, *destination, records);
  });
}
