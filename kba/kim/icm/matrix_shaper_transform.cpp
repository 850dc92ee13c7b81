// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/icm/matrix_shaper_transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The largest XYZ value the 16-bit connection space encodes: Little CMS scales a
// matrix-shaper's matrix by it so that the connection values run from 0 to 1.
constexpr double kLargestConnectionValue = 1.0 + 32767.0 / 32768.0;

// The output curve is tabulated over the bit patterns of single-precision levels, the form
// the matrices hand it on in: nodes a 256th of an octave apart from 2^-40 up to 1, as close
// together, relatively, in the shadows, where a gamma curve is steepest, as in the highlights.
constexpr int kBitsBelowANode = 23 - 8;
constexpr uint32_t kLowestNode = (127u - 40u) << 23;  // 2^-40
constexpr uint32_t kOne = 127u << 23;                 // 1.0
constexpr uint32_t kSignBit = 1u << 31;
constexpr size_t kNodes = ((kOne - kLowestNode) >> kBitsBelowANode) + 1;
// Pixels are converted in blocks, the channels apart, so that each step is one plain loop.
constexpr size_t kBlock = 256;
using BlockLevels = float[3][kBlock];

float FromBits(uint32_t bits) {
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

uint32_t ToBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

// A level of 0 to 1 as a 16-bit value, rounded and clipped.
uint16_t Saturate(double level) {
  const double scaled = level * 65535.0 + 0.5;
  if (!(scaled > 0)) return 0;
  if (scaled >= 65535) return 65535;
  return static_cast<uint16_t>(scaled);
}

bool IsTableBased(cmsHPROFILE profile) {
  const cmsTagSignature tables[] = {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag, cmsSigBToA0Tag,
                                    cmsSigBToA1Tag, cmsSigBToA2Tag, cmsSigDToB0Tag, cmsSigDToB1Tag,
                                    cmsSigDToB2Tag, cmsSigDToB3Tag, cmsSigBToD0Tag, cmsSigBToD1Tag,
                                    cmsSigBToD2Tag, cmsSigBToD3Tag};
  return std::any_of(std::begin(tables), std::end(tables), [&](cmsTagSignature tag) { return cmsIsTag(profile, tag); });
}

bool IsRgbMatrixShaper(cmsHPROFILE profile) {
  return profile && cmsGetColorSpace(profile) == cmsSigRgbData && cmsGetPCS(profile) == cmsSigXYZData &&
         cmsIsMatrixShaper(profile) && !IsTableBased(profile);
}

const cmsToneCurve* Curve(cmsHPROFILE profile, int channel) {
  const cmsTagSignature tags[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
  return static_cast<const cmsToneCurve*>(cmsReadTag(profile, tags[channel]));
}

bool IsIdentity(const cmsToneCurve* curve) {
  return curve && cmsGetToneCurveParametricType(curve) == 1 && cmsGetToneCurveParams(curve)[0] == 1.0;
}

// The profile's colorants as the columns of a matrix from RGB to XYZ, rows first.
bool Colorants(cmsHPROFILE profile, std::array<double, 9>& matrix) {
  const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag};
  for (int column = 0; column < 3; ++column) {
    const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tags[column]));
    if (!xyz) return false;
    matrix[column] = xyz->X;
    matrix[3 + column] = xyz->Y;
    matrix[6 + column] = xyz->Z;
  }
  return true;
}

// The inverse through the adjugate; false for a matrix too close to singular.
bool Invert(const std::array<double, 9>& m, std::array<double, 9>& inverse) {
  const double c00 = m[4] * m[8] - m[5] * m[7];
  const double c01 = m[5] * m[6] - m[3] * m[8];
  const double c02 = m[3] * m[7] - m[4] * m[6];
  const double determinant = m[0] * c00 + m[1] * c01 + m[2] * c02;
  if (std::fabs(determinant) < 1e-4) return false;
  inverse = {c00,
             m[2] * m[7] - m[1] * m[8],
             m[1] * m[5] - m[2] * m[4],
             c01,
             m[0] * m[8] - m[2] * m[6],
             m[2] * m[3] - m[0] * m[5],
             c02,
             m[1] * m[6] - m[0] * m[7],
             m[0] * m[4] - m[1] * m[3]};
  for (double& value : inverse) value /= determinant;
  return true;
}

// One matrix stage as Little CMS evaluates it over a block of pixels: single-precision levels
// in and out, each sum in double precision from the first column on.
void Multiply(const std::array<double, 9>& m, const BlockLevels& in, BlockLevels& out, size_t n) {
  for (int row = 0; row < 3; ++row) {
    const double a = m[3 * row], b = m[3 * row + 1], c = m[3 * row + 2];
    for (size_t i = 0; i < n; ++i) {
      double sum = 0;
      sum += in[0][i] * a;
      sum += in[1][i] * b;
      sum += in[2][i] * c;
      out[row][i] = static_cast<float>(sum);
    }
  }
}

}  // namespace

std::unique_ptr<KimMatrixShaperTransform> KimMatrixShaperTransform::Make(cmsHPROFILE from, cmsHPROFILE to) {
  if (!IsRgbMatrixShaper(from) || !IsRgbMatrixShaper(to)) return nullptr;
  for (int channel = 0; channel < 3; ++channel) {
    if (!IsIdentity(Curve(from, channel))) return nullptr;
  }
  std::unique_ptr<KimMatrixShaperTransform> transform(new KimMatrixShaperTransform);
  std::array<double, 9> output{};
  if (!Colorants(from, transform->into_connection_) || !Colorants(to, output) ||
      !Invert(output, transform->out_of_connection_)) {
    return nullptr;
  }
  for (double& value : transform->into_connection_) value *= 1.0 / kLargestConnectionValue;
  for (double& value : transform->out_of_connection_) value *= kLargestConnectionValue;
  for (int channel = 0; channel < 3; ++channel) {
    const cmsToneCurve* curve = Curve(to, channel);
    cmsToneCurve* inverse = curve ? cmsReverseToneCurve(curve) : nullptr;
    const bool tabulated = inverse && transform->TabulateCurve(channel, inverse);
    if (inverse) cmsFreeToneCurve(inverse);
    if (!tabulated) return nullptr;
  }
  return transform;
}

// Tabulates the inverse of an output curve that is one parametric function, rising, black
// below the table's first node and white from 1 on: every level outside the table then
// encodes as Little CMS encodes it.
bool KimMatrixShaperTransform::TabulateCurve(int channel, const cmsToneCurve* inverse) {
  if (cmsGetToneCurveParametricType(inverse) == 0 || !cmsIsToneCurveMonotonic(inverse)) return false;
  auto at = [&](float level) { return cmsEvalToneCurveFloat(inverse, level); };
  if (Saturate(at(-1)) != 0 || Saturate(at(0)) != 0 || Saturate(at(FromBits(kLowestNode))) != 0 ||
      Saturate(at(1)) != 65535) {
    return false;
  }
  std::vector<float>& nodes = curves_[channel];
  nodes.resize(kNodes);
  for (size_t node = 0; node < kNodes; ++node) {
    const float level = FromBits(kLowestNode + static_cast<uint32_t>(node << kBitsBelowANode));
    nodes[node] = static_cast<float>(std::clamp(at(level) * 65535.0, 0.0, 65535.0));
  }
  return true;
}

uint16_t KimMatrixShaperTransform::Encode(int channel, float level) const {
  const uint32_t bits = ToBits(level);
  if (bits >= kSignBit || bits < kLowestNode) return 0;  // black, negative or out of the table below
  if (bits >= kOne) return 65535;
  // Within one node's step the level is linear in the bits below the node.
  const uint32_t offset = bits - kLowestNode;
  const float* node = curves_[channel].data() + (offset >> kBitsBelowANode);
  const float fraction = static_cast<float>(offset & ((1u << kBitsBelowANode) - 1)) * (1.0f / (1u << kBitsBelowANode));
  return static_cast<uint16_t>(node[0] + (node[1] - node[0]) * fraction + 0.5f);
}

void KimMatrixShaperTransform::ConvertBgr16(uint16_t* pixels, size_t count) const {
  BlockLevels in, mid, out;
  for (size_t start = 0; start < count; start += kBlock) {
    const size_t n = std::min(kBlock, count - start);
    uint16_t* block = pixels + 3 * start;
    // For every 16-bit level the product with 1/65535, rounded to single precision, is the
    // same number as Little CMS's quotient.
    for (size_t i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c) in[c][i] = static_cast<float>(block[3 * i + 2 - c] * (1.0 / 65535.0));
    }
    Multiply(into_connection_, in, mid, n);
    Multiply(out_of_connection_, mid, out, n);
    for (size_t i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c) block[3 * i + 2 - c] = Encode(c, out[c][i]);
    }
  }
}
