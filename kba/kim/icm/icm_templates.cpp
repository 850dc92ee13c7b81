// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/icm/icm_templates.h"

#include <cmath>
#include <cwchar>

#include "kba/kim/icm/icm_profiles.h"
#include "kba/kim_files.h"

namespace {

// Builds the logical colour spaces that describe a transform's source. A template starts as sRGB
// with the current process-wide intent; a given profile is written to a temporary file and named
// in it. That file must exist until the transform has been created, after which
// KimICMReleaseSourceFile deletes it and frees its name.
constexpr DWORD kGamma22 = 0x00023333;

void FillCommon(LOGCOLORSPACEW& space, LCSCSTYPE type, const CIEXYZTRIPLE& endpoints) {
  space = LOGCOLORSPACEW{};
  space.lcsSignature = LCS_SIGNATURE;
  space.lcsVersion = 0x400;
  space.lcsSize = kLogColorSpaceWindowsSize;
  space.lcsCSType = type;
  space.lcsIntent = static_cast<LCSGAMUTMATCH>(KimICMGetIntent());
  space.lcsEndpoints = endpoints;
  // The gamma is 16.16 fixed point: 0x00023333 is 2 + 13107/65536, about 2.2.
  space.lcsGammaRed = space.lcsGammaGreen = space.lcsGammaBlue = kGamma22;
}

bool IsIntent(int intent) { return intent == 1 || intent == 2 || intent == 4 || intent == 8; }

}  // namespace

void KimICMFillSRGBLogColorSpace(LOGCOLORSPACEW& space) {
  FillCommon(space, LCS_sRGB,
             {{0x1BE8815E, 0x0E3D3E4E, 0x00E3FFEF}, {0x18A63F9A, 0x2DE13F4A, 0x06367E41},
              {0x0927FE4B, 0x03E10060, 0x2DB3BFB5}});
}

void KimICMFillAdobeRGBLogColorSpace(LOGCOLORSPACEW& space) {
  FillCommon(space, LCS_CALIBRATED_RGB,
             {{0x28F5C28F, 0x151EB851, 0x01EB851E}, {0x0D70A3D7, 0x2D70A3D7, 0x06666666},
              {0x09999999, 0x03D70A3D, 0x328F5C28}});
}

bool KimICMEndPointsMeetD50(const LOGCOLORSPACEW& space) {
  // End points are 2.30 fixed point, so 1.0 is 1 << 30. For the sRGB template the X values are
  // about 0.436, 0.385 and 0.143, which add up to 0.964 and meet the limit.
  constexpr double kScale = 1.0 / (1 << 30);
  const CIEXYZTRIPLE& e = space.lcsEndpoints;
  // Casting the first term makes the whole sum floating point, so adding three 32-bit values
  // cannot overflow.
  const double x = (static_cast<double>(e.ciexyzRed.ciexyzX) + e.ciexyzGreen.ciexyzX + e.ciexyzBlue.ciexyzX) * kScale;
  const double y = (static_cast<double>(e.ciexyzRed.ciexyzY) + e.ciexyzGreen.ciexyzY + e.ciexyzBlue.ciexyzY) * kScale;
  const double z = (static_cast<double>(e.ciexyzRed.ciexyzZ) + e.ciexyzGreen.ciexyzZ + e.ciexyzBlue.ciexyzZ) * kScale;
  constexpr double kLimit = 0.002;
  return std::fabs(x - 0.9642) <= kLimit && std::fabs(y - 1.0) <= kLimit && std::fabs(z - 0.8249) <= kLimit;
}

wchar_t* KimICMSetLogColorSpaceProfile(const BYTE* profile, int size, LOGCOLORSPACEW& space) {
  size = KimICMEffectiveSize(profile, size);
  if (size <= 0) return nullptr;
  wchar_t* name = KimWriteDataToTempFileW(profile, size, 1);
  // A name too long for the template is not stored but is still returned, so the caller can delete
  // the file. The copy relies on lcsFilename being zeroed beforehand for its terminator.
  if (name && wcslen(name) < MAX_PATH_ICM) {
    space.lcsCSType = LCS_CALIBRATED_RGB;
    wcsncpy(space.lcsFilename, name, MAX_PATH_ICM - 1);
  }
  return name;
}

LOGCOLORSPACEW KimICMSourceTemplate(const BYTE* profile, int size, int intent, wchar_t** file) {
  LOGCOLORSPACEW space{};
  KimICMFillSRGBLogColorSpace(space);
  *file = profile ? KimICMSetLogColorSpaceProfile(profile, size, space) : nullptr;
  // Any other value, such as 0, keeps the process-wide intent that the sRGB fill put in.
  if (IsIntent(intent)) space.lcsIntent = intent;
  return space;
}

// Takes the pointer by reference and clears it, so a second call does nothing.
void KimICMReleaseSourceFile(wchar_t*& file) {
  if (!file) return;
  KDeleteFileW(file, 1);
  delete[] file;
  file = nullptr;
}
