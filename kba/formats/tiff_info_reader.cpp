// SPDX-License-Identifier: GPL-3.0-or-later
// The quick TIFF information reader: the header and the first directory read without libtiff,
// for callers that want a TIFF file's size, settings and metadata but no pixels.
#include <algorithm>

#include "kba/formats/codec_colour.h"
#include "kba/formats/tiff_codec.h"
#include "kba/formats/tiff_quick_directory.h"
#include "kba/formats/tiff_stream.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/xmp_packet.h"

namespace {

constexpr uint16_t kTagWidth = 256;
constexpr uint16_t kTagHeight = 257;
constexpr uint16_t kTagBits = 258;
constexpr uint16_t kTagCompression = 259;
constexpr uint16_t kTagPhotometric = 262;
constexpr uint16_t kTagSamples = 277;
constexpr uint16_t kTagXResolution = 282;
constexpr uint16_t kTagYResolution = 283;
constexpr uint16_t kTagResolutionUnit = 296;
constexpr uint16_t kTagXmp = 700;
constexpr uint16_t kTagIptc = 33723;
constexpr uint16_t kTagIccProfile = 34675;
constexpr uint16_t kTagPhotoshop = 34377;
constexpr int32_t kIccStateKnown = 3;
constexpr uint32_t kSixteenBitSamples = 8;
// The quality libtiff reports for JPEG-compressed directories.
constexpr double kJpegQuality = 75;

bool IsGreyOrPalette(uint32_t photometric) { return photometric <= 1 || photometric == 3; }

int BitsPerPixel(uint32_t bits, uint32_t samples, uint32_t photometric) {
  int result = static_cast<int>(bits * samples);
  if (IsGreyOrPalette(photometric) && result > 8 && result != 16) result = 8;
  if (IsGreyOrPalette(photometric) && samples > 1 && bits == 8) result = 8;
  if (photometric == 5) result = 32;
  return result;
}

// The file's ICC profile, empty when its own size passes the entry's bytes.
std::vector<uint8_t> ReadProfile(const TiffQuickDirectory& directory) {
  std::vector<uint8_t> profile = directory.Bytes(kTagIccProfile);
  if (profile.size() < 4) return {};
  const uint32_t stated = LoadBE32(profile.data());
  if (stated == 0 || stated > profile.size()) return {};
  profile.resize(stated);
  return profile;
}

void ReadMetadata(const TiffQuickDirectory& directory, CodecStream& stream, int64_t start, tagKimLoadContext& context) {
  const uint32_t flags = context.flags;
  if (flags & KIMLOAD_EXIF) {
    stream.SeekTo(start);
    CExifData* exif = nullptr;
    if (ExifLoadFromStream(&stream.raw(), &exif) == 0) {
      KimReplaceContextRecord(context.exif, std::unique_ptr<CExifData>(exif));
    }
  }
  if (KimHasAllFlags(flags, KIMLOAD_METADATA) && directory.Has(kTiffTagImageSourceData)) {
    context.formatFlags |= KIM_FORMATFLAG_TIFF_LAYERS;
  }
  if (flags & KIMLOAD_IPTC) {
    // The file's own bytes: a block stored as LONGs is never swapped here.
    const std::vector<uint8_t> resources = directory.Bytes(kTagPhotoshop);
    const std::vector<uint8_t> iptc = directory.Bytes(kTagIptc);
    KimReplaceContextRecord(context.iptc, TiffIptcFromFields(resources.data(), static_cast<uint32_t>(resources.size()),
                                                             iptc.data(), static_cast<uint32_t>(iptc.size()), false));
  }
  if (flags & KIMLOAD_XMP) {
    const std::vector<uint8_t> xmp = directory.Bytes(kTagXmp);
    if (!xmp.empty()) KimReplaceContextRecord(context.xmp, KimXMPData::Create(xmp.data(), static_cast<int32_t>(xmp.size())));
  }
  std::vector<uint8_t> profile = ReadProfile(directory);
  if (profile.empty()) profile = KimCodecExifProfile(context);
  if (KimHasAllFlags(flags, KIMLOAD_METADATA)) context.iccState = profile.empty() ? 0 : kIccStateKnown;
  KimCodecNameProfile(context, profile);
}

int32_t ReadInfo(CodecStream& source, int64_t start, tagKimLoadContext& context) {
  const uint32_t flags = context.flags;
  if (flags == 0) return kKbaBadArgument;
  if (flags == KIMLOAD_FORMAT_INFO) {
    if (!KimIsTIFFStream(&source.raw(), false)) return kKbaWrongFormat;
    context.formatId = kKimFormatTIFF;
    return kKbaOk;
  }
  const int wanted_width = context.width;
  const int wanted_height = context.height;
  const TiffQuickDirectory directory(source, start);
  const uint32_t bits = directory.Number(kTagBits).value_or(1);
  const uint32_t photometric = directory.Number(kTagPhotometric).value_or(0);
  context.formatId = kKimFormatTIFF;
  context.width = static_cast<int32_t>(directory.Number(kTagWidth).value_or(0));
  context.height = static_cast<int32_t>(directory.Number(kTagHeight).value_or(0));
  context.bitsPerPixel = BitsPerPixel(bits, std::max<uint32_t>(directory.Number(kTagSamples).value_or(1), 1), photometric);
  context.frameCount = directory.CountDirectories();
  const std::optional<uint32_t> unit = directory.Number(kTagResolutionUnit);
  TiffReportResolution(directory.Rational(kTagXResolution), directory.Rational(kTagYResolution),
                       unit ? std::optional<uint16_t>(static_cast<uint16_t>(*unit)) : std::nullopt, context);
  if (flags & KIMLOAD_FORMAT_INFO) {
    context.compression = TiffCompressionToCode(directory.Number(kTagCompression).value_or(1));
    context.quality = context.compression == KIM_COMPRESSION_JPEG ? kJpegQuality : 0;
    context.colourKind = TiffPhotometricToColourKind(photometric);
    context.formatFlags = 0;
  }
  if (flags & KIMLOAD_SIZE) context.infoBits = bits >= 16 ? kSixteenBitSamples : 0;
  ReadMetadata(directory, source, start, context);
  const std::vector<uint8_t> special = directory.Bytes(static_cast<uint16_t>(kTiffTagSpecialData));
  TiffTakeSpecialData(special.data(), static_cast<uint32_t>(special.size()), context, wanted_width, wanted_height);
  return kKbaOk;
}

}  // namespace

int32_t KimLoadTIFFInfoFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback, void*) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t start) {
    return ReadInfo(source, start, *context);
  });
}
