// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/raw_camera_profile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "kba/formats/tiff_quick_directory.h"
#include "platform/win/text.h"

namespace {

constexpr uint16_t kProfileMagic = 0x4352;  // "RC"
constexpr uint16_t kTagProfileName = 50936;
constexpr uint16_t kTagColourMatrix[2] = {50721, 50722};
constexpr uint16_t kTagIlluminant[2] = {50778, 50779};
constexpr uint16_t kTagForwardMatrix[2] = {50964, 50965};
constexpr uint16_t kTagHueSatDims = 50937;
constexpr uint16_t kTagHueSatData[2] = {50938, 50939};
constexpr uint16_t kTagLookDims = 50981;
constexpr uint16_t kTagLookData = 50982;
constexpr uint16_t kTagHueSatEncoding = 51107;
constexpr uint16_t kTagLookEncoding = 51108;
constexpr uint32_t kSrgbEncoding = 1;

using Matrix = RawMatrix;

// Nine signed rationals as a 3 x 3 matrix; none for another count or a zero denominator.
std::optional<Matrix> MatrixOf(const TiffQuickDirectory& directory, uint16_t tag) {
  const std::vector<uint8_t> bytes = directory.Bytes(tag);
  if (bytes.size() != 9 * 8) return std::nullopt;
  Matrix m{};
  for (int i = 0; i < 9; ++i) {
    const auto numerator = static_cast<int32_t>(LoadU32(bytes.data() + 8 * i, directory.BigEndian()));
    const auto denominator = static_cast<int32_t>(LoadU32(bytes.data() + 8 * i + 4, directory.BigEndian()));
    if (denominator == 0) return std::nullopt;
    m[i / 3][i % 3] = static_cast<double>(numerator) / denominator;
  }
  return m;
}

// A table's divisions (LONG) and its float entries; false when present but malformed.
bool ReadTable(const TiffQuickDirectory& directory, uint16_t dims_tag, uint16_t data_tag, uint16_t encoding_tag,
               RawProfileTable* table) {
  if (!directory.Has(data_tag)) return true;
  table->srgb_values = directory.Number(encoding_tag).value_or(0) == kSrgbEncoding;
  const std::vector<uint8_t> dims = directory.Bytes(dims_tag);
  if (dims.size() != 12) return false;
  // The bytes lie inside the file; the divisions must account for them exactly, which bounds
  // them too (a product that would pass the entries present is refused before it is formed).
  const std::vector<uint8_t> data = directory.Bytes(data_tag);
  if (data.size() % 12 != 0) return false;
  const uint64_t present = data.size() / 12;
  uint64_t entries = 1;
  for (int i = 0; i < 3; ++i) {
    table->dims[i] = LoadU32(dims.data() + 4 * i, directory.BigEndian());
    const uint64_t divisions = std::max<uint32_t>(table->dims[i], 1);
    if (entries > present / divisions) return false;
    entries *= divisions;
  }
  if (entries != present) return false;
  table->data.resize(static_cast<size_t>(entries) * 3);
  for (size_t i = 0; i < table->data.size(); ++i) {
    const uint32_t bits = LoadU32(data.data() + 4 * i, directory.BigEndian());
    std::memcpy(&table->data[i], &bits, sizeof bits);
  }
  return true;
}

Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix c{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) c[i][j] += a[i][k] * b[k][j];
    }
  }
  return c;
}

std::optional<Matrix> Inverse(const Matrix& m) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (!(std::fabs(det) > 1e-12)) return std::nullopt;
  Matrix r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
    }
  }
  return r;
}

Matrix Diagonal(const std::array<double, 3>& d) { return Matrix{{{d[0], 0, 0}, {0, d[1], 0}, {0, 0, d[2]}}}; }

std::array<double, 3> Apply(const Matrix& m, const std::array<double, 3>& v) {
  return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
          m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

std::array<double, 3> XyzOf(RawChromaticity white) { return {white.x / white.y, 1, (1 - white.x - white.y) / white.y}; }

// XYZ (D50) to linear ProPhoto RGB.
constexpr Matrix kXyzToProPhoto = {
    {{1.3459433, -0.2556075, -0.0511118}, {-0.5445989, 1.5081673, 0.0205351}, {0.0000000, 0.0000000, 1.2118128}}};
constexpr Matrix kBradford = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
constexpr RawChromaticity kD50{0.3457, 0.3585};

// Bradford's adaptation of XYZ from the white to D50.
Matrix AdaptToD50(RawChromaticity white) {
  const std::array<double, 3> from = Apply(kBradford, XyzOf(white)), to = Apply(kBradford, XyzOf(kD50));
  const Matrix scale = Diagonal({to[0] / from[0], to[1] / from[1], to[2] / from[2]});
  return Multiply(*Inverse(kBradford), Multiply(scale, kBradford));
}

// The first matrix by the weight and the second by the rest, or the first alone.
Matrix Blend(const std::array<Matrix, 2>& m, int count, double weight) {
  if (count < 2) return m[0];
  Matrix r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) r[i][j] = weight * m[0][i][j] + (1 - weight) * m[1][i][j];
  }
  return r;
}

// White-balanced camera values to linear ProPhoto through an XYZ-to-camera matrix.
std::optional<Matrix> BalancedCameraToProPhoto(const Matrix& xyz_to_camera, RawChromaticity white) {
  const std::optional<Matrix> camera_to_xyz = Inverse(xyz_to_camera);
  if (!camera_to_xyz) return std::nullopt;
  const std::array<double, 3> neutral = Apply(xyz_to_camera, XyzOf(white));
  return Multiply(kXyzToProPhoto, Multiply(AdaptToD50(white), Multiply(*camera_to_xyz, Diagonal(neutral))));
}

}  // namespace

std::optional<RawCameraProfile> ReadRawCameraProfile(CodecStream& stream) {
  try {
    const TiffQuickDirectory directory(stream, 0, kProfileMagic);
    RawCameraProfile profile;
    for (int i = 0; i < 2; ++i) {
      if (!directory.Has(kTagColourMatrix[i])) break;
      const std::optional<Matrix> m = MatrixOf(directory, kTagColourMatrix[i]);
      if (!m) return std::nullopt;
      profile.colour[i] = *m;
      profile.illuminant[i] = static_cast<int>(directory.Number(kTagIlluminant[i]).value_or(0));
      profile.matrix_count = i + 1;
    }
    if (profile.matrix_count == 0) return std::nullopt;
    for (int i = 0; i < 2; ++i) {
      if (!directory.Has(kTagForwardMatrix[i])) break;
      const std::optional<Matrix> m = MatrixOf(directory, kTagForwardMatrix[i]);
      if (!m) return std::nullopt;
      profile.forward[i] = *m;
      profile.forward_count = i + 1;
    }
    for (int i = 0; i < 2; ++i) {
      if (!ReadTable(directory, kTagHueSatDims, kTagHueSatData[i], kTagHueSatEncoding, &profile.hue_sat[i])) {
        return std::nullopt;
      }
    }
    if (!ReadTable(directory, kTagLookDims, kTagLookData, kTagLookEncoding, &profile.look)) return std::nullopt;
    const std::vector<uint8_t> name = directory.Bytes(kTagProfileName);
    profile.name = kp::Utf8ToWide(std::string(name.begin(), std::find(name.begin(), name.end(), 0)));
    return profile;
  } catch (const KimCodecFailure&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

double RawLightSourceTemperature(int light_source) {
  // The standard illuminants' own temperatures; the fluorescent kinds take the middle of their
  // range, the daylight and flash kinds the usual figures of their light.
  switch (light_source) {
    case 1: case 4: case 9: return 5500;  // daylight, flash, fine weather
    case 2: case 14: return 4150;         // fluorescent, cool white fluorescent
    case 3: return 2850;                  // tungsten
    case 10: return 6500;                 // cloudy
    case 11: return 7500;                 // shade
    case 12: return 6400;                 // daylight fluorescent
    case 13: return 5000;                 // day white fluorescent
    case 15: return 3450;                 // white fluorescent
    case 16: return 2925;                 // warm white fluorescent
    case 17: return 2856;                 // standard light A
    case 18: return 4874;                 // standard light B
    case 19: return 6774;                 // standard light C
    case 20: return 5503;                 // D55
    case 21: return 6504;                 // D65
    case 22: return 7504;                 // D75
    case 23: return 5003;                 // D50
    case 24: return 3200;                 // studio tungsten
    default: return 0;
  }
}

double RawProfileWeight(const RawCameraProfile& profile, double temperature) {
  const double first = RawLightSourceTemperature(profile.illuminant[0]);
  const double second = RawLightSourceTemperature(profile.illuminant[1]);
  if (profile.matrix_count < 2 || first <= 0 || second <= 0 || first == second || !(temperature > 0)) return 1;
  const double weight = (1 / temperature - 1 / second) / (1 / first - 1 / second);
  return std::clamp(weight, 0.0, 1.0);
}

std::optional<RawMatrix> RawProfileChange(const RawMatrix& own, const RawCameraProfile& profile, double weight,
                                          RawChromaticity white) {
  if (!(white.x > 0 && white.y > 0 && white.x + white.y < 1)) return std::nullopt;
  const std::optional<Matrix> from = BalancedCameraToProPhoto(own, white);
  if (!from) return std::nullopt;
  const std::optional<Matrix> back = Inverse(*from);
  if (!back) return std::nullopt;
  if (profile.forward_count > 0) {
    const int count = profile.matrix_count == 2 ? profile.forward_count : 1;
    return Multiply(Multiply(kXyzToProPhoto, Blend(profile.forward, count, weight)), *back);
  }
  const std::optional<Matrix> to = BalancedCameraToProPhoto(Blend(profile.colour, profile.matrix_count, weight), white);
  if (!to) return std::nullopt;
  return Multiply(*to, *back);
}
