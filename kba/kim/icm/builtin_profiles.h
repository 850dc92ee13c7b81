// SPDX-License-Identifier: GPL-3.0-or-later
// Profiles the colour layer builds itself with Little CMS: the Lab identity, sRGB, two
// linear RGB spaces, the standard Adobe RGB (1998) and the space that EXIF data describe.
// Every answer is a new[] buffer owned by the caller with its size, or null and size 0.
#pragma once

#include <lcms2.h>

#include "kba/kim_icm.h"

// A display profile from a white point, primaries and three gamma exponents (each may be
// absent), described by the manufacturer text (Adobe RGB primaries: "Adobe RGB").
cmsHPROFILE KimCmsCreateRGBProfile(const cmsCIExyY* white, const cmsCIExyYTRIPLE* primaries, const double* gammas,
                                   const char* manufacturer, const char* model);
cmsHPROFILE KimCmsCreateLabIdentityProfile(const cmsCIExyY* white);

BYTE* KimICMGetLabProfileData(int& size);
BYTE* KimICMGetBuiltInSRGBProfileData(int& size);
BYTE* KimICMGetBuiltInAdobeRGBProfileData(int& size);
BYTE* KimICMGetLinearProPhotoProfileData(int& size);
BYTE* KimICMGetLinearSRGBProfileData(int& size);
BYTE* KimICMCreateProfileFromExif(CExifData* exif, int& size, int remove);
