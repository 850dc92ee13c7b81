// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/jxr_container_writer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "kba/formats/jxr_container.h"
#include "kba/formats/jxr_library.h"
#include "kba/formats/jxr_pixel_formats.h"
#include "kba/imageops/grey_palette.h"
#include "kba/imageops/kim/colour_depth.h"
#include "kba/kim_sharpen.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim/xmp_record_access.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_icm.h"
#include "kba/kim_metadata.h"
#include "kba/kim_png.h"
#include "kba/kim_prepare.h"
#include "kba/kim_settings.h"
#include "kba/kim_transparency.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/debug_output.h"

namespace {

constexpr int64_t kPaddingBytes = 256;
constexpr int kDepthCode8BitGrey = 35;
constexpr int kDepthCode16Bit = 16;
// Images larger than this on a side get a preview of at most 160 x 120 pixels.
constexpr int kPreviewThreshold = 800;
constexpr int kPreviewWidth = 160;
constexpr int kPreviewHeight = 120;
constexpr int kPreviewQuantisation = 25;
// The preview fits into its box (the resize's fit rule) by supersampling.
constexpr uint32_t kFitIntoBox = 1;
constexpr uint32_t kPreviewResampling = 3;

// The alpha image that the JPEG XR block codes: 8 bits beside a 24-bit image, 16 beside a
// 48-bit one; 1-bit masks are left out.
KimImageRef AlphaToCode(HIMAGE image, JxrFlavour flavour) {
  const int depth = KIMbpp(image);
  if (flavour != JxrFlavour::kJpegXr || (depth != 24 && depth != 48)) return KimImageRef();
  const HIMAGE alpha = KIMGetImageTransparentImageEx(image);
  if (!alpha || (KIMbpp(alpha) != 8 && KIMbpp(alpha) != 16)) return KimImageRef();
  const int wanted = depth == 24 ? 8 : 16;
  if (KIMbpp(alpha) == wanted) return KimImageRef(KimCreateImageFrom(alpha));
  return KimImageRef(KimConvertColors(alpha, 0, wanted == 8 ? kDepthCode8BitGrey : kDepthCode16Bit, nullptr, 0));
}

// The pixel format, the rows handed to the encoder and the coded colour format.
struct Coding {
  uint8_t pixelFormat = kJxr24bppBGR;
  JxrRowLayout rows;
  JxrColour coded = JxrColour::kYuv444;
};

Coding CodingOf(HIMAGE image, bool alpha, int subsampling) {
  const int depth = KIMbpp(image);
  const int code = subsampling & 7;
  const JxrColour colour_coded = code == 0 ? JxrColour::kYuv420 : code == 1 ? JxrColour::kYuv422
                                 : code == 4 ? JxrColour::kGrey : JxrColour::kYuv444;
  switch (depth) {
    case 8: return {kJxr8bppGray, {JxrColour::kGrey, JxrDepth::k8, 8, false, false}, JxrColour::kGrey};
    case 16: return {kJxr16bppGray, {JxrColour::kGrey, JxrDepth::k16, 16, false, false}, JxrColour::kGrey};
    case 48:
      return alpha ? Coding{kJxr64bppRGBA, {JxrColour::kRgb, JxrDepth::k16, 64, true, true}, colour_coded}
                   : Coding{kJxr48bppRGB, {JxrColour::kRgb, JxrDepth::k16, 48, true, false}, colour_coded};
    default:
      return alpha ? Coding{kJxr32bppBGRA, {JxrColour::kRgb, JxrDepth::k8, 32, false, true}, colour_coded}
                   : Coding{kJxr24bppBGR, {JxrColour::kRgb, JxrDepth::k8, 24, false, false}, colour_coded};
  }
}

const BYTE* ScanLine(HIMAGE image, int64_t y_from_top) {
  return KIMGetBits(image) + (KIMHeight(image) - 1 - y_from_top) * static_cast<int64_t>(KIMGetScanBytes(image));
}

// One image row in the encoder's layout.
void FillRow(HIMAGE image, HIMAGE alpha, const JxrRowLayout& rows, int64_t y, uint8_t* target) {
  const int64_t width = KIMWidth(image);
  const BYTE* source = ScanLine(image, y);
  const BYTE* mask = alpha ? ScanLine(alpha, y) : nullptr;
  switch (rows.bitsPerPixel) {
    case 32:  // blue, green, red, alpha bytes
      for (int64_t x = 0; x < width; ++x) {
        std::memcpy(target + 4 * x, source + 3 * x, 3);
        target[4 * x + 3] = mask[x];
      }
      return;
    case 48:  // red, green, blue words from blue, green, red
    case 64:
      for (int64_t x = 0; x < width; ++x) {
        uint8_t* out = target + x * (rows.bitsPerPixel / 8);
        const BYTE* in = source + 6 * x;
        for (int c = 0; c < 3; ++c) std::memcpy(out + 2 * c, in + 2 * (2 - c), 2);
        if (mask) std::memcpy(out + 6, mask + 2 * x, 2);
      }
      return;
    default: std::memcpy(target, source, static_cast<size_t>(width * rows.bitsPerPixel / 8)); return;
  }
}

// Codes the image (and its alpha image) into a codestream in memory.
int32_t Encode(HIMAGE image, HIMAGE alpha, const Coding& coding, const JxrBlockSettings& settings,
               std::vector<uint8_t>& codestream) {
  JxrEncodeSettings encode;
  encode.width = KIMWidth(image);
  encode.height = KIMHeight(image);
  encode.rows = coding.rows;
  encode.coded = coding.coded;
  encode.quantisation = settings.quantisation;
  encode.frequencyOrder = settings.frequencyOrder;
  const int depth = KIMbpp(image);
  encode.wideArithmetic = settings.flavour == JxrFlavour::kJpegXr || depth == 16 || depth == 48;
  const bool grey = depth <= 16;
  const auto source = [&](int64_t first, int64_t count, uint8_t* rows, int64_t stride) {
    // HD Photo reports before each group of grey rows and before every other group of colour rows.
    if (settings.flavour == JxrFlavour::kHdPhoto && (grey || first % 32 == 0) &&
        KimProgressStops(settings.progress, static_cast<int>(first), static_cast<int>(encode.height), settings.user)) {
      return false;
    }
    for (int64_t i = 0; i < count; ++i) FillRow(image, alpha, coding.rows, first + i, rows + i * stride);
    return true;
  };
  const int code = JxrEncodeRows(encode, source, codestream);
  if (code == kKbaCancelled) return kKbaCancelled;
  return code < 0 || codestream.empty() ? kKbaFailed : kKbaOk;
}

// An entry of the directory being written.
struct Entry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint32_t value;
};

void PutEntry(uint8_t* at, const Entry& entry) { JxrStoreEntry(at, entry.tag, entry.type, entry.count, entry.value); }

uint32_t FloatBits(double value) { return std::bit_cast<uint32_t>(static_cast<float>(value)); }

// A metadata block of the area before the codestream.
struct Block {
  std::vector<uint8_t> bytes;
  uint32_t offset = 0;
};

// Make or Model of the image's EXIF data: the value itself, or its data beyond 4 bytes.
struct CopiedEntry {
  const ExifEntry* entry = nullptr;
  Block data;
};

uint32_t LeftAligned(const std::vector<BYTE>& data) {
  uint8_t value[4] = {};
  std::memcpy(value, data.data(), std::min<size_t>(data.size(), 4));
  return LoadLE32(value);
}


// The metadata of the area before the codestream, each block at its place from the block's
// start p on, and the end of that area.
struct Metadata {
  Block exif, xmp, icc;
  CopiedEntry make, model;
  int64_t end = 0;

  std::array<Block*, 5> Blocks() { return {&exif, &xmp, &icc, &make.data, &model.data}; }
};

// EXIF sub-directory, XMP packet, profile, Make and Model of the image, placed after the
// block's 20-byte head.
Metadata CollectMetadata(HIMAGE image, int64_t p) {
  Metadata metadata;
  if (CExifData* exif_data = KbaExifGetDataPtr(image)) {
    KimExifCompleteFromInfo(image);
    // The container is little-endian, whatever order the EXIF block came in.
    CExifData little_endian(*exif_data);
    little_endian.main().SetByteOrder(false);
    little_endian.SerializeExifIFD(metadata.exif.bytes, static_cast<uint32_t>(p + 20));
    metadata.make.entry = exif_data->main().Find(kJxrTagMake);
    metadata.model.entry = exif_data->main().Find(kJxrTagModel);
  }
  if (KimXMPData* packet = KimGetImageXMPData(image)) {
    packet->Parse();
    packet->Serialize(metadata.xmp.bytes, kJxrXmpLimit);
  }
  int icc_size = 0;
  if (const BYTE* profile = KimICMGetImageICCProfile(image, icc_size); profile && icc_size > 0) {
    metadata.icc.bytes.assign(profile, profile + icc_size);
  }
  for (CopiedEntry* copied : {&metadata.make, &metadata.model}) {
    if (copied->entry && copied->entry->data.size() > 4) copied->data.bytes = copied->entry->data;
  }
  int64_t area = 20;
  for (Block* block : metadata.Blocks()) {
    block->offset = static_cast<uint32_t>(p + area);
    area += JxrEven(static_cast<int64_t>(block->bytes.size()));
  }
  metadata.end = area;
  return metadata;
}

uint32_t U32(int64_t value) { return static_cast<uint32_t>(value); }

// The directory entries in the flavour's order, then those of the metadata and the padding.
std::vector<Entry> DirectoryEntries(HIMAGE image, const JxrBlockSettings& settings, int64_t p, const Metadata& metadata,
                                    int64_t length) {
  double x_dpi = 0;
  double y_dpi = 0;
  KimGetImageResolution(image, x_dpi, y_dpi);
  if (x_dpi <= 0 || y_dpi <= 0) x_dpi = y_dpi = 96;
  const int64_t m = metadata.end;
  const Entry format{kJxrTagPixelFormat, kJxrTypeByte, 16, U32(p + 4)};
  const Entry transformation{kJxrTagTransformation, kJxrTypeLong, 1, 0};
  const Entry uncompressed{kJxrTagUncompressed, kJxrTypeLong, 1, 0};
  const Entry width{kJxrTagImageWidth, kJxrTypeLong, 1, U32(KIMWidth(image))};
  const Entry height{kJxrTagImageHeight, kJxrTypeLong, 1, U32(KIMHeight(image))};
  const Entry x_resolution{kJxrTagWidthResolution, kJxrTypeFloat, 1, FloatBits(x_dpi)};
  const Entry y_resolution{kJxrTagHeightResolution, kJxrTypeFloat, 1, FloatBits(y_dpi)};
  const Entry offset{kJxrTagImageOffset, kJxrTypeLong, 1, U32(p + m + kPaddingBytes)};
  const Entry count{kJxrTagImageByteCount, kJxrTypeLong, 1, U32(length)};
  std::vector<Entry> entries =
      settings.flavour == JxrFlavour::kJpegXr
          ? std::vector<Entry>{format, transformation, uncompressed, width, height, x_resolution, y_resolution, offset,
                               count}
          : std::vector<Entry>{format, width, height, x_resolution, y_resolution, offset, count, uncompressed,
                               transformation};
  if (settings.imageType >= 0) entries.push_back({kJxrTagImageType, kJxrTypeLong, 1, U32(settings.imageType)});
  const Block& xmp = metadata.xmp;
  const Block& icc = metadata.icc;
  if (!xmp.bytes.empty()) entries.push_back({kJxrTagXmp, kJxrTypeByte, U32(xmp.bytes.size()), xmp.offset});
  if (!icc.bytes.empty()) entries.push_back({kJxrTagIcc, kJxrTypeUndefined, U32(icc.bytes.size()), icc.offset});
  if (!metadata.exif.bytes.empty()) entries.push_back({kJxrTagExif, kJxrTypeLong, 1, U32(p + 20)});
  for (const CopiedEntry* copied : {&metadata.make, &metadata.model}) {
    if (!copied->entry) continue;
    const ExifEntry& e = *copied->entry;
    const uint32_t value = copied->data.bytes.empty() ? LeftAligned(e.data) : copied->data.offset;
    entries.push_back({e.tag, e.type, e.count, value});
  }
  entries.push_back({kJxrTagPadding, kJxrTypeUndefined, U32(kPaddingBytes), U32(p + m)});
  return entries;
}

}  // namespace

bool JxrWritable(HIMAGE image, bool grey_allowed) {
  const int depth = KIMbpp(image);
  return depth == 16 || depth == 24 || depth == 48 || (depth == 8 && grey_allowed && KimIsGrey8(image));
}

int32_t JxrWriteBlock(CodecStream& stream, int64_t container_start, HIMAGE image, const JxrBlockSettings& settings) {
  if (!image || !JxrWritable(image, settings.greyAllowed)) return kKbaBadArgument;
  const int64_t p = stream.Tell() - container_start;
  if (p < 0) return kKbaWriteError;
  Metadata metadata = CollectMetadata(image, p);
  const int64_t m = metadata.end;

  KimImageRef alpha = AlphaToCode(image, settings.flavour);
  const Coding coding = CodingOf(image, static_cast<bool>(alpha), settings.subsampling);
  std::vector<uint8_t> codestream;
  if (const int32_t code = Encode(image, alpha.Get(), coding, settings, codestream); code != kKbaOk) return code;
  const auto length = static_cast<int64_t>(codestream.size());
  const std::vector<Entry> entries = DirectoryEntries(image, settings, p, metadata, length);

  // The block: directory offset, identifier, metadata, padding, codestream, directory.
  const int64_t directory = m + kPaddingBytes + JxrEven(length);
  std::vector<uint8_t> bytes(static_cast<size_t>(directory + 2 + 12 * static_cast<int64_t>(entries.size())), 0);
  StoreLE32(bytes.data(), U32(p + directory));
  std::memcpy(bytes.data() + 4, kJxrPixelFormatPrefix, sizeof kJxrPixelFormatPrefix);
  bytes[19] = coding.pixelFormat;
  for (const Block* block : metadata.Blocks()) {
    std::copy(block->bytes.begin(), block->bytes.end(), bytes.begin() + (block->offset - p));
  }
  std::copy(codestream.begin(), codestream.end(), bytes.begin() + m + kPaddingBytes);
  StoreLE16(bytes.data() + directory, static_cast<uint16_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) PutEntry(bytes.data() + directory + 2 + 12 * i, entries[i]);
  stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  return kKbaOk;
}

namespace {

// The preview of an image wider or taller than 800 pixels: at most 160 x 120, composed onto
// white for JPEG XR, in sRGB, without profile and EXIF data, sharpened when much smaller.
KimImageRef MakePreview(HIMAGE image, JxrFlavour flavour) {
  KimImageRef flattened;
  HIMAGE source = image;
  const HIMAGE alpha = KIMGetImageTransparentImageEx(image);
  if (flavour == JxrFlavour::kJpegXr && alpha && KIMbpp(alpha) >= 8) {
    flattened.Reset(FlattenImageTransparency(image, 0xFFFFFF));
    if (flattened) source = flattened.Get();
  }
  const int width = KIMWidth(source);
  const int height = KIMHeight(source);
  if (width <= kPreviewThreshold && height <= kPreviewThreshold) return KimImageRef();
  uint32_t preview_width = kPreviewWidth;
  uint32_t preview_height = kPreviewHeight;
  if (!KimConvertResize(source, 0, preview_width, preview_height, kFitIntoBox, kPreviewResampling, 0, 0)) {
    return KimImageRef();
  }
  KimImageRef preview(KIMCreateImageFast(static_cast<int>(preview_width), static_cast<int>(preview_height),
                                         static_cast<WORD>(KIMbpp(source) > 24 ? 48 : 24), 0, nullptr));
  if (!preview ||
      !KimConvertResize(source, preview.Get(), preview_width, preview_height, kFitIntoBox, kPreviewResampling, 0, 0)) {
    return KimImageRef();
  }
  // The resize carries the source's profile and metadata over: the preview keeps neither.
  KimICMConvertImageToSpace(preview.Get(), KIM_ICM_TARGET_SRGB);
  KimDeleteImageICCProfile(preview.Get());
  KimDropExifAndSpecialData(preview.Get(), 0);
  const double s = std::min(static_cast<double>(preview_width) / width, static_cast<double>(preview_height) / height);
  const double h = 1.5 * s * s;
  if (h < 0.75) KimAIPSharpen(preview.Get(), 1.5 - 2 * h, 0, 0, nullptr, nullptr);
  return KimImageRef(preview.Detach());
}

}  // namespace

int32_t JxrSaveContainer(tagSTREAMCB* stream, HIMAGE image, int quality, bool grey_allowed, bool frequency_order,
                         int subsampling, KimProgressCallback progress, void* user, JxrFlavour flavour) {
  const std::clock_t started = std::clock();
  return KimRunStreamCodec([&]() -> int32_t {
    if (!stream || !image || !JxrWritable(image, grey_allowed)) return kKbaBadArgument;
    CodecStream output(*stream);
    const int64_t start = output.Tell();
    if (start < 0) return kKbaWriteError;
    output.Write(kJxrHeader, sizeof kJxrHeader);
    KimImageRef preview = MakePreview(image, flavour);
    if (const CExifData* exif = KbaExifGetDataPtr(image); exif && !exif->GetThumbnailWanted()) preview.Reset();
    if (quality < 1 || quality > 100) quality = KimGetDefaultJpegQuality();
    JxrBlockSettings main;
    main.flavour = flavour;
    main.imageType = preview ? 0 : -1;
    main.subsampling = subsampling;
    main.quantisation = std::max(1, 101 - quality);
    main.greyAllowed = grey_allowed;
    main.frequencyOrder = frequency_order;
    main.progress = progress;
    main.user = user;
    int32_t result = JxrWriteBlock(output, start, image, main);
    if (result == kKbaOk) {
      if (preview) {
        JxrBlockSettings small;
        small.flavour = flavour;
        small.imageType = 1;
        small.subsampling = 0;
        small.quantisation = kPreviewQuantisation;
        small.greyAllowed = grey_allowed;
        result = JxrWriteBlock(output, start, preview.Get(), small);
      }
      const uint8_t end[4] = {};
      output.Write(end, sizeof end);
    }
    if (flavour == JxrFlavour::kJpegXr) {
      char text[48];
      std::snprintf(text, sizeof text, "jxrwrite:%ld\n", static_cast<long>(std::clock() - started));
      OutputDebugStringA(text);
    }
    return result;
  });
}
