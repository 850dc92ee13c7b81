// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion tables are built once per process (they never change); the error buffer and
// the scan direction belong to each ditherer, so that pack readers on several threads do not
// disturb each other.
#include "kba/formats/pcd_colour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>

namespace {

// The tone curve of the linear sums 0 to 327; higher sums give 255.
constexpr uint8_t kTone[328] = {
    2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  23,
    23,  24,  25,  26,  27,  28,  29,  30,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  42,  43,  44,
    45,  46,  47,  48,  49,  50,  51,  52,  53,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,
    66,  67,  68,  68,  69,  70,  71,  72,  73,  74,  74,  75,  76,  77,  78,  79,  80,  80,  81,  82,  83,  84,
    85,  86,  87,  88,  89,  90,  90,  91,  92,  93,  94,  95,  96,  97,  98,  98,  99,  100, 101, 102, 103, 104,
    105, 106, 106, 107, 108, 109, 110, 111, 112, 113, 113, 114, 115, 116, 117, 118, 119, 119, 120, 121, 122, 123,
    124, 125, 126, 126, 127, 128, 129, 130, 131, 132, 132, 133, 134, 135, 136, 137, 138, 139, 139, 140, 141, 142,
    143, 144, 145, 145, 146, 147, 148, 149, 150, 151, 152, 152, 153, 154, 155, 156, 157, 158, 158, 159, 160, 161,
    162, 163, 164, 164, 165, 166, 167, 168, 169, 170, 170, 171, 172, 173, 174, 175, 176, 176, 177, 178, 179, 180,
    181, 182, 182, 183, 184, 185, 186, 187, 188, 188, 189, 190, 191, 192, 193, 194, 195, 195, 196, 197, 198, 199,
    200, 201, 202, 202, 203, 204, 205, 206, 207, 208, 208, 209, 210, 211, 212, 213, 214, 214, 215, 216, 217, 218,
    219, 219, 220, 221, 222, 223, 224, 224, 225, 226, 227, 227, 228, 229, 230, 230, 231, 232, 233, 234, 234, 235,
    235, 236, 237, 237, 238, 239, 239, 240, 240, 241, 242, 242, 243, 243, 244, 244, 245, 245, 245, 246, 246, 247,
    247, 247, 248, 248, 249, 249, 249, 250, 250, 250, 250, 251, 251, 251, 251, 251, 252, 252, 252, 252, 252, 252,
    253, 253, 253, 253, 253, 253, 253, 253, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254, 254};

// The display grey of luma 0 to 180; higher luma gives 255.
constexpr uint8_t kGrey[181] = {
    0,   1,   3,   4,   6,   7,   8,   10,  11,  13,  14,  15,  17,  18,  20,  21,  22,  24,  25,  27,  28,  29,
    31,  32,  34,  35,  37,  38,  39,  41,  42,  44,  45,  46,  48,  49,  51,  52,  53,  55,  56,  58,  59,  60,
    62,  63,  65,  66,  67,  69,  70,  72,  73,  75,  76,  77,  79,  80,  82,  83,  84,  86,  87,  89,  90,  91,
    93,  94,  96,  97,  98,  100, 101, 103, 104, 105, 107, 108, 110, 111, 113, 114, 115, 117, 118, 120, 121, 122,
    124, 125, 127, 128, 129, 131, 132, 134, 135, 136, 138, 139, 141, 142, 144, 145, 146, 148, 149, 151, 152, 153,
    155, 156, 158, 159, 160, 162, 163, 165, 166, 167, 169, 170, 172, 173, 174, 176, 177, 179, 180, 182, 183, 184,
    186, 187, 189, 190, 191, 193, 194, 196, 197, 198, 200, 201, 203, 204, 205, 207, 208, 210, 211, 212, 214, 215,
    217, 218, 220, 221, 222, 224, 225, 227, 228, 229, 231, 232, 234, 235, 236, 238, 239, 241, 242, 243, 245, 246,
    248, 249, 250, 252, 253};

struct Tables {
  std::array<int16_t, 256> luma;
  std::array<int16_t, 256> red;
  std::array<int16_t, 256> green1;
  std::array<int16_t, 256> green2;
  std::array<int16_t, 256> blue;
};

int16_t Entry(double value) { return static_cast<int16_t>(std::trunc(value + 0.5)); }

const Tables& ConversionTables() {
  static Tables tables;
  static std::once_flag built;
  std::call_once(built, [] {
    for (int i = 0; i < 256; ++i) {
      tables.luma[i] = Entry(1.3584 * i);
      tables.red[i] = Entry(1.8215 * (i - 137));
      tables.green1[i] = Entry(0.4302726 * (i - 156));
      tables.green2[i] = Entry(0.9271435 * (i - 137));
      tables.blue[i] = Entry(2.2179 * (i - 156));
    }
  });
  return tables;
}

uint8_t Tone(int sum) {
  if (sum < 0) return kTone[0];
  return sum < static_cast<int>(std::size(kTone)) ? kTone[sum] : 255;
}

}  // namespace

PcdRgb PcdYccToRgb(uint8_t y, uint8_t c1, uint8_t c2) {
  const Tables& t = ConversionTables();
  const int luma = t.luma[y];
  return {Tone(luma + t.red[c2]), Tone(luma - t.green1[c1] - t.green2[c2]), Tone(luma + t.blue[c1])};
}

void PcdYccRowToBgr(const uint8_t* ycc, uint8_t* bgr, int width) {
  for (int x = 0; x < width; ++x) {
    const PcdRgb rgb = PcdYccToRgb(ycc[3 * x], ycc[3 * x + 1], ycc[3 * x + 2]);
    bgr[3 * x] = rgb.blue;
    bgr[3 * x + 1] = rgb.green;
    bgr[3 * x + 2] = rgb.red;
  }
}

uint8_t PcdDisplayGrey(uint8_t luma) { return luma < std::size(kGrey) ? kGrey[luma] : 255; }

void PcdSetGreyTable(RGBQUAD* table) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t g = PcdDisplayGrey(static_cast<uint8_t>(i));
    table[i] = RGBQUAD{g, g, g, 0};
  }
}

void PcdSetCubeTable(RGBQUAD* table) {
  for (int i = 0; i < 256; ++i) {
    table[i] = RGBQUAD{static_cast<BYTE>(85 * (i & 3)), static_cast<BYTE>(36 * (i >> 2 & 7)),
                       static_cast<BYTE>(36 * (i >> 5)), 0};
  }
}

void PcdDitherer::Resize(int width) {
  width_ = width;
  leftToRight_ = true;
  for (int c = 0; c < 3; ++c) {
    current_[c].assign(static_cast<size_t>(width) + 2, 0);
    next_[c].assign(static_cast<size_t>(width) + 2, 0);
  }
}

void PcdDitherer::DitherRow(const uint8_t* ycc, uint8_t* indexes, int width) {
  if (width != width_) Resize(width);
  const int step = leftToRight_ ? 1 : -1;
  for (int i = 0; i < width; ++i) {
    const int x = leftToRight_ ? i : width - 1 - i;
    const PcdRgb rgb = PcdYccToRgb(ycc[3 * x], ycc[3 * x + 1], ycc[3 * x + 2]);
    const int values[3] = {rgb.red, rgb.green, rgb.blue};
    int wanted[3];
    const size_t at = static_cast<size_t>(x) + 1;
    for (int c = 0; c < 3; ++c) {
      wanted[c] = std::clamp(values[c] + (current_[c][at] >> 1), 0, 255);
      current_[c][at] = 0;
    }
    const int index = (wanted[0] & 0xE0) | ((wanted[1] & 0xE0) >> 3) | (wanted[2] >> 6);
    indexes[x] = static_cast<uint8_t>(index);
    const int cube[3] = {36 * (index >> 5), 36 * (index >> 2 & 7), 85 * (index & 3)};
    for (int c = 0; c < 3; ++c) {
      const int error = wanted[c] - cube[c];
      current_[c][static_cast<size_t>(static_cast<int>(at) + step)] += static_cast<int16_t>(error);
      next_[c][at] += static_cast<int16_t>(error);
    }
  }
  for (int c = 0; c < 3; ++c) {
    std::swap(current_[c], next_[c]);
    std::fill(next_[c].begin(), next_[c].end(), 0);
  }
  leftToRight_ = !leftToRight_;
}
