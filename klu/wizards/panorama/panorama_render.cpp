// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/panorama_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "klu/wizards/panorama/cylindrical_projection.h"
#include "klu/wizards/panorama/empty_pixel_marker.h"
#include "klu/wizards/panorama/seam_building.h"
#include "klu/wizards/panorama/seam_paste.h"
#include "klu/wizards/panorama/stitch_steps.h"

namespace {

int RoundHalfAway(double value) { return static_cast<int>(std::lround(value)); }

void SetRange(const RenderProgress& progress, int upper) {
  if (progress.setRange) progress.setRange(progress.data, upper);
}

void Step(const RenderProgress& progress, int value = -1) {
  if (progress.step) progress.step(progress.data, value);
}

template <typename Sample>
void FillWithMarker(HIMAGE image) {
  const int w = KIMWidth(image), h = KIMHeight(image);
  for (int y = 0; y < h; ++y) {
    Sample* row = reinterpret_cast<Sample*>(KIMGetBits(image) + static_cast<int64_t>(y) * KIMGetScanBytes(image));
    for (int x = 0; x < w; ++x) SetEmptyMarker(row + 3 * x);
  }
}

// An empty panorama of the size and depth, every pixel the marker; 0 when it cannot be created.
HIMAGE CreateEmptyPanorama(int width, int height, int bpp) {
  const HIMAGE image = width > 0 && height > 0 ? KIMCreateImage(width, height, bpp) : 0;
  if (!image) return 0;
  if (bpp == 48) {
    FillWithMarker<uint16_t>(image);
  } else {
    FillWithMarker<uint8_t>(image);
  }
  return image;
}

double QualityScale(const CPanoramaData& project, int quality, int percent) {
  const double base = quality == kRenderWork && project.previewScale > 0 ? project.workScale / project.previewScale : 1.0;
  return base * std::clamp(percent, 10, 100) / 100.0;
}

int FeatherWidth(const CPanoramaData& project, double scale) {
  const HIMAGE first = project.images[0].hPreview;
  const int longest = std::max(KIMWidth(first), KIMHeight(first));
  return std::clamp(RoundHalfAway(longest * 0.005 * scale), 1, 16);
}

// Where the projected photo starts pasting on the side it shares with the previous photo: the
// middle of their overlap (0 for the first photo).
int OverlapMiddle(const CPanoramaData& project, int i, int previousExtent, double scale) {
  if (i == 0) return 0;
  const sPanoramaImage& image = project.images[i];
  const int offset = project.layout == 2 ? image.offsetY : image.offsetX;
  return RoundHalfAway((previousExtent - offset * scale) * 0.5);
}

std::vector<SeamPoint> CutLine(const CPanoramaData& project, int count, int i, int side, double scale) {
  return project.layout == 2 ? BuildSeamV(project.images, count, i, side, scale)
                             : BuildSeamH(project.images, count, i, side, scale);
}

// Pastes photo i's projection (of a frameW x frameH photo) between its cut lines.
void PasteImage(const CPanoramaData& project, HIMAGE panorama, HIMAGE projected, int i, int count, int frameW,
                int frameH, int start, double scale, int feather) {
  const sPanoramaImage& image = project.images[i];
  const ProjectedPoint centre =
      ProjectPoint(frameW, frameH, frameW * 0.5f, frameH * 0.5f, project.focal35, image.shift * scale, image.roll);
  const int x = RoundHalfAway(image.centerX * scale - centre.x), y = RoundHalfAway(image.centerY * scale - centre.y);
  const std::vector<SeamPoint> before = i > 0 ? CutLine(project, count, i, 0, scale) : std::vector<SeamPoint>{};
  const std::vector<SeamPoint> after = i < count - 1 ? CutLine(project, count, i, 1, scale) : std::vector<SeamPoint>{};
  const auto paste = project.layout == 2 ? PasteAlongSeamV : PasteAlongSeamH;
  paste(panorama, projected, x, y, start, before.data(), static_cast<int>(before.size()), after.data(),
        static_cast<int>(after.size()), image.lumaShift[0], feather);
}

}  // namespace

HIMAGE Render(CPanoramaData* project, int width, int height, int quality, int percent, int bpp,
              const RenderProgress& progress) {
  const int count = StitchedImageCount(*project);
  if ((quality != kRenderPreview && quality != kRenderWork) || (bpp != 24 && bpp != 48) || count == 0) return 0;
  if (quality == kRenderWork) width = project->resultWidth, height = project->resultHeight;
  const double scale = QualityScale(*project, quality, percent);
  const int feather = FeatherWidth(*project, scale);
  const HIMAGE panorama = CreateEmptyPanorama(RoundHalfAway(width * scale), RoundHalfAway(height * scale), bpp);
  if (!panorama) return 0;
  SetRange(progress, count * 2);
  if (quality == kRenderPreview) {
    for (int i = 0; i < count; ++i) {
      Step(progress);
      sPanoramaImage& image = project->images[i];
      KIMDeleteImageSafe(&image.hProjected);
      image.hProjected = ProjectImage(image.hPreview, project->focal35, image.shift * scale, image.roll);
    }
  }
  int previousExtent = 0;
  for (int i = 0; i < count; ++i) {
    const sPanoramaImage& image = project->images[i];
    HIMAGE projected = image.hProjected;
    HIMAGE frame = image.hPreview;
    if (quality == kRenderWork) {
      Step(progress);
      frame = image.hWork;
      projected = ProjectImage(image.hWork, project->focal35, image.shift * scale, image.roll);
    }
    const int start = OverlapMiddle(*project, i, previousExtent, scale);
    Step(progress);
    if (projected) {
      PasteImage(*project, panorama, projected, i, count, KIMWidth(frame), KIMHeight(frame), start, scale, feather);
      previousExtent = project->layout == 2 ? KIMHeight(projected) : KIMWidth(projected);
    }
    if (projected != image.hProjected) KIMDeleteImage(projected);
  }
  if (quality == kRenderWork) {
    KIMDeleteImageSafe(&project->hResultWork);
    project->hResultWork = panorama;
    project->resultDirty = 0;
  }
  Step(progress, 0);
  return panorama;
}
