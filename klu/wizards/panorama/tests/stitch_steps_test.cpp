// SPDX-License-Identifier: GPL-3.0-or-later
// Steps of the stitching run on a project of in-memory previews: brightness equalisation over the
// projected overlaps in a row and in a column, and the size of the final rendering.
#include "klu/wizards/panorama/stitch_steps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

HIMAGE Grey(int w, int h, int value) {
  const HIMAGE image = KIMCreateImage(w, h, 24);
  for (int y = 0; y < h; ++y) std::memset(KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image), value, 3 * w);
  return image;
}

// Three grey previews, 100, 120 and 100, each overlapping the previous one by half, at a long
// focal length so the projection keeps them nearly flat.
void MakeProject(CPanoramaData* project, int layout) {
  project->SetLayout(layout);
  project->focal35 = 600;
  for (int value : {100, 120, 100}) {
    project->AddImage(L"grey.png");
    sPanoramaImage& image = project->images[project->imageCount - 1];
    image.hPreview = Grey(80, 60, value);
    if (project->imageCount > 1) (layout == 2 ? image.offsetY : image.offsetX) = 40;
  }
  project->UpdateImagesPerRow();  // a column keeps all photos in one view row
}

// Differences 20 and -20: running sums 0, 20, 0, so the start is 10; the shifts are
// round(10 / 2) = 5, round((5 - 20) / 2) = -8 and round((-8 + 20) / 2) = 6, half away from zero.
TEST(StitchSteps, BrightnessShiftsMeetNeighboursHalfwayInRowsAndColumns) {
  for (int layout : {1, 2}) {
    CPanoramaData project;
    MakeProject(&project, layout);
    EqualizeBrightness(&project);
    std::vector<int> shifts;
    for (int i = 0; i < project.imageCount; ++i) {
      const int16_t* s = project.images[i].lumaShift;
      EXPECT_TRUE(s[0] == s[1] && s[1] == s[2]);
      shifts.push_back(s[0]);
      EXPECT_NE(project.images[i].hProjected, 0u);
    }
    EXPECT_EQ(shifts, (std::vector<int>{5, -8, 6})) << "layout " << layout;
  }
}

TEST(StitchSteps, OutputSizeScalesTheResultOrTheCropToTheSourceFiles) {
  CPanoramaData project;
  EXPECT_EQ(GetOutputSize(project, nullptr, 100).cx, 0);  // no photo has set the scale yet
  project.previewScale = 0.5f;  // the sources are twice the previews
  project.resultWidth = 301, project.resultHeight = 101;
  const RECT crop{13, 21, 111, 71};
  struct Case {
    const RECT* crop;
    int percent;
    LONG cx, cy;
  } const cases[] = {
      {nullptr, 100, 602, 202}, {nullptr, 25, 151, 51},  // 150.5 and 50.5 rounded away from zero
      {nullptr, 5, 60, 20},                              // held to 10 %
      {nullptr, 150, 602, 202},                          // held to 100 %
      {&crop, 100, 196, 100},   {&crop, 25, 49, 25},     // round(55.5) - round(6.5), round(35.5) - round(10.5)
  };
  for (const Case& c : cases) {
    const SIZE size = GetOutputSize(project, c.crop, c.percent);
    EXPECT_EQ(size.cx, c.cx) << c.percent;
    EXPECT_EQ(size.cy, c.cy) << c.percent;
  }
}

}  // namespace
