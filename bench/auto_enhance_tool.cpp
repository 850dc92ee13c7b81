// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the automatic enhancement benchmark as one whole process, like
// ImageMagick's convert -auto-level -unsharp beside it: "auto_enhance_tool <in> <out.tif>" loads
// the photo, enhances it in one step into an image of its size and writes it as a TIFF.
#include <cstdio>

#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/runtime.h"
#include "klu/filters/auto_enhance_photo.h"

namespace {

bool Enhance(const char* in, const char* out) {
  const HIMAGE photo = KimLoadImageFromFileA(in, 0, 0, KIMLOAD_PIXELS | KIMLOAD_METADATA, nullptr, nullptr, nullptr);
  if (!photo) return false;
  const HIMAGE enhanced = KIMCreateImage(KIMWidth(photo), KIMHeight(photo), KIMbpp(photo));
  const bool done = enhanced && AutoEnhancePhoto(photo, enhanced) == 0 &&
                    KIMSaveImageA(enhanced, out, kKimFormatTIFF, 0, 0, nullptr);
  KIMDeleteImage(enhanced);
  KIMDeleteImage(photo);
  return done;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: auto_enhance_tool <in> <out.tif>\n");
    return 2;
  }
  KbaInit();
  const bool done = Enhance(argv[1], argv[2]);
  KbaDone();
  if (!done) std::fprintf(stderr, "auto_enhance_tool: the photo was not enhanced\n");
  return done ? 0 : 1;
}
