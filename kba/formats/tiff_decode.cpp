// SPDX-License-Identifier: GPL-3.0-or-later
// The TIFF strip and tile readers. Interleaved rows go through one row converter each; rows
// of separate planes are first gathered into four slots per pixel and then written by the
// photometric interpretation. CMYK and CIE Lab samples, in strips or tiles, are gathered four
// bytes a pixel and converted by the colour layer.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/tiff_decode.h"
#include "kba/formats/tiff_predicted_rows.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/kim_settings.h"

namespace {

constexpr int kRgbProgressStep = 64;
// Bits a pixel of the buffers handed to the colour layer: C, M, Y, K or 8-bit Lab in 32, 16-bit
// Lab in 64.
constexpr int kColourLayerCarrier = 32;
constexpr int kWideLabCarrier = 64;

// Rows of an image (or mask) counted from the top; null rows for no image.
class ImageRows {
 public:
  explicit ImageRows(HIMAGE image)
      : bits_(image ? KIMGetBits(image) : nullptr), stride_(image ? KIMGetScanBytes(image) : 0),
        height_(image ? KIMHeight(image) : 0), depth_(image ? KIMbpp(image) : 0) {}
  // Rows of a caller's buffer, bottom row first as in an image.
  ImageRows(uint8_t* bits, int64_t stride, int64_t height, int depth)
      : bits_(bits), stride_(stride), height_(height), depth_(depth) {}

  uint8_t* FromTop(int64_t y) const { return bits_ ? bits_ + (height_ - 1 - y) * stride_ : nullptr; }
  int64_t stride() const { return stride_; }
  int depth() const { return depth_; }

 private:
  uint8_t* bits_;
  int64_t stride_;
  int64_t height_;
  int depth_;
};

std::vector<uint8_t> Buffer(int64_t size) {
  if (size <= 0 || size > kKimMaxPixelBytes) KimFail(kKbaNoImageData);
  return std::vector<uint8_t>(static_cast<size_t>(size), 0);
}

bool IsFloat(const TiffDirectory& directory) { return directory.sampleFormat == SAMPLEFORMAT_IEEEFP; }
bool IsGrey(uint16_t photometric) {
  return photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK ||
         photometric == PHOTOMETRIC_PALETTE;
}

// The converter for interleaved rows of `photometric` into the image and mask depths, or null
// when the rows do not hold what the converter reads.
TiffRowConverter ChooseConverter(const TiffDirectory& d, uint16_t photometric, int depth, int mask_depth) {
  const int bytes = d.pixelBytes;
  if (depth == kColourLayerCarrier || depth == kWideLabCarrier) {
    // The carriers of CMYK and Lab samples on their way to the colour layer.
    if (photometric == PHOTOMETRIC_SEPARATED && depth == kColourLayerCarrier && (d.bits == 8 || d.bits == 16)) {
      return bytes < d.bits / 2 ? nullptr : &TiffRowCMYKToQuads;
    }
    if (photometric != PHOTOMETRIC_CIELAB || d.bits != (depth == kWideLabCarrier ? 16 : 8)) return nullptr;
    return bytes < 3 * d.bits / 8 ? nullptr : &TiffRowLabToTriplets;
  }
  if (IsGrey(photometric)) {
    if (depth == 16) return bytes == 2 ? &TiffRowGrey16Copy : nullptr;
    // Below two bytes a pixel, only whole-byte and packed 1-, 2- and 4-bit samples can be read;
    // a 1-bit image takes packed 1-bit samples alone.
    const bool packed = (d.bits == 1 || d.bits == 2 || d.bits == 4 || d.bits == 8) && d.samples == 1;
    if (bytes < 2 && !packed) return nullptr;
    if (depth == 1 && (d.bits != 1 || bytes >= 2)) return nullptr;
    return &TiffRowToGrey8;
  }
  if (photometric == PHOTOMETRIC_RGB) {
    if (IsFloat(d)) return depth == 48 ? &TiffRowFloatToBGR16 : &TiffRowFloatToBGR8;
    if (d.bits != 8 && d.bits != 16) return nullptr;
    if (depth == 48) {
      if (d.bits != 16) return nullptr;
      if (mask_depth) return bytes < 8 ? nullptr : mask_depth == 16 ? &TiffRowRGBAToBGR16A16 : &TiffRowRGBAToBGR16A8;
      return bytes < 6 ? nullptr : &TiffRowRGBToBGR16;
    }
    if (mask_depth) return bytes < (d.bits == 16 ? 8 : 4) ? nullptr : &TiffRowRGBAToBGR8;
    return bytes < (d.bits == 16 ? 6 : 3) ? nullptr : &TiffRowRGBToBGR8;
  }
  if (d.bits != 8) return nullptr;
  if (photometric == PHOTOMETRIC_YCBCR) return bytes < 3 ? nullptr : &TiffRowYCbCrToBGR8;
  return nullptr;
}

// Rows per strip: RowsPerStrip limited to what the strip holds, 0 meaning the whole image.
int64_t RowsPerStrip(TIFF* tiff, const TiffDirectory& d, int64_t strip_size) {
  uint32_t rows = 0;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
  int64_t limited = std::min<int64_t>(rows, strip_size / std::max<int64_t>(d.scanline, 1));
  if (limited <= 0) limited = d.height;
  return limited;
}

// The walk over the strips of interleaved data, converting every row with one converter.
struct StripWalk {
  TIFF* tiff;
  const TiffDirectory& d;
  TiffRowConverter convert;
  const ImageRows& image;
  const ImageRows& mask;
  KimProgressCallback progress;
  void* user;
  int progressStep;
  bool differences;  // the strips hold the horizontal predictor's differences, which `convert` leaves
};

int32_t WalkStrips(const StripWalk& walk) {
  const TiffDirectory& d = walk.d;
  const int64_t strip_size = TIFFStripSize(walk.tiff);
  const uint32_t strips = TIFFNumberOfStrips(walk.tiff);
  if (d.width == 0 || d.height == 0 || strips == 0 || strip_size <= 0 || d.scanline <= 0) return kKbaNoImageData;
  std::vector<uint8_t> buffer = Buffer(strip_size);
  const int64_t per_strip = RowsPerStrip(walk.tiff, d, strip_size);
  const int64_t copy = std::min(d.scanline, walk.image.stride());
  int64_t y = 0;
  bool decoded = false;
  for (uint32_t strip = 0; strip < strips && y < d.height; ++strip) {
    const bool ok = TIFFReadEncodedStrip(walk.tiff, strip, buffer.data(), static_cast<tmsize_t>(strip_size)) >= 0;
    if (!ok && !decoded) continue;
    decoded = true;
    // A strip that failed goes unsummed, as libtiff leaves it when it sums; what its decoder did
    // not write still holds the differences of the strip before.
    const TiffRowConverter convert = ok && walk.differences ? &TiffRowSumRgbDifferencesToBGR8 : walk.convert;
    const int64_t rows = std::min<int64_t>(per_strip, d.height - y);
    for (int64_t r = 0; r < rows; ++r, ++y) {
      convert(TiffRow{buffer.data() + r * d.scanline, walk.image.FromTop(y), walk.mask.FromTop(y), d.width,
                           d.pixelBytes, d.bits, copy, d.highByte});
      if (y % walk.progressStep == 0 && KimProgressStops(walk.progress, static_cast<int>(y), static_cast<int>(d.height), walk.user)) {
        return kKbaCancelled;
      }
    }
  }
  return decoded ? kKbaOk : kKbaUnsupported;
}

int32_t ReadInterleaved(TIFF* tiff, const TiffDirectory& d, uint16_t photometric, const ImageRows& rows,
                        const ImageRows& mask_rows, KimProgressCallback progress, void* user, int progress_step) {
  const TiffRowConverter convert = ChooseConverter(d, photometric, rows.depth(), mask_rows.depth());
  if (!convert) return kKbaUnsupported;
  const TiffPredictorTakenOver predictor(tiff, convert == &TiffRowRGBToBGR8 && d.bits == 8 && d.pixelBytes == 3);
  return WalkStrips(StripWalk{tiff, d, convert, rows, mask_rows, progress, user, progress_step, predictor.active()});
}

// ---- Separate planes ----------------------------------------------------------------------------

// Rows of up to four planes gathered into four slots a pixel: bytes, or 16-bit values for
// 48-bit images.
class PlaneGather {
 public:
  PlaneGather(const TiffDirectory& d, bool wide) : d_(d), wide_(wide), slots_(static_cast<size_t>(d.width) * 4, 0) {}

  // Fills slot `plane` of every pixel from one plane row.
  void Gather(int plane, const uint8_t* row) {
    if (IsFloat(d_)) return GatherFloat(plane, row);
    if (wide_) {
      for (int64_t x = 0; x < d_.width; ++x) slots_[4 * x + plane] = LoadLE16(row + 2 * x);
      return;
    }
    if (d_.bits == 16) {
      for (int64_t x = 0; x < d_.width; ++x) slots_[4 * x + plane] = row[2 * x + 1];
      return;
    }
    if (d_.bits == 8) {
      for (int64_t x = 0; x < d_.width; ++x) slots_[4 * x + plane] = row[x];
      return;
    }
    unpacked_.resize(static_cast<size_t>(d_.width));
    TiffUnpackSamples(row, unpacked_.data(), d_.width, d_.bits, 1);
    const unsigned largest = (1u << d_.bits) - 1;
    for (int64_t x = 0; x < d_.width; ++x) slots_[4 * x + plane] = static_cast<uint16_t>(unpacked_[x] * 255 / largest);
  }

  uint16_t Slot(int64_t x, int plane) const { return slots_[4 * x + plane]; }

 private:
  void GatherFloat(int plane, const uint8_t* row) {
    const double scale = wide_ ? 65535.0 : 255.0;
    const int bytes = d_.bits / 8;
    for (int64_t x = 0; x < d_.width; ++x) {
      slots_[4 * x + plane] = static_cast<uint16_t>(TiffScaleFloat(TiffFloatSample(row + x * bytes, d_.bits), scale));
    }
  }

  const TiffDirectory& d_;
  bool wide_;
  std::vector<uint16_t> slots_;
  std::vector<uint8_t> unpacked_;  // one plane row of samples below 8 bits, spread to bytes
};

bool PlanesUsable(const TiffDirectory& d, bool wide) {
  if (d.samples != 3 && d.samples != 4) return false;
  if (IsFloat(d)) return d.bits == 32 || d.bits == 24 || d.bits == 16;
  if (wide) return d.bits == 16;
  return d.bits >= 1 && d.bits <= 16 && (d.bits <= 8 || d.bits == 16);
}

// Writes one gathered row into the image by the photometric interpretation.
bool IsCarrier(int depth) { return depth == kColourLayerCarrier || depth == kWideLabCarrier; }

// One gathered row for the colour layer: C, M, Y, K quads, or Lab triplets in its encoding.
void WriteCarrierRow(const PlaneGather& gather, uint16_t photometric, const TiffDirectory& d, uint8_t* target,
                     int depth) {
  const bool lab = photometric == PHOTOMETRIC_CIELAB;
  const int channels = lab ? 3 : 4;
  for (int64_t x = 0; x < d.width; ++x) {
    for (int c = 0; c < channels; ++c) {
      const uint16_t value = c < d.samples ? gather.Slot(x, c) : 0;
      if (depth == kWideLabCarrier) {
        StoreLE16(target + 6 * x + 2 * c, TiffLabSampleForColourLayer(c, value, 16));
        continue;
      }
      target[channels * x + c] = static_cast<uint8_t>(lab ? TiffLabSampleForColourLayer(c, value, 8) : value);
    }
  }
}

void WritePlaneRow(const PlaneGather& gather, uint16_t photometric, const TiffDirectory& d, uint8_t* target,
                   uint8_t* mask, int mask_depth, int depth) {
  if (IsCarrier(depth)) return WriteCarrierRow(gather, photometric, d, target, depth);
  const bool wide = depth == 48;
  for (int64_t x = 0; x < d.width; ++x) {
    for (int c = 0; c < 3; ++c) {
      const uint16_t value = gather.Slot(x, 2 - c);
      if (wide) std::memcpy(target + 6 * x + 2 * c, &value, 2);
      else target[3 * x + c] = static_cast<uint8_t>(value);
    }
    if (!mask || d.samples != 4) continue;
    const uint16_t alpha = gather.Slot(x, 3);
    if (mask_depth == 16) std::memcpy(mask + 2 * x, &alpha, 2);
    else mask[x] = static_cast<uint8_t>(wide ? alpha >> 8 : alpha);
  }
}

int32_t ReadPlanes(TIFF* tiff, const TiffDirectory& d, uint16_t photometric, const ImageRows& rows,
                   const ImageRows& mask_rows, KimProgressCallback progress, void* user) {
  // 48-bit images and 16-bit Lab for the colour layer gather whole 16-bit samples.
  const bool wide = rows.depth() == 48 || rows.depth() == kWideLabCarrier;
  if (rows.depth() < 24 || !PlanesUsable(d, wide)) return kKbaUnsupported;
  if (IsCarrier(rows.depth()) && d.bits != 8 && d.bits != 16) return kKbaUnsupported;
  if (!IsCarrier(rows.depth()) && photometric != PHOTOMETRIC_RGB && photometric != PHOTOMETRIC_YCBCR) {
    return kKbaUnsupported;
  }
  const int64_t strip_size = TIFFStripSize(tiff);
  const uint32_t strips = TIFFNumberOfStrips(tiff);
  const uint32_t per_plane = strips / d.samples;
  if (d.width == 0 || d.height == 0 || per_plane == 0 || strip_size <= 0 || d.scanline <= 0) return kKbaNoImageData;
  const int planes = std::min<int>(d.samples, 4);
  std::vector<std::vector<uint8_t>> buffers;
  for (int k = 0; k < planes; ++k) buffers.push_back(Buffer(strip_size));
  PlaneGather gather(d, wide);
  const int64_t per_strip = RowsPerStrip(tiff, d, strip_size);
  int64_t y = 0;
  for (uint32_t strip = 0; strip < per_plane && y < d.height; ++strip) {
    for (int k = 0; k < planes; ++k) {
      if (TIFFReadEncodedStrip(tiff, strip + k * per_plane, buffers[k].data(), static_cast<tmsize_t>(strip_size)) < 0) {
        return kKbaNoImageData;
      }
    }
    const int64_t count = std::min<int64_t>(per_strip, d.height - y);
    for (int64_t r = 0; r < count; ++r, ++y) {
      for (int k = 0; k < planes; ++k) gather.Gather(k, buffers[k].data() + r * d.scanline);
      WritePlaneRow(gather, photometric, d, rows.FromTop(y), mask_rows.FromTop(y), mask_rows.depth(), rows.depth());
      if (KimProgressStops(progress, static_cast<int>(y), static_cast<int>(d.height), user)) return kKbaCancelled;
    }
  }
  return kKbaOk;
}

// ---- Tiles --------------------------------------------------------------------------------------

// True when the tile rows may be converted for YCbCr: JPEG data decoded to RGB, or samples
// without subsampling.
bool PrepareTiledYCbCr(TIFF* tiff, const TiffDirectory& d, uint16_t& photometric) {
  if (d.compression == COMPRESSION_JPEG) {
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    photometric = PHOTOMETRIC_RGB;
    return true;
  }
  uint16_t horizontal = 2;
  uint16_t vertical = 2;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_YCBCRSUBSAMPLING, &horizontal, &vertical);
  return d.compression != COMPRESSION_OJPEG && horizontal == 1 && vertical == 1;
}

int32_t ReadTileGrid(TIFF* tiff, const TiffDirectory& d, TiffRowConverter convert, const ImageRows& rows,
                     const ImageRows& mask_rows, KimProgressCallback progress, void* user) {
  uint32_t tile_width = 0;
  uint32_t tile_length = 0;
  TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tile_width);
  TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tile_length);
  const int64_t tile_size = TIFFTileSize(tiff);
  const int64_t tile_row = TIFFTileRowSize(tiff);
  if (tile_width == 0 || tile_length == 0 || tile_row <= 0 || d.width == 0 || d.height == 0) return kKbaNoImageData;
  if (rows.depth() == 1 && tile_width % 8 != 0) return kKbaUnsupported;
  const int pixel_bytes = static_cast<int>(tile_row / tile_width);
  // Lab triplets for the colour layer lie packed, three samples a pixel, from the row's start.
  const int target_bits = convert == &TiffRowLabToTriplets ? rows.depth() * 3 / 4 : rows.depth();
  std::vector<uint8_t> buffer = Buffer(tile_size);
  bool decoded = false;
  for (uint32_t y = 0; y < d.height; y += tile_length) {
    for (uint32_t x = 0; x < d.width; x += tile_width) {
      const uint32_t tile = TIFFComputeTile(tiff, x, y, 0, 0);
      if (TIFFReadEncodedTile(tiff, tile, buffer.data(), static_cast<tmsize_t>(tile_size)) < 0) continue;
      decoded = true;
      const int64_t pixels = std::min<int64_t>(tile_width, d.width - x);
      const int64_t offset = x * target_bits / 8;
      const int64_t copy = std::min({(pixels * d.bits * d.samples + 7) / 8, tile_row, rows.stride() - offset});
      const int64_t mask_offset = x * mask_rows.depth() / 8;
      const int64_t count = std::min<int64_t>(tile_length, d.height - y);
      for (int64_t r = 0; r < count; ++r) {
        uint8_t* mask = mask_rows.FromTop(y + r);
        convert(TiffRow{buffer.data() + r * tile_row, rows.FromTop(y + r) + offset, mask ? mask + mask_offset : nullptr,
                        pixels, pixel_bytes, d.bits, copy, d.highByte});
      }
    }
    KimProgressStops(progress, static_cast<int>(y), static_cast<int>(d.height), user);
  }
  return decoded ? kKbaOk : kKbaUnsupported;
}

// Runs a reader body and stores its result as the thread's last error.
template <typename Body>
int32_t RunReader(Body&& body) {
  return KimRunStreamCodec(std::forward<Body>(body));
}

// Interleaved YCbCr samples that the codec decodes to RGB, read as RGB strips with the progress
// callback after every row.
int32_t TiffReadYCbCrContigStrips(TIFF* tiff, const TiffDirectory& d, HIMAGE image, HIMAGE mask,
                                  KimProgressCallback progress, void* user) {
  return ReadInterleaved(tiff, d, PHOTOMETRIC_RGB, ImageRows(image), ImageRows(mask), progress, user, 1);
}

}  // namespace

TiffDirectory TiffCurrentDirectory(TIFF* tiff) {
  TiffDirectory d;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &d.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &d.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &d.bits);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &d.samples);
  if (d.samples == 0) d.samples = 1;
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &d.photometric);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &d.compression);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &d.planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &d.sampleFormat);
  d.scanline = TIFFScanlineSize64(tiff);
  d.pixelBytes = d.width ? static_cast<int>(std::min<int64_t>(d.scanline / d.width, 0xFFFF)) : 0;
  d.highByte = d.bits >= 8 ? d.bits / 8 - 1 : 0;
  if (d.highByte >= d.pixelBytes) d.highByte = 0;
  return d;
}

int32_t TiffReadStrips(TIFF* tiff, HIMAGE image, KimProgressCallback progress, void* user) {
  if (!tiff || !image) return KimFinishStreamCodec(kKbaFailed);
  const TiffDirectory d = TiffCurrentDirectory(tiff);
  if (d.photometric == PHOTOMETRIC_RGB) return TiffReadRGBStrips(tiff, image, 0, progress, user);
  if (d.photometric == PHOTOMETRIC_SEPARATED || d.photometric == PHOTOMETRIC_CIELAB) {
    return TiffReadCMYKLabStrips(tiff, image, progress, user);
  }
  if (d.photometric == PHOTOMETRIC_YCBCR) return TiffReadYCbCr(tiff, image, progress, user);
  return RunReader([&]() -> int32_t {
    if (d.planar == PLANARCONFIG_SEPARATE && d.samples > 1) return kKbaUnsupported;
    if (!IsGrey(d.photometric)) return kKbaUnsupported;
    return ReadInterleaved(tiff, d, d.photometric, ImageRows(image), ImageRows(0), progress, user, 1);
  });
}

int32_t TiffReadRGBStrips(TIFF* tiff, HIMAGE image, HIMAGE mask, KimProgressCallback progress, void* user) {
  if (!tiff || !image) return KimFinishStreamCodec(kKbaFailed);
  return RunReader([&]() -> int32_t {
    const TiffDirectory d = TiffCurrentDirectory(tiff);
    if (d.photometric != PHOTOMETRIC_RGB && d.photometric != PHOTOMETRIC_YCBCR) return kKbaBadArgument;
    const ImageRows rows(image);
    const ImageRows mask_rows(mask);
    if (d.planar == PLANARCONFIG_SEPARATE) return ReadPlanes(tiff, d, PHOTOMETRIC_RGB, rows, mask_rows, progress, user);
    return ReadInterleaved(tiff, d, PHOTOMETRIC_RGB, rows, mask_rows, progress, user, kRgbProgressStep);
  });
}

int32_t TiffReadYCbCr(TIFF* tiff, HIMAGE image, KimProgressCallback progress, void* user) {
  if (!tiff || !image) return KimFinishStreamCodec(kKbaFailed);
  return RunReader([&]() -> int32_t {
    TiffDirectory d = TiffCurrentDirectory(tiff);
    // JPEG data decoded to RGB by the codec; other YCbCr data is left to the RGBA rendering,
    // which handles subsampling.
    if (d.compression != COMPRESSION_JPEG) return kKbaUnsupported;
    TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    d = TiffCurrentDirectory(tiff);
    if (d.planar == PLANARCONFIG_SEPARATE) {
      return ReadPlanes(tiff, d, PHOTOMETRIC_RGB, ImageRows(image), ImageRows(0), progress, user);
    }
    if (d.planar != PLANARCONFIG_CONTIG) return kKbaUnsupported;
    return TiffReadYCbCrContigStrips(tiff, d, image, 0, progress, user);
  });
}

namespace {

constexpr DWORD kIccColourSpaceCmyk = 0x434D594B;  // 'CMYK'
constexpr DWORD kIccColourSpaceLab = 0x4C616220;   // 'Lab '

// The directory's ICC profile when it describes the given colour space, else null.
const BYTE* ProfileOfSpace(TIFF* tiff, DWORD space, int& size) {
  uint32_t count = 0;
  const BYTE* data = nullptr;
  size = 0;
  if (!TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &count, &data) || !data || count < 128) return nullptr;
  if (KimICMGetProfileSize(data) > count || KimICMGetProfileDataColorSpace(data) != space) return nullptr;
  size = static_cast<int>(KimICMGetProfileSize(data));
  return data;
}

// The gathered samples of one page on their way to the colour layer: rows of 4 bytes a pixel
// (C, M, Y, K quads, or 8-bit Lab triplets) or 8 bytes a pixel (16-bit Lab triplets), bottom
// row first as in the image.
struct Carrier {
  Carrier(HIMAGE image, int depth_bits)
      : width(KIMWidth(image)), height(KIMHeight(image)), depth(depth_bits),
        bytes(Buffer(static_cast<int64_t>(width) * height * depth / 8)),
        rows(bytes.data(), static_cast<int64_t>(width) * depth / 8, height, depth) {}

  int width;
  int height;
  int depth;
  std::vector<uint8_t> bytes;
  ImageRows rows;
};

// Lab that the colour layer could not convert (a file's Lab profile it cannot use) is rendered
// by the plain formula, at 8 bits a channel (widened for 48-bit images).
void LabByFormula(const Carrier& carrier, HIMAGE image) {
  const ImageRows rows(image);
  const bool wide_image = rows.depth() == 48;
  const int bits = carrier.depth == kWideLabCarrier ? 16 : 8;
  std::vector<uint8_t> narrow(wide_image ? static_cast<size_t>(carrier.width) * 3 : 0);
  for (int y = 0; y < carrier.height; ++y) {
    uint8_t* target = wide_image ? narrow.data() : rows.FromTop(y);
    TiffRowLabToBGR8Formula(TiffRow{carrier.rows.FromTop(y), target, nullptr, carrier.width, 3 * bits / 8, bits, 0, 0});
    uint8_t* wide = rows.FromTop(y);
    for (size_t i = 0; i < narrow.size(); ++i) StoreLE16(wide + 2 * i, static_cast<uint16_t>(narrow[i] * 257));
  }
}

// Converts the gathered samples into the image through the file's profile (CMYK input profile
// or plain formula for CMYK; built-in Lab identity).
bool TiffConvertSamples(TIFF* tiff, uint16_t photometric, const Carrier& carrier, HIMAGE image) {
  int size = 0;
  if (photometric == PHOTOMETRIC_CIELAB) {
    const BYTE* profile = ProfileOfSpace(tiff, kIccColourSpaceLab, size);
    const int lab_bits = carrier.depth == kWideLabCarrier ? 48 : 24;
    if (!KimAdobeLab2RGB(carrier.bytes.data(), lab_bits, image, profile, size)) LabByFormula(carrier, image);
    return true;
  }
  const BYTE* profile = ProfileOfSpace(tiff, kIccColourSpaceCmyk, size);
  return KimCMYK2RGB(carrier.bytes.data(), 1, image, profile, size) != 0;
}

// Reads CMYK or Lab samples through `read` into a carrier and converts them into the image in
// one call.
template <typename Read>
int32_t ReadThroughColourLayer(TIFF* tiff, const TiffDirectory& d, uint16_t photometric, HIMAGE image, Read&& read) {
  const bool wide_lab = photometric == PHOTOMETRIC_CIELAB && d.bits == 16;
  const Carrier carrier(image, wide_lab ? kWideLabCarrier : kColourLayerCarrier);
  const int32_t code = read(carrier.rows);
  if (code != kKbaOk) return code;
  return TiffConvertSamples(tiff, photometric, carrier, image) ? kKbaOk : kKbaFailed;
}

}  // namespace

int32_t TiffReadCMYKLabStrips(TIFF* tiff, HIMAGE image, KimProgressCallback progress, void* user) {
  if (!tiff || !image) return KimFinishStreamCodec(kKbaFailed);
  return RunReader([&]() -> int32_t {
    const TiffDirectory d = TiffCurrentDirectory(tiff);
    if (d.photometric != PHOTOMETRIC_SEPARATED && d.photometric != PHOTOMETRIC_CIELAB) return kKbaUnsupported;
    return ReadThroughColourLayer(tiff, d, d.photometric, image, [&](const ImageRows& carrier) {
      const ImageRows no_mask(0);
      return d.planar == PLANARCONFIG_SEPARATE
                 ? ReadPlanes(tiff, d, d.photometric, carrier, no_mask, progress, user)
                 : ReadInterleaved(tiff, d, d.photometric, carrier, no_mask, progress, user, 1);
    });
  });
}

int32_t TiffReadTiles(TIFF* tiff, HIMAGE image, HIMAGE mask, KimProgressCallback progress, void* user) {
  if (!tiff || !image) return KimFinishStreamCodec(kKbaFailed);
  return RunReader([&]() -> int32_t {
    const TiffDirectory d = TiffCurrentDirectory(tiff);
    uint16_t photometric = d.photometric;
    if (d.planar == PLANARCONFIG_SEPARATE && d.samples > 1) return kKbaUnsupported;
    if (photometric == PHOTOMETRIC_YCBCR && !PrepareTiledYCbCr(tiff, d, photometric)) return kKbaUnsupported;
    const TiffDirectory decoded = TiffCurrentDirectory(tiff);
    const ImageRows mask_rows(mask);
    const auto read_grid = [&](const ImageRows& rows) -> int32_t {
      const TiffRowConverter convert = ChooseConverter(decoded, photometric, rows.depth(), mask_rows.depth());
      if (!convert) return kKbaUnsupported;
      return ReadTileGrid(tiff, decoded, convert, rows, mask_rows, progress, user);
    };
    if (photometric == PHOTOMETRIC_SEPARATED || photometric == PHOTOMETRIC_CIELAB) {
      return ReadThroughColourLayer(tiff, decoded, photometric, image, read_grid);
    }
    return read_grid(ImageRows(image));
  });
}

int32_t TiffReadRGBAFallback(TIFF* tiff, HIMAGE* image) {
  if (!tiff || !image) return KimFinishStreamCodec(kKbaFailed);
  if (*image) return KimFinishStreamCodec(kKbaBadArgument);
  return RunReader([&]() -> int32_t {
    const TiffDirectory d = TiffCurrentDirectory(tiff);
    const int64_t pixels = static_cast<int64_t>(d.width) * d.height;
    if (pixels <= 0 || pixels > kKimMaxPixelBytes / 4) return kKbaOutOfMemory;
    std::vector<uint32_t> raster(static_cast<size_t>(pixels));
    if (!TIFFReadRGBAImageOriented(tiff, d.width, d.height, raster.data(), ORIENTATION_BOTLEFT, 0)) return kKbaUnsupported;
    KimImageRef result(KIMCreateImageFast(static_cast<int>(d.width), static_cast<int>(d.height), 24, 0, nullptr));
    if (!result) return kKbaOutOfMemory;
    const ImageRows rows(result.Get());
    for (int64_t y = 0; y < d.height; ++y) {
      // The raster is bottom row first, as the image is.
      uint8_t* target = rows.FromTop(d.height - 1 - y);
      const uint32_t* source = raster.data() + y * d.width;
      for (int64_t x = 0; x < d.width; ++x) {
        target[3 * x] = static_cast<uint8_t>(TIFFGetB(source[x]));
        target[3 * x + 1] = static_cast<uint8_t>(TIFFGetG(source[x]));
        target[3 * x + 2] = static_cast<uint8_t>(TIFFGetR(source[x]));
      }
    }
    *image = result.Detach();
    return kKbaOk;
  });
}

void TiffSetupPalette(TIFF* tiff, HIMAGE image, int bits) {
  const int depth = KIMbpp(image);
  if (depth != 1 && depth != 8) return;
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  if (photometric == PHOTOMETRIC_PALETTE) {
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || bits < 1 || bits > 16) return;
    const int64_t entries = int64_t{1} << bits;
    const int kept = static_cast<int>(std::min<int64_t>(entries, depth == 1 ? 2 : 256));
    bool narrow = true;
    for (int64_t i = 0; i < entries; ++i) narrow = narrow && red[i] <= 255 && green[i] <= 255 && blue[i] <= 255;
    const auto scale = [narrow](uint16_t value) { return static_cast<BYTE>(narrow ? value : value * 255 / 65535); };
    for (int i = 0; i < kept; ++i) table[i] = RGBQUAD{scale(blue[i]), scale(green[i]), scale(red[i]), 0};
    return;
  }
  const bool white_zero = photometric == PHOTOMETRIC_MINISWHITE;
  if (bits == 1 || depth == 1) {
    table[0] = white_zero ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 0, 0};
    table[1] = white_zero ? RGBQUAD{0, 0, 0, 0} : RGBQUAD{255, 255, 255, 0};
    return;
  }
  const int ramp_bits = std::clamp(bits, 1, 8);
  const int step = 256 >> ramp_bits;
  for (int i = 0; i < 256; ++i) {
    int level = white_zero ? 255 - i * step : std::min(i * step, 255);
    if (level < 0) level = 255;
    const auto byte = static_cast<BYTE>(level);
    table[i] = RGBQUAD{byte, byte, byte, 0};
  }
}
