// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script_image_effects.h"

#include "kba/kim_artistic_effects.h"
#include "kba/kim_colour_effects.h"
#include "kba/kim_convolutions.h"
#include "kba/kim_decolorize.h"
#include "kba/kim_tone_filters.h"
#include "klu/publish/html/script_binding.h"
#include "klu/publish/html/script_image.h"

namespace {

// The whole picture, right and bottom inclusive.
RECT Whole(HIMAGE image) { return RECT{0, 0, KIMWidth(image) - 1, KIMHeight(image) - 1}; }

// Reads count int arguments; false when one does not convert.
bool Ints(ScriptCall& call, int32_t* values, unsigned count) {
  // Conversion stops at the first argument that fails, leaving the later values as the caller set
  // them. The array must hold at least count entries, since its length is not known here.
  for (unsigned i = 0; i < count; ++i) {
    if (!call.Int(i, &values[i])) return false;
  }
  return true;
}

// Runs the filter over the picture in place once the arguments converted.
template <class Filter>
bool Apply(ScriptCall& call, CJSImage& self, Filter filter) {
  // A missing picture is not a failed call: the script receives false as the method's result. The
  // methods return false themselves only when an argument does not convert.
  if (!self.GetImage()) return call.ReturnBool(false);
  // The rectangle is inclusive, so a 640 by 480 picture gives 0, 0, 639, 479. Whatever the filter
  // returns is not looked at; the script gets true once it has been called.
  filter(self.GetImage(), Whole(self.GetImage()));
  return call.ReturnBool(true);
}

bool SharpenBlurMethod(ScriptCall& call, CJSImage& self) {
  double strength = 0;
  if (!call.Number(0, &strength)) return false;
  // SharpenBlur works out the whole rectangle itself, so the one passed in goes unused.
  return Apply(call, self, [&](HIMAGE image, RECT) { SharpenBlur(image, strength); });
}

bool ExplosionMethod(ScriptCall& call, CJSImage& self) {
  int32_t radius = 0;
  if (!call.Int(0, &radius)) return false;
  // Source and target are the same image, here and in the methods below, so a filter called this
  // way must give the right result when both are one.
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
  // The arguments are read in script order, three numbers and then two booleans, and the picture
  // stays untouched unless all five convert.
  if (!call.Number(0, &amplitude) || !call.Number(1, &length) || !call.Number(2, &phase) || !call.Bool(3, &edge) ||
      !call.Bool(4, &mode)) {
    return false;
  }
  return Apply(call, self, [&](HIMAGE image, RECT r) {
    Wave(image, image, r, amplitude, length, phase, edge, mode, nullptr, nullptr);
  });
}

bool DesaturateMethod(ScriptCall& call, CJSImage& self) {
  // With no arguments to convert, a missing picture is the only case in which the script sees
  // false.
  return Apply(call, self, [](HIMAGE image, RECT r) { Desaturate(image, image, r, nullptr, nullptr); });
}

bool ColorBalanceMethod(ScriptCall& call, CJSImage& self) {
  int32_t shifts[3] = {};
  if (!Ints(call, shifts, 3)) return false;
  // The values reach the filter as the script gave them; neither this method nor the others here
  // check a range.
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

bool Convolve3x3Method(ScriptCall& call, CJSImage& self) {
  int32_t values[12] = {};
  double divisor = 0;
  int32_t border = 0;
  // Arguments 0 to 8 are the kernel, 9 to 11 the three integers passed after it, 12 the divisor
  // and 13 the border. Only the divisor may have a fraction.
  if (!Ints(call, values, 12) || !call.Number(12, &divisor) || !call.Int(13, &border)) return false;
  // The script lists the kernel row by row, so argument 5 becomes kernel[1][2] and argument 4 is
  // the centre.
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
  // The strength is read as a double and narrowed to float only when the filter is called.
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

// A positive strength sharpens by giving the neighbours negative weights, a negative one blurs,
// and 0 leaves only the centre weight of 10000, which keeps the picture as it is. The image must
// not be null; script calls have that checked in Apply.
void SharpenBlur(HIMAGE image, double strength) {
  // The kernel sums to 10000 whatever the strength, up to the truncation.
  const int a = static_cast<int>(strength * -249), b = static_cast<int>(strength * -1079);
  // The centre takes back what the eight neighbours lose: 4 * 249 + 4 * 1079 = 5312. Strength 1
  // gives -249, -1079 and 15312, which sum to 10000; strength 0.5 truncates to -124, -539 and
  // 12656, which sum to 10004. Changing one factor means changing the others.
  const int c = static_cast<int>(strength * 5312 + 10000);
  const int kernel[3][3] = {{a, b, a}, {b, c, b}, {a, b, a}};
  // Dividing by the kernel's sum keeps evenly coloured areas at their brightness.
  KimConvolve3x3(image, image, Whole(image), kernel, 0, 0, 0, 10000.0f, 1, nullptr, nullptr);
}

// The number in each entry is the function's length as scripts see it and matches the arguments
// its method reads, such as 14 for the twelve integers, divisor and border of Convolve3x3.
// JS_FS_END ends the table and must stay last.
const JSFunctionSpec kImageEffectMethods[] = {
    JS_FN("Explosion", (Method<CJSImage, ExplosionMethod>), 1, 0),
    JS_FN("OilifyRGB", (Method<CJSImage, OilifyRGBMethod>), 1, 0),
    JS_FN("OilifyIntensity", (Method<CJSImage, OilifyIntensityMethod>), 1, 0),
    JS_FN("Wave", (Method<CJSImage, WaveMethod>), 5, 0),
    JS_FN("Desaturate", (Method<CJSImage, DesaturateMethod>), 0, 0),
    JS_FN("ColorBalance", (Method<CJSImage, ColorBalanceMethod>), 3, 0),
    JS_FN("Sepia", (Method<CJSImage, SepiaMethod>), 1, 0),
    JS_FN("BrightnessContrast", (Method<CJSImage, BrightnessContrastMethod>), 2, 0),
    JS_FN("Convolve3x3", (Method<CJSImage, Convolve3x3Method>), 14, 0),
    JS_FN("Edge", (Method<CJSImage, EdgeMethod>), 2, 0),
    JS_FN("Pixelize", (Method<CJSImage, PixelizeMethod>), 2, 0),
    JS_FN("SharpenBlur", (Method<CJSImage, SharpenBlurMethod>), 1, 0),
    JS_FS_END,
};
