// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel conversions of the TIFF writer: image rows (blue, green, red, bottom-up) into the
// sample order of the file, and the colour models a file may be written in.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "kba/formats/tiff_writer.h"

namespace {

uint16_t Sample16(const BYTE* at) {
  uint16_t value;
  std::memcpy(&value, at, 2);
  return value;
}

void Put16(BYTE* at, uint16_t value) { std::memcpy(at, &value, 2); }

// Copies the three channels of each pixel in reverse order; `bytes` is the size of a channel.
void ReverseChannels(const BYTE* row, BYTE* out, int width, int step, int bytes) {
  for (int x = 0; x < width; ++x) {
    const BYTE* pixel = row + x * 3 * bytes;
    BYTE* target = out + x * step * bytes;
    for (int channel = 0; channel < 3; ++channel) {
      std::memcpy(target + channel * bytes, pixel + (2 - channel) * bytes, static_cast<size_t>(bytes));
    }
  }
}

// Puts the mask value of each pixel after its three channels.
void AppendAlpha(const BYTE* mask, BYTE* out, int width, int step, int bytes) {
  for (int x = 0; x < width; ++x) {
    std::memcpy(out + (x * step + 3) * bytes, mask + x * bytes, static_cast<size_t>(bytes));
  }
}

BYTE ClampToByte(int value) { return static_cast<BYTE>(std::clamp(value, 0, 255)); }

// A product truncated toward zero.
int Truncated(double value) { return static_cast<int>(value); }

double LinearFromSrgb(double value) {
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double LabCompanding(double ratio) {
  constexpr double kEpsilon = 216.0 / 24389.0;
  constexpr double kKappa = 24389.0 / 27.0;
  return ratio > kEpsilon ? std::cbrt(ratio) : (kKappa * ratio + 16.0) / 116.0;
}

struct Lab {
  double lightness;
  double a;
  double b;
};

// sRGB (channels 0 to 1) to L*a*b* under D50, through the sRGB primaries adapted to D50.
Lab LabFromSrgb(double red, double green, double blue) {
  const double r = LinearFromSrgb(red);
  const double g = LinearFromSrgb(green);
  const double b = LinearFromSrgb(blue);
  const double x = (0.4360747 * r + 0.3850649 * g + 0.1430804 * b) / 0.9642;
  const double y = 0.2225045 * r + 0.7168786 * g + 0.0606169 * b;
  const double z = (0.0139322 * r + 0.0971045 * g + 0.7141733 * b) / 0.8249;
  const double fx = LabCompanding(x);
  const double fy = LabCompanding(y);
  const double fz = LabCompanding(z);
  return Lab{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

int RoundClamped(double value, int low, int high) {
  return std::clamp(static_cast<int>(std::lround(value)), low, high);
}

}  // namespace

void TiffRowBGRToRGB(const BYTE* row, BYTE* out, const BYTE*, int width, int step) {
  ReverseChannels(row, out, width, step, 1);
}

void TiffRowBGRA8ToRGBA(const BYTE* row, BYTE* out, const BYTE* mask, int width, int step) {
  ReverseChannels(row, out, width, step, 1);
  AppendAlpha(mask, out, width, step, 1);
}

void TiffRowBGR48ToRGB48(const BYTE* row, BYTE* out, const BYTE*, int width, int step) {
  ReverseChannels(row, out, width, step, 2);
}

void TiffRowBGR48A16ToRGBA64(const BYTE* row, BYTE* out, const BYTE* mask, int width, int step) {
  ReverseChannels(row, out, width, step, 2);
  AppendAlpha(mask, out, width, step, 2);
}

void TiffYCbCrToBGR(BYTE* pixel) {
  const int y = pixel[0];
  const double cb = pixel[1] - 128.0;
  const double cr = pixel[2] - 128.0;
  pixel[0] = ClampToByte(y + Truncated(1.772 * cb));
  pixel[1] = ClampToByte(y - Truncated(0.34414 * cb + 0.71414 * cr));
  pixel[2] = ClampToByte(y + Truncated(1.402 * cr));
}

void TiffRowBGRToCMYK(const BYTE* row, BYTE* out, int width) {
  for (int x = 0; x < width; ++x) {
    const BYTE* pixel = row + 3 * x;
    BYTE* target = out + 4 * x;
    const BYTE black = static_cast<BYTE>(255 - std::max({pixel[0], pixel[1], pixel[2]}));
    for (int channel = 0; channel < 3; ++channel) {
      target[channel] = static_cast<BYTE>(255 - pixel[2 - channel] - black);
    }
    target[3] = black;
  }
}

void TiffRowBGRToLab(const BYTE* row, BYTE* out, int width, int bits) {
  const bool wide = bits == 48;
  for (int x = 0; x < width; ++x) {
    double channels[3];
    for (int channel = 0; channel < 3; ++channel) {
      channels[channel] = wide ? Sample16(row + 6 * x + 2 * channel) / 65535.0 : row[3 * x + channel] / 255.0;
    }
    const Lab lab = LabFromSrgb(channels[2], channels[1], channels[0]);
    if (wide) {
      BYTE* target = out + 6 * x;
      Put16(target, static_cast<uint16_t>(RoundClamped(lab.lightness * 65535.0 / 100.0, 0, 65535)));
      Put16(target + 2, static_cast<uint16_t>(static_cast<int16_t>(RoundClamped(lab.a * 256.0, -32768, 32767))));
      Put16(target + 4, static_cast<uint16_t>(static_cast<int16_t>(RoundClamped(lab.b * 256.0, -32768, 32767))));
    } else {
      BYTE* target = out + 3 * x;
      target[0] = static_cast<BYTE>(RoundClamped(lab.lightness * 255.0 / 100.0, 0, 255));
      target[1] = static_cast<BYTE>(static_cast<int8_t>(RoundClamped(lab.a, -128, 127)));
      target[2] = static_cast<BYTE>(static_cast<int8_t>(RoundClamped(lab.b, -128, 127)));
    }
  }
}

std::string TiffDateTimeText(const std::tm& moment) {
  char text[96];  // room for any int in each field
  std::snprintf(text, sizeof(text), "%4d:%02d:%02d %02d:%02d:%02d", moment.tm_year + 1900, moment.tm_mon + 1,
                moment.tm_mday, moment.tm_hour, moment.tm_min, moment.tm_sec);
  return text;
}
