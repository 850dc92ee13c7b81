// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's outlined caption as a whole process, for the caption benchmark:
// starts the support library, draws one white caption with a black outline at the bottom of a
// black 768 x 576 frame and writes the frame as a binary PPM.
// Usage: kmo_caption_tool <text> <output.ppm>
#include <kba/kim.h>
#include <kba/kim_fills.h>

#include <cstdio>
#include <string>

#include "kba/runtime.h"
#include "kmo/engine/caption_drawing.h"
#include "platform/win/text.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  KbaInit();
  const HIMAGE frame = KIMCreateImage(768, 576, 24);
  KIMFillImageByRGBColor(frame, 0);
  SKmoTextParams params;
  params.cFaceName = L"DejaVu Sans";
  params.iSize = 48;
  params.dwAlign = kKmoAlignCentre | kKmoAlignBottom;
  const RECT margin{38, 28, 730, 548};
  DrawOutlinedText(frame, &margin, kp::Utf8ToWide(argv[1]).c_str(), params, TRUE, FALSE, 0, 0, 1);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) return 1;
  std::fprintf(out, "P6\n768 576\n255\n");
  const BYTE* bits = KIMGetBits(frame);
  const int stride = KIMGetScanBytes(frame);
  for (int y = 575; y >= 0; --y) {
    for (int x = 0; x < 768; ++x) {
      const BYTE* p = bits + static_cast<size_t>(y) * stride + x * 3;
      const unsigned char rgb[] = {p[2], p[1], p[0]};
      std::fwrite(rgb, 1, 3, out);
    }
  }
  std::fclose(out);
  KIMDeleteImage(frame);
  KbaDone();
  return 0;
}
