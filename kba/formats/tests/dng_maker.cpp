// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a DNG of the library's writer to the path it is given, for the programs that need a
// photo of our own: 600 by 400 sensor values of crossing gradients under an RGGB mosaic, with
// its levels, a colour matrix, the as-shot white balance and a small preview. Exit code 0 when
// the file was written, 1 when not, 2 for a usage error.
#include <cstdio>
#include <cstdint>

#include "kba/formats/dng_writer.h"
#include "kba/kim.h"
#include "kba/kim_streams.h"
#include "kba/runtime.h"
#include "platform/win/text.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;

DngNegative Gradients() {
  DngNegative negative;
  negative.width = kWidth;
  negative.height = kHeight;
  negative.data.resize(static_cast<size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      negative.data[static_cast<size_t>(y) * kWidth + x] = static_cast<uint16_t>(300 + x * 5 + y * 2);
    }
  }
  negative.cfaPattern = {0, 1, 1, 2};
  negative.activeArea = {0, 0, static_cast<uint32_t>(kHeight), static_cast<uint32_t>(kWidth)};
  negative.defaultCrop = {0, 0, static_cast<double>(kWidth), static_cast<double>(kHeight)};
  negative.black = {256};
  negative.white = 4095;
  negative.colorMatrix = {0.6461, -0.1164, -0.0857, -0.3825, 1.1597, 0.2534, -0.0416, 0.154, 0.6039};
  negative.asShotNeutral = {0.5, 1, 0.625};
  negative.make = "Kelvo";
  negative.model = "Gradients";
  return negative;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kba_dng_maker <path>\n");
    return 2;
  }
  KbaInit();
  DngNegative negative = Gradients();
  const HIMAGE preview = KimCreateImageEx(150, 100, 24, 1, 1);
  negative.preview = preview;
  tagSTREAMCB stream{};
  const bool opened = KimOpenFileStream(kp::Utf8ToWide(argv[1]).c_str(), L"w+b", 0, &stream, 0) != 0;
  const bool written = opened && DngWrite(&stream, negative) == 0;
  if (opened) KimCloseFileStream(&stream, 0);
  KIMDeleteImage(preview);
  KbaDone();
  return written ? 0 : 1;
}
