// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/raw_profile_render.h"

#include <algorithm>
#include <cmath>

#include "kba/formats/raw_colour.h"
#include "kba/imageops/adjust/hue_saturation_map.h"
#include "kba/kim/image_object.h"

namespace {

// The first table by the weight and the second by the rest when both are there, else the one
// that is.
RawProfileTable BlendTables(const std::array<RawProfileTable, 2>& tables, double weight) {
  // When both tables are empty this returns an empty one, which RawApplyProfileTable treats as no
  // change.
  if (tables[1].data.empty()) return tables[0];
  if (tables[0].data.empty()) return tables[1];
  // The dimensions and the value encoding of the result come from the first table, and entries are
  // paired by index, so both tables must have the same layout. With a weight of 0.25, entries of 8
  // and 4 give 0.25 * 8 + 0.75 * 4 = 5.
  RawProfileTable blended = tables[0];
  for (size_t i = 0; i < blended.data.size(); ++i) {
    blended.data[i] = static_cast<float>(weight * tables[0].data[i] + (1 - weight) * tables[1].data[i]);
  }
  return blended;
}

// The sRGB transfer curve, with its straight piece near black. A linear 0.18 becomes about 0.46,
// which gives dark tones more of a table's value divisions.
float SrgbEncoded(float linear) {
  return linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
}

// A 16-bit word of a value in 0..1; 0 for what is not a number.
uint16_t Word(double value) {
  // Written as a negated comparison because every comparison with NaN is false; `value <= 0` would
  // let NaN through to lround.
  if (!(value > 0)) return 0;
  return value >= 1 ? 65535 : static_cast<uint16_t>(std::lround(value * 65535));
}

// Where a position along an axis of `divisions` samples falls: the sample below, the one
// above and the share of the one above.
struct AxisPlace {
  uint32_t low, high;
  float share;
};

// `scaled` is a position counted in samples. With `round` the axis is a circle: of 90 hue samples,
// 89.85 lies between sample 89 and sample 0 with a share of 0.85. Otherwise the axis ends at its
// last sample.
AxisPlace Place(float scaled, uint32_t divisions, bool round) {
  const float floor = std::floor(scaled);
  auto low = static_cast<uint32_t>(std::max(floor, 0.0f));
  if (round) {
    low %= divisions;
    return {low, (low + 1) % divisions, scaled - floor};
  }
  // At or past the last sample both neighbours are that sample and the share is 0. This also
  // covers an axis with a single division, where divisions - 1 is 0, so no entry beyond the table
  // is addressed.
  if (low >= divisions - 1) return {divisions - 1, divisions - 1, 0};
  return {low, low + 1, scaled - floor};
}

// Hands `pass` a pointer to the three 16-bit samples of each pixel. It runs on several threads at
// once, so `pass` may change only the pixel it is given and must not write to shared state. The
// image has to be 48-bit.
template <typename Pass>
void EachPixel(HIMAGE image, Pass pass) {
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
#pragma omp parallel for schedule(static)
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(KIMGetBits(image) + static_cast<int64_t>(y) * KIMGetScanBytes(image));
    // Blue, green, red in the picture; red, green, blue for the profile.
    for (int x = 0; x < width; ++x) pass(row + 3 * x);
  }
}

}  // namespace

std::optional<RawProfileRender> MakeRawProfileRender(const RawCameraProfile& profile, const RawMatrix& own,
                                                     RawChromaticity white) {
  // The same weight goes to the matrices and to the hue/saturation tables, so both stand for the
  // same light. The look table is taken as it is, without blending.
  const double weight = RawProfileWeight(profile, RawTemperatureOfXy(white).temperature);
  const std::optional<RawMatrix> change = RawProfileChange(own, profile, weight, white);
  if (!change) return std::nullopt;
  return RawProfileRender{*change, BlendTables(profile.hue_sat, weight), profile.look};
}

// Hue is measured in sixths of the circle, 0 to 6, while the table's hue shifts are in degrees.
// The colour is changed in place.
void RawApplyProfileTable(const RawProfileTable& table, float rgb[3]) {
  if (table.data.empty()) return;
  float h = 0, s = 0, v = 0;
  HSMapRGBToHSV(rgb[0], rgb[1], rgb[2], h, s, v);
  const uint32_t hues = std::max<uint32_t>(table.dims[0], 1);
  const uint32_t saturations = std::max<uint32_t>(table.dims[1], 1);
  const uint32_t values = std::max<uint32_t>(table.dims[2], 1);
  // The encoded value only picks the place in the table; `v` itself stays linear and is what the
  // value scale multiplies below.
  const float indexed = std::clamp(table.srgb_values ? SrgbEncoded(v) : v, 0.0f, 1.0f);
  // Hue divides the circle into `hues` steps, since its last sample is followed by the first.
  // Saturation and value have samples at both ends, hence one step fewer than samples.
  const AxisPlace hue = Place(h * static_cast<float>(hues) / 6, hues, true);
  const AxisPlace saturation = Place(s * static_cast<float>(saturations - 1), saturations, false);
  const AxisPlace value = Place(indexed * static_cast<float>(values - 1), values, false);
  // Entries lie value by value, hue by hue within a value, saturation by saturation within a hue.
  float shift = 0, saturation_scale = 0, value_scale = 0;
  // The three low bits of `corner` choose the upper or lower neighbour on each axis, and the eight
  // weights add up to 1. Corners of weight 0 are skipped, so a table with one value division costs
  // four lookups at most.
  for (int corner = 0; corner < 8; ++corner) {
    const bool vh = corner & 4, hh = corner & 2, sh = corner & 1;
    const float weight = (vh ? value.share : 1 - value.share) * (hh ? hue.share : 1 - hue.share) *
                         (sh ? saturation.share : 1 - saturation.share);
    if (weight == 0) continue;
    // With 90 hues and 30 saturations, value 0, hue 2 and saturation 5 give entry (0 * 90 + 2) *
    // 30 + 5 = 65, whose three floats start at index 195.
    const size_t entry =
        (static_cast<size_t>(vh ? value.high : value.low) * hues + (hh ? hue.high : hue.low)) * saturations +
        (sh ? saturation.high : saturation.low);
    shift += weight * table.data[3 * entry];
    saturation_scale += weight * table.data[3 * entry + 1];
    value_scale += weight * table.data[3 * entry + 2];
  }
  // 60 degrees are one unit of hue. From 5.8 a shift of 30 degrees gives 6.3, which wraps to 0.3;
  // fmod keeps the sign, so a negative result needs the extra turn on the next line.
  h = std::fmod(h + shift * 6 / 360, 6.0f);
  if (h < 0) h += 6;
  s = std::min(s * saturation_scale, 1.0f);
  // The value is not limited here; the picture passes below cut it to the 16-bit range when they
  // store it through Word.
  v *= value_scale;
  if (!HSMapHSVToRGB(h, s, v, rgb[0], rgb[1], rgb[2])) rgb[0] = rgb[1] = rgb[2] = 0;
}

void RawApplyProfileColour(HIMAGE image, const RawProfileRender& render) {
  const RawMatrix& m = render.change;
  EachPixel(image, [&](uint16_t* pixel) {
    const double in[3] = {pixel[2] / 65535.0, pixel[1] / 65535.0, pixel[0] / 65535.0};
    float rgb[3];
    for (int c = 0; c < 3; ++c) {
      // Colours that the matrix moves outside 0..1 are cut here, before the table is applied,
      // because it expects colours in that range.
      rgb[c] = static_cast<float>(std::clamp(m[c][0] * in[0] + m[c][1] * in[1] + m[c][2] * in[2], 0.0, 1.0));
    }
    RawApplyProfileTable(render.hue_sat, rgb);
    for (int c = 0; c < 3; ++c) pixel[2 - c] = Word(rgb[c]);
  });
}

void RawApplyProfileLook(HIMAGE image, const RawProfileRender& render) {
  // Leaves the picture untouched instead of sending every pixel through HSV and back for nothing.
  // RawApplyProfileColour has no such exit, as its matrix applies even when the table is empty.
  if (render.look.data.empty()) return;
  EachPixel(image, [&](uint16_t* pixel) {
    float rgb[3] = {pixel[2] / 65535.0f, pixel[1] / 65535.0f, pixel[0] / 65535.0f};
    RawApplyProfileTable(render.look, rgb);
    for (int c = 0; c < 3; ++c) pixel[2 - c] = Word(rgb[c]);
  });
}
