// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/panorama_render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kba/kim_depth.h"
#include "kba/kim_loading.h"
#include "kba/kim_prepare.h"
#include "kba/kim_resample.h"
#include "klu/wizards/panorama/cylindrical_projection.h"
#include "klu/wizards/panorama/empty_pixel_marker.h"
#include "klu/wizards/panorama/rounding.h"
#include "klu/wizards/panorama/seam_building.h"
#include "klu/wizards/panorama/seam_paste.h"
#include "klu/wizards/panorama/stitch_steps.h"

namespace {

using panorama_rounding::RoundHalfAway;

constexpr uint32_t kSourceLoadFlags = 0x02300193;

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
  double base = 1.0;
  if (project.previewScale > 0 && quality == kRenderWork) base = project.workScale / project.previewScale;
  if (project.previewScale > 0 && quality == kRenderSource) base = 1.0 / project.previewScale;
  return base * std::clamp(percent, 10, 100) / 100.0;
}

// The loaded photo at the depth, or 0; the loaded image is freed.
HIMAGE ToDepth(HIMAGE loaded, int bpp) {
  if (KIMbpp(loaded) < 24) {
    const HIMAGE colour = KIMColorConvert(loaded, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr);
    KIMDeleteImage(loaded);
    loaded = colour;
  }
  if (!loaded || KIMbpp(loaded) == bpp) return loaded;
  HIMAGE converted = KIMCreateImage(KIMWidth(loaded), KIMHeight(loaded), bpp);
  if (converted && !KimConvertColors(loaded, converted, 0, bpp, 0, nullptr, nullptr, 0)) KIMDeleteImageSafe(&converted);
  KIMDeleteImage(loaded);
  return converted;
}

// The source file of photo i loaded, brought to the depth and the percent and projected; the
// first photo's format settings, metadata and colour profile go into the panorama. 0 on failure.
HIMAGE ProjectSource(const CPanoramaData& project, int i, HIMAGE panorama, int percent, int bpp, double scale,
                     const RenderProgress& progress) {
  Step(progress);
  HIMAGE loaded = KIMLoadImageW(nullptr, project.images[i].path, nullptr, 0, static_cast<int>(kSourceLoadFlags));
  if (!loaded) return 0;
  Step(progress);
  if (i == 0) KimTransferExtendedData(loaded, panorama, 0, 0, 0, 0, 0);
  loaded = ToDepth(loaded, bpp);
  if (loaded && percent < 100) {
    const HIMAGE resized = J58ResizeImage(loaded, RoundHalfAway(KIMWidth(loaded) * percent / 100.0),
                                          RoundHalfAway(KIMHeight(loaded) * percent / 100.0), 3, nullptr, nullptr);
    KIMDeleteImage(loaded);
    loaded = resized;
  }
  if (!loaded) return 0;
  const sPanoramaImage& image = project.images[i];
  const HIMAGE projected = ProjectImage(loaded, project.focal35, image.shift * scale, image.roll);
  KIMDeleteImage(loaded);
  return projected;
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
                int frameH, int start, double scale, int feather, POINT cropOffset) {
  const sPanoramaImage& image = project.images[i];
  const ProjectedPoint centre =
      ProjectPoint(frameW, frameH, frameW * 0.5f, frameH * 0.5f, project.focal35, image.shift * scale, image.roll);
  const int x = RoundHalfAway(image.centerX * scale - centre.x) + cropOffset.x;
  const int y = RoundHalfAway(image.centerY * scale - centre.y) + cropOffset.y;
  const std::vector<SeamPoint> before = i > 0 ? CutLine(project, count, i, 0, scale) : std::vector<SeamPoint>{};
  const std::vector<SeamPoint> after = i < count - 1 ? CutLine(project, count, i, 1, scale) : std::vector<SeamPoint>{};
  const auto paste = project.layout == 2 ? PasteAlongSeamV : PasteAlongSeamH;
  paste(panorama, projected, x, y, start, before.data(), static_cast<int>(before.size()), after.data(),
        static_cast<int>(after.size()), image.lumaShift[0], feather);
}

}  // namespace

HIMAGE Render(CPanoramaData* project, int width, int height, int quality, const RECT* crop, int percent, int bpp,
              const RenderProgress& progress) {
  const int count = StitchedImageCount(*project);
  if (quality < kRenderPreview || quality > kRenderSource || (bpp != 24 && bpp != 48) || count == 0) return 0;
  if (quality != kRenderPreview) width = project->resultWidth, height = project->resultHeight;
  percent = std::clamp(percent, 10, 100);
  const double scale = QualityScale(*project, quality, percent);
  const int feather = FeatherWidth(*project, scale);
  POINT cropOffset{0, 0};
  int outWidth = RoundHalfAway(width * scale), outHeight = RoundHalfAway(height * scale);
  if (quality == kRenderSource && crop) {
    outWidth = RoundHalfAway(crop->right * scale) - RoundHalfAway(crop->left * scale);
    outHeight = RoundHalfAway(crop->bottom * scale) - RoundHalfAway(crop->top * scale);
    cropOffset = POINT{-RoundHalfAway(crop->left * scale), -RoundHalfAway(crop->top * scale)};
  }
  HIMAGE panorama = CreateEmptyPanorama(outWidth, outHeight, bpp);
  if (!panorama) return 0;
  SetRange(progress, count * (quality == kRenderSource ? 3 : 2));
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
    int frameW = KIMWidth(image.hPreview), frameH = KIMHeight(image.hPreview);
    if (quality == kRenderWork) {
      Step(progress);
      frameW = KIMWidth(image.hWork), frameH = KIMHeight(image.hWork);
      projected = ProjectImage(image.hWork, project->focal35, image.shift * scale, image.roll);
    } else if (quality == kRenderSource) {
      projected = ProjectSource(*project, i, panorama, percent, bpp, scale, progress);
      if (!projected) {
        KIMDeleteImage(panorama);
        Step(progress, 0);
        return 0;
      }
      frameW = RoundHalfAway(frameW * scale), frameH = RoundHalfAway(frameH * scale);
    }
    const int start = OverlapMiddle(*project, i, previousExtent, scale);
    Step(progress);
    if (projected) {
      PasteImage(*project, panorama, projected, i, count, frameW, frameH, start, scale, feather, cropOffset);
      previousExtent = project->layout == 2 ? KIMHeight(projected) : KIMWidth(projected);
    }
    if (projected != image.hProjected) KIMDeleteImage(projected);
  }
  if (quality == kRenderWork) {
    KIMDeleteImageSafe(&project->hResultWork);
    project->hResultWork = panorama;
    project->resultDirty = 0;
  } else if (quality == kRenderSource) {
    KIMDeleteImageSafe(&project->hResultView);
    project->hResultView = panorama;
    project->viewDirty = 0;
  }
  Step(progress, 0);
  return panorama;
}
