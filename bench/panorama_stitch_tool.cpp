// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the stitching benchmark as one whole process, like hugin's tools beside
// it: "panorama_stitch_tool <out.tif> <photo>..." loads the photos in order as one row,
// stitches their previews with the focal length searched, renders the panorama from the source
// files at full size and writes it as a TIFF.
#include <cstdio>

#include "bench/tool_main.h"
#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "klu/wizards/panorama/panorama_data.h"
#include "klu/wizards/panorama/panorama_render.h"
#include "klu/wizards/panorama/point_matcher.h"
#include "klu/wizards/panorama/stitch_pipeline.h"
#include "platform/win/text.h"

namespace {

// Loads, stitches, renders and writes the panorama; false, with what failed said, at the first
// step that fails.
bool Stitch(int count, char** photos, const char* out) {
  CPanoramaData project;
  for (int i = 0; i < count; ++i) {
    project.AddImage(kp::Utf8ToWide(photos[i]).c_str());
    if (!project.LoadImageAt(i, &project.camera)) return std::fprintf(stderr, "%s did not load\n", photos[i]), false;
  }
  project.UpdateImagesPerRow();
  CPointMatcher matcher;
  matcher.Init();
  if (!StitchPanorama(&project, &matcher, 0, {})) return std::fprintf(stderr, "the stitching failed\n"), false;
  if (!Render(&project, 0, 0, kRenderSource, nullptr, 100, 24, {})) return std::fprintf(stderr, "no rendering\n"), false;
  return KIMSaveImageA(project.hResultView, out, kKimFormatTIFF, 0, 0, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  return RunTool("panorama_stitch_tool", argc >= 4, "<out.tif> <photo> <photo>...", "the panorama was not made",
                 [&] { return Stitch(argc - 2, argv + 2, argv[1]); });
}
