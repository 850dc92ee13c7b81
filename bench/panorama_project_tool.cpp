// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the projection benchmark as one whole process, like nona beside it:
// "panorama_project_tool <photo> <focal35> <out.tif>" loads the photo, maps it onto the cylinder
// of the 35-mm-equivalent focal length and writes the result as a TIFF of the photo's depth.
#include <cstdio>
#include <cstdlib>

#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/runtime.h"
#include "klu/wizards/panorama/cylindrical_projection.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: panorama_project_tool <photo> <focal35> <out.tif>\n");
    return 2;
  }
  KbaInit();
  int result = 1;
  const HIMAGE photo = KIMLoadImageA(nullptr, argv[1], nullptr, 0, KIMLOAD_16BIT);
  const HIMAGE projected = photo ? ProjectImage(photo, std::atoi(argv[2]), 0, 0) : 0;
  if (projected && KIMSaveImageA(projected, argv[3], kKimFormatTIFF, 0, 0, nullptr))
    result = 0;
  else
    std::fprintf(stderr, "panorama_project_tool: %s was not projected\n", argv[1]);
  KIMDeleteImage(projected);
  KIMDeleteImage(photo);
  KbaDone();
  return result;
}
