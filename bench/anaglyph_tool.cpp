// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the anaglyph benchmark as one whole process, like ImageMagick's
// composite -stereo beside it: "anaglyph_tool <left> <right> <out.tif>" loads the two photos as
// the anaglyph wizard's image page does (the views with their previews), builds the full-size
// anaglyph by the colour method as its anaglyph page does on Next (each view loaded again at
// full size, no shift, no turn, no crop) and writes it as a TIFF.
#include <cstdio>

#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "kba/runtime.h"
#include "klu/wizards/anaglyph/anaglyph_preview.h"
#include "klu/wizards/anaglyph/stereo_pair.h"
#include "platform/win/text.h"

namespace {

bool Build(const char* left, const char* right, const char* out) {
  AnaglyphData data{};
  data.Init();
  data.anaglyphType = kAnaglyphColour;
  data.cropToCommonArea = 0;
  bool done = false;
  if (data.LoadPair(kp::Utf8ToWide(left).c_str(), kp::Utf8ToWide(right).c_str())) {
    CCreateAnaglyph builder;
    builder.data = &data;
    done = builder.ComputeFinalAnaglyph(nullptr, nullptr) &&
           KIMSaveImageA(data.result, out, kKimFormatTIFF, 0, 0, nullptr);
  }
  KIMDeleteImageSafe(&data.result);
  data.FreeImages();
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: anaglyph_tool <left> <right> <out.tif>\n");
    return 2;
  }
  KbaInit();
  const bool done = Build(argv[1], argv[2], argv[3]);
  KbaDone();
  if (!done) std::fprintf(stderr, "anaglyph_tool: the anaglyph was not made\n");
  return done ? 0 : 1;
}
