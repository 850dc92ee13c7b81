// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG writer: compression through libjpeg over a tagSTREAMCB destination, with the
// image's metadata segments written between the start of image and the frame in a fixed order
// (EXIF or JFIF, ICC profile, IPTC, XMP, special data).
#include "kba/kim/icc_profile_header.h"
#include "kba/formats/jpeg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "kba/change_journal.h"
#include "kba/formats/jpeg_segments.h"
#include "kba/formats/older_forms.h"
#include "kba/kim_formats.h"
#include "kba/kim_metadata.h"
#include "kba/kim_streams.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/xmp_packet.h"

namespace {

constexpr uint32_t kOptimiseHuffman = 0x400;
constexpr int32_t kGreyModeWhiteZero = 1;
constexpr int32_t kGreyModeBlackZero = 2;
constexpr int32_t kRowsPerProgress = 64;
constexpr int32_t kThumbnailMinimumSide = 320;
constexpr uint32_t kResolutionPerInch = 1;
constexpr uint32_t kResolutionPerCentimetre = 2;
constexpr uint32_t kResolutionPerMetre = 3;
constexpr int32_t kColourSpaceYCbCr = 3;
constexpr int32_t kColourSpaceYCbCrAlternative = 5;
constexpr int kLowestQuality = 2;
constexpr int kHighestQuality = 100;
constexpr size_t kIccChunkBytes = 32000;
constexpr size_t kIccChunkHeader = 14;  // signature, zero byte, chunk number, chunk count
constexpr size_t kMostIccChunks = 255;
constexpr size_t kProfileSpaceOffset = 16;
constexpr BYTE kGreyProfileSpace[] = {'G', 'R', 'A', 'Y'};
// The namespace signature of the XMP standard and its terminating zero.
constexpr std::string_view kXmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr uint32_t kXmpPacketLimit = 65502;
constexpr uint16_t kExifTagColorSpace = 0xA001;
constexpr uint16_t kExifTagPixelXDimension = 0xA002;
constexpr uint16_t kExifTagPixelYDimension = 0xA003;
constexpr uint16_t kExifTagComponentsConfiguration = 0x9101;
constexpr uint16_t kExifColourUncalibrated = 0xFFFF;

// ---- Settings of the compressor ---------------------------------------------------------------

struct JfifDensity {
  UINT8 unit = 0;
  UINT16 x = 1;
  UINT16 y = 1;
};

struct CompressorSettings {
  int32_t width = 0;
  int32_t height = 0;
  bool grey = false;
  bool ycbcr = false;  // three components that already hold luma and chroma
  int quality = 75;
  bool optimise = false;
  bool progressive = false;
  int subsampling = kKimJpegSubsampling420;
  std::optional<JfifDensity> density;
};

int WriterQuality(int quality) { return std::clamp(quality, kLowestQuality, kHighestQuality); }

UINT16 WholeDensity(double value) { return static_cast<UINT16>(std::clamp(std::lround(value), 1L, 65535L)); }

// The JFIF density of a resolution: per inch and per centimetre as they are; per metre in the
// unit whose value lies closer to a whole number. None without a resolution or unit.
std::optional<JfifDensity> DensityOf(uint32_t unit, double x, double y) {
  if (!(x > 0 && y > 0)) return std::nullopt;
  switch (unit) {
    case kResolutionPerInch: return JfifDensity{1, WholeDensity(x), WholeDensity(y)};
    case kResolutionPerCentimetre: return JfifDensity{2, WholeDensity(x), WholeDensity(y)};
    case kResolutionPerMetre: {
      const double per_centimetre = x / 100;
      const double per_inch = x * 2.54 / 100;
      if (std::fabs(per_centimetre - std::round(per_centimetre)) > std::fabs(per_inch - std::round(per_inch))) {
        return JfifDensity{1, WholeDensity(per_inch), WholeDensity(y * 2.54 / 100)};
      }
      return JfifDensity{2, WholeDensity(per_centimetre), WholeDensity(y / 100)};
    }
    default: return std::nullopt;
  }
}

void ApplySubsampling(jpeg_compress_struct& cinfo, int code) {
  static constexpr int kFactors[4][2] = {{2, 2}, {2, 1}, {1, 2}, {1, 1}};
  cinfo.comp_info[0].h_samp_factor = kFactors[code & 3][0];
  cinfo.comp_info[0].v_samp_factor = kFactors[code & 3][1];
}

// Sets up the compressor for the settings; the JFIF header and Adobe marker switches that the
// defaults chose are handed back and left off, so that starting writes only SOI. Must run
// inside KimJpegGuarded.
void Configure(jpeg_compress_struct& cinfo, const CompressorSettings& settings, bool& jfif, bool& adobe) {
  cinfo.image_width = static_cast<JDIMENSION>(settings.width);
  cinfo.image_height = static_cast<JDIMENSION>(settings.height);
  cinfo.input_components = settings.grey ? 1 : 3;
  cinfo.in_color_space = settings.grey ? JCS_GRAYSCALE : settings.ycbcr ? JCS_YCbCr : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  if (settings.density) {
    cinfo.density_unit = settings.density->unit;
    cinfo.X_density = settings.density->x;
    cinfo.Y_density = settings.density->y;
  }
  if (!settings.grey) ApplySubsampling(cinfo, settings.subsampling);
  cinfo.optimize_coding = settings.optimise ? TRUE : FALSE;
  if (settings.progressive) jpeg_simple_progression(&cinfo);
  jfif = cinfo.write_JFIF_header;
  adobe = cinfo.write_Adobe_marker;
  cinfo.write_JFIF_header = FALSE;
  cinfo.write_Adobe_marker = FALSE;
  jpeg_set_quality(&cinfo, settings.quality, TRUE);
}

// ---- Rows ---------------------------------------------------------------------------------------

// How source rows (bottom-up image rows, or rows of the older row source) become the
// compressor's rows: blue, green, red triples, or one grey byte per pixel.
struct RowLayout {
  int32_t width = 0;
  int32_t bits = 0;
  bool grey = false;
  RGBQUAD palette[256] = {};
};

BYTE GreyOf(const RGBQUAD& colour) {
  return static_cast<BYTE>((30 * colour.rgbRed + 59 * colour.rgbGreen + 11 * colour.rgbBlue) / 100);
}

int PaletteIndex(const BYTE* row, int32_t bits, int32_t x) {
  if (bits == 1) return row[x / 8] >> (7 - x % 8) & 1;
  if (bits == 4) return x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 15;
  return row[x];
}

// The first byte of each channel's sample that the compressor takes: the high byte of 16-bit
// samples, the byte itself otherwise.
const BYTE* ColourSample(const BYTE* row, int32_t bits, int32_t x) {
  switch (bits) {
    case 16: return row + 2 * x + 1;
    case 32: return row + 4 * x;
    case 48: return row + 6 * x + 1;
    default: return row + 3 * x;
  }
}

// True when the compressor can take the source row as it is.
bool PassesUnchanged(const RowLayout& layout) { return layout.bits == 24 && !layout.grey; }

void ConvertRow(const RowLayout& layout, const BYTE* source, BYTE* target) {
  const int components = layout.grey ? 1 : 3;
  for (int32_t x = 0; x < layout.width; ++x, target += components) {
    if (layout.bits <= 8) {
      const RGBQUAD& colour = layout.palette[PaletteIndex(source, layout.bits, x)];
      if (layout.grey) {
        target[0] = GreyOf(colour);
      } else {
        target[0] = colour.rgbBlue;
        target[1] = colour.rgbGreen;
        target[2] = colour.rgbRed;
      }
      continue;
    }
    const BYTE* sample = ColourSample(source, layout.bits, x);
    if (layout.bits == 16) {
      std::fill(target, target + components, *sample);
      continue;
    }
    const int step = layout.bits == 48 ? 2 : 1;
    for (int channel = 0; channel < components; ++channel) target[channel] = sample[channel * step];
  }
}

// Feeds `height` rows to a started compressor; next_row(n) answers the source row of scanline n
// (counted from the top) or null to stop with kKbaCancelled. Rows are converted into one
// buffer unless the layout passes them unchanged.
template <typename NextRow>
int32_t WriteRows(KimJpegCompressor& compressor, const RowLayout& layout, int32_t height, NextRow&& next_row) {
  std::vector<BYTE> buffer(static_cast<size_t>(layout.width) * (layout.grey ? 1 : 3));
  for (int32_t scanline = 0; scanline < height; ++scanline) {
    const BYTE* source = next_row(scanline);
    if (!source) return kKbaCancelled;
    JSAMPROW row = const_cast<JSAMPROW>(source);
    if (!PassesUnchanged(layout)) {
      ConvertRow(layout, source, buffer.data());
      row = buffer.data();
    }
    const int32_t code =
        KimJpegGuarded(compressor.errors(), [&] { jpeg_write_scanlines(&compressor.info(), &row, 1); });
    if (code != kKbaOk) return code;
  }
  return kKbaOk;
}

// ---- Metadata -----------------------------------------------------------------------------------

// Updates a copy of the EXIF block for the file being written: pixel dimensions, a colour space
// (uncalibrated) when it has none, the components configuration and, when asked, the
// orientation (the pixels are written as they are, so they are upright).
void PrepareExif(CExifData& exif, int32_t width, int32_t height, bool reset_orientation) {
  const uint32_t pixel_width = static_cast<uint32_t>(width);
  const uint32_t pixel_height = static_cast<uint32_t>(height);
  exif.SetEntry(ExifEntry(kExifTagPixelXDimension, kExifTypeLong, 1, &pixel_width));
  exif.SetEntry(ExifEntry(kExifTagPixelYDimension, kExifTypeLong, 1, &pixel_height));
  if (!exif.HasTag(kExifTagColorSpace)) {
    exif.SetEntry(ExifEntry(kExifTagColorSpace, kExifTypeShort, 1, &kExifColourUncalibrated));
  }
  static constexpr BYTE kComponents[4] = {1, 2, 3, 0};
  exif.SetEntry(ExifEntry(kExifTagComponentsConfiguration, kExifTypeUndefined, 4, kComponents));
  if (!reset_orientation) return;
  if (ExifEntry* orientation = exif.GetEntry(kExifTagOrientation)) orientation->SetNumber(kExifTypeShort, 1);
}

// The APP1 segment of an EXIF block, or nothing when the block cannot be serialised.
std::optional<KimJpegSegment> ExifSegment(const CExifData* exif, int32_t width, int32_t height, bool reset_orientation,
                                          HIMAGE thumbnail_source) {
  if (!exif) return std::nullopt;
  CExifData copy(*exif);
  PrepareExif(copy, width, height, reset_orientation);
  // A block whose preview is switched off is written without any.
  if (!copy.GetThumbnailWanted()) {
    copy.main().next.reset();
    thumbnail_source = 0;
  }
  KimJpegSegment segment{JPEG_APP0 + 1, {}};
  if (!copy.BuildJpegSegment(segment.data, width, height, thumbnail_source)) return std::nullopt;
  return segment;
}

bool IsGreyProfile(const std::vector<BYTE>& profile) {
  return profile.size() >= kProfileSpaceOffset + sizeof kGreyProfileSpace &&
         std::equal(std::begin(kGreyProfileSpace), std::end(kGreyProfileSpace), profile.begin() + kProfileSpaceOffset);
}

// What the writer takes from the image, read under its lock.
struct ImageFacts {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits = 0;
  bool ycbcr = false;
  std::optional<JfifDensity> density;
  RGBQUAD palette[256] = {};
  std::vector<BYTE> profile;
  std::unique_ptr<CExifData> exif;
  std::optional<KimJpegSegment> iptc;
  std::optional<KimJpegSegment> xmp;
};

std::optional<KimJpegSegment> IptcSegment(const PhotoInfo* iptc) {
  KimJpegSegment segment{JPEG_APP0 + 13, {}};
  if (!iptc || !iptc->BuildJpegSegment(segment.data)) return std::nullopt;
  return segment;
}

std::optional<KimJpegSegment> XmpSegment(const KimXMPData* xmp) {
  std::vector<BYTE> packet;
  if (!xmp || !xmp->Serialize(packet, kXmpPacketLimit)) return std::nullopt;
  KimJpegSegment segment{JPEG_APP0 + 1, {}};
  segment.data.reserve(kXmpSignature.size() + packet.size());
  segment.data.assign(kXmpSignature.begin(), kXmpSignature.end());
  segment.data.insert(segment.data.end(), packet.begin(), packet.end());
  return segment;
}

// One of the depths an image can have: 1, 4, 8, 16, 24, 32 or 48 bits per pixel.
bool IsWritableDepth(int32_t bits) { return RoundToImageBitCount(bits) == bits; }

// Fills `facts`; kKbaBadArgument for a handle that is not a live image with pixels of a depth
// the writer takes, kKbaFailed for an image without a bitmap header.
int32_t GatherFacts(HIMAGE image, ImageFacts& facts) {
  const KimImageLock object(image, kKimLockRead);
  if (!object || !object->bits) return kKbaBadArgument;
  if (!object->header) return kKbaFailed;
  facts.width = object->header->biWidth;
  facts.height = std::abs(object->header->biHeight);
  facts.bits = object->header->biBitCount;
  if (facts.width <= 0 || facts.height <= 0 || !IsWritableDepth(facts.bits)) return kKbaBadArgument;
  facts.ycbcr = facts.bits == 24 &&
                (object->color_space == kColourSpaceYCbCr || object->color_space == kColourSpaceYCbCrAlternative);
  facts.density = DensityOf(object->resolution_unit, object->x_resolution, object->y_resolution);
  const int entries = std::clamp(KimColorTableRoom(*object.Get()), 0, 256);
  std::copy_n(KimColorTable(object->header), entries, facts.palette);
  if (object->icc_profile && object->icc_profile_size > 0) {
    facts.profile.assign(object->icc_profile, object->icc_profile + object->icc_profile_size);
  }
  if (object->exif_data) facts.exif = std::make_unique<CExifData>(*object->exif_data);
  facts.iptc = IptcSegment(object->iptc_data);
  facts.xmp = XmpSegment(object->xmp_data);
  return kKbaOk;
}

// The image's special-data blocks of format 90 that go back into the file: every APPn and COM
// block but empty ones, the from-PDF mark and blocks too long for a segment.
std::vector<KimJpegSegment> SpecialDataSegments(HIMAGE image) {
  std::vector<KimJpegSegment> segments;
  if (KimGetSpecialDataFormat(image) != kKimFormatJPEG) return segments;
  for (uint32_t position = KimGetSpecialDataPosFirst(image); position != 0;
       position = KimGetSpecialDataPosNext(image, position)) {
    KimSpecialDataRecord block{};
    if (!KimGetSpecialDataAt(image, position, &block) || block.length == 0 || !block.data) continue;
    const int marker = static_cast<int>(block.marker & 0xFF);
    const bool writable = (marker >= JPEG_APP0 && marker <= JPEG_APP0 + 15) || marker == JPEG_COM;
    if (!writable || block.length > kKimJpegMaxSegmentData) continue;
    if (KimJpegIsFromPdfMark(marker, block.data, block.length)) continue;
    segments.push_back(KimJpegSegment{marker, std::vector<BYTE>(block.data, block.data + block.length)});
  }
  return segments;
}

// ---- Writing ------------------------------------------------------------------------------------

// The segments of a file: those before the ICC profile, the profile, and those after it.
struct FileSegments {
  std::vector<KimJpegSegment> head;
  std::vector<BYTE> profile;
  std::vector<KimJpegSegment> tail;
};

// Sets up a compressor over the stream, starts it and writes the segments; with
// `library_headers` the JFIF header and Adobe marker that the defaults chose come first.
int32_t StartFile(KimJpegCompressor& compressor, tagSTREAMCB* stream, const CompressorSettings& settings,
                  FileSegments& segments, bool library_headers) {
  int32_t code = compressor.Create();
  if (code != kKbaOk) return code;
  jpeg_compress_struct& cinfo = compressor.info();
  bool jfif = false;
  bool adobe = false;
  code = KimJpegGuarded(compressor.errors(), [&] {
    KimJpegStreamDestination(&cinfo, stream);
    Configure(cinfo, settings, jfif, adobe);
  });
  if (code != kKbaOk) return code;
  if (library_headers) {
    std::vector<KimJpegSegment> headers = KimJpegLibraryHeaders(cinfo, jfif, adobe);
    segments.head.insert(segments.head.begin(), std::make_move_iterator(headers.begin()),
                         std::make_move_iterator(headers.end()));
  }
  return KimJpegGuarded(compressor.errors(), [&] {
    jpeg_start_compress(&cinfo, TRUE);
    KimJpegWriteSegments(&cinfo, segments.head);
    if (!segments.profile.empty()) {
      KimWriteJpegICCProfile(&cinfo, segments.profile.data(), static_cast<uint32_t>(segments.profile.size()));
    }
    KimJpegWriteSegments(&cinfo, segments.tail);
  });
}

int32_t FinishFile(KimJpegCompressor& compressor) {
  return KimJpegGuarded(compressor.errors(), [&] { jpeg_finish_compress(&compressor.info()); });
}

// The metadata segments of the stream writer, in file order.
FileSegments StreamWriterSegments(HIMAGE image, ImageFacts& facts, bool grey) {
  FileSegments segments;
  if (facts.exif) {
    const bool wants_thumbnail = facts.width >= kThumbnailMinimumSide || facts.height >= kThumbnailMinimumSide;
    std::optional<KimJpegSegment> exif =
        ExifSegment(facts.exif.get(), facts.width, facts.height, true, wants_thumbnail ? image : 0);
    if (exif) segments.head.push_back(std::move(*exif));
  }
  if (!facts.profile.empty() && (!grey || IsGreyProfile(facts.profile))) segments.profile = std::move(facts.profile);
  if (facts.iptc) segments.tail.push_back(std::move(*facts.iptc));
  if (facts.xmp) segments.tail.push_back(std::move(*facts.xmp));
  std::vector<KimJpegSegment> special = SpecialDataSegments(image);
  segments.tail.insert(segments.tail.end(), std::make_move_iterator(special.begin()),
                       std::make_move_iterator(special.end()));
  return segments;
}

int32_t SaveToStream(tagSTREAMCB* stream, HIMAGE image, const CompressorSettings& asked, KimProgressCallback progress,
                     void* user) {
  KimExifCompleteFromInfo(image);
  auto facts = std::make_unique<ImageFacts>();
  int32_t code = GatherFacts(image, *facts);
  if (code != kKbaOk) return code;
  CompressorSettings settings = asked;
  settings.width = facts->width;
  settings.height = facts->height;
  settings.grey = asked.grey && facts->bits <= 16;
  settings.ycbcr = facts->ycbcr;
  settings.density = facts->density;
  RowLayout layout{facts->width, facts->bits, settings.grey, {}};
  std::copy(std::begin(facts->palette), std::end(facts->palette), layout.palette);
  FileSegments segments = StreamWriterSegments(image, *facts, settings.grey);
  const bool exif_written = !segments.head.empty();
  KimJpegCompressor compressor;
  code = StartFile(compressor, stream, settings, segments, !exif_written);
  if (code != kKbaOk) return code;
  const BYTE* bits = KIMGetBits(image);
  const int64_t stride = KIMGetScanBytes(image);
  code = WriteRows(compressor, layout, facts->height, [&](int32_t scanline) {
    if (scanline % kRowsPerProgress == 0 && progress) progress(scanline, facts->height, user);
    return bits + (facts->height - scanline - 1) * stride;
  });
  return code != kKbaOk ? code : FinishFile(compressor);
}

// ---- Older path saver ---------------------------------------------------------------------------

WORD SaveRecordRows(tagKimFileRecord& record, tagSTREAMCB* stream, KimRowCallback per_row) {
  CompressorSettings settings;
  settings.width = record.width;
  settings.height = record.height;
  const int32_t source_bits =
      KimFileRecordImageDepth(record.sourceBitsPerPixel != 0 ? record.sourceBitsPerPixel : record.bitsPerPixel);
  settings.grey = record.saveOption == 1 && source_bits <= 16;
  settings.quality = WriterQuality(record.saveQuality);
  RowLayout layout{record.width, source_bits, settings.grey, {}};
  KimRecordPaletteToTable(record, layout.palette, 256);
  FileSegments segments;
  if (std::optional<KimJpegSegment> exif = ExifSegment(record.exif, record.width, record.height, false, 0)) {
    segments.head.push_back(std::move(*exif));
  }
  KimJpegCompressor compressor;
  if (StartFile(compressor, stream, settings, segments, true) != kKbaOk) return KIM_OLD_WRITE_ERROR;
  std::vector<BYTE> row(static_cast<size_t>(KimFileRecordRowLength(record.width, source_bits)));
  const int32_t code = WriteRows(compressor, layout, record.height, [&](int32_t scanline) -> const BYTE* {
    if (per_row) per_row();
    if (record.rowSource(&record, row.data(), scanline) != KIM_OLD_OK) return nullptr;
    return row.data();
  });
  if (code == kKbaCancelled) return KIM_OLD_CANCELLED;
  return code == kKbaOk && FinishFile(compressor) == kKbaOk ? KIM_OLD_OK : KIM_OLD_WRITE_ERROR;
}

WORD SaveRecordToFile(tagKimFileRecord& record, FILE* file, KimRowCallback per_row) {
  tagSTREAMCB stream{};
  if (!KimAttachFileStream(file, &stream, nullptr)) return KIM_OLD_CANNOT_CREATE;
  WORD result = KIM_OLD_WRITE_ERROR;
  try {
    result = SaveRecordRows(record, &stream, per_row);
  } catch (const std::bad_alloc&) {
    result = KIM_OLD_NO_MEMORY;
  } catch (...) {
    result = KIM_OLD_WRITE_ERROR;
  }
  KimCloseFileStream(&stream, 1);
  return result;
}

}  // namespace

void KimWriteJpegICCProfile(j_compress_ptr cinfo, const BYTE* profile, uint32_t size) {
  if (!profile) return;
  if (size == 0) {
    size = KimIccProfileHeaderSize(profile);
  }
  const size_t count = (size + kIccChunkBytes - 1) / kIccChunkBytes;
  if (count == 0 || count > kMostIccChunks) return;
  for (size_t index = 0; index < count; ++index) {
    const size_t offset = index * kIccChunkBytes;
    const size_t piece = std::min<size_t>(kIccChunkBytes, size - offset);
    jpeg_write_m_header(cinfo, JPEG_APP0 + 2, static_cast<unsigned>(kIccChunkHeader + piece));
    for (const char letter : kKimJpegIccSignature) jpeg_write_m_byte(cinfo, letter);
    jpeg_write_m_byte(cinfo, 0);
    jpeg_write_m_byte(cinfo, static_cast<int>(index + 1));
    jpeg_write_m_byte(cinfo, static_cast<int>(count));
    for (size_t byte = 0; byte < piece; ++byte) jpeg_write_m_byte(cinfo, profile[offset + byte]);
  }
}

int32_t KimSaveJPEGToStream(tagSTREAMCB* stream, HIMAGE image, int quality, int greyscale, int optimise,
                            int progressive, int subsampling, KimProgressCallback progress, void* user) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!stream) return kKbaBadArgument;
    CompressorSettings settings;
    settings.quality = WriterQuality(quality);
    settings.grey = greyscale != 0;
    settings.optimise = optimise != 0;
    settings.progressive = progressive != 0;
    settings.subsampling = subsampling & 3;
    return SaveToStream(stream, image, settings, progress, user);
  });
}

int32_t KimSaveJPEGWithSettings(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo* settings,
                                KimProgressCallback progress, void* user) {
  if (!settings) return KimFinishStreamCodec(kKbaBadArgument);
  const int quality = static_cast<int>(std::clamp(settings->quality, 0.0, 1000.0));
  const bool grey = settings->mode == kGreyModeWhiteZero || settings->mode == kGreyModeBlackZero;
  return KimSaveJPEGToStream(stream, image, quality, grey, (settings->flags & kOptimiseHuffman) != 0,
                             (settings->flags & KIM_FORMATFLAG_PROGRESSIVE_JPEG) != 0,
                             static_cast<int>(settings->chroma_subsampling & 3), progress, user);
}

WORD KimSaveJPEGToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row) {
  if (!record || !path || !record->rowSource || record->width <= 0 || record->height <= 0) return KIM_OLD_WRITE_ERROR;
  KimOwnedFile file(KimFOpen(path, "wb"));
  if (!file) return KIM_OLD_CANNOT_OPEN;
  WORD result = SaveRecordToFile(*record, file.get(), per_row);
  if (std::fclose(file.release()) != 0 && result == KIM_OLD_OK) result = KIM_OLD_WRITE_ERROR;
  // A file that could not be completed is not left behind half written.
  if (result != KIM_OLD_OK) {
    std::remove(path);
    return result;
  }
  KluJournalNotifyChangeOrAddFileOrFolderA(path);
  return KIM_OLD_OK;
}
