// SPDX-License-Identifier: GPL-3.0-or-later
// The panorama project: photos made by ImageMagick and tagged by exiftool are loaded into preview
// and working copies of the scales the first photo decides, with the camera facts read from
// them; records are removed, sorted and zoomed.
#include "klu/wizards/panorama/panorama_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

// A grey JPEG of the size, tagged with the exiftool arguments; or a 16-bit TIFF.
std::wstring Photo(const fs::path& dir, const std::string& name, int w, int h,
                   const std::vector<std::string>& tags = {}) {
  const fs::path file = dir / name;
  const std::string size = std::to_string(w) + "x" + std::to_string(h);
  // The extension alone picks the depth: ".tif" gives 16 bits per channel, and other names give 8.
  const auto made = RunProgram("/usr/local/bin/convert", {"-size", size, "gradient:navy-orange", "-depth",
                                                          file.extension() == ".tif" ? "16" : "8", file.string()});
  // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this function
  // must return a path. After a failed tool run the test goes on with that path.
  EXPECT_EQ(made.exit_code, 0) << made.err;
  if (!tags.empty()) {
    // Without -overwrite_original exiftool would leave a backup copy beside the photo.
    std::vector<std::string> args{"-q", "-overwrite_original"};
    args.insert(args.end(), tags.begin(), tags.end());
    args.push_back(file.string());
    const auto tagged = RunProgram("/usr/bin/exiftool", args);
    EXPECT_EQ(tagged.exit_code, 0) << tagged.err;
  }
  return kp::Utf8ToWide(file.string());
}

TEST(PanoramaData, TheFirstPhotoDecidesTheScalesAndLaterOnesAreCompared) {
  const fs::path dir = kelvo::test::MakeTempDir("panorama");
  CPanoramaData data;
  // The temporary wide string dies at the end of this statement, so the pointer is good only
  // during the call.
  data.AddImage(Photo(dir, "a.jpg", 3000, 2000).c_str());
  data.AddImage(Photo(dir, "b.jpg", 2000, 1500).c_str());
  data.AddImage(Photo(dir, "c.jpg", 1900, 1200).c_str());
  // Index 0 has to be loaded first, since its size fixes both scales. The heights drop their
  // fraction: 2000 x 400 / 3000 = 266.7 gives 266, and 2000 x 800 / 3000 = 533.3 gives 533.
  ASSERT_EQ(data.LoadImageAt(0, &data.camera), 1);
  EXPECT_FLOAT_EQ(data.previewScale, 400.0f / 3000);
  EXPECT_EQ(data.images[0].previewWidth, 400);
  EXPECT_EQ(data.images[0].previewHeight, 266);
  EXPECT_FLOAT_EQ(data.workScale, 800.0f / 3000);
  EXPECT_EQ(data.images[0].workWidth, 800);
  EXPECT_EQ(data.images[0].workHeight, 533);
  EXPECT_EQ(KIMbpp(data.images[0].hPreview), 24);
  EXPECT_EQ(data.sourceFormat, 90);
  ASSERT_EQ(data.LoadImageAt(1, &data.camera), 1);
  // Exactly 1.5 times is the boundary case, so this fails if the comparison becomes "at least".
  EXPECT_EQ(data.camera.flags & kCameraSizesDiffer, 0u);  // 3000 is not more than 1.5 x 2000
  ASSERT_EQ(data.LoadImageAt(2, &data.camera), 1);
  EXPECT_NE(data.camera.flags & kCameraSizesDiffer, 0u);  // 3000 > 2850
  // The photos carry no focal tags and focal35 is not set yet, which gives 0. The 1872 below is
  // 36^2 + 24^2, the squared diagonal of a 35-mm frame, and the preview size is used, not the
  // working size.
  EXPECT_EQ(data.GetFocalPixels(), 0);
  data.focal35 = 28;
  EXPECT_EQ(data.GetFocalPixels(), 311);  // sqrt(400^2 + 266^2) / sqrt(1872) x 28 = 310.9
}

TEST(PanoramaData, SmallAndDeepPhotosAndFilesThatDoNotLoad) {
  const fs::path dir = kelvo::test::MakeTempDir("panorama");
  CPanoramaData data;
  data.AddImage(Photo(dir, "small.tif", 450, 300).c_str());
  data.AddImage((dir / "missing.jpg").wstring().c_str());
  ASSERT_EQ(data.LoadImageAt(0, nullptr), 1);
  // 450 is wider than the 400 of a reduced preview, yet the photo keeps its full size. The working
  // copy is not enlarged to 800 either.
  EXPECT_EQ(data.previewScale, 1.0f);
  EXPECT_EQ(data.workScale, 1.0f);
  EXPECT_EQ(data.images[0].previewWidth, 450);
  EXPECT_EQ(data.images[0].workHeight, 300);
  // Three channels of 16 bits make 48. The source depth is remembered although the working copy is
  // 24-bit.
  EXPECT_EQ(data.maxSourceBpp, 48);
  EXPECT_EQ(KIMbpp(data.images[0].hWork), 24);
  EXPECT_EQ(data.sourceFormat, 30);
  // A file that cannot be read keeps its record, with a zero preview handle.
  EXPECT_EQ(data.LoadImageAt(1, nullptr), 0);
  EXPECT_EQ(data.images[1].hPreview, 0u);
}

TEST(PanoramaData, CameraFactsFromThePhotos) {
  const fs::path dir = kelvo::test::MakeTempDir("panorama");
  CPanoramaData data;
  data.AddImage(Photo(dir, "a.jpg", 64, 48, {"-FocalLength=18", "-Make=Maker One", "-Model=Model A"}).c_str());
  data.AddImage(
      Photo(dir, "b.jpg", 64, 48, {"-FocalLength=24", "-FocalLengthIn35mmFormat=36", "-Make=Other", "-Model=Model B"})
          .c_str());
  ASSERT_EQ(data.LoadImageAt(0, &data.camera), 1);
  // Compared as a whole, so a 35-mm flag or a difference flag set by the first photo alone would
  // fail here.
  EXPECT_EQ(data.camera.flags, kCameraFocalRead | kCameraMakerRead | kCameraModelRead);
  ASSERT_EQ(data.LoadImageAt(1, &data.camera), 1);
  EXPECT_NE(data.camera.flags & kCameraFocalsDiffer, 0u);
  EXPECT_NE(data.camera.flags & kCameraFocal35Read, 0u);
  // Unlike the maker and model, the focal lengths are those of the photo loaded last.
  EXPECT_EQ(data.camera.focalLength, 24);
  EXPECT_EQ(data.camera.focalLength35, 36);
  EXPECT_STREQ(data.camera.maker, L"Maker One");  // maker and model come from the first photo
  EXPECT_STREQ(data.camera.model, L"Model A");
  // The reset clears the flags but leaves the texts, so a model text alone does not prove that one
  // was read since.
  ResetCameraInfo(&data.camera);
  EXPECT_EQ(data.camera.flags, 0u);
  EXPECT_STREQ(data.camera.model, L"Model A");
}

TEST(PanoramaData, RecordsAreRemovedSortedAndZoomed) {
  const fs::path dir = kelvo::test::MakeTempDir("panorama");
  CPanoramaData data;
  for (const char* name : {"d.jpg", "b.jpg", "e.jpg", "a.jpg", "c.jpg"})
    data.AddImage(Photo(dir, name, 64, 48).c_str());
  for (int i = 0; i < 5; ++i) ASSERT_EQ(data.LoadImageAt(i, nullptr), 1);
  data.SortImagesByName(1);
  EXPECT_EQ(fs::path(data.images[0].path).filename(), "a.jpg");
  EXPECT_EQ(fs::path(data.images[4].path).filename(), "e.jpg");
  data.SortImagesByName(2);
  EXPECT_EQ(fs::path(data.images[0].path).filename(), "e.jpg");
  EXPECT_EQ(data.IsImageAt(0, data.images[0].path), 1);
  // Five records end at index 4; an index past them answers 0 even for a known path.
  EXPECT_EQ(data.IsImageAt(5, data.images[0].path), 0);
  data.SetLayout(2);
  EXPECT_EQ(data.imagesPerRow, 5);
  data.UpdateViewScale();
  EXPECT_FLOAT_EQ(data.viewScale, 100.0f / 64);
  RECT r;
  data.GetCellImageRect(10, 20, 64, 48, &r);
  EXPECT_EQ(r.left, 10);
  // The scale 100 / 64 turns 48 rows into 75. The 25 left over in the cell are halved in whole
  // numbers, so the top is 20 + 12 = 32.
  EXPECT_EQ(r.top, 20 + (100 - 75) / 2);
  EXPECT_EQ(r.bottom - r.top, 75);
  data.ZoomIn();
  EXPECT_EQ(data.cellWidth, 125);
  EXPECT_EQ(data.fitMode, 0);
  // Set directly to a width at which zooming in no longer has an effect.
  data.cellWidth = 5001;
  data.ZoomIn();
  EXPECT_EQ(data.cellWidth, 5001);
  const HIMAGE kept = data.images[1].hWork;
  // Cleared first, so that the 1 below can only come from the removal.
  data.listChanged = 0;
  data.RemoveImagesFrom(2);
  EXPECT_EQ(data.imageCount, 2);
  EXPECT_EQ(data.images[1].hWork, kept);
  EXPECT_NE(data.images[0].hPreview, 0u);
  EXPECT_EQ(data.listChanged, 1);
  // The new image is handed over without a KimImageRef; FreeResults below then leaves the handle
  // at zero.
  data.SetResult(KIMCreateImage(30, 20, 24));
  EXPECT_EQ(data.resultWidth, 30);
  data.resultDirty = 0;
  data.FreeResults();
  EXPECT_EQ(data.hResult, 0u);
  EXPECT_EQ(data.resultDirty, 1);
  data.Clear();
  EXPECT_EQ(data.imageCount, 0);
  EXPECT_EQ(data.images, nullptr);
}

}  // namespace
