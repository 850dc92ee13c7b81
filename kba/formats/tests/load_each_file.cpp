// SPDX-License-Identifier: GPL-3.0-or-later
// Loads each file named on the command line through the bitmap core as a viewer does (every
// frame, metadata and pixels at 16 bits a channel), as the media worker does for a screen
// preview (an embedded preview when the file has one), then its information alone, and says on
// standard output when it begins and ends each one ("begin N", "end N"), so that a watching
// test can tell which file a hang or a crash belongs to. Exits 0 when it got through them all.
#include <cstdio>

#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "kba/kim_loading.h"
#include "kba/runtime.h"

namespace {

constexpr UINT kFullLoad = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_PIXELS |
                           KIMLOAD_METADATA | KIMLOAD_GIF_BLOCKS | KIMLOAD_ALL_FRAMES | KIMLOAD_16BIT;
constexpr UINT kScreenPreview = KIMLOAD_SCREEN_PREVIEW | KIMLOAD_VGA_PREVIEW | KIMLOAD_PIXELS;
constexpr UINT kInformation = KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT | KIMLOAD_METADATA;

void Load(const char* path, UINT flags) {
  KIMDeleteImage(KimLoadImageFromFileA(path, 0, 0, flags, nullptr, nullptr, nullptr));
}

}  // namespace

int main(int argc, char** argv) {
  KbaInit();
  for (int i = 1; i < argc; ++i) {
    std::printf("begin %d\n", i - 1);
    std::fflush(stdout);
    Load(argv[i], kFullLoad);
    KIMDeleteImage(KdaLoadImageA(argv[i], nullptr, 0, 0, kScreenPreview, nullptr, nullptr));
    Load(argv[i], kInformation);
    std::printf("end %d\n", i - 1);
    std::fflush(stdout);
  }
  KbaDone();
  return 0;
}
