// SPDX-License-Identifier: GPL-3.0-or-later
// The logical colour spaces that describe the source of every transform.
#pragma once

#include "kba/kim_icm.h"

// sRGB (LCS_sRGB with sRGB's D50 colorants and gamma 2.2) and the Adobe RGB template
// (calibrated RGB), both with the current rendering intent.
void KimICMFillSRGBLogColorSpace(LOGCOLORSPACEW& space);
void KimICMFillAdobeRGBLogColorSpace(LOGCOLORSPACEW& space);
// Whether the end points add up to the D50 white within 0.002.
bool KimICMEndPointsMeetD50(const LOGCOLORSPACEW& space);
// Names the source profile in the template through a new temporary file and answers the
// file's name (new[]; the caller deletes the file and the name), or null (the template
// stays as it was).
wchar_t* KimICMSetLogColorSpaceProfile(const BYTE* profile, int size, LOGCOLORSPACEW& space);
// The source template of a conversion: sRGB, naming the profile when one is given, with the
// intent replaced when it is 1, 2, 4 or 8. *file receives the temporary file (or null).
LOGCOLORSPACEW KimICMSourceTemplate(const BYTE* profile, int size, int intent, wchar_t** file);
// Deletes the temporary file of a source template and releases its name.
void KimICMReleaseSourceFile(wchar_t*& file);
