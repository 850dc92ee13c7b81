// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering laid-out previews: a single photo comes out as its own projection at both depths,
// neighbours meet along their cut line with every pixel of their union covered, the progress bar
// runs two steps a photo, and a panorama too large to create fails.
#include "klu/wizards/panorama/panorama_render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "kba/kim_image_ref.h"
#include "klu/wizards/panorama/cylindrical_projection.h"
#include "klu/wizards/panorama/stitch_steps.h"
#include "klu/wizards/panorama/tests/fine_detail.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// A photo of fine detail at 24 or 48 bits (the 16-bit samples spread over the whole range).
HIMAGE Detail(int w, int h, int bpp, int shiftX = 0) {
  const HIMAGE image = KIMCreateImage(w, h, bpp);
  for (int y = 0; y < h; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<int64_t>(h - 1 - y) * KIMGetScanBytes(image);
    for (int x = 0; x < w; ++x) {
      for (int k = 0; k < 3; ++k) {
        const int v = FineDetail(x + shiftX + 7 * k, y);
        if (bpp == 48) {
          reinterpret_cast<uint16_t*>(row)[3 * x + k] = static_cast<uint16_t>(v * 257);
        } else {
          row[3 * x + k] = static_cast<BYTE>(v);
        }
      }
    }
  }
  return image;
}

// Places photo i so that its projected centre lies at (x, y) of the panorama.
void PlaceAt(CPanoramaData* project, int i, double x, double y) {
  sPanoramaImage& image = project->images[i];
  const int w = KIMWidth(image.hPreview), h = KIMHeight(image.hPreview);
  const ProjectedPoint centre = ProjectPoint(w, h, w * 0.5f, h * 0.5f, project->focal35, image.shift, image.roll);
  image.centerX = x + centre.x, image.centerY = y + centre.y;
}

void AddPreview(CPanoramaData* project, HIMAGE preview) {
  project->AddImage(L"photo.tif");
  project->images[project->imageCount - 1].hPreview = preview;
  project->UpdateImagesPerRow();
}

const BYTE* Pixel(HIMAGE image, int x, int y) {
  return KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + 3 * x;
}

bool SameBytes(HIMAGE a, HIMAGE b) {
  if (KIMWidth(a) != KIMWidth(b) || KIMHeight(a) != KIMHeight(b) || KIMbpp(a) != KIMbpp(b)) return false;
  const size_t row = static_cast<size_t>(KIMWidth(a)) * KIMbpp(a) / 8;
  for (int y = 0; y < KIMHeight(a); ++y) {
    if (std::memcmp(KIMGetBits(a) + static_cast<size_t>(y) * KIMGetScanBytes(a),
                    KIMGetBits(b) + static_cast<size_t>(y) * KIMGetScanBytes(b), row) != 0) {
      return false;
    }
  }
  return true;
}

TEST(PanoramaRender, OnePhotoIsPastedWholeAsItsProjection) {
  for (int bpp : {24, 48}) {
    CPanoramaData project;
    project.focal35 = 35;
    AddPreview(&project, Detail(120, 80, bpp));
    project.images[0].roll = 3.0;
    KimImageRef expected(ProjectImage(project.images[0].hPreview, 35, 0, 3.0));
    PlaceAt(&project, 0, 0, 0);
    KimImageRef panorama(
        Render(&project, KIMWidth(expected.Get()), KIMHeight(expected.Get()), kRenderPreview, nullptr, 100, bpp, {}));
    ASSERT_TRUE(panorama.Get()) << bpp;
    EXPECT_TRUE(SameBytes(panorama.Get(), expected.Get())) << bpp;  // the uncovered corners too
    EXPECT_TRUE(SameBytes(project.images[0].hProjected, expected.Get())) << bpp;
  }
}

// The working copy, twice the preview, is projected and pasted at twice the layout's scale and
// kept by the project.
TEST(PanoramaRender, TheWorkQualityIsKeptByTheProject) {
  CPanoramaData project;
  project.focal35 = 35;
  project.previewScale = 0.25f, project.workScale = 0.5f;
  AddPreview(&project, Detail(60, 40, 24));
  project.images[0].hWork = Detail(120, 80, 24);
  project.images[0].shift = 4.0;
  KimImageRef expected(ProjectImage(project.images[0].hWork, 35, 8.0, 0));
  project.images[0].hProjected = ProjectImage(project.images[0].hPreview, 35, 4.0, 0);
  const ProjectedPoint work = ProjectPoint(120, 80, 60, 40, 35, 8.0, 0);
  project.images[0].centerX = work.x / 2, project.images[0].centerY = work.y / 2;
  project.resultWidth = KIMWidth(expected.Get()) / 2, project.resultHeight = KIMHeight(expected.Get()) / 2;
  project.resultDirty = 1;
  const HIMAGE panorama = Render(&project, 1, 1, kRenderWork, nullptr, 100, 24, {});
  ASSERT_TRUE(panorama);
  EXPECT_EQ(project.hResultWork, panorama);
  EXPECT_EQ(project.resultDirty, 0);
  EXPECT_EQ(KIMWidth(panorama), 2 * project.resultWidth);
  // The projection sits at the origin: its covered pixels come out unchanged.
  int differing = 0;
  for (int y = 0; y < KIMHeight(panorama); ++y) {
    for (int x = 0; x < KIMWidth(panorama); ++x) differing += std::memcmp(Pixel(panorama, x, y), Pixel(expected.Get(), x, y), 3) != 0;
  }
  EXPECT_EQ(differing, 0);
}

// A 600 x 400 photo written by ImageMagick is rendered from its file at half size, whole and
// cropped: the crop is the same pixels, moved to the cropped origin; a missing file fails and
// keeps nothing.
TEST(PanoramaRender, TheSourceQualityRendersTheFilesAndTheirCrop) {
  const std::filesystem::path dir = kelvo::test::MakeTempDir("panorama-render");
  const std::filesystem::path file = dir / "source.png";
  const auto made = kelvo::test::RunProgram(
      "/usr/local/bin/convert", {"-seed", "7", "-size", "600x400", "plasma:", "-blur", "0x1", file.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  CPanoramaData project;
  project.focal35 = 35;
  project.AddImage(kp::Utf8ToWide(file.string()).c_str());
  ASSERT_EQ(project.LoadImageAt(0, &project.camera), 1);
  project.UpdateImagesPerRow();
  project.images[0].hProjected = ProjectImage(project.images[0].hPreview, 35, 0, 0);
  PlaceAt(&project, 0, 0, 0);
  project.resultWidth = KIMWidth(project.images[0].hProjected);
  project.resultHeight = KIMHeight(project.images[0].hProjected);

  ASSERT_TRUE(Render(&project, 0, 0, kRenderSource, nullptr, 50, 24, {}));
  KimImageRef whole(project.hResultView);
  project.hResultView = 0;
  const SIZE wholeSize = GetOutputSize(project, nullptr, 50);
  EXPECT_EQ(KIMWidth(whole.Get()), wholeSize.cx);
  EXPECT_EQ(KIMHeight(whole.Get()), wholeSize.cy);
  const BYTE* middle = Pixel(whole.Get(), wholeSize.cx / 2, wholeSize.cy / 2);
  EXPECT_FALSE(middle[0] == 254 && middle[1] == 254 && middle[2] == 254);  // the photo was pasted
  const RECT crop{40, 30, 300, 200};
  project.viewDirty = 1;
  ASSERT_TRUE(Render(&project, 0, 0, kRenderSource, &crop, 50, 24, {}));
  EXPECT_EQ(project.viewDirty, 0);
  const HIMAGE cropped = project.hResultView;
  const SIZE croppedSize = GetOutputSize(project, &crop, 50);
  ASSERT_EQ(KIMWidth(cropped), croppedSize.cx);
  ASSERT_EQ(KIMHeight(cropped), croppedSize.cy);
  const double scale = 0.5 / project.previewScale;
  const int dx = static_cast<int>(std::lround(40 * scale)), dy = static_cast<int>(std::lround(30 * scale));
  int differing = 0;
  for (int y = 0; y < croppedSize.cy; ++y) {
    for (int x = 0; x < croppedSize.cx; ++x) differing += std::memcmp(Pixel(cropped, x, y), Pixel(whole.Get(), x + dx, y + dy), 3) != 0;
  }
  EXPECT_EQ(differing, 0);

  std::filesystem::remove(file);
  EXPECT_EQ(Render(&project, 0, 0, kRenderSource, nullptr, 50, 24, {}), 0u);
  EXPECT_EQ(project.hResultView, cropped);  // the earlier view stays with the project
}

struct ProgressLog {
  std::vector<int> calls;  // the range's upper end as 1000 + upper, then every step value
};

TEST(PanoramaRender, NeighboursCoverTheirUnionAndStepTheProgressTwiceAPhoto) {
  CPanoramaData project;
  project.focal35 = 5000;  // nearly flat, so the projections keep the cut's columns
  AddPreview(&project, Detail(100, 60, 24));
  AddPreview(&project, Detail(100, 60, 24, 60));
  project.images[1].offsetX = 60;
  for (int i = 0; i < 2; ++i) project.images[i].hProjected = ProjectImage(project.images[i].hPreview, 5000, 0, 0);
  const ProjectedPoint centre = ProjectPoint(100, 60, 50, 30, 5000, 0, 0);
  project.images[0].centerX = centre.x, project.images[0].centerY = centre.y;
  project.images[1].centerX = centre.x + 60, project.images[1].centerY = centre.y;
  const int width = 60 + KIMWidth(project.images[1].hProjected), height = KIMHeight(project.images[0].hProjected);
  ProgressLog log;
  RenderProgress progress{&log, [](void* d, int upper) { static_cast<ProgressLog*>(d)->calls.push_back(1000 + upper); },
                          [](void* d, int value) { static_cast<ProgressLog*>(d)->calls.push_back(value); }};
  KimImageRef panorama(Render(&project, width, height, kRenderPreview, nullptr, 100, 24, progress));
  ASSERT_TRUE(panorama.Get());
  EXPECT_EQ(log.calls, (std::vector<int>{1004, -1, -1, -1, -1, 0}));
  // The union is covered everywhere but its outermost rows and columns, and away from the
  // overlap each side is its own photo's projection, pixel for pixel.
  const HIMAGE first = project.images[0].hProjected, second = project.images[1].hProjected;
  const int firstWidth = KIMWidth(first);
  for (int y = 2; y < height - 2; ++y) {
    for (int x = 2; x < width - 2; ++x) {
      const BYTE* p = Pixel(panorama.Get(), x, y);
      ASSERT_FALSE(p[0] == 254 && p[1] == 254 && p[2] == 254) << x << "," << y;
      if (x < 50) {
        ASSERT_EQ(std::memcmp(p, Pixel(first, x, y), 3), 0) << x << "," << y;
      } else if (x > firstWidth + 10) {
        ASSERT_EQ(std::memcmp(p, Pixel(second, x - 60, y), 3), 0) << x << "," << y;
      }
    }
  }
}

TEST(PanoramaRender, APanoramaTooLargeToCreateFails) {
  CPanoramaData project;
  project.focal35 = 35;
  AddPreview(&project, Detail(40, 30, 24));
  EXPECT_EQ(Render(&project, 200000, 200000, kRenderPreview, nullptr, 100, 24, {}), 0u);
  EXPECT_EQ(Render(&project, 40, 30, kRenderPreview, nullptr, 100, 32, {}), 0u);  // only 24 or 48 bits
}

}  // namespace
