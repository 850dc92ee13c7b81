// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG reader's metadata: EXIF, IPTC and XMP records for the load context, the ICC
// profile's name and its place in the image, the special-data section, the EXIF thumbnail as
// a preview and the reported size of images turned by their EXIF orientation.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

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
constexpr UINT kUnnamedProfileText = 1559;
// Image colour-space codes: none stated, the working space, an embedded profile.
constexpr int32_t kImageColourSpaceNone = 0;
constexpr int32_t kImageColourSpaceWorking = 1;
constexpr int32_t kImageColourSpaceEmbedded = 2;
constexpr double kCentimetresPerInch = 2.54;


void ReadExif(const std::vector<JpegSegment>& segments, tagKimLoadContext& context) {
  for (const JpegSegment& segment : segments) {
    if (ClassifyJpegSegment(segment) != JpegSegmentKind::kExif) continue;
    MemoryStreamScope stream(segment.data + kJpegExifDataOffset, segment.length - kJpegExifDataOffset);
    CExifData* exif = nullptr;
    if (stream && ExifLoadFromStream(stream.stream(), &exif) == 0) {
      KimReplaceContextRecord(context.exif, std::unique_ptr<CExifData>(exif));
    }
  }
  if (!context.exif || context.xResolution == 0 || context.yResolution == 0) return;
  const double to_inch = context.resolutionUnit == 2 ? kCentimetresPerInch : 1.0;
  KimExifSetResolution(context.exif, context.xResolution * to_inch, context.yResolution * to_inch, 1);
}

bool ReadIptc(const std::vector<JpegSegment>& segments, tagKimLoadContext& context) {
  for (const JpegSegment& segment : segments) {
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

// The text of a 'desc' tag: the ASCII text of a text-description value or the first record of
// a multi-localised one (UTF-16BE); empty when there is none.
std::wstring DescriptionFromTag(const uint8_t* tag, uint32_t size) {
  if (size >= 12 && std::memcmp(tag, "desc", 4) == 0) {
    const uint32_t count = std::min(ExifGet32(tag + 8, true), size - 12);
    const char* text = reinterpret_cast<const char*>(tag + 12);
    return kp::Utf8ToWide(std::string_view(text, strnlen(text, count)));
  }
  if (size >= 28 && std::memcmp(tag, "mluc", 4) == 0 && ExifGet32(tag + 8, true) > 0) {
    const uint32_t length = ExifGet32(tag + 20, true);
    const uint32_t offset = ExifGet32(tag + 24, true);
    if (offset > size || length > size - offset) return {};
    std::u16string text;
    for (uint32_t i = 0; i + 1 < length; i += 2) text.push_back(static_cast<char16_t>(tag[offset + i] << 8 | tag[offset + i + 1]));
    return kp::Utf16ToWide(text);
  }
  return {};
}

// The description of a profile, found through its tag table.
std::wstring ProfileDescription(const std::vector<uint8_t>& profile) {
  constexpr size_t kTagTable = 128;
  if (profile.size() < kTagTable + 4) return {};
  const uint32_t tags = ExifGet32(profile.data() + kTagTable, true);
  for (uint32_t i = 0; i < tags && kTagTable + 4 + 12 * (i + 1) <= profile.size(); ++i) {
    const uint8_t* entry = profile.data() + kTagTable + 4 + 12 * i;
    const uint32_t offset = ExifGet32(entry + 4, true);
    const uint32_t size = ExifGet32(entry + 8, true);
    if (std::memcmp(entry, "desc", 4) != 0 || offset > profile.size() || size > profile.size() - offset) continue;
    return DescriptionFromTag(profile.data() + offset, size);
  }
  return {};
}

wchar_t* NewProfileName(const std::vector<uint8_t>& profile) {
  std::wstring name = ProfileDescription(profile);
  if (name.empty()) {
    wchar_t text[256] = {};
    LoadStringW(KbaGetResourceModule(), kUnnamedProfileText, text, static_cast<int>(std::size(text)));
    name = text;
  }
  auto* copy = new wchar_t[name.size() + 1];
  std::copy(name.c_str(), name.c_str() + name.size() + 1, copy);
  return copy;
}

// The image keeps the profile only when no other colour space was given to it.
void AttachProfile(HIMAGE image, const std::vector<uint8_t>& profile) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return;
  if (object->color_space != kImageColourSpaceNone && object->color_space != kImageColourSpaceWorking) return;
  auto bytes = std::make_unique<BYTE[]>(profile.size());
  std::copy(profile.begin(), profile.end(), bytes.get());
  delete[] object->icc_profile;
  object->icc_profile = bytes.release();
  object->icc_profile_size = static_cast<int32_t>(profile.size());
  object->color_space = kImageColourSpaceEmbedded;
}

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

bool IsPortrait(int width, int height) { return height >= width; }

}  // namespace

JpegMetadata ReadJpegMetadata(const std::vector<JpegSegment>& segments, tagKimLoadContext& context) {
  JpegMetadata metadata;
  metadata.icc = AssembleJpegIccProfile(segments);
  const uint32_t flags = context.flags;
  if (KimHasAllFlags(flags, KIMLOAD_METADATA)) {
    context.iccState = metadata.icc.seen ? 3 : 0;
    if (HasSegment(segments, JpegSegmentKind::kFlashPix)) context.infoBits |= 2;
    if (HasSegment(segments, JpegSegmentKind::kOwnMarker)) context.infoBits |= 4;
  }
  if (flags & KIMLOAD_EXIF) ReadExif(segments, context);
  if (flags & KIMLOAD_IPTC) metadata.iptcTaken = ReadIptc(segments, context);
  if (flags & KIMLOAD_XMP) metadata.xmpTaken = ReadXmp(segments, context);
  return metadata;
}

void FinishJpegMetadata(JpegMetadata& metadata, tagKimLoadContext& context, HIMAGE image) {
  if (metadata.icc.bytes.empty()) return;
  if (KimHasAllFlags(context.flags, KIMLOAD_METADATA)) {
    delete[] context.iccProfileName;
    context.iccProfileName = NewProfileName(metadata.icc.bytes);
  }
  if (image) AttachProfile(image, metadata.icc.bytes);
}

void StoreJpegSpecialData(const std::vector<JpegSegment>& segments, const JpegMetadata& metadata, HIMAGE image) {
  bool created = false;
  for (const JpegSegment& segment : segments) {
    if (KeptAsRecord(ClassifyJpegSegment(segment), metadata)) continue;
    if (!created) created = KimCreateSpecialDataSection(image, KIM_FORMAT_JPEG) != 0;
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
  const auto exif = std::find_if(segments.begin(), segments.end(), [](const JpegSegment& segment) {
    return ClassifyJpegSegment(segment) == JpegSegmentKind::kExif;
  });
  if (exif == segments.end()) return false;
  MemoryStreamScope stream(exif->data, exif->length);
  HIMAGE thumbnail = 0;
  if (!stream || KimExifLoadThumbnail(stream.stream(), &thumbnail, wanted_width, wanted_height) != 0) return false;
  KimImageRef owned(thumbnail);
  const int width = KIMWidth(thumbnail);
  const int height = KIMHeight(thumbnail);
  const bool too_small = width < wanted_width && height < wanted_height;
  const bool turned = IsPortrait(width, height) != IsPortrait(static_cast<int>(info.image_width),
                                                               static_cast<int>(info.image_height));
  if (too_small || turned) return false;
  context.image = owned.Detach();
  return true;
}

void SetJpegGreyRamp(HIMAGE image) {
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<BYTE>(i);
    table[i] = RGBQUAD{level, level, level, 0};
  }
  KIMFillDIBColorTable(image);
}
