// SPDX-License-Identifier: GPL-3.0-or-later
// What the colour calls share: the profile object behind HPROFILE, Little CMS set up to
// stay silent, and profiles made from a logical colour space.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <vector>

#include "platform/icm/icm.h"
#include "platform/icm/lcms_profiles.h"

struct KpColorProfile {
  std::vector<uint8_t> bytes;  // the whole ICC profile
  cmsHPROFILE handle = nullptr;
};

namespace kp::icm {

// A Little CMS profile over a copy of the bytes, or null when they are no ICC profile.
cmsHPROFILE OpenFromBytes(const std::vector<uint8_t>& bytes);
// The bytes of a Little CMS profile, or empty when it cannot be written.
std::vector<uint8_t> SaveToBytes(cmsHPROFILE profile);
// The profile a logical colour space describes: sRGB, the named file, or calibrated RGB
// from its end points and gammas. Null when none can be made. The caller closes it.
cmsHPROFILE ProfileFromLogColorSpace(const LOGCOLORSPACEW& colorSpace);

}  // namespace kp::icm
