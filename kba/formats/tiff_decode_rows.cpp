// SPDX-License-Identifier: GPL-3.0-or-later
// The row converters of the TIFF readers and the colour formulas they use. libtiff delivers
// samples wider than 8 bits in host byte order (little-endian here), which is also the order of
// the bitmap core's 16-bit samples.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "kba/formats/codec_stream.h"
#include "kba/formats/tiff_decode.h"
#include "kba/formats/tiff_predicted_rows.h"
#include "kba/kim/float_formats.h"
#include "kba/kim/icm/profile_files.h"

namespace {

// Byte `index` of sample `sample` for 8-bit samples, its high byte for 16-bit ones.
uint8_t ByteOfSample(const uint8_t* pixel, int sample, bool wide) { return wide ? pixel[2 * sample + 1] : pixel[sample]; }

bool WideSamples(const TiffRow& row) { return row.pixelBytes > 5 && row.bits == 16; }

void CopyBGR8(const TiffRow& row) {
  const bool wide = WideSamples(row);
  const uint8_t* source = row.source;
  uint8_t* target = row.target;
  for (int64_t x = 0; x < row.pixels; ++x, source += row.pixelBytes, target += 3) {
    target[0] = ByteOfSample(source, 2, wide);
    target[1] = ByteOfSample(source, 1, wide);
    target[2] = ByteOfSample(source, 0, wide);
  }
}

void CopyBGR16(const TiffRow& row) {
  const int step = row.pixelBytes / 2;
  const uint8_t* source = row.source;
  uint8_t* target = row.target;
  for (int64_t x = 0; x < row.pixels; ++x, source += 2 * step, target += 6) {
    std::memcpy(target, source + 4, 2);
    std::memcpy(target + 2, source + 2, 2);
    std::memcpy(target + 4, source, 2);
  }
}

// Whether the row holds floats of a size the converters know.
bool KnownFloatRow(const TiffRow& row) {
  return (row.bits == 32 && row.pixelBytes == 12) || (row.bits == 24 && row.pixelBytes == 9) ||
         (row.bits == 16 && row.pixelBytes == 6);
}

uint8_t ClampByte(double value) { return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0)); }

}  // namespace

float TiffFloatSample(const uint8_t* bytes, int bits) {
  uint32_t word = 0;
  if (bits == 32) std::memcpy(&word, bytes, 4);
  else if (bits == 24) word = KimFloat24ToFloat(bytes);
  else word = KimHalfToFloat(LoadLE16(bytes));
  const float value = std::bit_cast<float>(word);
  return std::isnan(value) ? 0.0f : value;
}

uint32_t TiffScaleFloat(float value, double scale) {
  const double scaled = std::nearbyint(static_cast<double>(value) * scale);
  return static_cast<uint32_t>(std::clamp(scaled, 0.0, scale));
}

void TiffUnpackSamples(const uint8_t* source, uint8_t* target, int64_t count, int bits, int step) {
  const unsigned mask = (1u << bits) - 1;
  int64_t bit = 0;
  for (int64_t i = 0; i < count; ++i, bit += bits, target += step) {
    const int64_t byte = bit / 8;
    const int shift = static_cast<int>(bit % 8);
    // Fields never cross more than two bytes at widths up to 7 bits.
    unsigned word = static_cast<unsigned>(source[byte]) << 8;
    if (shift + bits > 8) word |= source[byte + 1];
    *target = static_cast<uint8_t>((word >> (16 - shift - bits)) & mask);
  }
}

void TiffRowToGrey8(const TiffRow& row) {
  if (row.pixelBytes < 2 && (row.bits == 8 || row.bits == 1)) {
    std::memcpy(row.target, row.source, static_cast<size_t>(row.copyBytes));
    return;
  }
  if (row.pixelBytes < 2 && (row.bits == 2 || row.bits == 4)) {
    TiffUnpackSamples(row.source, row.target, row.pixels, row.bits, 1);
    return;
  }
  const int step = std::max(row.pixelBytes, 1);
  for (int64_t x = 0; x < row.pixels; ++x) row.target[x] = row.source[x * step + row.highByte];
}

void TiffRowGrey16Copy(const TiffRow& row) {
  if (row.pixelBytes == 2) std::memcpy(row.target, row.source, static_cast<size_t>(row.copyBytes));
}

void TiffRowRGBToBGR8(const TiffRow& row) {
  // Three bytes a pixel take one exchange of the outer two, a vector at a time.
  if (row.pixelBytes == 3 && row.bits == 8) {
    return KimSwapRedBlue(row.source, row.target, static_cast<unsigned>(row.pixels));
  }
  CopyBGR8(row);
}

void TiffRowSumRgbDifferencesToBGR8(const TiffRow& row) {
  TiffSumRgbDifferencesToBgr8(row.source, row.target, static_cast<size_t>(row.pixels));
}

void TiffRowRGBToBGR16(const TiffRow& row) { CopyBGR16(row); }

void TiffRowRGBAToBGR8(const TiffRow& row) {
  CopyBGR8(row);
  const int alpha = WideSamples(row) ? 7 : 3;
  for (int64_t x = 0; x < row.pixels; ++x) row.mask[x] = row.source[x * row.pixelBytes + alpha];
}

void TiffRowRGBAToBGR16A16(const TiffRow& row) {
  CopyBGR16(row);
  for (int64_t x = 0; x < row.pixels; ++x) std::memcpy(row.mask + 2 * x, row.source + x * row.pixelBytes + 6, 2);
}

void TiffRowRGBAToBGR16A8(const TiffRow& row) {
  CopyBGR16(row);
  for (int64_t x = 0; x < row.pixels; ++x) row.mask[x] = row.source[x * row.pixelBytes + 7];
}

void TiffRowFloatToBGR8(const TiffRow& row) {
  if (!KnownFloatRow(row)) return;
  const int sample = row.bits / 8;
  for (int64_t x = 0; x < row.pixels; ++x) {
    const uint8_t* pixel = row.source + x * row.pixelBytes;
    for (int c = 0; c < 3; ++c) row.target[3 * x + 2 - c] = static_cast<uint8_t>(TiffScaleFloat(TiffFloatSample(pixel + c * sample, row.bits), 255));
  }
}

void TiffRowFloatToBGR16(const TiffRow& row) {
  if (!KnownFloatRow(row)) return;
  const int sample = row.bits / 8;
  for (int64_t x = 0; x < row.pixels; ++x) {
    const uint8_t* pixel = row.source + x * row.pixelBytes;
    for (int c = 0; c < 3; ++c) {
      StoreLE16(row.target + 6 * x + 2 * (2 - c), static_cast<uint16_t>(TiffScaleFloat(TiffFloatSample(pixel + c * sample, row.bits), 65535)));
    }
  }
}

void TiffRowCMYKToQuads(const TiffRow& row) {
  const bool wide = row.bits == 16;
  for (int64_t x = 0; x < row.pixels; ++x) {
    const uint8_t* pixel = row.source + x * row.pixelBytes;
    for (int c = 0; c < 4; ++c) row.target[4 * x + c] = ByteOfSample(pixel, c, wide);
  }
}

uint16_t TiffLabSampleForColourLayer(int channel, uint16_t value, int bits) {
  if (bits != 16) return static_cast<uint16_t>(channel == 0 ? value : (value ^ 0x80) & 0xFF);
  if (channel != 0) return static_cast<uint16_t>(value ^ 0x8000);
  // Lightness 100 lies at 0xFFFF in the file and at 0xFF00 in the colour layer's encoding.
  return static_cast<uint16_t>((value * 65280u + 32767) / 65535);
}

void TiffRowLabToTriplets(const TiffRow& row) {
  const bool wide = row.bits == 16;
  for (int64_t x = 0; x < row.pixels; ++x) {
    const uint8_t* pixel = row.source + x * row.pixelBytes;
    for (int c = 0; c < 3; ++c) {
      if (!wide) {
        row.target[3 * x + c] = static_cast<uint8_t>(TiffLabSampleForColourLayer(c, pixel[c], 8));
        continue;
      }
      StoreLE16(row.target + 6 * x + 2 * c, TiffLabSampleForColourLayer(c, LoadLE16(pixel + 2 * c), 16));
    }
  }
}

void TiffLabToSRGB(uint8_t lightness, int8_t a, int8_t b, uint8_t rgb[3]) {
  // Lab relative to the D65 white, sRGB's own; every axis takes the linear part of the curve
  // below the same break.
  constexpr double kWhiteX = 0.95047;
  constexpr double kWhiteZ = 1.08883;
  const auto linear = [](double f) { return f > 0.206893 ? f * f * f : (f - 0.13793103) / 7.787; };
  const double fy = (lightness / 2.55 + 16.0) / 116.0;
  const double x = linear(a / 500.0 + fy) * kWhiteX;
  const double y = linear(fy);
  const double z = linear(fy - b / 200.0) * kWhiteZ;
  // sRGB's matrix to enough digits that each row maps the white to 1, so greys stay neutral.
  const double linear_rgb[3] = {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
                                -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
                                0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
  for (int c = 0; c < 3; ++c) {
    const double v = linear_rgb[c];
    const double encoded = v > 0.00304 ? 1.055 * std::pow(v, 0.41666666) - 0.055 : 12.92 * v;
    rgb[c] = static_cast<uint8_t>(std::clamp(std::floor(encoded * 255.0 + 0.5), 0.0, 255.0));
  }
}

void TiffRowLabToBGR8Formula(const TiffRow& row) {
  const bool wide = row.bits == 16;
  for (int64_t x = 0; x < row.pixels; ++x) {
    const uint8_t* pixel = row.source + x * row.pixelBytes;
    // The high byte of each 16-bit sample: lightness 100 at 0xFF, a and b offset by 0x80.
    const auto sample = [&](int c) { return wide ? pixel[2 * c + 1] : pixel[c]; };
    uint8_t rgb[3];
    TiffLabToSRGB(sample(0), static_cast<int8_t>(sample(1) ^ 0x80), static_cast<int8_t>(sample(2) ^ 0x80), rgb);
    uint8_t* target = row.target + 3 * x;
    target[0] = rgb[2];
    target[1] = rgb[1];
    target[2] = rgb[0];
  }
}

void TiffRowYCbCrToBGR8(const TiffRow& row) {
  for (int64_t x = 0; x < row.pixels; ++x) {
    const uint8_t* pixel = row.source + 3 * x;
    const int y = pixel[0];
    const int cb = pixel[1] - 128;
    const int cr = pixel[2] - 128;
    uint8_t* target = row.target + 3 * x;
    target[2] = ClampByte(y + static_cast<int>(1.402 * cr));
    target[1] = ClampByte(y - static_cast<int>(0.34414 * cb + 0.71414 * cr));
    target[0] = ClampByte(y + static_cast<int>(1.772 * cb));
  }
}
