// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/stitch_steps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "klu/wizards/panorama/cylindrical_projection.h"
#include "klu/wizards/panorama/overlap_analysis.h"
#include "klu/wizards/panorama/rounding.h"

namespace {

using panorama_rounding::RoundHalfAway;

// Mean luma of photo i minus that of photo i - 1 over their overlap, at photo i's offset.
int LumaDifference(const CPanoramaData& project, int i) {
  const sPanoramaImage& previous = project.images[i - 1];
  const sPanoramaImage& image = project.images[i];
  // A photo without a projected copy counts as equally bright, so a failed projection does not
  // distort the shifts of the others.
  if (!previous.hProjected || !image.hProjected) return 0;
  return project.layout == 2 ? GetLumaShiftV(previous.hProjected, image.hProjected, image.offsetX, image.offsetY)
                             : GetLumaShiftH(previous.hProjected, image.hProjected, image.offsetX, image.offsetY);
}

void SetLumaShift(sPanoramaImage* image, int shift) {
  std::fill(image->lumaShift, image->lumaShift + 3, static_cast<int16_t>(shift));
}

}  // namespace

int StitchedImageCount(const CPanoramaData& project) {
  if (project.layout == 2) return project.imageCount;
  return project.imagesPerRow > 0 ? project.imageCount / project.imagesPerRow : project.imageCount;
}

void ProjectAll(CPanoramaData* project) {
  for (int i = 0; i < StitchedImageCount(*project); ++i) {
    sPanoramaImage& image = project->images[i];
    KIMDeleteImageSafe(&image.hProjected);
    // The result can be 0, for example for a depth that cannot be projected; LumaDifference checks
    // for that.
    image.hProjected = ProjectImage(image.hPreview, project->focal35, image.shift, image.roll);
  }
}

void EqualizeBrightness(CPanoramaData* project) {
  // The copies may date from an earlier layout, and the differences must be measured at the
  // offsets the photos have now.
  ProjectAll(project);
  const int n = StitchedImageCount(*project);
  if (n == 0) return;
  std::vector<int> differences(n, 0);
  // All three start at 0, which is the first photo's place in the running brightness; the range
  // therefore always includes it.
  int sum = 0, lowest = 0, highest = 0;
  for (int i = 1; i < n; ++i) {
    differences[i] = LumaDifference(*project, i);
    sum += differences[i];
    lowest = std::min(lowest, sum), highest = std::max(highest, sum);
  }
  // Each photo's shift is half of the previous photo's shift minus its own difference, starting
  // from the middle of the running brightness range.
  int shift = (lowest + highest) / 2;
  for (int i = 0; i < n; ++i) {
    // Differences of 0, 10 and -4 give running sums 0, 10, 6 and a start of 5. The shifts become
    // 2.5 rounded to 3, then (3 - 10) / 2 = -3.5 rounded to -4, then (-4 + 4) / 2 = 0.
    shift = RoundHalfAway((shift - differences[i]) * 0.5);
    SetLumaShift(&project->images[i], shift);
  }
}

SIZE GetOutputSize(const CPanoramaData& project, const RECT* crop, int percent) {
  if (project.previewScale <= 0) return SIZE{0, 0};
  // A preview scale of 0.25 at 50 percent gives a factor of 2.
  const double scale = 1.0 / project.previewScale * std::clamp(percent, 10, 100) / 100.0;
  if (crop) {
    // The edges are rounded first and subtracted afterwards, so crops sharing an edge still meet.
    // At a factor of 1.5, a crop from 1 to 2 runs from 2 to 3 and is 1 wide, not 2.
    return SIZE{RoundHalfAway(crop->right * scale) - RoundHalfAway(crop->left * scale),
                RoundHalfAway(crop->bottom * scale) - RoundHalfAway(crop->top * scale)};
  }
  return SIZE{RoundHalfAway(project.resultWidth * scale), RoundHalfAway(project.resultHeight * scale)};
}
