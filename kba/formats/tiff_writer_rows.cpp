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

void TiffRowLabToCIELab(const BYTE* lab, BYTE* out, int width, int bits) {
  if (bits != 48) {
    // Lightness as it stands; a and b from offset by 128 to signed.
    for (int x = 0; x < width; ++x) {
      out[3 * x] = lab[3 * x];
      out[3 * x + 1] = static_cast<BYTE>(lab[3 * x + 1] ^ 0x80);
      out[3 * x + 2] = static_cast<BYTE>(lab[3 * x + 2] ^ 0x80);
    }
    return;
  }
  // Lightness from 0xFF00 to 0xFFFF for 100; a and b from offset by 32768 to signed.
  for (int x = 0; x < width; ++x) {
    const BYTE* pixel = lab + 6 * x;
    BYTE* target = out + 6 * x;
    Put16(target, static_cast<uint16_t>(std::min<uint32_t>((Sample16(pixel) * 65535u + 32640) / 65280, 65535)));
    Put16(target + 2, static_cast<uint16_t>(Sample16(pixel + 2) ^ 0x8000));
    Put16(target + 4, static_cast<uint16_t>(Sample16(pixel + 4) ^ 0x8000));
  }
}

std::string TiffDateTimeText(const std::tm& moment) {
  char text[96];  // room for any int in each field
  std::snprintf(text, sizeof(text), "%4d:%02d:%02d %02d:%02d:%02d", moment.tm_year + 1900, moment.tm_mon + 1,
                moment.tm_mday, moment.tm_hour, moment.tm_min, moment.tm_sec);
  return text;
}
