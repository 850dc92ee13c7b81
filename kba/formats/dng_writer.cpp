// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/dng_writer.h"

#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <new>

#include "kba/formats/lossless_jpeg_encoder.h"
#include "kba/formats/tiff_write_helpers.h"
#include "kba/formats/tiff_writer.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/exif_io.h"

namespace {

constexpr uint32_t kTileSide = 256;
constexpr uint16_t kPhotometricCfa = 32803;
constexpr uint16_t kPhotometricLinearRaw = 34892;
constexpr uint16_t kCompressionLosslessJpeg = 7;
constexpr uint8_t kDngVersion[4] = {1, 4, 0, 0};
// Lossless JPEG tiles and everything else written here were readable from version 1.1.
constexpr uint8_t kDngBackwardVersion[4] = {1, 1, 0, 0};
constexpr uint8_t kPlaneColours[3] = {0, 1, 2};
constexpr uint16_t kCfaLayoutRectangular = 1;
constexpr char kSoftware[] = "Kelvo";

struct TiffCloser {
  void operator()(TIFF* tiff) const { KimTIFFClose(tiff); }
};

bool Consistent(const DngNegative& n) {
  if (n.width <= 0 || n.height <= 0 || (n.samples != 1 && n.samples != 3)) return false;
  if (n.data.size() != static_cast<size_t>(n.width) * n.height * n.samples) return false;
  if (n.samples == 1 && (n.cfaRows <= 0 || n.cfaColumns <= 0 || n.cfaRows > 8 || n.cfaColumns > 8 ||
                         n.cfaPattern.size() != static_cast<size_t>(n.cfaRows) * n.cfaColumns ||
                         std::any_of(n.cfaPattern.begin(), n.cfaPattern.end(), [](uint8_t c) { return c > 2; }))) {
    return false;
  }
  if (n.blackRows <= 0 || n.blackColumns <= 0 ||
      n.black.size() != static_cast<size_t>(n.blackRows) * n.blackColumns * n.samples) {
    return false;
  }
  const auto& a = n.activeArea;
  if (a[0] >= a[2] || a[1] >= a[3] || a[2] > static_cast<uint32_t>(n.height) || a[3] > static_cast<uint32_t>(n.width)) {
    return false;
  }
  return n.preview && KIMbpp(n.preview) == 24 && n.orientation >= 1 && n.orientation <= 8;
}

// The precision that holds every sample.
int Precision(const std::vector<uint16_t>& data) {
  const uint16_t largest = data.empty() ? 0 : *std::max_element(data.begin(), data.end());
  int bits = 2;
  while (bits < 16 && (largest >> bits) != 0) ++bits;
  return bits;
}

std::vector<float> Floats(const double* values, size_t count) {
  return std::vector<float>(values, values + count);
}

void SetDescriptionFields(TIFF* tiff, const DngNegative& n) {
  if (n.exif) KimExifWriteTiffTags(tiff, n.exif);
  if (!n.make.empty()) TIFFSetField(tiff, TIFFTAG_MAKE, n.make.c_str());
  if (!n.model.empty()) TIFFSetField(tiff, TIFFTAG_MODEL, n.model.c_str());
  TIFFSetField(tiff, TIFFTAG_SOFTWARE, kSoftware);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<uint16_t>(n.orientation));
  TIFFSetField(tiff, TIFFTAG_DNGVERSION, kDngVersion);
  TIFFSetField(tiff, TIFFTAG_DNGBACKWARDVERSION, kDngBackwardVersion);
  const std::string unique = n.uniqueCameraModel.empty() ? n.make + " " + n.model : n.uniqueCameraModel;
  TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, unique.c_str());
  const std::vector<float> matrix = Floats(n.colorMatrix.data(), n.colorMatrix.size());
  TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, static_cast<int>(matrix.size()), matrix.data());
  TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, static_cast<uint16_t>(n.illuminant));
  const std::vector<float> neutral = Floats(n.asShotNeutral.data(), n.asShotNeutral.size());
  TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, static_cast<int>(neutral.size()), neutral.data());
  if (!n.xmp.empty()) TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(n.xmp.size()), n.xmp.data());
}

// The first directory: the preview as 8-bit RGB strips.
bool WritePreview(TIFF* tiff, const DngNegative& n, TiffExifTrees& trees) {
  const int width = KIMWidth(n.preview);
  const int height = KIMHeight(n.preview);
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // One strip: readers take the preview's byte count as one number.
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
  SetDescriptionFields(tiff, n);
  uint64_t sub_directory = 0;
  TIFFSetField(tiff, TIFFTAG_SUBIFD, 1, &sub_directory);
  if (n.exif) TiffSetExifSubDirectories(tiff, *n.exif, trees);
  std::vector<BYTE> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    const BYTE* bits = KIMGetBits(n.preview) + static_cast<int64_t>(height - 1 - y) * KIMGetScanBytes(n.preview);
    TiffRowBGRToRGB(bits, row.data(), nullptr, width, 3);
    if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0) return false;
  }
  return TIFFWriteDirectory(tiff) != 0;
}

// A frame narrower than a tile is written as one strip: readers wrap a tile's rows at the
// frame's width when the tile is wider.
bool Striped(const DngNegative& n) { return n.width < static_cast<int>(kTileSide); }

void SetRawFields(TIFF* tiff, const DngNegative& n) {
  TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(n.width));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(n.height));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(n.samples));
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, kCompressionLosslessJpeg);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, n.samples == 1 ? kPhotometricCfa : kPhotometricLinearRaw);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  if (Striped(n)) {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(n.height));
  } else {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTileSide);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTileSide);
  }
  if (n.samples == 1) {
    const uint16_t dimensions[2] = {static_cast<uint16_t>(n.cfaRows), static_cast<uint16_t>(n.cfaColumns)};
    TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, dimensions);
    TIFFSetField(tiff, TIFFTAG_CFAPATTERN, static_cast<int>(n.cfaPattern.size()), n.cfaPattern.data());
    TIFFSetField(tiff, TIFFTAG_CFAPLANECOLOR, 3, kPlaneColours);
    TIFFSetField(tiff, TIFFTAG_CFALAYOUT, kCfaLayoutRectangular);
  }
  const uint16_t black_dimensions[2] = {static_cast<uint16_t>(n.blackRows), static_cast<uint16_t>(n.blackColumns)};
  TIFFSetField(tiff, TIFFTAG_BLACKLEVELREPEATDIM, black_dimensions);
  const std::vector<float> black = Floats(n.black.data(), n.black.size());
  TIFFSetField(tiff, TIFFTAG_BLACKLEVEL, static_cast<int>(black.size()), black.data());
  const std::vector<uint32_t> white(static_cast<size_t>(n.samples), n.white);
  TIFFSetField(tiff, TIFFTAG_WHITELEVEL, n.samples, white.data());
  TIFFSetField(tiff, TIFFTAG_ACTIVEAREA, n.activeArea.data());
  const float origin[2] = {static_cast<float>(n.defaultCrop[0]), static_cast<float>(n.defaultCrop[1])};
  const float size[2] = {static_cast<float>(n.defaultCrop[2]), static_cast<float>(n.defaultCrop[3])};
  const float scale[2] = {static_cast<float>(n.defaultScale[0]), static_cast<float>(n.defaultScale[1])};
  TIFFSetField(tiff, TIFFTAG_DEFAULTCROPORIGIN, origin);
  TIFFSetField(tiff, TIFFTAG_DEFAULTCROPSIZE, size);
  TIFFSetField(tiff, TIFFTAG_DEFAULTSCALE, scale);
}

// The samples of one tile; the part beyond the frame repeats its last column and row.
void CopyTile(const DngNegative& n, uint32_t left, uint32_t top, std::vector<uint16_t>& tile) {
  const size_t row_values = static_cast<size_t>(kTileSide) * n.samples;
  for (uint32_t y = 0; y < kTileSide; ++y) {
    const uint32_t source_y = std::min<uint32_t>(top + y, static_cast<uint32_t>(n.height) - 1);
    const uint16_t* source = n.data.data() + static_cast<size_t>(source_y) * n.width * n.samples;
    uint16_t* out = tile.data() + y * row_values;
    for (uint32_t x = 0; x < kTileSide; ++x) {
      const uint32_t source_x = std::min<uint32_t>(left + x, static_cast<uint32_t>(n.width) - 1);
      for (int s = 0; s < n.samples; ++s) out[x * n.samples + s] = source[source_x * n.samples + s];
    }
  }
}

// Codes `rows` rows of `width` pixels as lossless JPEG. A mosaic of even width is coded as two
// interleaved components of half its width, so that each sample is predicted from its own
// colour.
std::vector<uint8_t> Code(const DngNegative& n, const uint16_t* samples, int width, int rows, int precision) {
  const bool paired = n.samples == 1 && width % 2 == 0;
  const int components = paired ? 2 : n.samples;
  return EncodeLosslessJpeg(samples, paired ? width / 2 : width, rows, components, precision);
}

// The raw directory: lossless JPEG tiles, or one strip.
bool WriteRaw(TIFF* tiff, const DngNegative& n) {
  SetRawFields(tiff, n);
  const int precision = Precision(n.data);
  if (Striped(n)) {
    std::vector<uint8_t> coded = Code(n, n.data.data(), n.width, n.height, precision);
    if (coded.empty() || TIFFWriteRawStrip(tiff, 0, coded.data(), static_cast<tmsize_t>(coded.size())) < 0) {
      return false;
    }
    return TIFFWriteDirectory(tiff) != 0;
  }
  std::vector<uint16_t> tile(static_cast<size_t>(kTileSide) * kTileSide * n.samples);
  for (uint32_t top = 0; top < static_cast<uint32_t>(n.height); top += kTileSide) {
    for (uint32_t left = 0; left < static_cast<uint32_t>(n.width); left += kTileSide) {
      CopyTile(n, left, top, tile);
      std::vector<uint8_t> coded = Code(n, tile.data(), kTileSide, kTileSide, precision);
      const uint32_t index = TIFFComputeTile(tiff, left, top, 0, 0);
      if (coded.empty() || TIFFWriteRawTile(tiff, index, coded.data(), static_cast<tmsize_t>(coded.size())) < 0) {
        return false;
      }
    }
  }
  return TIFFWriteDirectory(tiff) != 0;
}

}  // namespace

int32_t DngWrite(tagSTREAMCB* stream, const DngNegative& negative) {
  if (!stream || !Consistent(negative)) return kKbaBadArgument;
  try {
    std::unique_ptr<TIFF, TiffCloser> tiff(KimTIFFOpenForWriting(stream, "w+u"));
    if (!tiff) return kKbaCannotOpen;
    TiffExifTrees trees;
    if (!WritePreview(tiff.get(), negative, trees) || !WriteRaw(tiff.get(), negative)) return kKbaWriteError;
    tiff.reset();
    const int32_t patched = TiffPatchExifSubDirectories(stream, trees);
    if (patched != kKbaOk) return patched;
    // libtiff types the sub-directory pointer IFD; DNG readers expect LONG, the same four bytes.
    return TiffRewriteFirstDirectory(stream, [](BYTE* entry, bool big) {
      if (ExifGet16(entry, big) == TIFFTAG_SUBIFD) ExifPut16(entry + 2, TIFF_LONG, big);
    });
  } catch (const std::bad_alloc&) {
    return kKbaOutOfMemory;
  }
}
