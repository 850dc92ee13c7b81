// SPDX-License-Identifier: GPL-3.0-or-later
// The HDR wizard's blending of up to three exposures of one scene: the bright areas from the
// darker "lights" exposure, the dark areas from the brighter "shadows" exposure, the rest from
// the middle one (the base). Each side is taken through a tone mask, an opacity per pixel made
// from the exposure's luminance through a ramp and blurred, and the result may get a final
// contrast. All images of one blend have one size and depth, 24 or 48 bits per pixel.
#pragma once

#include <array>

#include "kba/kim.h"

// The nine settings of a blend, in the wizard's order. The blur values are per mille of the
// image diagonal where the wizard stores them and radii in pixels when the engine reads them.
struct HDRBlendSettings {
  int LightsTreshold;
  int LightsBlendSize;
  int LightsBlurDiameter;
  int LightsIntensity;
  int ShadowsTreshold;
  int ShadowsBlendSize;
  int ShadowsBlurDiameter;
  int ShadowsIntensity;
  int Contrast;  // 0: none

  // Leaves the fields as they are.
  HDRBlendSettings() {}
  void SetDefaults();
  // The settings as the engine reads them for pictures of that size: each blur of per mille
  // of the diagonal made the radius of that diameter in pixels.
  HDRBlendSettings ForPictureSize(int width, int height) const;
};

// A blur of that many per mille of the diagonal (truncated) across, in pixels, at least 1.
int HDRBlurDiameterPixels(int perMille, int width, int height);

// The progress of a blend: the engine always passes -1, one step (four steps, five with a
// contrast).
using HDRBlendProgressCallback = void (*)(void* data, int value);

// The exposures of a blend; any may be 0. The record does not own them.
struct HDRExposures {
  HIMAGE lights = 0;   // the darker one, source of the bright areas
  HIMAGE base = 0;     // the middle one
  HIMAGE shadows = 0;  // the brighter one, source of the dark areas

  void Clear() { lights = base = shadows = 0; }
  void Set(HIMAGE lightsExposure, HIMAGE baseExposure, HIMAGE shadowsExposure) {
    lights = lightsExposure;
    base = baseExposure;
    shadows = shadowsExposure;
  }
  // The blended picture, owned by the caller; 0 when no image is given or one cannot be made.
  HIMAGE Blend(const HDRBlendSettings& settings, HDRBlendProgressCallback progress, void* data) const;
};

// The opacity a tone mask gives each luminance 0 to 255: a ramp of `size` around `threshold`,
// kept inside 0 to 255, from `intensity` down to 0 (descending) or up to it (ascending).
std::array<int, 256> HDRToneTable(bool descending, int threshold, int size, int intensity);
