// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a DNG of the library's writer to the path it is given, for the programs that need a
// photo of our own: 600 by 400 sensor values of crossing gradients under an RGGB mosaic, with
// its levels, a colour matrix, the as-shot white balance and a small preview (150 by 100, a
// magenta rising to the right, as the develop shows the gradients). Exit code 0 when the file was
// written, 1 when not, 2 for a usage error.
#include <cstdio>
#include <cstdint>

#include "kba/formats/dng_writer.h"
#include "kba/formats/tests/synthetic_negative.h"
#include "kba/kim.h"
#include "kba/runtime.h"
#include "platform/win/text.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;

DngNegative Gradients() {
  DngNegative negative = raw_test::WholeMosaic(kWidth, kHeight, "Gradients");
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      negative.data[static_cast<size_t>(y) * kWidth + x] = static_cast<uint16_t>(300 + x * 5 + y * 2);
    }
  }
  return negative;
}

// The small preview: every row rises from dark to bright magenta, blue and red alike.
HIMAGE Preview() {
  const int width = 150, height = 100;
  const HIMAGE preview = KimCreateImageEx(width, height, 24, 1, 1);
  BYTE* bits = KIMGetBits(preview);
  for (int y = 0; bits && y < height; ++y) {
    BYTE* row = bits + static_cast<size_t>(y) * KIMGetScanBytes(preview);
    for (int x = 0; x < width; ++x) {
      const BYTE value = static_cast<BYTE>(60 + x * 195 / (width - 1));
      row[3 * x] = value;
      row[3 * x + 1] = static_cast<BYTE>(value / 3);
      row[3 * x + 2] = value;
    }
  }
  return preview;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kba_dng_maker <path>\n");
    return 2;
  }
  KbaInit();
  DngNegative negative = Gradients();
  const HIMAGE preview = Preview();
  negative.preview = preview;
  const bool written = raw_test::WriteNegativeFile(negative, kp::Utf8ToWide(argv[1]).c_str());
  KIMDeleteImage(preview);
  KbaDone();
  return written ? 0 : 1;
}
