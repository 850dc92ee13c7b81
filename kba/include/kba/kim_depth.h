// SPDX-License-Identifier: GPL-3.0-or-later
// Colour-depth conversion of images, the palettes it builds, palette entry access, colour
// counting and the progress divider that long image operations share.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// Called once per period of rows by long image operations.
using KimTickCallback = void (*)();

// Dithering kinds of KIMColorConvert.
constexpr WORD KIM_DITHER_NONE = 0;
constexpr WORD KIM_DITHER_ORDERED = 1;
constexpr WORD KIM_DITHER_FLOYD_STEINBERG = 2;
constexpr WORD KIM_DITHER_BURKES = 3;
// Palette kinds of KIMColorConvert: fixed (or the caller's) and popularity; the flag leaves
// the last palette entry as the new image has it.
constexpr WORD KIM_PALETTE_FIXED = 0;
constexpr WORD KIM_PALETTE_POPULARITY = 1;
constexpr WORD KIM_PALETTE_LAST_ENTRY_FREE = 0x80;

// A new image of the requested depth (rounded to 1, 4, 8 or 24 bits; 32-bit sources always
// give 24 bits), or 0. `palette`: the caller's entries as red, green, blue, unused, as many
// as the target depth's palette holds, or null. A nonzero `grey` gives an 8-bit grey image.
// Pairs without a converter (16- and 48-bit sources to 1 or 4 bits, 48 bits to 8 bits, any
// other source to 32 bits, popularity palettes or dithering of 16- and 48-bit sources, other
// palette kinds) give 0.
extern "C" KBA_API HIMAGE KIMColorConvert(HIMAGE image, WORD bits, WORD dither, WORD palette_kind, int grey,
                                          const BYTE* palette, KimTickCallback tick);
// Reports the progress of a conversion: step of total, with the caller's value.
using KimConvertProgressCallback = void (*)(int step, int total, uint64_t user_data);

// Options of KimConvertColors: the number of colours (2 to 256 for depths 4 and 8), the
// method (2 Floyd-Steinberg, 3 Burkes, 5 ordered, others none; one-bit targets also 4 random
// and 6 to 8 other ordered matrices) and fixed palette entries of four bytes (red, green,
// blue, unused).
struct tagKimConvertColorsStruct {
  uint32_t colours;
  uint32_t method;
  uint32_t fixed_count;
  const BYTE* fixed;
};

// Converts `source` into an existing `destination` of its size and of the form of `depth`
// (1, 4, 8, 16, 24, 48, or 35 for 8-bit grey with the grey ramp); the third image, when
// given, is the mask read instead of the source's own transparency. Flags: bit 0 the palette
// only, bit 1 a 16-bit single-channel source read as 5-5-5 colour (depth 24). 1, or 0 with
// the thread's error code -3 (bad arguments) or -1 (the conversion failed).
KBA_API int KimConvertColors(HIMAGE source, HIMAGE destination, HIMAGE third, unsigned long depth,
                             unsigned long flags, const tagKimConvertColorsStruct* options,
                             KimConvertProgressCallback progress, uint64_t user_data);
// An 8-bit copy of a 24-bit image: 192 frequent colours and a 64-colour cube; 0 otherwise.
extern "C" KBA_API HIMAGE KIMCreateImage8from24(HIMAGE image);
// Distinct colours: 2 for 1-bit and 256 for 2- to 8-bit images without looking; the pixels of
// 24- and 48-bit images are counted; 0 for other depths and invalid images.
extern "C" KBA_API uint64_t GetCountOfUniqueColors(HIMAGE image);
// Writes red, green, blue of the COLORREF into a palette entry; 1 set, 0 no palette or index
// out of range. The DIB section's colour table is not refreshed.
extern "C" KBA_API int KIMSetColorToPalette(HIMAGE image, WORD index, COLORREF color);
// The entry as a COLORREF, or 0xFFFFFFFF for no palette, an index out of range or an invalid
// handle.
extern "C" KBA_API COLORREF KIMGetColorFromPalette(HIMAGE image, WORD index);
// 1 when the two images are equal (size, depth, byte size, rotation, content checksum and
// content, alpha images, colour keys), 0 when they differ or either handle is invalid.
extern "C" KBA_API int KIMCompareImages(HIMAGE first, HIMAGE second);
// Each 24-bit pixel becomes its rounded grey level (0.222 R + 0.707 G + 0.071 B) in all three
// bytes; the destination may be the source. 1, or 0 for other depths or sizes.
extern "C" KBA_API int KIMRGB2GrayScaleRGB(HIMAGE destination, HIMAGE source);

// Progress of the palette quantizer: step of total.
using KimQuantizeProgress = void (*)(int step, int total);

// Writes an optimised palette of `entries` colours (at least 2) and the matching pixels into
// an existing 8-bit destination from a 24- or 8-bit source of the same size. `mask`: a 1-bit
// image of the same size whose clear bits mark transparent pixels (24-bit sources only), or
// 0. `dither`: 0 none, 1 ordered, 2 Floyd-Steinberg, 3 Burkes. `keep`: entries of the
// destination's palette kept as they are. `options` bit 0: build the palette only. 1 done,
// 0 refused or failed.
extern "C" KBA_API int KIMFineColorConvert(HIMAGE destination, HIMAGE source, HIMAGE mask, int entries, int dither,
                                           int keep, KimQuantizeProgress progress, int options);

// Counts one row of work on the calling thread and calls the installed tick callback once per
// period; nothing happens without a callback.
extern "C" KBA_API void KimProgressTick();
// Installs the calling thread's tick callback (or none) and period, restarting the counter.
extern "C" KBA_API void KimSetProgressTick(KimTickCallback tick, int period);
