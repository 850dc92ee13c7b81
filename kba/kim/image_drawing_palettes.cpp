// SPDX-License-Identifier: GPL-3.0-or-later
// The library's fixed palettes for conversions (the system's 16 colours and the fine
// 256-colour palette), and two exports kept for callers that do nothing.
#include <array>

#include "kba/kim/palettes.h"
#include "kba/kim_drawing.h"

namespace {

using PaletteBytes = std::array<BYTE, 4 * 256>;

constexpr int kFineGreys = 16;
constexpr int kFineShades = 16;
constexpr int kSpanLow = 12;    // smallest channel of shade 10
constexpr int kSpanHigh = 242;  // largest channel of shade 10

// Largest and smallest channel of each shade, the same in every hue group.
constexpr int kShadeHigh[kFineShades] = {253, 251, 250, 249, 248, 247, 246, 245, 244, 243, 242, 218, 188, 155, 121, 96};
constexpr int kShadeLow[kFineShades] = {221, 196, 172, 148, 129, 109, 90, 70, 51, 32, 12, 11, 9, 8, 6, 5};

struct Rgb {
  int red;
  int green;
  int blue;
};

// Shade 10 of each hue group; the other shades keep each channel's place within the span.
constexpr Rgb kHueGroups[] = {{12, 12, 242},  {12, 104, 242}, {12, 195, 242}, {12, 242, 220}, {12, 242, 117},
                              {119, 242, 12}, {227, 242, 12}, {242, 199, 12}, {242, 125, 12}, {242, 16, 12},
                              {242, 12, 100}, {242, 12, 146}, {242, 12, 191}, {201, 12, 242}, {109, 12, 242}};

int ShadeChannel(int shade10, int shade) {
  const int span = kShadeHigh[shade] - kShadeLow[shade];
  const int full = kSpanHigh - kSpanLow;
  return kShadeLow[shade] + ((shade10 - kSpanLow) * span + full / 2) / full;
}

void Put(PaletteBytes& bytes, int index, int red, int green, int blue) {
  bytes[4 * index] = static_cast<BYTE>(red);
  bytes[4 * index + 1] = static_cast<BYTE>(green);
  bytes[4 * index + 2] = static_cast<BYTE>(blue);
  bytes[4 * index + 3] = 0;
}

PaletteBytes MakeFinePalette() {
  PaletteBytes bytes = {};
  for (int i = 0; i < kFineGreys - 1; ++i) Put(bytes, i, 255 - 16 * i, 255 - 16 * i, 255 - 16 * i);
  Put(bytes, kFineGreys - 1, 0, 0, 0);
  int index = kFineGreys;
  for (const Rgb& group : kHueGroups) {
    for (int shade = 0; shade < kFineShades; ++shade, ++index) {
      Put(bytes, index, ShadeChannel(group.red, shade), ShadeChannel(group.green, shade),
          ShadeChannel(group.blue, shade));
    }
  }
  return bytes;
}

PaletteBytes MakeSixteenColors() {
  RGBQUAD table[16];
  KimWriteDefaultPalette(table, 16);
  PaletteBytes bytes = {};
  for (int i = 0; i < 16; ++i) Put(bytes, i, table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue);
  return bytes;
}

}  // namespace

const BYTE* KIMGetWindows16Palette() {
  static const PaletteBytes palette = MakeSixteenColors();
  return palette.data();
}

const BYTE* KIMGetFinePalette() {
  static const PaletteBytes palette = MakeFinePalette();
  return palette.data();
}

void KIMSaveMemoryMap(const wchar_t*) {}

void UninstallPalettes() {}
