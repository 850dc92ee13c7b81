// SPDX-License-Identifier: GPL-3.0-or-later
// Photos placed into the frames of a publication: the picture over its frame in each
// orientation, a photo replacing another, files that give nothing, titles written and emptied,
// frames beyond the last, and the landscape test.
#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/tests/publication_fixture.h"

namespace {

// Places small generated photos into the frames of a grid, then reads back the pictures on the
// output page and the values stored with them. Build has to run before a frame is addressed, since
// it makes the frames that PlaceImage, RemoveImage and FindFrame take by a number counted from 0.
// Pictures gives the corner points of what lies on page 1, so an empty list means that no frame
// there is filled.
class PhotoFramesTest : public PublicationTest {
 protected:
  void Build(int columns, int rows) {
    ASSERT_EQ(model_->GenerateGrid(-1, 100000, 100000, 5000, 5000, 5000, 5000, columns, rows, 2000, 2000, nullptr, {},
                                   {}, {&band_, nullptr}, {}, nullptr),
              1);
    ASSERT_EQ(model_->BuildPublication(0), 1);
  }
  std::vector<std::array<POINT, 4>> Pictures() {
    return Corners(model_->GetOutputDocument(), 1, kLayerPhotoPlaceholders);
  }
  GridTextStyle band_ = Band();
};

TEST_F(PhotoFramesTest, APictureTakesItsFramesCornersInEachOrientation) {
  Build(1, 1);
  const auto red = Photo("red.jpg", "red", "60x40");
  const PublishFrame* frame = model_->FindFrame(0, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  // Entry [code][i] is the frame corner on which the picture's corner i must lie. For code 1 and i
  // 0 it is 3, compared with corners[6] and corners[7], as the frame keeps x, y pairs. Codes 4 and
  // 5 run round the frame the other way, which mirrors the picture.
  const int order[6][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}, {1, 0, 3, 2}, {3, 2, 1, 0}};
  for (int code = 0; code < 6; ++code) {
    SCOPED_TRACE(code);
    // The value 40 + code differs in each round, so the one read back below cannot be left from
    // the round before.
    ASSERT_EQ(model_->PlaceImage(0, kp::Utf8ToWide(red.string()).c_str(), 1, code, 40 + code), 1);
    const auto pictures = Pictures();
    ASSERT_EQ(pictures.size(), 1u) << "a new photo replaces the old one";
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(pictures[0][i].x, frame->corners[2 * order[code][i]]);
      EXPECT_EQ(pictures[0][i].y, frame->corners[2 * order[code][i] + 1]);
    }
    int fit = 0, orientation = 0;
    int64_t value = 0;
    ASSERT_EQ(model_->GetPlacedImage(0, &fit, &orientation, &value), 1);
    EXPECT_EQ(fit, 1);
    EXPECT_EQ(orientation, code);
    EXPECT_EQ(value, 40 + code);
  }
}

TEST_F(PhotoFramesTest, TitlesFollowThePhotosInAndOut) {
  model_->SetTextTemplates(nullptr, nullptr, L"Photo {II}", nullptr);
  Build(2, 1);
  const auto blue = Photo("blue.png", "blue", "30x30");
  ASSERT_EQ(model_->PlaceImage(1, kp::Utf8ToWide(blue.string()).c_str(), 0, 0, 0), 1);
  IOrvDocument* output = model_->GetOutputDocument();
  // An empty frame gets a dash for {II}, a filled one its number plus one: frame 1 reads "Photo
  // 2".
  EXPECT_EQ(Texts(output, 1, kLayerPhotoTitles), (std::vector<std::wstring>{L"Photo -", L"Photo 2"}));
  EXPECT_EQ(model_->GetPlacedImage(0, nullptr, nullptr, nullptr), 0) << "the other frame stays empty";
  ASSERT_EQ(model_->RemoveImage(1), 1);
  EXPECT_TRUE(Pictures().empty());
  // Removing a photo empties its title; the dash written by the build does not come back.
  EXPECT_EQ(Texts(output, 1, kLayerPhotoTitles), (std::vector<std::wstring>{L"Photo -", L""}));
  EXPECT_EQ(model_->RemoveImage(1), 0) << "an empty frame";
  EXPECT_EQ(model_->GetPlacedImage(1, nullptr, nullptr, nullptr), 0);
}

TEST_F(PhotoFramesTest, AFileThatGivesNothingLeavesTheFrame) {
  Build(1, 1);
  const auto red = Photo("red.jpg", "red", "20x20");
  ASSERT_EQ(model_->PlaceImage(0, kp::Utf8ToWide(red.string()).c_str(), 0, 0, 7), 1);
  const auto junk = folder_ / "notes.jpg";
  kelvo::test::WriteFileBytes(junk, "not a picture");
  // The call returns 1 even for a file without a picture; the stored value, 7 and not 8, shows
  // that nothing was placed.
  EXPECT_EQ(model_->PlaceImage(0, kp::Utf8ToWide(junk.string()).c_str(), 0, 0, 8), 1);
  int64_t value = 0;
  ASSERT_EQ(model_->GetPlacedImage(0, nullptr, nullptr, &value), 1);
  EXPECT_EQ(value, 7) << "the earlier photo stays";
  EXPECT_EQ(Pictures().size(), 1u);
  EXPECT_EQ(model_->PlaceImage(1, kp::Utf8ToWide(red.string()).c_str(), 0, 0, 0), 0) << "beyond the last frame";
  EXPECT_EQ(model_->PlaceImage(-1, kp::Utf8ToWide(red.string()).c_str(), 0, 0, 0), 0);
}

TEST_F(PhotoFramesTest, AFrameIsLandscapeWhenItsFirstEdgeIsTheLonger) {
  const struct { int columns, rows, landscape; } cases[] = {{1, 2, 1}, {2, 1, 0}};
  for (const auto& c : cases) {
    Build(c.columns, c.rows);
    int landscape = -1;
    ASSERT_EQ(model_->IsFrameLandscape(0, landscape), 1);
    EXPECT_EQ(landscape, c.landscape);
    // Both grids have frames 0 and 1, so 2 is the first number refused, also after the second
    // Build on the same model.
    EXPECT_EQ(model_->IsFrameLandscape(2, landscape), 0);
  }
}

}  // namespace
