// SPDX-License-Identifier: GPL-3.0-or-later
// The TIFF stream writer: one directory per page, written through libtiff over the stream,
// with the compression and colour model the settings choose and the metadata of the image.
#include "kba/formats/tiff_writer.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "kba/formats/tiff_stream.h"
#include "kba/formats/tiff_write_helpers.h"
#include "kba/imageops/transparency.h"
#include "kba/metadata/exif_special_data.h"
#include "kba/kim/format_preparation.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/kim_formats.h"
#include "kba/kim_pages.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kSpecialDataFlag = 0x1000;
constexpr int kModeCmyk = 5;
constexpr int kModeCieLab = 7;
constexpr int kHighestCompressionCode = 20;
constexpr int kUnusedCompressionCode = 19;
constexpr int kRowsPerRgbProgress = 64;
constexpr uint32_t kXmpPacketLimit = 65502;
constexpr size_t kSoftwareBytes = 255;
constexpr char kDefaultSoftware[] = "Kelvo Lumiva";
// Pages with the first two codes hold luma-chroma triples and are converted before writing; the
// third marks the converted copy, so that it is not taken for luma-chroma again.
constexpr int32_t kColourSpaceYCbCr = 3;
constexpr int32_t kColourSpaceYCbCrAlternative = 5;
constexpr int32_t kColourSpaceConverted = 4;
constexpr uint32_t kResolutionPerInch = 1;
constexpr uint32_t kResolutionPerCentimetre = 2;
constexpr uint32_t kResolutionPerMetre = 3;
constexpr size_t kProfileSpaceOffset = 16;
constexpr BYTE kGreyProfileSpace[4] = {'G', 'R', 'A', 'Y'};

struct WriterSettings {
  int compression;
  int quality;
  int colourModel;
  int specialData;  // reserve the signature area in the special-data block
};

// ---- What a page holds -------------------------------------------------------------------------

// The page's facts, read under its lock; the pixels may be replaced by a converted copy.
struct PageFacts {
  int width = 0;
  int height = 0;
  int bits = 0;
  // Borrowed from the page or, after UseSource, from the converted copy. PageFacts frees neither,
  // so the image has to outlive the facts. Row 0 is the bottom row.
  const BYTE* pixels = nullptr;
  int64_t stride = 0;
  RGBQUAD palette[256] = {};
  int32_t colourSpace = 0;
  std::vector<BYTE> profile;
  uint32_t resolutionUnit = 0;
  double xResolution = 0;
  double yResolution = 0;
  std::vector<BYTE> xmp;
  std::vector<BYTE> iptc;
  HIMAGE source = 0;            // the image whose pixels are written (the page or its copy)
  std::vector<BYTE> converted;  // CMYK or Lab rows made by the colour layer, bottom row first
  int64_t convertedStride = 0;
};

// The page's XMP packet as written: parsed (which sets its orientation to 1) and serialised.
std::vector<BYTE> XmpPacket(KimXMPData* xmp) {
  std::vector<BYTE> packet;
  if (xmp && xmp->Parse()) xmp->Serialize(packet, kXmpPacketLimit);
  return packet;
}

std::vector<BYTE> IptcBlock(const PhotoInfo* iptc) {
  std::vector<BYTE> block;
  if (iptc) iptc->Serialize(block, true);
  return block;
}

std::vector<BYTE> ProfileOf(const tagKimImage& object) {
  if (!object.icc_profile || object.icc_profile_size <= 0) return {};
  return std::vector<BYTE>(object.icc_profile, object.icc_profile + object.icc_profile_size);
}

// kKbaFailed for a page without bitmap header, kKbaWriteError for one without pixels.
int32_t GatherPage(HIMAGE page, PageFacts& facts) {
  // A write lock, since XmpPacket changes the page's XMP data while it parses.
  const KimImageLock object(page, kKimLockWrite);
  if (!object || !object->header) return kKbaFailed;
  if (!object->bits) return kKbaWriteError;
  facts.source = page;
  facts.width = object->header->biWidth;
  facts.height = std::abs(object->header->biHeight);
  facts.bits = object->header->biBitCount;
  facts.pixels = object->bits;
  facts.stride = CalcDibScanBytes(facts.width, facts.bits);
  // At most 256 entries are copied, and entries the page lacks stay zero, which is black.
  // PaletteLayout can therefore take 2^bits entries without asking how many the page had.
  std::copy_n(KimColorTable(object->header), std::clamp(KimColorTableRoom(*object.Get()), 0, 256), facts.palette);
  facts.colourSpace = object->color_space;
  facts.profile = ProfileOf(*object.Get());
  facts.resolutionUnit = object->resolution_unit;
  facts.xResolution = object->x_resolution;
  facts.yResolution = object->y_resolution;
  facts.xmp = XmpPacket(object->xmp_data);
  facts.iptc = IptcBlock(object->iptc_data);
  return facts.width > 0 && facts.height > 0 ? kKbaOk : kKbaWriteError;
}

// A plain-memory copy whose luma-chroma triples became blue, green, red; 0 when none is needed.
HIMAGE ConvertedYCbCrCopy(HIMAGE page, const PageFacts& facts) {
  if (facts.bits != 24 ||
      (facts.colourSpace != kColourSpaceYCbCr && facts.colourSpace != kColourSpaceYCbCrAlternative)) {
    return 0;
  }
  KimImageRef copy(KimCreateImageFromEx(page, 1));
  const KimImageLock object(copy.Get(), kKimLockWrite);
  if (!object || !object->bits) KimFail(kKbaWriteError);
  for (int y = 0; y < facts.height; ++y) {
    BYTE* row = object->bits + y * facts.stride;
    for (int x = 0; x < facts.width; ++x) TiffYCbCrToBGR(row + 3 * x);
  }
  object->color_space = kColourSpaceConverted;
  return copy.Detach();
}

// A converted copy to write instead of the page's pixels (luma-chroma pages, and 32-bit pages,
// which are written as 24-bit colour), or 0 when the page's own pixels are written.
HIMAGE ConvertedSource(HIMAGE page, const PageFacts& facts) {
  const HIMAGE copy = ConvertedYCbCrCopy(page, facts);
  if (copy || facts.bits != 32) return copy;
  const HIMAGE colour = KimConvertToSaveDepth(page, 24);
  if (!colour) KimFail(kKbaWriteError);
  return colour;
}

// Points the facts at the copy, so that the layout, the colour layer and the strips all see its
// 24-bit rows. A null copy leaves the facts as gathered. The facts do not own the copy: WritePage
// holds it until the strips are written.
void UseSource(HIMAGE copy, PageFacts& facts) {
  if (!copy) return;
  facts.source = copy;
  if (KIMbpp(copy) != 24) KimFail(kKbaWriteError);
  facts.bits = 24;
  facts.pixels = KIMGetBits(copy);
  facts.stride = KIMGetScanBytes(copy);
}

// ---- Layout of a directory ------------------------------------------------------------------------

enum class RowKind { kRgb, kCmyk, kLab, kCopy };

using RowConverter = void (*)(const BYTE* row, BYTE* out, const BYTE* mask, int width, int step);

// How rows become samples and which fields describe them. ChooseLayout fills it, SetColourFields
// and SetCompressionFields put it into the directory and ProduceRow follows it for the pixels, so
// a change to one side has to be matched on the other. profile may point into ownProfile, so a
// filled layout must not be copied or moved.
struct PageLayout {
  uint16_t photometric = PHOTOMETRIC_RGB;
  uint16_t samples = 1;
  uint16_t bitsPerSample = 8;
  uint16_t compression = COMPRESSION_NONE;
  RowKind kind = RowKind::kCopy;
  RowConverter convert = nullptr;
  bool invert = false;
  const BYTE* mask = nullptr;
  int64_t maskStride = 0;
  const std::vector<BYTE>* profile = nullptr;  // the ICC profile written, or null
  std::vector<BYTE> ownProfile;                // a profile the layout chose itself
  std::vector<uint16_t> colormap;              // red, green and blue tables one after the other
};

bool IsWhite(const RGBQUAD& entry) { return entry.rgbRed == 255 && entry.rgbGreen == 255 && entry.rgbBlue == 255; }

// An ICC profile names its colour space in the four bytes at offset 16, so at least 20 bytes are
// needed before they can be compared.
bool IsGreyProfile(const std::vector<BYTE>& profile) {
  return profile.size() >= kProfileSpaceOffset + sizeof kGreyProfileSpace &&
         std::equal(std::begin(kGreyProfileSpace), std::end(kGreyProfileSpace), profile.begin() + kProfileSpaceOffset);
}

// A method that does not suit the depth falls back to COMPRESSION_NONE: fax coding needs 1 bit,
// JPEG 24 bits or, for code 16, an 8-bit grey ramp. So code 15 gives JPEG on a 24-bit page and no
// compression on an 8-bit one. Numbers without a case, 0 among them, mean LZW. The depth is the
// one after ConvertedSource, so a 32-bit page counts as 24.
uint16_t CompressionFor(int code, int bits, bool grey) {
  switch (code) {
    case 1: return COMPRESSION_NONE;
    case 2: case 7: case 9: case 10: case 11: case 12: case 17: case 18: return COMPRESSION_PACKBITS;
    case 6: return COMPRESSION_ADOBE_DEFLATE;
    case 8: case 13: case 14: return bits == 1 ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE;
    case 15: return bits == 24 ? COMPRESSION_JPEG : COMPRESSION_NONE;
    case 16: return bits == 24 || (bits == 8 && grey) ? COMPRESSION_JPEG : COMPRESSION_NONE;
    default: return COMPRESSION_LZW;
  }
}

// The page's alpha mask of the page's size and channel depth (8 bits on 24-bit pages, 16 on
// 48-bit ones); other masks are not written.
void UseMask(HIMAGE page, const PageFacts& facts, int channel_bits, PageLayout& layout) {
  const HIMAGE mask = KIMGetImageTransparentImageEx(page);
  if (KIMbpp(mask) != channel_bits || KIMWidth(mask) != facts.width || KIMHeight(mask) != facts.height) return;
  layout.mask = KIMGetBits(mask);
  layout.maskStride = KIMGetScanBytes(mask);
  // The fourth sample and the mask are set together, as SetColourFields declares an extra sample
  // whenever there is a mask and ProduceRow passes the sample count on as the step.
  layout.samples = 4;
}

// The page's pixels as Lab through the colour layer, rows of 4 samples a pixel.
bool ConvertToLab(PageFacts& facts) {
  // The colour layer's rows are unpadded: a page 100 pixels wide gets rows of 400 bytes, or 800 at
  // 48 bits. They keep 4 samples a pixel until TiffRowLabToCIELab turns each into a line of the
  // file, where the layout declares 3.
  const int lab_bits = facts.bits == 48 ? 48 : 24;
  facts.convertedStride = static_cast<int64_t>(facts.width) * (lab_bits == 48 ? 8 : 4);
  facts.converted.assign(static_cast<size_t>(facts.convertedStride * facts.height), 0);
  return KimRGB2AdobeLab(facts.source, facts.converted.data(), lab_bits) != 0;
}

// The page's pixels as C, M, Y, K through the CMYK output profile (the plain formula without
// one); the profile is written with them.
bool ConvertToCmyk(PageFacts& facts, PageLayout& layout) {
  int size = 0;
  const BYTE* profile = KimICMGetCMYKOutProfile(size);
  facts.convertedStride = static_cast<int64_t>(facts.width) * 4;
  facts.converted.assign(static_cast<size_t>(facts.convertedStride * facts.height), 0);
  if (!KimRGB2CMYK(facts.source, facts.converted.data(), profile, size, 1)) return false;
  if (profile) {
    layout.ownProfile.assign(profile, profile + KimICMGetProfileSize(profile));
    layout.profile = &layout.ownProfile;
  }
  return true;
}

// Lab serves both depths, CMYK just 24 bits: a 48-bit page with the CMYK model falls through to
// RGB at 16 bits a sample. Only the RGB branch writes the page's own profile and its alpha mask;
// the other two write neither. False means that the colour layer failed.
bool ColourLayout(HIMAGE page, PageFacts& facts, const WriterSettings& settings, PageLayout& layout) {
  const bool wide = facts.bits == 48;
  layout.bitsPerSample = wide ? 16 : 8;
  layout.samples = 3;
  if (settings.colourModel == kTiffWriteCieLab) {
    layout.photometric = PHOTOMETRIC_CIELAB;
    layout.kind = RowKind::kLab;
    return ConvertToLab(facts);
  }
  if (settings.colourModel == kTiffWriteCmyk && !wide) {
    layout.photometric = PHOTOMETRIC_SEPARATED;
    layout.samples = 4;
    layout.kind = RowKind::kCmyk;
    return ConvertToCmyk(facts, layout);
  }
  layout.photometric = PHOTOMETRIC_RGB;
  layout.kind = RowKind::kRgb;
  layout.profile = facts.profile.empty() ? nullptr : &facts.profile;
  UseMask(page, facts, layout.bitsPerSample, layout);
  const bool alpha = layout.mask != nullptr;
  layout.convert = wide ? (alpha ? &TiffRowBGR48A16ToRGBA64 : &TiffRowBGR48ToRGB48)
                        : (alpha ? &TiffRowBGRA8ToRGBA : &TiffRowBGRToRGB);
  return true;
}

void PaletteLayout(const PageFacts& facts, PageLayout& layout) {
  layout.photometric = PHOTOMETRIC_PALETTE;
  layout.bitsPerSample = static_cast<uint16_t>(facts.bits);
  // TIFF wants 2^bits entries per colour: at 4 bits each table has 16 and the colormap 48 values,
  // with green starting at 16 and blue at 32.
  const size_t entries = size_t{1} << facts.bits;
  layout.colormap.resize(3 * entries);
  for (size_t i = 0; i < entries; ++i) {
    // The factor 257 spreads 8 bits over the colour map's 16: 0 stays 0, 128 becomes 32896 and 255
    // becomes 65535. A factor of 256 would stop at 65280, short of full white.
    layout.colormap[i] = static_cast<uint16_t>(facts.palette[i].rgbRed * 257);
    layout.colormap[entries + i] = static_cast<uint16_t>(facts.palette[i].rgbGreen * 257);
    layout.colormap[2 * entries + i] = static_cast<uint16_t>(facts.palette[i].rgbBlue * 257);
  }
}

// Grey pages write their values in the photometric convention: rows whose first palette entry
// is white are inverted for black-is-zero, the others for white-is-zero.
void GreyLayout(const PageFacts& facts, uint16_t photometric, PageLayout& layout) {
  layout.photometric = photometric;
  layout.bitsPerSample = static_cast<uint16_t>(facts.bits);
  layout.profile = IsGreyProfile(facts.profile) ? &facts.profile : nullptr;
  if (facts.bits > 8) return;
  // A 1-bit page whose entry 0 is black needs no change for black-is-zero, but for fax coding,
  // written as white-is-zero, its bits are flipped. Deeper pages than 8 bits have left above, as
  // they have no palette to ask.
  const bool white_first = IsWhite(facts.palette[0]);
  layout.invert = (white_first && photometric == PHOTOMETRIC_MINISBLACK) ||
                  (!white_first && photometric == PHOTOMETRIC_MINISWHITE);
}

// kKbaWriteError for a depth without a colour model, kKbaFailed when the colour layer could not
// convert the pixels.
int32_t ChooseLayout(HIMAGE page, PageFacts& facts, bool grey_ramp, const WriterSettings& settings,
                     PageLayout& layout) {
  // Chosen first, because the photometric convention of 1-bit pages depends on it.
  layout.compression = CompressionFor(settings.compression, facts.bits, grey_ramp);
  switch (facts.bits) {
    case 24:
    case 48:
      if (!ColourLayout(page, facts, settings, layout)) return kKbaFailed;
      break;
    case 16: GreyLayout(facts, PHOTOMETRIC_MINISBLACK, layout); break;
    case 8:
      if (grey_ramp) GreyLayout(facts, PHOTOMETRIC_MINISBLACK, layout);
      else PaletteLayout(facts, layout);
      break;
    case 4: PaletteLayout(facts, layout); break;
    case 1:
      GreyLayout(facts, layout.compression == COMPRESSION_CCITTFAX4 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK,
                 layout);
      break;
    default: return kKbaWriteError;
  }
  return kKbaOk;
}

// ---- Fields ---------------------------------------------------------------------------------------

void SetColourFields(TIFF* tiff, const PageLayout& layout) {
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, layout.samples);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bitsPerSample);
  if (layout.mask) {
    const uint16_t unassociated = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &unassociated);
  }
  if (!layout.colormap.empty()) {
    const size_t entries = layout.colormap.size() / 3;
    TIFFSetField(tiff, TIFFTAG_COLORMAP, layout.colormap.data(), layout.colormap.data() + entries,
                 layout.colormap.data() + 2 * entries);
  }
  if (layout.profile) {
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(layout.profile->size()), layout.profile->data());
  }
}

// The order matters: libtiff knows the predictor and the JPEG fields only once the codec is set,
// so setting them earlier would fail. The strip size comes last, as its default depends on the
// codec and on the width, samples and depth set before.
void SetCompressionFields(TIFF* tiff, const PageLayout& layout, int bits, int quality) {
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
  const bool dictionary = layout.compression == COMPRESSION_LZW || layout.compression == COMPRESSION_ADOBE_DEFLATE;
  if (dictionary && bits >= 8) TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  if (layout.compression == COMPRESSION_JPEG) {
    TIFFSetField(tiff, TIFFTAG_JPEGQUALITY, quality);
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  }
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
}

// Both resolutions as the image has them; a first page whose resolutions differ carries the
// special-data field, so that the suite's reader knows its own file and keeps its size.
void SetResolution(TIFF* tiff, const PageFacts& facts) {
  // Both have to be positive, or no resolution field is written at all; the same holds for a unit
  // outside the three known ones.
  if (!(facts.xResolution > 0 && facts.yResolution > 0)) return;
  double scale = 1.0;
  uint16_t unit = RESUNIT_CENTIMETER;
  switch (facts.resolutionUnit) {
    case kResolutionPerInch: unit = RESUNIT_INCH; break;
    case kResolutionPerCentimetre: break;
    // TIFF has no metre unit: 11811 dots per metre are written as 118.11 per centimetre, which is
    // about 300 per inch.
    case kResolutionPerMetre: scale = 0.01; break;
    default: return;
  }
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(facts.xResolution * scale));
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(facts.yResolution * scale));
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, unit);
}

// The application name, cut to whole characters within the field's room.
void SetSoftware(TIFF* tiff) {
  const wchar_t* name = KimGetApplicationName();
  if (!name) return;
  std::string text = *name ? kp::WideToUtf8(name) : std::string(kDefaultSoftware);
  if (text.size() > kSoftwareBytes) {
    // Byte 255 is the first one cut off. While the byte at the end is a continuation byte
    // (10xxxxxx), a character straddles the cut and the end moves back to its first byte: a 3-byte
    // character at 254 to 256 moves the end to 254.
    size_t end = kSoftwareBytes;
    while (end > 0 && (static_cast<BYTE>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
  }
  TIFFSetField(tiff, TIFFTAG_SOFTWARE, text.c_str());
}

void SetExifFields(TIFF* tiff, HIMAGE image, const PageFacts& facts, const PageLayout& layout, TiffExifTrees& trees) {
  KimExifCompleteFromInfo(image);
  const KimImageLock object(image, kKimLockWrite);
  if (!object || !object->exif_data) return;
  CExifData& exif = *object->exif_data;
  TiffPrepareExif(exif, static_cast<uint32_t>(facts.width), static_cast<uint32_t>(facts.height),
                  layout.compression != COMPRESSION_NONE, true);
  KimExifWriteTiffTags(tiff, &exif);
  TiffSetExifSubDirectories(tiff, exif, trees);
}

// True when the directory's resolutions, as written so far, differ.
bool UnequalResolutions(TIFF* tiff) {
  // The fields are read back from the directory and not from the facts, so this has to run after
  // SetResolution. A missing field counts as no difference.
  float x = 0;
  float y = 0;
  return TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) && x != y;
}

// The special-data block of the first page: its preview and, with the switch, the reserved
// area. The field counts its bytes in 16 bits. A page with unequal resolutions and no block
// gets an empty one (a directory without entries), the mark of the suite's own file.
void SetSpecialData(TIFF* tiff, HIMAGE image, int reserve) {
  static constexpr BYTE kEmptyBlock[6] = {};
  BYTE* data = nullptr;
  uint32_t size = 0;
  const bool built = KimSpecialDataToIFD(&data, &size, image, reserve) != 0;
  // Takes the block over at once, so it is freed on each way out; libtiff keeps its own copy of a
  // field's bytes.
  const std::unique_ptr<BYTE[]> block(data);
  // A block of 65535 bytes still fits. A larger one is dropped, since its count would wrap: 65540
  // would be passed as 4. The page is then treated like one without a block.
  if (built && size <= 0xFFFF) {
    TIFFSetField(tiff, kTiffTagSpecialData, static_cast<uint16_t>(size), data);
    return;
  }
  if (UnequalResolutions(tiff)) TIFFSetField(tiff, kTiffTagSpecialData, uint16_t{sizeof kEmptyBlock}, kEmptyBlock);
}

void SetPageMetadata(TIFF* tiff, const PageFacts& facts) {
  if (!facts.xmp.empty()) {
    TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(facts.xmp.size()), facts.xmp.data());
  }
  // Set after the EXIF tags, so the time of writing replaces a DateTime they may have brought.
  TiffSetDateTime(tiff);
  // libtiff defines the IPTC field as UNDEFINED bytes, so the whole block is written.
  if (!facts.iptc.empty()) {
    TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<uint32_t>(facts.iptc.size()), facts.iptc.data());
  }
}

// ---- Strips ---------------------------------------------------------------------------------------

struct StripWriting {
  TIFF* tiff;
  const PageFacts* facts;
  const PageLayout* layout;
  KimProgressCallback progress;
  void* user;
};

void ProduceRow(const StripWriting& writing, int from_top, BYTE* out, size_t scanline) {
  const PageFacts& facts = *writing.facts;
  const PageLayout& layout = *writing.layout;
  const int64_t from_bottom = facts.height - 1 - from_top;
  const BYTE* row = facts.pixels + from_bottom * facts.stride;
  switch (layout.kind) {
    case RowKind::kRgb: {
      const BYTE* mask = layout.mask ? layout.mask + from_bottom * layout.maskStride : nullptr;
      layout.convert(row, out, mask, facts.width, layout.samples);
      break;
    }
    case RowKind::kCmyk:
      std::memcpy(out, facts.converted.data() + from_bottom * facts.convertedStride, static_cast<size_t>(facts.width) * 4);
      break;
    case RowKind::kLab:
      TiffRowLabToCIELab(facts.converted.data() + from_bottom * facts.convertedStride, out, facts.width, facts.bits);
      break;
    case RowKind::kCopy:
      // A bitmap row is padded to 4 bytes, a TIFF line is not: at 8 bits and 10 pixels the stride
      // is 12 but 10 bytes are copied. Taking the smaller of the two also keeps the copy inside
      // the source row.
      std::memcpy(out, row, std::min(scanline, static_cast<size_t>(facts.stride)));
      if (layout.invert) std::for_each(out, out + scanline, [](BYTE& value) { value = static_cast<BYTE>(~value); });
      break;
  }
}

void ReportRow(const StripWriting& writing, int done) {
  if (!writing.progress) return;
  const bool every_row = writing.layout->kind != RowKind::kRgb;
  if (every_row || done % kRowsPerRgbProgress == 0) writing.progress(done, writing.facts->height, writing.user);
}

// Builds each strip in memory and hands it to libtiff whole. The sizes are asked of libtiff, so
// the fields that shape a strip have to be set before. The buffer is reused, so a strip must be
// written before the first line of the next one overwrites it.
int32_t WriteStrips(const StripWriting& writing) {
  TIFF* tiff = writing.tiff;
  const tmsize_t scanline = TIFFScanlineSize(tiff);
  uint32_t rows_per_strip = 0;
  TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
  const tmsize_t strip_size = TIFFStripSize(tiff);
  if (scanline <= 0 || strip_size <= 0 || rows_per_strip == 0) return kKbaWriteError;
  std::vector<BYTE> strip(2 * static_cast<size_t>(strip_size));
  const int height = writing.facts->height;
  for (int y = 0; y < height; ++y) {
    const auto in_strip = static_cast<uint32_t>(y) % rows_per_strip;
    ProduceRow(writing, y, strip.data() + in_strip * scanline, static_cast<size_t>(scanline));
    ReportRow(writing, y);
    if (in_strip + 1 < rows_per_strip && y + 1 < height) continue;
    const tmsize_t bytes = static_cast<tmsize_t>(in_strip + 1) * scanline;
    if (TIFFWriteEncodedStrip(tiff, static_cast<uint32_t>(y) / rows_per_strip, strip.data(), bytes) < 0) {
      return kKbaWriteError;
    }
  }
  return kKbaOk;
}

// ---- Pages ----------------------------------------------------------------------------------------

struct PageWriting {
  TIFF* tiff;
  const WriterSettings* settings;
  TiffExifTrees* trees;  // for the first page of the first image, else null
  KimProgressCallback progress;
  void* user;
};

// Takes a page from its facts to a finished directory. The layout needs the depth after
// conversion, the fields need the layout, and libtiff needs the fields before the first strip, so
// these steps cannot be swapped. A failure on the way returns before TIFFWriteDirectory and ends
// the whole save through WritePages.
int32_t WritePage(const PageWriting& writing, HIMAGE page) {
  PageFacts facts;
  const int32_t gathered = GatherPage(page, facts);
  if (gathered != kKbaOk) return gathered;
  const bool grey_ramp = facts.bits == 8 && KimSaveDepthCode(page) == kKimDepthGrey8;
  // Owns the converted copy until the function ends, because facts.pixels points into it while the
  // strips are written.
  const KimImageRef converted(ConvertedSource(page, facts));
  UseSource(converted.Get(), facts);
  PageLayout layout;
  if (ChooseLayout(page, facts, grey_ramp, *writing.settings, layout) != kKbaOk) return kKbaWriteError;

  TIFF* tiff = writing.tiff;
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(facts.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(facts.height));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  SetColourFields(tiff, layout);
  SetCompressionFields(tiff, layout, facts.bits, writing.settings->quality);
  SetResolution(tiff, facts);
  SetSoftware(tiff);
  if (writing.trees) {
    SetExifFields(tiff, page, facts, layout, *writing.trees);
    SetSpecialData(tiff, page, writing.settings->specialData);
  }
  SetPageMetadata(tiff, facts);
  const int32_t written = WriteStrips(StripWriting{tiff, &facts, &layout, writing.progress, writing.user});
  if (written != kKbaOk) return written;
  // Ends this directory and lets libtiff start an empty one, so the next page begins without this
  // page's fields.
  return TIFFWriteDirectory(tiff) ? kKbaOk : kKbaWriteError;
}

// Every page of every image; stops at the first failure.
int32_t WritePages(const PageWriting& first, const HIMAGE* images, int count) {
  PageWriting writing = first;
  for (int i = 0; i < count; ++i) {
    const HIMAGE image = images[i];
    // A null image is skipped without clearing trees, so the metadata can still go to the first
    // image present.
    if (!image) continue;
    const int pages = std::max(KimGetPageCount(image), 1);
    for (int index = 1; index <= pages; ++index) {
      const HIMAGE page = KimGetPage(image, index);
      if (!page) continue;
      int32_t result = kKbaWriteError;
      try {
        result = WritePage(writing, page);
      } catch (const std::bad_alloc&) {
        result = kKbaWriteError;
      }
      if (result != kKbaOk) return result;
      // At most one page carries EXIF and special data: TiffPatchExifSubDirectories works on the
      // first directory alone, so the placeholder tags of later pages would never be replaced.
      writing.trees = nullptr;
    }
    writing.trees = nullptr;
  }
  return kKbaOk;
}

struct TiffCloser {
  void operator()(TIFF* tiff) const { KimTIFFClose(tiff); }
};

int32_t SaveTiff(tagSTREAMCB* stream, const HIMAGE* images, int count, const WriterSettings& settings,
                 KimProgressCallback progress, void* user) {
  std::unique_ptr<TIFF, TiffCloser> tiff(KimTIFFOpenForWriting(stream, "w+u"));
  if (!tiff) return kKbaCannotOpen;
  TiffExifTrees trees;
  const int32_t result = WritePages(PageWriting{tiff.get(), &settings, &trees, progress, user}, images, count);
  // Closing flushes what libtiff still holds. It has to come before the patch, which reads and
  // rewrites the first directory directly in the stream, and it happens after a failed page as
  // well, where the patch is left out.
  tiff.reset();
  if (result != kKbaOk) return result;
  return TiffPatchExifSubDirectories(stream, trees);
}

}  // namespace

int32_t KimSaveTIFFToStream(tagSTREAMCB* stream, const HIMAGE* images, int count, int compression, int quality,
                            int colour_model, int special_data, KimProgressCallback progress, void* user) {
  return KimRunStreamCodec([&]() -> int32_t {
    // The image array may be null only with a count of 0 or less; the page loop then has nothing
    // to do and reports kKbaOk.
    if (!stream || (!images && count > 0)) return kKbaBadArgument;
    const WriterSettings settings{compression, quality, colour_model, special_data};
    return SaveTiff(stream, images, count, settings, progress, user);
  });
}

int32_t KimWriteTIFFToStream(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo* settings,
                             KimProgressCallback progress, void* user) {
  int compression = settings ? static_cast<int>(settings->compression) : KIM_COMPRESSION_NONE;
  // The numbers 0, 19 and 21 all become KIM_COMPRESSION_NONE here. KimSaveTIFFToStream does not
  // repeat this test, so a caller going there directly gets LZW for them from CompressionFor.
  if (compression < 1 || compression > kHighestCompressionCode || compression == kUnusedCompressionCode) {
    compression = KIM_COMPRESSION_NONE;
  }
  int quality = settings ? static_cast<int>(settings->quality) : 0;
  const bool jpeg = compression == KIM_COMPRESSION_OLD_JPEG || compression == KIM_COMPRESSION_JPEG;
  // The quality matters for JPEG alone, so it is left unchecked for the other codes. A value of 0,
  // which also stands for missing settings, selects the default.
  if (jpeg && (quality < 1 || quality > 100)) quality = KimGetDefaultJpegQuality();
  const int mode = settings ? static_cast<int>(settings->mode) : 0;
  // Other modes and missing settings write RGB. The model affects colour pages only, since
  // ChooseLayout consults it through ColourLayout alone; grey and palette pages ignore it.
  const int model = mode == kModeCmyk ? kTiffWriteCmyk : mode == kModeCieLab ? kTiffWriteCieLab : kTiffWriteRgb;
  const int special_data = settings && (settings->flags & kSpecialDataFlag) ? 1 : 0;
  return KimSaveTIFFToStream(stream, &image, 1, compression, quality, model, special_data, progress, user);
}
