// SPDX-License-Identifier: GPL-3.0-or-later
// The marker segments of the JPEG reader: which ones the library saves, what each one is, and
// the ICC profile joined from its chunks.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "kba/kim/icc_profile_header.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/kim_metadata.h"
#include "kba/metadata/iptc_record.h"

namespace {

// The longest segment data the library saves.
constexpr unsigned kSavedSegmentLimit = 0xFFFF;

// Signatures at the start of segment data; the terminating zero of each literal is part of it.
constexpr std::string_view kJfifSignature{"JFIF", 5};
constexpr std::string_view kExifSignature{"Exif", 5};
constexpr std::string_view kXmpSignature{"http://ns.adobe.com/xap/1.0/", 29};
// The length covers the eleven letters alone. In the segment the zero follows at byte 11, the
// sequence number at 12 and the chunk count at 13.
constexpr std::string_view kIccSignature{"ICC_PROFILE", 11};
constexpr std::string_view kTransformSignature{"Adobe", 6};
constexpr std::string_view kOwnSignature{"Kelvo", 6};

// Bytes of an ICC chunk before its data: the signature with its zero, the sequence number and
// the number of chunks.
constexpr uint32_t kIccChunkHeader = 14;

bool StartsWith(const JpegSegment& segment, std::string_view signature) {
  // The length test comes first, so a segment shorter than the signature is refused without being
  // read past its end.
  return segment.length >= signature.size() && std::memcmp(segment.data, signature.data(), signature.size()) == 0;
}

bool StartsWithAnyCase(const JpegSegment& segment, std::string_view signature) {
  if (segment.length < signature.size()) return false;
  for (size_t i = 0; i < signature.size(); ++i) {
    if (std::tolower(segment.data[i]) != std::tolower(static_cast<unsigned char>(signature[i]))) return false;
  }
  return true;
}

JpegSegmentKind ClassifyApp1(const JpegSegment& segment) {
  // Demands at least one byte beyond the data offset, so the subtraction in ReadExif cannot wrap
  // around and never leaves an empty record.
  if (segment.length > kJpegExifDataOffset && StartsWith(segment, kExifSignature)) return JpegSegmentKind::kExif;
  if (StartsWithAnyCase(segment, kXmpSignature)) return JpegSegmentKind::kXmp;
  return JpegSegmentKind::kOther;
}

JpegSegmentKind ClassifyApp2(const JpegSegment& segment) {
  // Fourteen bytes guarantee that AssembleJpegIccProfile can read the two numbering bytes and that
  // the data range does not run backwards. A chunk of exactly 14 bytes counts, with no data.
  if (segment.length >= kIccChunkHeader && StartsWith(segment, kIccSignature)) return JpegSegmentKind::kIcc;
  if (KimJpegIsFlashPixSegment(segment.data, segment.length)) return JpegSegmentKind::kFlashPix;
  return JpegSegmentKind::kOther;
}

JpegSegmentKind ClassifyApp14(const JpegSegment& segment) {
  if (segment.length >= 5 && StartsWithAnyCase(segment, kTransformSignature)) return JpegSegmentKind::kAdobe;
  if (segment.length > 6 && StartsWithAnyCase(segment, kOwnSignature)) return JpegSegmentKind::kOwnMarker;
  return JpegSegmentKind::kOther;
}

}  // namespace

// Lists the segments in file order without copying their bytes, so the list must not be used after
// the decompressor has released its memory.
std::vector<JpegSegment> JpegSavedSegments(const jpeg_decompress_struct& info) {
  std::vector<JpegSegment> segments;
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next) {
    segments.push_back(JpegSegment{marker->marker, marker->data, marker->data_length});
  }
  return segments;
}

// The marker number chooses which signatures are tried, so a known signature under another marker
// is kOther.
JpegSegmentKind ClassifyJpegSegment(const JpegSegment& segment) {
  switch (segment.marker) {
    case JPEG_APP0:
      return segment.length >= 5 && StartsWithAnyCase(segment, kJfifSignature) ? JpegSegmentKind::kJfif
                                                                                 : JpegSegmentKind::kOther;
    case JPEG_APP0 + 1: return ClassifyApp1(segment);
    case JPEG_APP0 + 2: return ClassifyApp2(segment);
    case JPEG_APP0 + 13:
      return KimJpegIsPhotoshopSegment(segment.data, segment.length) ? JpegSegmentKind::kPhotoshop
                                                                      : JpegSegmentKind::kOther;
    case JPEG_APP0 + 14: return ClassifyApp14(segment);
    default: return JpegSegmentKind::kOther;
  }
}

void SaveJpegMarkers(jpeg_decompress_struct& info, uint32_t flags) {
  if (flags & KIMLOAD_ALL_MARKERS) {
    jpeg_save_markers(&info, JPEG_COM, kSavedSegmentLimit);
    for (int n = 0; n < 16; ++n) jpeg_save_markers(&info, JPEG_APP0 + n, kSavedSegmentLimit);
    return;
  }
  if (KimHasAllFlags(flags, KIMLOAD_METADATA) || (flags & KIMLOAD_PIXELS)) {
    jpeg_save_markers(&info, JPEG_APP0 + 2, kSavedSegmentLimit);
    // Saving this marker does not hide it from the library, which still reads the colour transform
    // from it.
    jpeg_save_markers(&info, JPEG_APP0 + 14, kSavedSegmentLimit);
  }
  // A preview needs this segment even without a request for EXIF, because the embedded thumbnail
  // lies in it.
  if (flags & (KIMLOAD_EXIF | KIMLOAD_PREVIEW)) jpeg_save_markers(&info, JPEG_APP0 + 1, kSavedSegmentLimit);
  if (flags & KIMLOAD_IPTC) jpeg_save_markers(&info, JPEG_APP0 + 13, kSavedSegmentLimit);
}

uint32_t JpegIccHeaderSize(const std::vector<uint8_t>& profile) {
  // Fewer than four bytes cannot hold the size field that opens an ICC profile. The answer 0 lets
  // the comparison in AssembleJpegIccProfile pass.
  if (profile.size() < 4) return 0;
  return KimIccProfileHeaderSize(profile.data());
}

JpegIccProfile AssembleJpegIccProfile(const std::vector<JpegSegment>& segments) {
  JpegIccProfile profile;
  std::vector<const JpegSegment*> chunks;  // by sequence number - 1
  for (const JpegSegment& segment : segments) {
    if (ClassifyJpegSegment(segment) != JpegSegmentKind::kIcc) continue;
    // Set before the numbering is checked, so a profile that cannot be joined is still reported as
    // present.
    profile.seen = true;
    const unsigned sequence = segment.data[12];
    const unsigned count = segment.data[13];
    if (count == 0 || sequence == 0 || sequence > count) continue;
    // The first chunk with valid numbering fixes the count. Later ones numbered beyond it are
    // skipped, and of two with the same number the first wins. Chunks stored as 2 of 2 and then 1
    // of 2 still join in the order 1, 2.
    if (chunks.empty()) chunks.resize(count, nullptr);
    if (sequence > chunks.size() || chunks[sequence - 1]) continue;
    chunks[sequence - 1] = &segment;
  }
  // One gap in the sequence gives up the whole profile: the bytes stay empty while seen remains
  // true.
  if (chunks.empty() || std::find(chunks.begin(), chunks.end(), nullptr) != chunks.end()) return profile;
  for (const JpegSegment* chunk : chunks) {
    profile.bytes.insert(profile.bytes.end(), chunk->data + kIccChunkHeader, chunk->data + chunk->length);
  }
  // A profile shorter than the size its own header states is cut off and dropped; extra bytes at
  // the end are tolerated.
  if (profile.bytes.size() < JpegIccHeaderSize(profile.bytes)) profile.bytes.clear();
  return profile;
}
