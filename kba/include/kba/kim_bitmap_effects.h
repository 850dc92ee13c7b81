// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap effects that the vector tools offer on a bitmap: a fixed set of effects, each
// but inversion confirmed in its own modal dialog with a live preview, a dialog-free
// brightness change, and a strip image of a palette.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "platform/win/types.h"

// Effect codes of KIMBitmapEffect.
constexpr int KIM_EFFECT_TINTED_GREY = 0;
constexpr int KIM_EFFECT_TWO_COLORS = 1;
constexpr int KIM_EFFECT_INVERT = 2;
constexpr int KIM_EFFECT_BRIGHTNESS_CONTRAST = 10;
constexpr int KIM_EFFECT_BRIGHTNESS_CONTRAST_2 = 11;
constexpr int KIM_EFFECT_COLOR_BALANCE = 12;
constexpr int KIM_EFFECT_HUE_SATURATION = 13;
constexpr int KIM_EFFECT_SHARPEN = 20;
constexpr int KIM_EFFECT_BLUR = 21;
constexpr int KIM_EFFECT_EMBOSS = 22;
constexpr int KIM_EFFECT_EDGES = 23;
constexpr int KIM_EFFECT_MOSAIC = 24;

// A new image with the effect applied to the whole picture (the image passed in is never
// changed), or 0: a null image, an unknown code, a dialog that was not confirmed or could not
// be made, an effect left without result, or another effect dialog already open in this
// process. `as_is` (tinted grey only): nonzero works on a plain copy instead of the grey
// conversion. The caller deletes the result with KIMDeleteImage.
extern "C" KBA_API HIMAGE KIMBitmapEffect(HWND owner, HIMAGE image, int code, int as_is, KimTickCallback progress);
// A new image with the brightness offset applied to every palette entry or every pixel, with
// the image's extended data; 0 for a null image or an unsupported depth. Leaves the state of
// the effect dialogs alone.
extern "C" KBA_API HIMAGE KIMBitmapEffect_Bright(HIMAGE image, int brightness);
// A 24-bit image of 768 x 48 pixels whose column x shows entry x / 3 of the 256 palette
// entries (red, green, blue, unused); 0 when it cannot be made.
extern "C" KBA_API HIMAGE KIMGetPaletteAsImage(const BYTE* palette);
