// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed chain of corrections after stage 4 (the linear ProPhoto render): noise and
// artifacts in Lab, colour shift, hue, vibrance, clarity, the vignette effect, the output
// colour space, saturation, grey scale, tone curve, contrast and sharpening, each only when its
// group is on and its setting does something.
#pragma once

#include "kba/kim.h"
#include "kdrk/develop/progress_account.h"
#include "kdrk/settings/param_lib.h"

namespace kdrk {

// The decoder's capability bit of a photo that is still a colour-filter mosaic.
constexpr UINT kCapabilityMosaic = 0x200000;

struct PostProcessJob {
  const CParamLib* settings = nullptr;
  UINT capabilities = 0;
  int scale = 1;
  bool preview = false;
  tagProgressAccount* account = nullptr;
  const RECT* rect = nullptr;  // the region in the image's pixels, or null
  int full_width = 0;
  int full_height = 0;
};

// The stages PostProcess begins for these settings.
int PostProcessStages(const PostProcessJob& job);

// Runs the chain on the 48-bit image in place: 0, -1 when the develop was asked to stop, -2
// when a step failed unexpectedly.
int PostProcess(HIMAGE image, const PostProcessJob& job);

}  // namespace kdrk
