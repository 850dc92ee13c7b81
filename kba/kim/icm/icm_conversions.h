// SPDX-License-Identifier: GPL-3.0-or-later
// What the conversions of images, buffers, Lab and CMYK share.
#pragma once

#include "kba/kim_icm.h"

// Pixels handed to one translation.
struct KimICMPixels {
  void* bits;
  BMFORMAT format;
  DWORD width;
  DWORD height;
  DWORD stride;
};

// The pixels of a whole image in a format.
KimICMPixels KimICMImagePixels(HIMAGE image, BMFORMAT format);
// One translation from the source profile (sRGB when null; intent 1, 2, 4 or 8 replaces the
// current one) to the destination handle, simulating the proof handle when given. The
// transform and the temporary source file are released before it returns.
int KimICMTranslateWith(const BYTE* source_profile, int source_size, int intent, HPROFILE destination,
                        HPROFILE proof, DWORD flags, const KimICMPixels& from, const KimICMPixels& to);
// Tags a converted image: a copy of the profile with code 2, or no profile (code 1).
void KimICMTagImage(HIMAGE image, const BYTE* profile, int size);
