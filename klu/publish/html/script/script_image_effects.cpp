// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/script_image_effects.h"

#include <algorithm>

#include "kba/kim_artistic_effects.h"
#include "kba/kim_blur.h"
#include "kba/kim_borders.h"
#include "kba/kim_colour_effects.h"
#include "kba/kim_convolutions.h"
#include "kba/kim_decolorize.h"
#include "kba/kim_drawing.h"
#include "kba/kim_fills.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_ipl_filters.h"
#include "kba/kim_tone_filters.h"
#include "kba/kim_transparency.h"
#include "klu/publish/html/script/image_composition.h"
#include "klu/publish/html/script/script_binding.h"
#include "klu/publish/html/script/script_image.h"

namespace {

// The whole picture, right and bottom inclusive.
RECT Whole(HIMAGE image) { return RECT{0, 0, KIMWidth(image) - 1, KIMHeight(image) - 1}; }

// The picture on a canvas grown to hold its shadow: the picture's shape (or its rectangle) at
// the opacity, moved by (dx, dy), in the colour, softened by a box blur of the size, and the
// picture over it. 0 when it cannot be made.
HIMAGE NewShadowed(HIMAGE picture, COLORREF colour, int opacity, int dx, int dy, int blur) {
  // The rectangle is in the picture's own coordinates, with right and bottom exclusive, unlike
  // Whole. Blur widens the shadow by half its size on every side. A 100 x 80 picture with dx -10,
  // dy 5 and blur 8 gives half 4, left -14, top 0, right 100 and bottom 89, so a canvas of 114 x
  // 89.
  const int width = KIMWidth(picture), height = KIMHeight(picture), half = blur / 2;
  const RECT canvas{std::min(0, dx - half), std::min(0, dy - half), std::max(width, width + half + dx),
                    std::max(height, height + half + dy)};
  const int canvasWidth = canvas.right - canvas.left, canvasHeight = canvas.bottom - canvas.top;
  // The call reports through owned whether the alpha plane is ours to release. A borrowed plane
  // must stay out of ownAlpha, or it would be released while still in use elsewhere.
  int owned = 0;
  const HIMAGE alpha = KimGetTransparencyAsAlpha(picture, 0, &owned);
  const KimImageRef ownAlpha(owned ? alpha : 0);
  // With an alpha plane and opacity 255 the alpha serves as the shape unchanged, so no plane is
  // built. Otherwise, for a picture without alpha or a weaker shadow, a weight plane carries the
  // shape.
  KimImageRef ownShape(alpha && opacity == 255 ? 0 : NewWeightPlane(alpha, picture, opacity));
  const HIMAGE shape = ownShape ? ownShape.Get() : alpha;
  // Starting from a plane of zeros keeps everything outside the shape free of shadow. Subtracting
  // the canvas origin turns picture coordinates into canvas ones: with dx -10 and left -14 the
  // shape lands at x 4, leaving 4 columns for the blur to spread into.
  KimImageRef plane(NewConstantPlane(canvasWidth, canvasHeight, 0));
  if (!shape || !plane || !KIMRenderImageTo(plane.Get(), shape, 0, dx - canvas.left, dy - canvas.top)) return 0;
  if (blur >= 1) {
    // The blur writes to a second plane because it still reads the first one. Reset then hands the
    // blurred plane over to the variable that the later steps use.
    KimImageRef blurred(NewConstantPlane(canvasWidth, canvasHeight, 0));
    if (!blurred || !IPLBlurCenter(plane.Get(), blurred.Get(), blur)) return 0;
    plane.Reset(blurred.Detach());
  }
  // The result is filled with the shadow colour throughout; its alpha plane alone gives the shadow
  // its shape and softness.
  KimImageRef result(KIMCreateImage(canvasWidth, canvasHeight, 24));
  if (!result || !KIMFillImageByRGBColor(result.Get(), colour) || !KIMSetImageTransparentEx(result.Get(), plane.Get())) {
    return 0;
  }
  // Once set as transparency the plane belongs to the result, so it is given up here to avoid a
  // second release. The failure exit above comes before this line, where the plane is still ours.
  plane.Detach();
  // The picture goes on last, over the shadow, at the place where its own origin falls on the
  // canvas: x 14 when left is -14.
  if (!CompositeImages(picture, result.Get(), RECT{0, 0, width, height}, -canvas.left, -canvas.top, 255, 0)) return 0;
  return result.Detach();
}

// Reads count int arguments; false when one does not convert.
bool Ints(ScriptCall& call, int32_t* values, unsigned count) {
  // Stops at the first argument that fails, leaving the later values as the caller initialised
  // them. Callers return false at once, which by the engine's convention signals an error, unlike
  // ReturnBool(false), which is an ordinary result for the script.
  for (unsigned i = 0; i < count; ++i) {
    if (!call.Int(i, &values[i])) return false;
  }
  return true;
}

// Runs the filter over the picture in place once the arguments converted.
template <class Filter>
bool Apply(ScriptCall& call, CJSImage& self, Filter filter) {
  // The filter runs before this method returns, so the lambdas may capture their caller's locals
  // by reference. True tells the script that there was a picture and the filter was called on it.
  if (!self.GetImage()) return call.ReturnBool(false);
  filter(self.GetImage(), Whole(self.GetImage()));
  return call.ReturnBool(true);
}

bool ShadowMethod(ScriptCall& call, CJSImage& self) {
  int32_t values[6] = {};
  if (!Ints(call, values, 6)) return false;
  // Fetched after the arguments are converted, so that the handle is the one held when the work
  // starts.
  const HIMAGE picture = self.GetImage();
  if (!picture) return call.ReturnBool(false);
  const HIMAGE shadowed = NewShadowed(picture, static_cast<COLORREF>(values[0]), values[1], values[2], values[3], values[4]);
  // Replace releases the old picture, so it must wait until NewShadowed has finished reading it.
  // On failure the object keeps its picture unchanged.
  if (shadowed) self.Replace(shadowed);
  return call.ReturnBool(shadowed != 0);
}

// The border is drawn from a copy into the held picture, so that it reads original pixels and not
// ones it has already written. The copy is released when the lambda ends.
bool ButtonizeMethod(ScriptCall& call, CJSImage& self) {
  int32_t side = 0, band = 0, strength = 0, colour = 0, light = 0;
  bool uniform = false;
  if (!call.Int(0, &side) || !call.Int(1, &band) || !call.Int(2, &strength) || !call.Bool(3, &uniform) ||
      !call.Int(4, &colour) || !call.Int(5, &light)) {
    return false;
  }
  return Apply(call, self, [&](HIMAGE image, RECT) {
    const KimImageRef copy(KIMCreateImageFrom(image, 0));
    if (copy) {
      Border3DButton(copy.Get(), image, side, band, strength, uniform ? 1 : 0, static_cast<COLORREF>(colour), light,
                     nullptr, nullptr);
    }
  });
}

bool GaussBlurMethod(ScriptCall& call, CJSImage& self) {
  double radius = 0;
  if (!call.Number(0, &radius)) return false;
  return Apply(call, self, [&](HIMAGE image, RECT) { KimGaussianBlur(image, image, radius, nullptr, nullptr); });
}

bool SharpenBlurMethod(ScriptCall& call, CJSImage& self) {
  double strength = 0;
  if (!call.Number(0, &strength)) return false;
  // SharpenBlur works out the whole rectangle itself, so the one supplied by Apply is ignored.
  return Apply(call, self, [&](HIMAGE image, RECT) { SharpenBlur(image, strength); });
}

bool ExplosionMethod(ScriptCall& call, CJSImage& self) {
  int32_t radius = 0;
  if (!call.Int(0, &radius)) return false;
  return Apply(call, self, [&](HIMAGE image, RECT r) { Explosion(image, image, r, radius, nullptr, nullptr); });
}

bool OilifyRGBMethod(ScriptCall& call, CJSImage& self) {
  int32_t radius = 0;
  if (!call.Int(0, &radius)) return false;
  return Apply(call, self, [&](HIMAGE image, RECT r) { OilifyRGB(image, image, r, radius, nullptr, nullptr); });
}

bool OilifyIntensityMethod(ScriptCall& call, CJSImage& self) {
  int32_t radius = 0;
  if (!call.Int(0, &radius)) return false;
  return Apply(call, self, [&](HIMAGE image, RECT r) { OilifyIntensity(image, image, r, radius, nullptr, nullptr); });
}

bool WaveMethod(ScriptCall& call, CJSImage& self) {
  double amplitude = 0, length = 0, phase = 0;
  bool edge = false, mode = false;
  if (!call.Number(0, &amplitude) || !call.Number(1, &length) || !call.Number(2, &phase) || !call.Bool(3, &edge) ||
      !call.Bool(4, &mode)) {
    return false;
  }
  return Apply(call, self, [&](HIMAGE image, RECT r) {
    Wave(image, image, r, amplitude, length, phase, edge, mode, nullptr, nullptr);
  });
}

bool DesaturateMethod(ScriptCall& call, CJSImage& self) {
  return Apply(call, self, [](HIMAGE image, RECT r) { Desaturate(image, image, r, nullptr, nullptr); });
}

bool ColorBalanceMethod(ScriptCall& call, CJSImage& self) {
  int32_t shifts[3] = {};
  if (!Ints(call, shifts, 3)) return false;
  return Apply(call, self, [&](HIMAGE image, RECT r) {
    ColorBalance(image, image, r, shifts[0], shifts[1], shifts[2], nullptr, nullptr);
  });
}

bool SepiaMethod(ScriptCall& call, CJSImage& self) {
  int32_t strength = 0;
  if (!call.Int(0, &strength)) return false;
  return Apply(call, self, [&](HIMAGE image, RECT r) { Sepia(image, image, r, strength, nullptr, nullptr); });
}

bool BrightnessContrastMethod(ScriptCall& call, CJSImage& self) {
  int32_t values[2] = {};
  if (!Ints(call, values, 2)) return false;
  return Apply(call, self, [&](HIMAGE image, RECT r) {
    BrightnessContrast(image, image, r, values[0], values[1], nullptr, nullptr);
  });
}

// Arguments 0 to 8 are the kernel row by row, so argument 5 becomes kernel[1][2]. Arguments 9 to
// 11 are passed on as they are, 12 is the divisor, which may be fractional, and 13 the border
// mode. Changing the order would break scripts that call it.
bool Convolve3x3Method(ScriptCall& call, CJSImage& self) {
  int32_t values[12] = {};
  double divisor = 0;
  int32_t border = 0;
  if (!Ints(call, values, 12) || !call.Number(12, &divisor) || !call.Int(13, &border)) return false;
  const int kernel[3][3] = {{values[0], values[1], values[2]}, {values[3], values[4], values[5]},
                            {values[6], values[7], values[8]}};
  return Apply(call, self, [&](HIMAGE image, RECT r) {
    KimConvolve3x3(image, image, r, kernel, values[9], values[10], values[11], static_cast<float>(divisor), border,
                   nullptr, nullptr);
  });
}

bool EdgeMethod(ScriptCall& call, CJSImage& self) {
  double strength = 0;
  int32_t mode = 0;
  if (!call.Number(0, &strength) || !call.Int(1, &mode)) return false;
  return Apply(call, self,
               [&](HIMAGE image, RECT r) { Edge(image, image, r, static_cast<float>(strength), mode, nullptr, nullptr); });
}

bool PixelizeMethod(ScriptCall& call, CJSImage& self) {
  int32_t cells[2] = {};
  if (!Ints(call, cells, 2)) return false;
  return Apply(call, self,
               [&](HIMAGE image, RECT r) { KimPixelize(image, image, r, cells[0], cells[1], nullptr, nullptr); });
}

}  // namespace

void SharpenBlur(HIMAGE image, double strength) {
  // The kernel sums to 10000 whatever the strength, up to the truncation.
  const int a = static_cast<int>(strength * -249), b = static_cast<int>(strength * -1079);
  // Strength 1 gives a = -249, b = -1079 and c = 15312, and 15312 - 996 - 4316 = 10000, the
  // divisor, so flat areas keep their brightness. Strength -1 gives 249, 1079 and 4688, an
  // averaging kernel. At 0 the centre alone is left, with 10000.
  const int c = static_cast<int>(strength * 5312 + 10000);
  const int kernel[3][3] = {{a, b, a}, {b, c, b}, {a, b, a}};
  KimConvolve3x3(image, image, Whole(image), kernel, 0, 0, 0, 10000.0f, 1, nullptr, nullptr);
}

// The number after each method is the argument count that scripts see as the function's length; it
// does not enforce anything. JS_FS_END must stay last, since the engine walks the table up to it.
// The extern declaration in the header gives this const array its external linkage.
const JSFunctionSpec kImageEffectMethods[] = {
    JS_FN("Shadow", (Method<CJSImage, ShadowMethod>), 6, 0),
    JS_FN("Explosion", (Method<CJSImage, ExplosionMethod>), 1, 0),
    JS_FN("OilifyRGB", (Method<CJSImage, OilifyRGBMethod>), 1, 0),
    JS_FN("OilifyIntensity", (Method<CJSImage, OilifyIntensityMethod>), 1, 0),
    JS_FN("Wave", (Method<CJSImage, WaveMethod>), 5, 0),
    JS_FN("Desaturate", (Method<CJSImage, DesaturateMethod>), 0, 0),
    JS_FN("ColorBalance", (Method<CJSImage, ColorBalanceMethod>), 3, 0),
    JS_FN("Sepia", (Method<CJSImage, SepiaMethod>), 1, 0),
    JS_FN("Buttonize", (Method<CJSImage, ButtonizeMethod>), 6, 0),
    JS_FN("BrightnessContrast", (Method<CJSImage, BrightnessContrastMethod>), 2, 0),
    JS_FN("Convolve3x3", (Method<CJSImage, Convolve3x3Method>), 14, 0),
    JS_FN("Edge", (Method<CJSImage, EdgeMethod>), 2, 0),
    JS_FN("Pixelize", (Method<CJSImage, PixelizeMethod>), 2, 0),
    JS_FN("SharpenBlur", (Method<CJSImage, SharpenBlurMethod>), 1, 0),
    JS_FN("GaussBlur", (Method<CJSImage, GaussBlurMethod>), 1, 0),
    JS_FS_END,
};
