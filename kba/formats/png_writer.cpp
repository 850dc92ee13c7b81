// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG stream writer: palette, grey and colour images of 8 or 16 bits a sample, with an
// alpha channel from the image's alpha mask, transparent palette indexes as a tRNS chunk, the
// resolution as pHYs, the profile the pixels are in as an iCCP chunk and the XMP packet as an
// iTXt chunk.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "kba/formats/png_codec.h"
#include "kba/formats/png_libpng.h"
#include "kba/formats/png_xmp.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/format_preparation.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_icm.h"
#include "kba/metadata/dib_layout.h"
#include "platform/win/debug_output.h"

namespace {

// How the image's rows become PNG rows.
struct WriteLayout {
  int colourType = -1;      // -1: the image's depth cannot be written
  int bitDepth = 8;
  int paletteEntries = 0;   // palette images
  int pixelBytes = 0;       // bytes of a pixel in the image's rows
  int colourBytes = 0;      // bytes of a pixel's colour in the PNG rows
  const BYTE* mask = nullptr;  // rows of the alpha mask that is written, or null
  int64_t maskStride = 0;
  int maskBytes = 0;        // bytes of a mask pixel: 1 or 2
  bool swap = false;        // 16-bit samples, stored little-endian
  bool dropFourthByte = false;

  bool palette() const { return colourType == PNG_COLOR_TYPE_PALETTE; }
  int alphaBytes() const { return mask ? bitDepth / 8 : 0; }
};

// The image's alpha mask when it has one of the image's size and 8 or 16 bits.
struct MaskView {
  const BYTE* bits = nullptr;
  int64_t stride = 0;
  int depth = 0;
};

MaskView AlphaMaskOf(HIMAGE image) {
  const HIMAGE mask = KIMGetImageTransparentImageEx(image);
  const int depth = KIMbpp(mask);
  const bool same_size = KIMWidth(mask) == KIMWidth(image) && KIMHeight(mask) == KIMHeight(image);
  if ((depth != 8 && depth != 16) || !same_size) return {};
  return MaskView{KIMGetBits(mask), KIMGetScanBytes(mask), depth};
}

void UseMask(WriteLayout& layout, const MaskView& mask, int colour_type) {
  layout.colourType = colour_type;
  layout.mask = mask.bits;
  layout.maskStride = mask.stride;
  layout.maskBytes = mask.depth / 8;
}

void SetPalette(WriteLayout& layout, int depth) {
  layout.colourType = PNG_COLOR_TYPE_PALETTE;
  layout.bitDepth = RoundToDibBitCount(static_cast<WORD>(depth));
  layout.paletteEntries = DibPaletteSize(static_cast<WORD>(depth));
}

WriteLayout ChooseLayout(HIMAGE image) {
  WriteLayout layout;
  const int depth = KIMbpp(image);
  const MaskView mask = AlphaMaskOf(image);
  layout.pixelBytes = std::max(depth / 8, 1);
  switch (depth) {
    case 1:
    case 4:
      SetPalette(layout, depth);
      break;
    case 8:
      if (KimSaveDepthCode(image) != kKimDepthGrey8) {
        SetPalette(layout, depth);
        break;
      }
      layout.colourType = PNG_COLOR_TYPE_GRAY;
      if (mask.depth == 8) UseMask(layout, mask, PNG_COLOR_TYPE_GRAY_ALPHA);
      break;
    case 16:
      layout.colourType = PNG_COLOR_TYPE_GRAY;
      layout.bitDepth = 16;
      if (mask.depth == 16) UseMask(layout, mask, PNG_COLOR_TYPE_GRAY_ALPHA);
      break;
    case 24:
    case 32:
      layout.colourType = PNG_COLOR_TYPE_RGB;
      layout.dropFourthByte = depth == 32;
      if (mask.bits) UseMask(layout, mask, PNG_COLOR_TYPE_RGB_ALPHA);
      break;
    case 48:
      layout.colourType = PNG_COLOR_TYPE_RGB;
      layout.bitDepth = 16;
      if (mask.depth == 16) UseMask(layout, mask, PNG_COLOR_TYPE_RGB_ALPHA);
      break;
    default:
      return WriteLayout{};
  }
  layout.swap = layout.bitDepth == 16;
  layout.colourBytes = layout.dropFourthByte ? 3 : layout.pixelBytes;
  return layout;
}

// 256 grey entries, the first ones overwritten by the image's colour table.
void BuildPalette(HIMAGE image, const WriteLayout& layout, png_color* palette) {
  for (int i = 0; i < 256; ++i) palette[i] = png_color{BYTE(i), BYTE(i), BYTE(i)};
  const RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  for (int i = 0; i < layout.paletteEntries; ++i) {
    palette[i] = png_color{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
  }
}

// One alpha value per palette entry up to the highest index that a palette-index key marks;
// 0 entries when there is none.
int TransparentIndexes(HIMAGE image, int entries, png_byte* alpha) {
  const KimImageLock object(image, kKimLockRead);
  if (!object) return 0;
  int count = 0;
  std::fill(alpha, alpha + entries, png_byte{255});
  for (int i = 0; i < object->color_key_count; ++i) {
    const tagKimTransparentKey& key = object->color_keys[i];
    const int index = key.blue & 0xFF;
    if (key.kind != 1 || index >= entries) continue;
    alpha[index] = 0;
    count = std::max(count, index + 1);
  }
  return count;
}

// Everything written before the rows; plain data, used inside a guarded step.
struct PngChunks {
  png_color palette[256];
  png_byte transparent[256];
  int transparentCount;
  png_uint_32 xPixelsPerMetre;
  png_uint_32 yPixelsPerMetre;
  png_text xmp;
  bool hasXmp;
  const BYTE* profile;  // the ICC profile the pixels are in, or null
  png_uint_32 profileSize;
};

// The image's profile when its colour-management state says the pixels are still in it;
// pixels converted on load carry none.
void CollectProfile(HIMAGE image, PngChunks& chunks) {
  if (KimICMGetImageColorspace(image) != KIM_ICM_EMBEDDED) return;
  int size = 0;
  const BYTE* profile = KimICMGetImageICCProfile(image, size);
  if (!profile || size <= 0) return;
  chunks.profile = profile;
  chunks.profileSize = static_cast<png_uint_32>(size);
}

constexpr const char* kProfileName = "ICC profile";

// Hands the profile to libpng for the chunk. It is written as it is, not replaced by the
// chunks of a standard space it may match.
void SetProfile(png_structp png, png_infop info, const PngChunks& chunks) {
  png_set_option(png, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
  png_set_iCCP(png, info, kProfileName, PNG_COMPRESSION_TYPE_BASE, chunks.profile, chunks.profileSize);
}

// Why libpng refuses the profile for the file's colour type and depth; empty when it takes
// it. libpng raises a refusal as an error, which would end the save, so a structure of its
// own is asked first, with its errors about the profile turned into collected warnings.
std::string ProfileRefusal(const WriteLayout& layout, const PngChunks& chunks) {
  PngStructs probe(PngStructs::Kind::kWrite);
  if (!probe.png() || !probe.CreateInfo()) return "there is no memory to check it";
  std::string reasons;
  bool taken = false;
  auto check = [&] {
    PngCollectWarnings(probe.png(), &reasons);
    png_set_benign_errors(probe.png(), 1);
    png_set_IHDR(probe.png(), probe.info(), 1, 1, layout.bitDepth, layout.colourType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    SetProfile(probe.png(), probe.info(), chunks);
    taken = png_get_valid(probe.png(), probe.info(), PNG_INFO_iCCP) != 0;
  };
  if (PngGuarded(probe.png(), check) && taken) return {};
  return reasons.empty() ? "libpng refuses it" : reasons;
}

// Leaves out a profile libpng refuses; the file is written without it and the debug output
// says why.
void CheckProfile(const WriteLayout& layout, PngChunks& chunks) {
  if (!chunks.profile) return;
  const std::string refusal = ProfileRefusal(layout, chunks);
  if (refusal.empty()) return;
  chunks.profile = nullptr;
  const std::string line = "PNG writer: the ICC profile is left out of the file: " + refusal + "\n";
  OutputDebugStringA(line.c_str());
}

void CollectResolution(HIMAGE image, PngChunks& chunks) {
  const KimImageLock object(image, kKimLockRead);
  if (!object || !(object->x_resolution > 0 && object->y_resolution > 0)) return;
  chunks.xPixelsPerMetre = static_cast<png_uint_32>(KimPixelsPerMetre(object->resolution_unit, object->x_resolution));
  chunks.yPixelsPerMetre = static_cast<png_uint_32>(KimPixelsPerMetre(object->resolution_unit, object->y_resolution));
}

void WriteHeaderChunks(png_structp png, png_infop info, HIMAGE image, const WriteLayout& layout, bool interlaced,
                       PngChunks& chunks) {
  png_set_IHDR(png, info, static_cast<png_uint_32>(KIMWidth(image)), static_cast<png_uint_32>(KIMHeight(image)),
               layout.bitDepth, layout.colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (layout.palette()) png_set_PLTE(png, info, chunks.palette, layout.paletteEntries);
  if (chunks.transparentCount > 0) png_set_tRNS(png, info, chunks.transparent, chunks.transparentCount, nullptr);
  if (chunks.xPixelsPerMetre > 0 && chunks.yPixelsPerMetre > 0) {
    png_set_pHYs(png, info, chunks.xPixelsPerMetre, chunks.yPixelsPerMetre, PNG_RESOLUTION_METER);
  }
  if (chunks.profile) SetProfile(png, info, chunks);
  if (chunks.hasXmp) png_set_text(png, info, &chunks.xmp, 1);
  png_write_info(png, info);
}

// The rows of one image written by libpng; plain data, used inside a guarded step.
struct RowWriting {
  png_structp png;
  const BYTE* bottom;
  int64_t stride;
  int height;
  int passes;
  const WriteLayout* layout;
  BYTE* work;  // one assembled row, when there is a mask
  int width;
  KimProgressCallback progress;
  void* user;
};

// Interleaves a row's colours with its mask values; a 16-bit mask gives its high byte to an
// 8-bit alpha channel.
void AssembleRow(const BYTE* pixels, const BYTE* mask, const RowWriting& writing) {
  const WriteLayout& layout = *writing.layout;
  const int alpha_bytes = layout.alphaBytes();
  BYTE* out = writing.work;
  for (int x = 0; x < writing.width; ++x) {
    std::memcpy(out, pixels + x * layout.pixelBytes, static_cast<size_t>(layout.colourBytes));
    out += layout.colourBytes;
    const BYTE* alpha = mask + x * layout.maskBytes;
    if (alpha_bytes == 2) std::memcpy(out, alpha, 2);
    else *out = alpha[layout.maskBytes - 1];
    out += alpha_bytes;
  }
}

void WriteRows(RowWriting& writing) {
  const WriteLayout& layout = *writing.layout;
  int reported = 0;
  for (int pass = 0; pass < writing.passes; ++pass) {
    for (int y = 0; y < writing.height; ++y) {
      const int64_t from_bottom = writing.height - 1 - y;
      png_bytep row = const_cast<png_bytep>(writing.bottom + from_bottom * writing.stride);
      if (layout.mask) {
        AssembleRow(row, layout.mask + from_bottom * layout.maskStride, writing);
        row = writing.work;
      }
      png_write_rows(writing.png, &row, 1);
      if (y % writing.passes == pass && writing.progress) writing.progress(reported++, writing.height, writing.user);
    }
  }
  png_write_end(writing.png, nullptr);
}

void SetRowTransformations(png_structp png, const WriteLayout& layout, int& passes, bool interlaced) {
  if ((layout.colourType & PNG_COLOR_MASK_COLOR) && !layout.palette()) png_set_bgr(png);
  if (layout.dropFourthByte && !layout.mask) png_set_filler(png, 0, PNG_FILLER_AFTER);
  passes = interlaced ? png_set_interlace_handling(png) : 1;
  if (layout.swap) png_set_swap(png);
}

std::vector<BYTE> WorkRow(const WriteLayout& layout, int width) {
  if (!layout.mask) return {};
  try {
    return std::vector<BYTE>(static_cast<size_t>(width) * (layout.bitDepth == 16 ? 8 : 4));
  } catch (const std::bad_alloc&) {
    KimFail(kKbaWriteError);
  }
}

int32_t WritePng(tagSTREAMCB& stream, HIMAGE image, bool interlaced, bool transparency, int level,
                 KimProgressCallback progress, void* user) {
  const WriteLayout layout = ChooseLayout(image);
  if (layout.colourType < 0) return kKbaBadArgument;
  PngChunks chunks{};
  if (layout.palette()) {
    BuildPalette(image, layout, chunks.palette);
    if (transparency) chunks.transparentCount = TransparentIndexes(image, layout.paletteEntries, chunks.transparent);
  }
  CollectResolution(image, chunks);
  CollectProfile(image, chunks);
  CheckProfile(layout, chunks);
  const std::string xmp = PngImageXmpPacket(image);
  chunks.hasXmp = !xmp.empty();
  if (chunks.hasXmp) chunks.xmp = PngXmpText(xmp);
  std::vector<BYTE> work = WorkRow(layout, KIMWidth(image));
  PngStructs structs(PngStructs::Kind::kWrite);
  if (!structs.png()) return kKbaCannotOpen;
  if (!structs.CreateInfo()) return kKbaWriteError;
  RowWriting writing{structs.png(), KIMGetBits(image), KIMGetScanBytes(image), KIMHeight(image), 1, &layout,
                     work.data(), KIMWidth(image), progress, user};
  auto write = [&] {
    PngWriteToStream(structs.png(), &stream);
    if (level >= 1 && level <= 9) png_set_compression_level(structs.png(), level);
    WriteHeaderChunks(structs.png(), structs.info(), image, layout, interlaced, chunks);
    SetRowTransformations(structs.png(), layout, writing.passes, interlaced);
    WriteRows(writing);
  };
  return PngGuarded(structs.png(), write) ? kKbaOk : kKbaWriteError;
}

}  // namespace

int32_t KimSavePNGToStream(tagSTREAMCB* stream, HIMAGE image, int interlaced, int transparency, int level,
                           KimProgressCallback progress, void* user) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!stream || !image || !KIMGetBits(image)) return kKbaBadArgument;
    PngRefreshImageMetadata(image);
    return WritePng(*stream, image, interlaced != 0, transparency != 0, level, progress, user);
  });
}

int32_t KimWritePNGToStream(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo* settings,
                            KimProgressCallback progress, void* user) {
  const bool interlaced = settings && (settings->flags & KIM_FORMATFLAG_INTERLACED_PNG);
  // Truncated to an integer; qualities far outside the levels give no level at all.
  const double quality = settings ? settings->quality : 0;
  const int level = quality >= 0 && quality < 100 ? static_cast<int>(quality) : 0;
  return KimSavePNGToStream(stream, image, interlaced ? 1 : 0, 1, level, progress, user);
}
