// SPDX-License-Identifier: GPL-3.0-or-later
// The platform's colour profile made from the logical sRGB colour space, which goes through
// the platform library's own Little CMS calls.
#pragma once

#include <cstring>

#include "platform/icm/icm.h"
#include "platform/win/global_memory.h"

// Whether the platform makes the sRGB profile: an ICC profile, its signature at byte 36.
inline bool PlatformMakesSrgbProfile() {
  LOGCOLORSPACEW space{};
  space.lcsSignature = LCS_SIGNATURE;
  space.lcsVersion = 0x400;
  space.lcsSize = kLogColorSpaceWindowsSize;
  space.lcsCSType = LCS_sRGB;
  space.lcsIntent = LCS_GM_IMAGES;
  BYTE* bytes = nullptr;
  if (!CreateProfileFromLogColorSpaceW(&space, &bytes)) return false;
  const bool made = std::memcmp(bytes + 36, "acsp", 4) == 0;
  GlobalFree(bytes);
  return made;
}
