// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding one TIFF directory into an image of the bitmap core: the target depth, the alpha
// mask of RGB directories, the palette, the choice of pixel reader with libtiff's RGBA
// rendering as the fallback, and flattening; and the further directories as pages.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "kba/formats/tiff_codec.h"
#include "kba/formats/tiff_stream.h"
#include "kba/imageops/transparency.h"
#include "kba/registry.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_png.h"

namespace {

// Pages at most this size behind a first directory written by the named program are its
// thumbnails, not pages.
constexpr uint32_t kThumbnailSide = 320;
constexpr char kThumbnailWriter[] = "Digital Photo Professional";

bool IsGreyOrPalette(uint16_t photometric) {
  return photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
         photometric == PHOTOMETRIC_PALETTE;
}

bool RenderedByLibrary(uint16_t photometric) {
  return photometric == PHOTOMETRIC_ITULAB || photometric == PHOTOMETRIC_LOGL || photometric == PHOTOMETRIC_LOGLUV;
}

int TargetDepth(TIFF* tiff, const TiffDirectory& d, const TiffDecodeOptions& options) {
  const int reported = TiffReportedBitsPerPixel(tiff, d);
  if (IsGreyOrPalette(d.photometric)) {
    if (d.bits == 1) return 1;
    const bool grey16 = options.firstPage && options.allow16 && d.bits == 16 && reported == 16 && !TIFFIsTiled(tiff) &&
                        d.photometric != PHOTOMETRIC_PALETTE;
    // Samples wider than 16 bits are reduced to their high byte as well.
    return grey16 ? 16 : 8;
  }
  if (!options.allow16 || d.bits <= 8 || reported < 48) return 24;
  const bool floating = d.sampleFormat == SAMPLEFORMAT_IEEEFP;
  if (d.photometric == PHOTOMETRIC_RGB && (reported == 48 || reported == 64 || floating)) return 48;
  if (d.photometric == PHOTOMETRIC_CIELAB && reported == 48) return 48;
  return 24;
}

// The mask depth of an RGB directory, 0 for none.
int MaskDepth(TIFF* tiff, const TiffDirectory& d, const TiffDecodeOptions& options, int depth) {
  if (d.photometric != PHOTOMETRIC_RGB || d.sampleFormat == SAMPLEFORMAT_IEEEFP) return 0;
  if (d.pixelBytes != 4 && d.pixelBytes != 8) return 0;
  if (options.firstPage) {
    uint16_t count = 0;
    uint16_t* types = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &count, &types);
    if (count != 1) return 0;
  }
  return options.allow16 && d.pixelBytes == 8 && depth == 48 ? 16 : 8;
}

bool UnspecifiedAlpha(TIFF* tiff) {
  uint16_t count = 0;
  uint16_t* types = nullptr;
  return TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &count, &types) && count == 1 && types &&
         types[0] == EXTRASAMPLE_UNSPECIFIED;
}

void InvertMask(HIMAGE mask) {
  BYTE* bits = KIMGetBits(mask);
  const int64_t bytes = static_cast<int64_t>(KIMGetScanBytes(mask)) * KIMHeight(mask);
  for (int64_t i = 0; i < bytes; ++i) bits[i] = static_cast<BYTE>(255 - bits[i]);
}

// Bytes that libtiff decodes for the directory: all its strips or tiles.
int64_t DecodedBytes(TIFF* tiff, const TiffDirectory& d) {
  if (TIFFIsTiled(tiff)) return static_cast<int64_t>(TIFFTileSize64(tiff)) * TIFFNumberOfTiles(tiff);
  const int64_t planes = d.planar == PLANARCONFIG_SEPARATE ? d.samples : 1;
  return d.scanline * d.height * planes;
}

// Refuses a page beyond the readers' size limit, counted at the depth the page is made in and
// at the bytes libtiff decodes for it, whichever is larger.
void RefuseOversized(TIFF* tiff, const TiffDirectory& d, int depth, const TiffDecodeOptions& options) {
  const int32_t verdict = KimCheckImageLimit(d.width, d.height, depth, options.fileBytes);
  if (verdict != kKbaOk) KimFail(verdict);
  const int32_t decoded = KimCheckPixelLimit(DecodedBytes(tiff, d), options.fileBytes);
  if (decoded != kKbaOk) KimFail(decoded);
}

HIMAGE CreateImage(const TiffDirectory& d, int depth, bool plain) {
  const HIMAGE image = KimCreateImageEx(static_cast<int>(d.width), static_cast<int>(d.height), depth, 1, plain || depth == 16);
  if (!image) KimFail(kKbaOutOfMemory);
  return image;
}

int32_t ReadPixels(TIFF* tiff, const TiffDirectory& d, HIMAGE image, HIMAGE mask, KimProgressCallback progress,
                   void* user, bool* drop_profile) {
  if (TIFFIsTiled(tiff)) {
    // A profile that served a CMYK or Lab conversion does not describe the RGB result.
    if (d.photometric == PHOTOMETRIC_SEPARATED || d.photometric == PHOTOMETRIC_CIELAB) *drop_profile = true;
    return TiffReadTiles(tiff, image, mask, progress, user);
  }
  if (d.photometric == PHOTOMETRIC_RGB) return TiffReadRGBStrips(tiff, image, mask, progress, user);
  if (d.photometric == PHOTOMETRIC_YCBCR) return TiffReadYCbCr(tiff, image, progress, user);
  const int32_t code = TiffReadStrips(tiff, image, progress, user);
  // As for tiles: a profile that served a CMYK or Lab conversion does not describe the result.
  if (KIMbpp(image) != 8) *drop_profile = true;
  return code;
}

HIMAGE RenderByLibrary(TIFF* tiff, int32_t failure) {
  HIMAGE rendered = 0;
  if (TiffReadRGBAFallback(tiff, &rendered) != kKbaOk) KimFail(failure);
  return rendered;
}

HIMAGE Finish(KimImageRef& image, KimImageRef& mask, const TiffDecodeOptions& options, bool invert) {
  if (mask) {
    if (invert) InvertMask(mask.Get());
    if (KIMSetImageTransparentEx(image.Get(), mask.Get())) mask.Detach();
  }
  if (KIMbpp(image.Get()) < 16) KIMFillDIBColorTable(image.Get());
  if (options.keepAlpha || !KIMGetImageTransparentImageEx(image.Get())) return image.Detach();
  const HIMAGE flat = FlattenImageTransparency(image.Get(), RGB(255, 255, 255));
  if (!flat) KimFail(kKbaOutOfMemory);
  return flat;
}

bool IsThumbnailOfWriter(TIFF* tiff, int directories) {
  if (directories != 2) return false;
  uint32_t width = 0;
  uint32_t height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  if (width > kThumbnailSide || height > kThumbnailSide) return false;
  const char* software = nullptr;
  const bool named = TIFFSetDirectory(tiff, 0) && TIFFGetField(tiff, TIFFTAG_SOFTWARE, &software) && software &&
                     strcasecmp(software, kThumbnailWriter) == 0;
  TIFFSetDirectory(tiff, 1);
  return named;
}

}  // namespace

int TiffReportedBitsPerPixel(TIFF* tiff, const TiffDirectory& d) {
  uint16_t given = 0;
  int bits = TiffBitsPerPixel(tiff);
  if (TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &given) && d.bits) bits = d.bits * d.samples;
  if (IsGreyOrPalette(d.photometric) && bits > 8 && bits != 16) bits = 8;
  if (IsGreyOrPalette(d.photometric) && d.samples > 1 && d.bits == 8) bits = 8;
  if (d.photometric == PHOTOMETRIC_SEPARATED) bits = 32;
  return bits;
}

HIMAGE TiffDecodeDirectory(TIFF* tiff, const TiffDecodeOptions& options, KimProgressCallback progress, void* user,
                           bool* drop_profile) {
  const TiffDirectory d = TiffCurrentDirectory(tiff);
  if (d.bits == 0) KimFail(kKbaNoImageData);
  const bool rendered = RenderedByLibrary(d.photometric);
  const int depth = rendered ? 24 : TargetDepth(tiff, d, options);
  // The library renders through a raster of 32 bits a pixel.
  RefuseOversized(tiff, d, rendered ? 32 : depth, options);
  if (rendered) return RenderByLibrary(tiff, kKbaFailed);
  if (d.photometric == PHOTOMETRIC_CFA) KimFail(kKbaUnsupported);
  if (TIFFIsTiled(tiff)) {
    uint32_t tile_width = 0;
    uint32_t tile_length = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tile_length);
    if (tile_width == 0 || tile_length == 0) KimFail(kKbaWrongFormat);
  }
  KimImageRef image(CreateImage(d, depth, options.plainMemory));
  const int mask_depth = MaskDepth(tiff, d, options, depth);
  KimImageRef mask(mask_depth ? CreateImage(d, mask_depth, options.plainMemory) : 0);
  if (mask_depth == 8) KimInitAlphaPalette(mask.Get());
  if (depth < 24) TiffSetupPalette(tiff, image.Get(), d.bits);
  const int32_t code = ReadPixels(tiff, d, image.Get(), mask.Get(), progress, user, drop_profile);
  if (code == kKbaCancelled) KimFail(code);
  if (code != kKbaOk) {
    KimImageRef rendering(RenderByLibrary(tiff, code));
    KimImageRef no_mask;
    return Finish(rendering, no_mask, options, false);
  }
  const bool invert = options.firstPage && mask && UnspecifiedAlpha(tiff) &&
                      KbaLoadRegBOOLW(L"Preferences", L"InvertUnspecifiedAlpha", 0, 0);
  return Finish(image, mask, options, invert);
}

namespace {

// Decodes directory `index` into its slot; false when the page failed.
bool LoadPage(TIFF* tiff, int index, int count, HIMAGE* slot, const TiffDecodeOptions& options,
              KimProgressCallback progress, void* user) {
  if (!TIFFSetDirectory(tiff, static_cast<tdir_t>(index))) return false;
  if (index == 1 && IsThumbnailOfWriter(tiff, count + 1)) return true;
  try {
    bool drop_profile = false;
    *slot = TiffDecodeDirectory(tiff, options, progress, user, &drop_profile);
  } catch (const KimCodecFailure&) {
    return false;
  }
  return true;
}

void DeletePages(HIMAGE* pages, int count) {
  for (int i = 0; i < count; ++i) {
    KIMDeleteImage(pages[i]);
    pages[i] = 0;
  }
}

}  // namespace

int32_t TiffLoadExtraPages(TIFF* tiff, HIMAGE* pages, int count, const TiffDecodeOptions& options,
                           KimProgressCallback progress, void* user) {
  if (!tiff || !pages) return kKbaBadArgument;
  int failed = 0;
  try {
    for (int index = 1; index <= count; ++index) {
      if (!LoadPage(tiff, index, count, &pages[index - 1], options, progress, user)) ++failed;
    }
  } catch (...) {
    DeletePages(pages, count);
    return kKbaCodecFailure;
  }
  if (failed == 0) return kKbaOk;
  DeletePages(pages, count);
  return kKbaFailed;
}
