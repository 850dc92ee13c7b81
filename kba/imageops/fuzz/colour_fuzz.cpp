// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the white balance, the colour enhancement, the channel mixer, the ProPhoto-Lab
// conversions, the vignetting corrections, the image blend, the hue and saturation map, the colour
// effects and the tone tools with small pictures of every
// depth, pictures of other sizes as destinations, arbitrary rectangles (outside the pictures
// too), temperatures, tints, picks, weights (not numbers too), strengths and key colours, and
// progress that stops. No call may touch memory outside an image.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "kba/imageops/fuzz/fuzz_input.h"
#include "kba/kim/image_object.h"
#include "kba/kim_channel_mixer.h"
#include "kba/kim_colour_effects.h"
#include "kba/kim_colour_temperature.h"
#include "kba/kim_hue_saturation_map.h"
#include "kba/kim_prophoto_lab.h"
#include "kba/kim_tone_tools.h"
#include "kba/kim_vignetting.h"

namespace {

using imageops_fuzz::Input;
using imageops_fuzz::Picture;

int Answer(int, int, void* answer) { return *static_cast<int*>(answer); }

double Weight(Input& in) {
  const double weights[] = {0, 1, -1, 0.5, 2.5, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()};
  return weights[in.Byte() % 9];
}

void WhiteBalance(Input& in, HIMAGE image, int& answer) {
  KimAIPConvertTemperature(image, in.Between(-1, 10) * 1000, in.Between(2, 10) * 1000, in.Between(-2000, 2000), Answer,
                           &answer);
  KimAIPConvertTemperatureRGB(image, in.Between(-1, 256), in.Between(-1, 256), in.Between(-1, 256), 0, 0, 0, Answer,
                              &answer);
  KimAIPEnhanceColors(image, 0, 0, in.Between(-100, 300), Answer, &answer);
}

void Mixer(Input& in, HIMAGE source, HIMAGE target, int& answer) {
  double w[12];
  for (double& v : w) v = Weight(in);
  KimMixImageChannels(source, target, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11],
                      in.Rect(), Answer, &answer);
  KimMixImageChannels16(source, source, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11],
                        in.Rect(), Answer, &answer);
}

// Key colours of any ints, adjustments of any floats, in place or into the other picture.
void HueSaturation(Input& in, HIMAGE source, HIMAGE target, int& answer) {
  sHSMapEntry entries[4];
  const int count = in.Between(0, 4);
  for (sHSMapEntry& e : entries) {
    e = {in.Between(-100, 155) * 2, in.Between(0, 255), in.Between(0, 255), 0, 0, 0, static_cast<float>(Weight(in) * 200),
         static_cast<float>(Weight(in)), static_cast<float>(Weight(in))};
  }
  KimHueSatMap(source, in.Byte() & 1 ? source : target, entries, count, in.Byte() & 1, Answer, &answer);
}

// Shifts, strengths, stop lists (unordered, short, empty), limits and rectangles of any kind.
void ColourEffects(Input& in, HIMAGE source, HIMAGE target, int& answer) {
  const RECT r = in.Rect();
  ColorBalance(source, target, r, in.Between(-300, 300), in.Between(-300, 300), in.Between(-300, 300), Answer, &answer);
  Sepia(source, in.Byte() & 1 ? source : target, r, in.Between(-300, 300), Answer, &answer);
  sGradientMapColorPos stops[4];
  for (sGradientMapColorPos& stop : stops) stop = {static_cast<COLORREF>(in.Byte() * 0x10101u), static_cast<BYTE>(in.Byte())};
  const dsDynArray<sGradientMapColorPos> list{stops, in.Between(-1, 4)};
  GradientMap(source, target, r, &list, Answer, &answer);
  AlphaCompositeLimit(source, target, target, Weight(in));
  AlphaCompositeLimit(source, target, source, in.Rect(), in.Rect(), in.Rect(), Weight(in));
}

int AnswerEx(void* answer, int, int, int) { return *static_cast<int*>(answer); }

// Every deinterlace method (and unknown ones), thresholds, tables, grain cells and amounts.
void ToneTools(Input& in, HIMAGE source, HIMAGE target, int& answer) {
  KimImageRef(KIMDeinterlace(source, in.Between(-1, 6), in.Byte() & 1, in.Between(-1, 300), in.Byte() & 1, AnswerEx,
                             &answer));
  std::vector<BYTE> table(256);
  for (BYTE& v : table) v = in.Byte();
  KIMModifyImageUsingTables(source, target, in.Byte() & 1 ? table.data() : nullptr, table.data(), nullptr,
                            in.Byte() & 1 ? table.data() : nullptr, AnswerEx, &answer);
  KimImageRef(KIMModifyImageUsingTables(source, table.data(), nullptr, nullptr, nullptr, AnswerEx, &answer));
  TransferLuminosity(source, target);
  KimImageRef(KIMAddGrain(source, in.Between(-1, 50), in.Between(-300, 300), in.Byte() & 1, AnswerEx, &answer));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  int answer = in.Byte() & 1 ? -1 : 0;
  const KimImageRef source(Picture(in, 0, 40));
  const KimImageRef target(Picture(in, source.Get(), 40));
  WhiteBalance(in, source.Get(), answer);
  Mixer(in, source.Get(), target.Get(), answer);
  KimAIPLinearProPhotoRGB2LAB(source.Get(), target.Get());
  KimAIPLAB2LinearProPhotoRGB(target.Get(), target.Get());
  KimMixImages(source.Get(), target.Get(), Weight(in));
  KimAIPAntiVignetting(source.Get(), in.Between(-300, 300), Answer, &answer);
  KimAIPAntiVignettingCos4(target.Get(), in.Between(-300, 300), in.Between(-1, 300), Answer, &answer);
  HueSaturation(in, source.Get(), target.Get(), answer);
  ColourEffects(in, source.Get(), target.Get(), answer);
  ToneTools(in, source.Get(), target.Get(), answer);
  return 0;
}
