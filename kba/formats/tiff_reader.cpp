// SPDX-License-Identifier: GPL-3.0-or-later
// The TIFF stream reader. libtiff reads the container through the stream binding; the reader
// reports the directory's size, resolution and format settings, takes the metadata the flags
// ask for (EXIF from the file's own TIFF structure, IPTC, XMP, the ICC profile, a Photoshop
// thumbnail as a preview), decodes the selected directory and, on request, the others as pages.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "kba/formats/codec_colour.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/raw_codec.h"
#include "kba/formats/tiff_codec.h"
#include "kba/formats/tiff_stream.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_pages.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/exif_special_data.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/runtime/last_error.h"

namespace {

constexpr int32_t kIccStateKnown = 3;
constexpr uint32_t kSixteenBitSamples = 8;
constexpr ttag_t kTagImageSourceData = 37724;
constexpr ttag_t kTagJpegQuality = TIFFTAG_JPEGQUALITY;

// Closes the libtiff handle when the call ends; the stream stays open.
struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// The bytes of a field given as (count, data), or an empty span.
struct FieldBytes {
  const uint8_t* data = nullptr;
  uint32_t size = 0;
};

FieldBytes ReadBytes(TIFF* tiff, ttag_t tag) {
  uint32_t count = 0;
  const void* data = nullptr;
  if (!TIFFGetField(tiff, tag, &count, &data) || !data) return {};
  return {static_cast<const uint8_t*>(data), count};
}

// The size an ICC profile states in its first four bytes (big-endian).
uint32_t ProfileHeaderSize(const FieldBytes& profile) { return profile.size < 4 ? 0 : ExifGet32(profile.data, true); }

// The ICC profile of the directory, empty when its stated size exceeds the field.
std::vector<uint8_t> ReadProfile(TIFF* tiff) {
  const FieldBytes profile = ReadBytes(tiff, TIFFTAG_ICCPROFILE);
  const uint32_t stated = ProfileHeaderSize(profile);
  if (stated == 0 || stated > profile.size) return {};
  return std::vector<uint8_t>(profile.data, profile.data + stated);
}

// The file's profile, else (while colour management is on) the one its EXIF data describe.
std::vector<uint8_t> LoadProfile(TIFF* tiff, tagKimLoadContext& context) {
  std::vector<uint8_t> profile = ReadProfile(tiff);
  return profile.empty() ? KimCodecExifProfile(context) : profile;
}

void ReportResolution(TIFF* tiff, tagKimLoadContext& context) {
  float x = 0;
  float y = 0;
  uint16_t unit = 0;
  const bool has_x = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && x > 0;
  const bool has_y = TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) && y > 0;
  const bool has_unit = TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  TiffReportResolution(has_x ? std::optional<double>(x) : std::nullopt, has_y ? std::optional<double>(y) : std::nullopt,
                       has_unit ? std::optional<uint16_t>(unit) : std::nullopt, context);
}

void ReportFormat(TIFF* tiff, const TiffDirectory& d, tagKimLoadContext& context) {
  context.compression = TiffCompressionToCode(d.compression);
  context.quality = 0;
  if (context.compression == KIM_COMPRESSION_JPEG) {
    int quality = 75;
    TIFFGetField(tiff, kTagJpegQuality, &quality);
    context.quality = quality;
  }
  context.colourKind = TiffPhotometricToColourKind(d.photometric);
  context.formatFlags = 0;
}

void ReadExif(CodecStream& stream, int64_t start, tagKimLoadContext& context) {
  const int64_t here = stream.Tell();
  stream.SeekTo(start);
  CExifData* exif = nullptr;
  if (ExifLoadFromStream(&stream.raw(), &exif) == 0) {
    KimReplaceContextRecord(context.exif, std::unique_ptr<CExifData>(exif));
  }
  if (here >= 0) stream.SeekTo(here);
}

// The IPTC block of the file, or null. libtiff answers the IPTC field in bytes, but a file that
// stored it as LONGs (as many writers do) of the other byte order comes out with every four
// bytes swapped.
std::unique_ptr<PhotoInfo> ReadIptc(TIFF* tiff) {
  const FieldBytes resources = ReadBytes(tiff, TIFFTAG_PHOTOSHOP);
  const FieldBytes iptc = ReadBytes(tiff, TIFFTAG_RICHTIFFIPTC);
  return TiffIptcFromFields(resources.data, resources.size, iptc.data, iptc.size, TIFFIsByteSwapped(tiff) != 0);
}

// The metadata of steps that do not need the pixels.
void ReadMetadata(TIFF* tiff, CodecStream& stream, int64_t start, tagKimLoadContext& context,
                  std::vector<uint8_t>& profile) {
  const uint32_t flags = context.flags;
  const bool all = KimHasAllFlags(flags, KIMLOAD_METADATA);
  if (flags & KIMLOAD_EXIF) ReadExif(stream, start, context);
  if (all && ReadBytes(tiff, kTagImageSourceData).data) context.formatFlags |= KIM_FORMATFLAG_TIFF_LAYERS;
  if (flags & (KIMLOAD_IPTC | KIMLOAD_PIXELS)) KimReplaceContextRecord(context.iptc, ReadIptc(tiff));
  profile = LoadProfile(tiff, context);
  if (all) context.iccState = profile.empty() ? 0 : kIccStateKnown;
  KimCodecNameProfile(context, profile);
  if (flags & KIMLOAD_XMP) {
    const FieldBytes xmp = ReadBytes(tiff, TIFFTAG_XMLPACKET);
    if (xmp.data && xmp.size <= 0x7FFFFFFF) {
      KimReplaceContextRecord(context.xmp, KimXMPData::Create(xmp.data, static_cast<int32_t>(xmp.size)));
    }
  }
}

// The suite's special-data block: a preview when one is asked for, and the mark of a filled
// signature area. The block is read with the wanted size in the context.
void ReadSpecialData(TIFF* tiff, tagKimLoadContext& context, int wanted_width, int wanted_height) {
  uint16_t count = 0;
  const BYTE* block = nullptr;
  if (!TIFFGetField(tiff, kTiffTagSpecialData, &count, &block)) return;
  TiffTakeSpecialData(block, count, context, wanted_width, wanted_height);
}

// True for the suite's own files: only the suite writes the special-data field.
bool HasSpecialData(TIFF* tiff) {
  uint16_t count = 0;
  const BYTE* block = nullptr;
  return TIFFGetField(tiff, kTiffTagSpecialData, &count, &block) && block && count > 0;
}

// A Photoshop thumbnail as the preview, when one is asked for and large enough.
void TakePreview(TIFF* tiff, tagKimLoadContext& context, int wanted_width, int wanted_height) {
  if (!(context.flags & KIMLOAD_PREVIEW) || context.image) return;
  const FieldBytes block = ReadBytes(tiff, TIFFTAG_PHOTOSHOP);
  context.image = TiffLoadPhotoshopThumbnail(block.data, block.size, wanted_width, wanted_height);
}

int CountDirectories(TIFF* tiff) { return std::max<int>(TIFFNumberOfDirectories(tiff), 1); }

void AttachPages(HIMAGE image, std::vector<HIMAGE>& pages, tagKimLoadContext& context) {
  int attached = 0;
  for (HIMAGE& page : pages) {
    if (!page) continue;
    if (KimAddPage(image, page, KimGetPageCount(image))) ++attached;
    else KIMDeleteImage(page);
    page = 0;
  }
  context.frameCount = attached + 1;
}

int32_t ReadTiff(CodecStream& source, int64_t start, tagKimLoadContext& context, KimProgressCallback progress,
                 void* user) {
  const uint32_t flags = context.flags;
  if (flags == 0) return kKbaBadArgument;
  if (flags == KIMLOAD_FORMAT_INFO) {
    if (!KimIsTIFFStream(&source.raw(), false)) return kKbaWrongFormat;
    context.formatId = kKimFormatTIFF;
    return kKbaOk;
  }
  const int wanted_width = context.width;
  const int wanted_height = context.height;
  TiffHandle tiff(KimTIFFStreamOpen(&source.raw(), "ru"));
  if (!tiff) return kKbaWrongFormat;
  const int directories = CountDirectories(tiff.get());
  context.frameCount = directories;
  const int32_t requested = context.entryIndex;
  context.entryIndex = 0;
  if ((flags & KIMLOAD_ENTRY_INDEX) && directories >= 2) {
    context.entryIndex = std::clamp(requested, 0, directories);
    TIFFSetDirectory(tiff.get(), static_cast<tdir_t>(context.entryIndex));
  }
  const TiffDirectory d = TiffCurrentDirectory(tiff.get());
  context.formatId = kKimFormatTIFF;
  context.width = static_cast<int32_t>(d.width);
  context.height = static_cast<int32_t>(d.height);
  context.bitsPerPixel = TiffReportedBitsPerPixel(tiff.get(), d);
  ReportResolution(tiff.get(), context);
  if (flags & KIMLOAD_FORMAT_INFO) ReportFormat(tiff.get(), d, context);
  if (flags & KIMLOAD_SIZE) context.infoBits = d.bits >= 16 ? kSixteenBitSamples : 0;
  std::vector<uint8_t> profile;
  ReadMetadata(tiff.get(), source, start, context, profile);
  ReadSpecialData(tiff.get(), context, wanted_width, wanted_height);
  TakePreview(tiff.get(), context, wanted_width, wanted_height);
  const bool preview = (flags & KIMLOAD_PREVIEW) != 0;
  if ((!(flags & KIMLOAD_PIXELS) && !preview) || (preview && context.image)) return kKbaOk;

  TiffDecodeOptions options;
  options.plainMemory = (flags & KIMLOAD_PLAIN_MEMORY) != 0;
  options.keepAlpha = (flags & KIMLOAD_KEEP_ALPHA) != 0;
  options.allow16 = (flags & KIMLOAD_16BIT) != 0;
  options.firstPage = true;
  options.fileBytes = std::max<int64_t>(source.BytesAfter(start), 0);
  bool drop_profile = false;
  KimImageRef image(TiffDecodeDirectory(tiff.get(), options, progress, user, &drop_profile));
  if (!drop_profile) KimCodecAttachProfile(image.Get(), profile);

  if ((flags & KIMLOAD_ALL_FRAMES) && directories >= 2) {
    std::vector<HIMAGE> pages(static_cast<size_t>(directories - 1), 0);
    options.firstPage = false;
    if (TiffLoadExtraPages(tiff.get(), pages.data(), directories - 1, options, progress, user) == kKbaOk) {
      AttachPages(image.Get(), pages, context);
    }
  }
  context.image = image.Detach();
  KimCodecConvertLoadedImage(context);
  // The suite's own files (marked by the special-data field) keep the size they were saved
  // at; others with unequal resolutions, such as fax pages, get square pixels.
  if (!HasSpecialData(tiff.get())) {
    TiffSquarePixels(context, d.photometric == PHOTOMETRIC_MINISWHITE || d.photometric == PHOTOMETRIC_MINISBLACK,
                     options.fileBytes);
  }
  return kKbaOk;
}

}  // namespace

std::unique_ptr<PhotoInfo> TiffIptcFromFields(const uint8_t* resources, uint32_t resources_size, const uint8_t* iptc,
                                              uint32_t iptc_size, bool longs_swapped) {
  constexpr uint8_t kIptcTagMarker = 0x1C;
  if (std::unique_ptr<PhotoInfo> info = KimIPTCFromImageResources(resources, resources_size, 0)) {
    info->other_resources.clear();
    return info;
  }
  if (!iptc || iptc_size == 0) return nullptr;
  const bool swapped = iptc[0] != kIptcTagMarker && iptc_size % 4 == 0 && longs_swapped;
  if (!swapped) return IPTCParseBlock(iptc, iptc_size);
  std::vector<uint32_t> words(iptc_size / 4);
  std::memcpy(words.data(), iptc, iptc_size);
  TIFFSwabArrayOfLong(words.data(), static_cast<tmsize_t>(words.size()));
  return IPTCParseBlock(reinterpret_cast<const BYTE*>(words.data()), iptc_size);
}

void TiffTakeSpecialData(const uint8_t* block, uint32_t size, tagKimLoadContext& context, int wanted_width,
                         int wanted_height) {
  if (!KimHasAllFlags(context.flags, KIMLOAD_METADATA) && !(context.flags & KIMLOAD_PREVIEW)) return;
  if (!block || size == 0) return;
  const int width = context.width;
  const int height = context.height;
  context.width = wanted_width;
  context.height = wanted_height;
  KimSpecialDataFromIFD(block, size, &context);
  context.width = width;
  context.height = height;
}

void TiffReportResolution(std::optional<double> x, std::optional<double> y, std::optional<uint16_t> unit,
                          tagKimLoadContext& context) {
  const bool has_x = x && *x > 0;
  const bool has_y = y && *y > 0;
  context.xResolution = 72.0;
  context.yResolution = 72.0;
  context.resolutionUnit = 0;
  const bool absolute = unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER || (!unit && (has_x || has_y));
  if (!absolute) return;
  context.resolutionUnit = unit == RESUNIT_CENTIMETER ? 2 : 1;
  if (has_x) context.xResolution = *x;
  if (has_y) context.yResolution = *y;
}

namespace {

// The RAW hand-off: a camera RAW or DNG file named by the stream goes to its own reader, whose
// success is the TIFF reader's; nothing else happens when it fails.
bool HandOffRaw(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress, void* user) {
  if (!stream || !context || !stream->name || !stream->name[0] || !KimRawGetRecognizeInTiff()) return false;
  const UINT kind = KimRecognizeRawInTiff(stream->name);
  int32_t result = kKbaWrongFormat;
  if (kind == kKimFormatRAW) result = KimLoadRawFromStream(stream, context, progress, user, 0);
  if (kind == kKimFormatDNG) result = KimLoadDNGFromStream(stream, context, progress, user);
  if (result != kKbaOk) return false;
  KbaSetLastError(kKbaOk);
  return true;
}

}  // namespace

int32_t KimLoadTIFFFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                              void* user) {
  if (HandOffRaw(stream, context, progress, user)) return kKbaOk;
  // Without pixels or a preview the quick reader answers; the last error stays as it was.
  if (context && !(context->flags & (KIMLOAD_PIXELS | KIMLOAD_PREVIEW))) {
    const int32_t error = KbaGetLastError();
    const int32_t quick = KimLoadTIFFInfoFromStream(stream, context, progress, user);
    KbaSetLastError(error);
    if (quick >= 0) return kKbaOk;
  }
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t start) {
    return ReadTiff(source, start, *context, progress, user);
  });
}
