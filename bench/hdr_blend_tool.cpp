// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the HDR blend benchmark as one whole process, like enfuse beside it:
// "hdr_blend_tool <lights> <base> <shadows> <out.tif>" loads the darker, middle and brighter
// exposures, blends them with the wizard's default settings and writes the result as a TIFF.
#include <cstdio>

#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/runtime.h"
#include "klu/filters/hdr_blend.h"

namespace {

// The wizard's defaults, with its blur diameters (per mille of the diagonal) made the radii in
// pixels the engine reads.
HDRBlendSettings SettingsFor(HIMAGE image) {
  HDRBlendSettings settings;
  settings.SetDefaults();
  return settings.ForPictureSize(KIMWidth(image), KIMHeight(image));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: hdr_blend_tool <lights> <base> <shadows> <out.tif>\n");
    return 2;
  }
  KbaInit();
  int result = 1;
  const HIMAGE lights = KIMLoadImageA(nullptr, argv[1], nullptr, 0, 0);
  const HIMAGE base = KIMLoadImageA(nullptr, argv[2], nullptr, 0, 0);
  const HIMAGE shadows = KIMLoadImageA(nullptr, argv[3], nullptr, 0, 0);
  HIMAGE blended = 0;
  if (lights && base && shadows) {
    HDRExposures exposures;
    exposures.Set(lights, base, shadows);
    blended = exposures.Blend(SettingsFor(base), nullptr, nullptr);
  }
  if (blended && KIMSaveImageA(blended, argv[4], kKimFormatTIFF, 0, 0, nullptr))
    result = 0;
  else
    std::fprintf(stderr, "hdr_blend_tool: the exposures were not blended\n");
  for (const HIMAGE image : {blended, shadows, base, lights}) KIMDeleteImage(image);
  KbaDone();
  return result;
}
