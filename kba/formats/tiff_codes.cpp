// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/tiff_codes.h"

#include <algorithm>
#include <iterator>

#include "kba/formats/codec_contract.h"

namespace {

// Two constant tables pair libtiff's tag values with library codes, and one linear search serves
// both. Each public translator picks its table and narrows the 64-bit result to its own return
// type. The bit depth function uses neither table: it reads the tags of the handle's current
// directory, multiplies bits by samples, then adjusts the product by photometric kind.
struct CodePair {
  uint32_t tiffValue;
  int64_t code;
};

// Both deflate values share one code, so a code can't be turned back into a single TIFF value.
constexpr CodePair kCompressionCodes[] = {
    {COMPRESSION_NONE, KIM_COMPRESSION_NONE},
    {COMPRESSION_CCITTRLE, KIM_COMPRESSION_CCITT_HUFFMAN},
    {COMPRESSION_CCITTFAX3, KIM_COMPRESSION_CCITT_G3},
    {COMPRESSION_CCITTFAX4, KIM_COMPRESSION_CCITT_G4},
    {COMPRESSION_LZW, KIM_COMPRESSION_LZW},
    {COMPRESSION_OJPEG, KIM_COMPRESSION_OLD_JPEG},
    {COMPRESSION_JPEG, KIM_COMPRESSION_JPEG},
    {COMPRESSION_ADOBE_DEFLATE, KIM_COMPRESSION_DEFLATE},
    {COMPRESSION_DEFLATE, KIM_COMPRESSION_DEFLATE},
    {COMPRESSION_NEXT, KIM_COMPRESSION_NEXT},
    {COMPRESSION_CCITTRLEW, KIM_COMPRESSION_CCITT_RLEW},
    {COMPRESSION_PACKBITS, KIM_COMPRESSION_PACKBITS},
    {COMPRESSION_THUNDERSCAN, KIM_COMPRESSION_THUNDERSCAN},
};

constexpr CodePair kColourKinds[] = {
    {PHOTOMETRIC_MINISWHITE, KIM_COLOUR_GREY_WHITE_ZERO},
    {PHOTOMETRIC_MINISBLACK, KIM_COLOUR_GREY_BLACK_ZERO},
    {PHOTOMETRIC_RGB, KIM_COLOUR_RGB},
    {PHOTOMETRIC_PALETTE, KIM_COLOUR_INDEXED},
    {PHOTOMETRIC_SEPARATED, KIM_COLOUR_CMYK},
    {PHOTOMETRIC_YCBCR, KIM_COLOUR_YCBCR},
    {PHOTOMETRIC_CIELAB, KIM_COLOUR_CIE_LAB},
    {PHOTOMETRIC_ITULAB, KIM_COLOUR_ITU_LAB},
    {PHOTOMETRIC_LOGL, KIM_COLOUR_LOGL},
    {PHOTOMETRIC_LOGLUV, KIM_COLOUR_LOGLUV},
};

// The array is taken by reference so that N follows the table's length when rows are added.
template <size_t N>
int64_t Lookup(const CodePair (&table)[N], uint32_t value) {
  const auto found = std::find_if(std::begin(table), std::end(table),
                                  [value](const CodePair& pair) { return pair.tiffValue == value; });
  // 0 stands for "not found", so no table row should use it as a real code.
  return found == std::end(table) ? 0 : found->code;
}

}  // namespace

uint32_t TiffCompressionToCode(uint32_t compression) {
  return static_cast<uint32_t>(Lookup(kCompressionCodes, compression));
}

int32_t TiffPhotometricToColourKind(uint32_t photometric) {
  return static_cast<int32_t>(Lookup(kColourKinds, photometric));
}

int TiffBitsPerPixel(TIFF* handle) {
  if (!handle) return 0;
  uint32_t width = 0;
  uint16_t bits = 0;
  uint16_t samples = 0;
  uint16_t planar = PLANARCONFIG_CONTIG;
  // 0 is also PHOTOMETRIC_MINISWHITE, so a directory without the tag takes the grey branch below.
  uint16_t photometric = 0;
  TIFFGetField(handle, TIFFTAG_IMAGEWIDTH, &width);
  // A directory without BitsPerSample has TIFF's default of 1 bit.
  TIFFGetFieldDefaulted(handle, TIFFTAG_BITSPERSAMPLE, &bits);
  // Read without defaulting, because the result must tell a missing tag from a stored one.
  const bool samples_given = TIFFGetField(handle, TIFFTAG_SAMPLESPERPIXEL, &samples) == 1;
  TIFFGetFieldDefaulted(handle, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetField(handle, TIFFTAG_PHOTOMETRIC, &photometric);

  const uint64_t row_samples = planar == PLANARCONFIG_CONTIG && samples_given ? samples : 1;
  const uint64_t row_bytes = (uint64_t{width} * bits * row_samples + 7) / 8;
  if (!samples_given) {
    // The zero checks also guard both divisions.
    samples = bits == 0 || width == 0 ? 0 : static_cast<uint16_t>(row_bytes / width * 8 / bits);
  }
  int result = bits * samples;
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
    // 16-bit grey is reported as 8, while a 4-bit palette stays 4.
    case PHOTOMETRIC_PALETTE: return std::min(result, 8);
    // Fixed whatever the sample size: four 16-bit samples give 64 above but still report 32.
    case PHOTOMETRIC_SEPARATED: return 32;
    default: return result;
  }
}
