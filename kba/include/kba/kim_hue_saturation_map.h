// SPDX-License-Identifier: GPL-3.0-or-later
// Selective colour shifts: key colours, each with a hue shift, a saturation factor and a
// lightness factor, spread over a hue x saturation grid by natural-neighbour weights with a
// raised-cosine falloff, and applied per pixel in HSV inside a linear working colour space.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

#pragma pack(push, 1)
// One key colour, 36 bytes, little-endian, as the batch element stores them in its "Data"
// parameter. The map overwrites hue, saturation and value from the key colour on every call.
struct sHSMapEntry {
  int32_t red, green, blue;  // the key colour, 0..255
  float hue;                 // degrees, 0..360
  float saturation;          // grid scale, 0..20
  float value;               // HSV brightness, 0..100
  float hueShift;            // degrees, 0 = none
  float saturationFactor;    // 1 = none
  float lightnessFactor;     // multiplies the HSV value, 1 = none
};
#pragma pack(pop)
static_assert(sizeof(sHSMapEntry) == 36, "the stored record is 36 bytes");

// Maps a 24- or 48-bit source into a destination of the same depth and size (the same image
// works in place). Key colours count as monitor colours when `keysAsMonitor` is not 0, else as
// plain sRGB bytes; at most the first 250 entries shape the map. Entries that change nothing, or
// none at all, copy the source; mismatched images are left alone. The working space is linear
// sRGB for images in sRGB, else linear ProPhoto; when the way back into the image's space cannot
// be made, the destination stays in the working space and is tagged with its profile. Progress
// hears (step, height + 360) from any thread; a negative answer stops the rows not yet begun.
extern "C" KBA_API void KimHueSatMap(HIMAGE source, HIMAGE destination, sHSMapEntry* entries, int count,
                                     int keysAsMonitor, KimProgressCallback progress, void* user);
