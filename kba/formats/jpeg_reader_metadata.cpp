// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG reader's metadata: EXIF, IPTC and XMP records for the load context, the ICC
// profile's name and its place in the image, the special-data section, the EXIF thumbnail as
// a preview and the reported size of images turned by their EXIF orientation.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "kba/formats/codec_colour.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_metadata.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/memory_stream.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/runtime/library_frame.h"
#include "platform/win/resource.h"
#include "platform/win/text.h"

namespace {

// Resource text naming a profile that carries no description.
// Image colour-space codes: none stated, the working space, an embedded profile.
constexpr double kCentimetresPerInch = 2.54;


void ReadExif(const std::vector<JpegSegment>& segments, tagKimLoadContext& context) {
  for (const JpegSegment& segment : segments) {
    if (ClassifyJpegSegment(segment) != JpegSegmentKind::kExif) continue;
    MemoryStreamScope stream(segment.data + kJpegExifDataOffset, segment.length - kJpegExifDataOffset);
    CExifData* exif = nullptr;
    if (stream && ExifLoadFromStream(stream.stream(), &exif) == 0) {
      // The record passes to the context; when several EXIF segments can be read, the last one
      // stays.
      KimReplaceContextRecord(context.exif, std::unique_ptr<CExifData>(exif));
    }
  }
  if (!context.exif || context.xResolution == 0 || context.yResolution == 0) return;
  // Unit 2 counts dots per centimetre: 118 becomes 118 * 2.54 = 299.72 per inch. Other units pass
  // unchanged.
  const double to_inch = context.resolutionUnit == 2 ? kCentimetresPerInch : 1.0;
  KimExifSetResolution(context.exif, context.xResolution * to_inch, context.yResolution * to_inch, 1);
}

bool ReadIptc(const std::vector<JpegSegment>& segments, tagKimLoadContext& context) {
  for (const JpegSegment& segment : segments) {
    // Goes by the marker number alone and leaves it to the IPTC parser to recognise the content,
    // unlike the EXIF and XMP readers, which classify first.
    if (segment.marker != JPEG_APP0 + 13) continue;
    KimReplaceContextRecord(context.iptc, KimIPTCFromPhotoshopSegment(segment.data, segment.length));
  }
  return context.iptc != nullptr;
}

bool ReadXmp(const std::vector<JpegSegment>& segments, tagKimLoadContext& context) {
  for (const JpegSegment& segment : segments) {
    if (ClassifyJpegSegment(segment) != JpegSegmentKind::kXmp) continue;
    const uint32_t length = segment.length - kJpegXmpDataOffset;
    KimReplaceContextRecord(context.xmp,
                            KimXMPData::Create(segment.data + kJpegXmpDataOffset, static_cast<int32_t>(length)));
  }
  return context.xmp != nullptr;
}

bool HasSegment(const std::vector<JpegSegment>& segments, JpegSegmentKind kind) {
  return std::any_of(segments.begin(), segments.end(),
                     [kind](const JpegSegment& segment) { return ClassifyJpegSegment(segment) == kind; });
}

// True means the segment is left out of the special data. XMP, Photoshop and ICC segments are left
// out only if their content was taken: the chunks of a profile that could not be joined, for
// instance, stay with the image as raw segments.
bool KeptAsRecord(JpegSegmentKind kind, const JpegMetadata& metadata) {
  switch (kind) {
    case JpegSegmentKind::kJfif:
    case JpegSegmentKind::kAdobe:
    case JpegSegmentKind::kExif:
    case JpegSegmentKind::kOwnMarker: return true;
    case JpegSegmentKind::kXmp: return metadata.xmpTaken;
    case JpegSegmentKind::kPhotoshop: return metadata.iptcTaken;
    case JpegSegmentKind::kIcc: return !metadata.icc.bytes.empty();
    default: return false;
  }
}

// A square counts as portrait, so a square thumbnail does not match a landscape image.
bool IsPortrait(int width, int height) { return height >= width; }

}  // namespace

JpegMetadata ReadJpegMetadata(const std::vector<JpegSegment>& segments, tagKimLoadContext& context) {
  JpegMetadata metadata;
  metadata.icc = AssembleJpegIccProfile(segments);
  const uint32_t flags = context.flags;
  if (KimHasAllFlags(flags, KIMLOAD_METADATA)) {
    // Follows the presence of ICC chunks, not whether they could be joined.
    context.iccState = metadata.icc.seen ? 3 : 0;
    if (HasSegment(segments, JpegSegmentKind::kFlashPix)) context.infoBits |= 2;
    if (HasSegment(segments, JpegSegmentKind::kOwnMarker)) context.infoBits |= 4;
  }
  if (flags & KIMLOAD_EXIF) ReadExif(segments, context);
  // The embedded profile wins. The fallback works from the context, so ReadExif has to run before
  // this line.
  metadata.profile = metadata.icc.bytes.empty() ? KimCodecExifProfile(context) : metadata.icc.bytes;
  if (flags & KIMLOAD_IPTC) metadata.iptcTaken = ReadIptc(segments, context);
  if (flags & KIMLOAD_XMP) metadata.xmpTaken = ReadXmp(segments, context);
  return metadata;
}

// Run passes an image of 0 when no pixels were decoded. Without a profile neither the context nor
// the image is touched.
void FinishJpegMetadata(JpegMetadata& metadata, tagKimLoadContext& context, HIMAGE image) {
  if (metadata.profile.empty()) return;
  KimCodecNameProfile(context, metadata.profile);
  KimCodecAttachProfile(image, metadata.profile);
}

void StoreJpegSpecialData(const std::vector<JpegSegment>& segments, const JpegMetadata& metadata, HIMAGE image) {
  bool created = false;
  for (const JpegSegment& segment : segments) {
    if (KeptAsRecord(ClassifyJpegSegment(segment), metadata)) continue;
    // The section is created at the first segment to be stored, so an image with nothing left over
    // gets none. If creation fails, the remaining segments are given up and the load continues.
    if (!created) created = KimCreateSpecialDataSection(image, kKimFormatJPEG) != 0;
    if (!created) return;
    const KimSpecialDataRecord block{static_cast<uint32_t>(segment.marker), segment.length, segment.data};
    KimAddSpecialData(image, &block);
  }
}

bool TakeJpegExifThumbnail(const std::vector<JpegSegment>& segments, const jpeg_decompress_struct& info,
                           int wanted_width, int wanted_height, tagKimLoadContext& context) {
  if (!(context.flags & KIMLOAD_PREVIEW) || (context.flags & KIMLOAD_NO_EXIF_THUMB) || !KimIsExifPreviewsEnabled()) {
    return false;
  }
  // Looks at the first EXIF segment alone, whereas ReadExif goes through all of them.
  const auto exif = std::find_if(segments.begin(), segments.end(), [](const JpegSegment& segment) {
    return ClassifyJpegSegment(segment) == JpegSegmentKind::kExif;
  });
  if (exif == segments.end()) return false;
  // Hands over the segment from its signature on; ReadExif skips to the data behind it.
  MemoryStreamScope stream(exif->data, exif->length);
  HIMAGE thumbnail = 0;
  if (!stream || KimExifLoadThumbnail(stream.stream(), &thumbnail, wanted_width, wanted_height) != 0) return false;
  // Takes ownership at once, so a thumbnail refused below is released on return.
  KimImageRef owned(thumbnail);
  const int width = KIMWidth(thumbnail);
  const int height = KIMHeight(thumbnail);
  // Refuses only when both sides fall short: for a wanted 160x160, a thumbnail of 160x120 passes
  // and one of 120x90 does not.
  const bool too_small = width < wanted_width && height < wanted_height;
  // A thumbnail whose orientation differs from the image's does not show it as stored: 160x120 is
  // refused for an image of 3000x4000. On refusal Run decodes the image itself if pixels were
  // requested.
  const bool turned = IsPortrait(width, height) != IsPortrait(static_cast<int>(info.image_width),
                                                               static_cast<int>(info.image_height));
  if (too_small || turned) return false;
  context.image = owned.Detach();
  return true;
}

