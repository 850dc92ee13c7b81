// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the camera profile reader and, for a profile it accepts, makes its
// render at a warm and a daylight white and takes a few colours through its tables.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/formats/raw_profile_render.h"
#include "kba/formats/tests/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStream source(std::string(reinterpret_cast<const char*>(data), size));
  CodecStream stream(*source.stream());
  const std::optional<RawCameraProfile> profile = ReadRawCameraProfile(stream);
  if (!profile) return 0;
  for (const RawChromaticity white : {RawChromaticity{0.4476, 0.4074}, RawChromaticity{0.3127, 0.3290}}) {
    const std::optional<RawProfileRender> render = MakeRawProfileRender(*profile, profile->colour[0], white);
    if (!render) continue;
    for (const float grey : {0.0f, 0.2f, 1.0f}) {
      float rgb[3] = {grey, 0.5f * grey, 1 - grey};
      RawApplyProfileTable(render->hue_sat, rgb);
      RawApplyProfileTable(render->look, rgb);
    }
  }
  return 0;
}
