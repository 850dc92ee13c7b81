// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a DNG of the library's writer to the path it is given, for the programs that need a
// photo of our own: 600 by 400 sensor values of crossing gradients under an RGGB mosaic, with
// its levels, a colour matrix, the as-shot white balance and a small preview. Exit code 0 when
// the file was written, 1 when not, 2 for a usage error.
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
  const bool written = raw_test::WriteNegativeFile(negative, kp::Utf8ToWide(argv[1]).c_str());
  KIMDeleteImage(preview);
  KbaDone();
  return written ? 0 : 1;
}
