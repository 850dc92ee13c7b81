// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the FLIC decoder: the bytes become a file that is opened, played
// for a few frames past its last, rewound, and copied into an image.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kba/kim_flic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = "/tmp/kelvo-flic-fuzz-" + std::to_string(getpid()) + ".flc";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  FLICFile* flic = nullptr;
  if (FLICFileOpen(&flic, path.c_str()) == 0) {
    const HIMAGE image = KimCreateImageEx(flic->width, flic->height, 8, 1, 1);
    for (int frame = 0; frame < flic->frameCount + 3 && frame < 64; ++frame) {
      if (FLICStreamGetNextFrame(flic) != 0) break;
      FLICStreamFillImage8(flic, image, frame % 2);
    }
    FLICStreamSetCurFrame(flic, 0);
    FLICStreamGetNextFrame(flic);
    KIMDeleteImage(image);
    FLICFileRelease(flic);
  }
  std::remove(path.c_str());
  return 0;
}
