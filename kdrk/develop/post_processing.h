// SPDX-License-Identifier: GPL-3.0-or-later
// The tables and masks the develop post-processing is built from: the radial vignette
// polynomial of an amount and midpoint, the 16-bit table of a tone curve, and the masks of the
// two halves of the tone-mapping merge.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kba/kim.h"
#include "kdrk/settings/param_lib.h"

namespace kdrk {

// The five coefficients of the radial vignette polynomial (centre 0.5, 0.5) for an amount
// (negative darkens the corners) and a midpoint, both as the settings hold them.
std::array<double, 5> VignetteCoefficients(double amount, double midpoint);

// The curve's points (0..255) scaled to 16 bits, flattened along a Catmull-Rom spline and
// sampled linearly into 65536 entries; entries before the first point and after the last take
// their y. All zero for a curve without points.
std::vector<uint16_t> ToneCurveTable(const ToneCurveBlock& curve);

enum class HdrSide { kShadows, kLights };

// The table from gamma-encoded 16-bit luma to mask level: `intensity` (× 257) on the side's
// far part, nothing on the other, a linear ramp of `blend` (× 257) levels centred on
// `threshold` (× 257) between them, shifted and shortened to fit into 0..65535.
std::vector<uint16_t> HdrRampTable(HdrSide side, int threshold, int blend, int intensity);

// The mask of one tone-mapping half over a 24- or 48-bit image: the ramp of its gamma-encoded
// luma, blurred by `blur` when above 0; 16-bit grey, or for a 24-bit image 8-bit grey when
// that conversion succeeds. 0 when the mask cannot be made.
HIMAGE HdrMask(HIMAGE image, HdrSide side, int threshold, int blend, int intensity, int blur);

// The tone-mapping merge's settings, scaled for the develop: thresholds, blend sizes, blur
// diameters divided by the scale, intensities times 2.5 rounded.
struct tagHdrBlend {
  int lights_threshold, lights_blend, lights_blur, lights_intensity;
  int shadows_threshold, shadows_blend, shadows_blur, shadows_intensity;
};

// The renders a merge combines; each may be missing (0).
struct tagHdrSources {
  HIMAGE dark, normal, bright;
};

// A copy of base with overlay laid over it through the mask (16-bit or 8-bit grey, the
// images' size), inside the rectangle when it is a proper one within the picture, else over
// the whole picture. 0 when the copy cannot be made or the sizes differ.
HIMAGE HdrBlend(HIMAGE base, HIMAGE overlay, HIMAGE mask, const RECT* rect);

// The normal render with the bright one laid over its shadows and the dark one over its
// highlights, each through its half's mask; without a normal render its stand-in is the mean
// of the other two with raised contrast. A new image, or 0 when a mask or blend fails.
HIMAGE MergeHdr(const tagHdrBlend& blend, const tagHdrSources& sources, const RECT* rect);

}  // namespace kdrk
