// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the camera profile reader and, for a profile it accepts, works out
// the change of a render through its daylight matrix.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kba/formats/raw_camera_profile.h"
#include "kba/formats/tests/memory_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemoryStream source(std::string(reinterpret_cast<const char*>(data), size));
  CodecStream stream(*source.stream());
  const std::optional<RawCameraProfile> profile = ReadRawCameraProfile(stream);
  if (profile) RawProfileChange(profile->DaylightMatrix(), profile->DaylightMatrix(), RawChromaticity{0.3457, 0.3585});
  return 0;
}
