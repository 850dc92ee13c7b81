// SPDX-License-Identifier: GPL-3.0-or-later
// Captions with the media layer running: DVD subtitle pictures of each frame width, burned-in
// captions, and pictures fitted to a frame.
#include <gtest/gtest.h>
#include <kba/kim_fills.h>

#include <set>

#include "kmo/engine/caption_drawing.h"
#include "kmo/engine/tests/engine_pictures.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

using kmo_test::Image;

// Runs the caption and fitting calls with the media layer started and checks the raw pixels they
// leave. The fixture starts the media layer first, then writes a small picture whose path serves
// as the captions' source, and prepares one style for titles and one for subtitles. ColoursOf
// packs the three bytes of each pixel into one number so that a set can count them; the colours
// looked up in it, magenta and white, read the same in either channel order.
std::set<uint32_t> ColoursOf(HIMAGE image) {
  std::set<uint32_t> colours;
  const auto bytes = kmo_test::PixelsOf(image);
  for (size_t i = 0; i < bytes.size(); i += 3) colours.insert(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16);
  return colours;
}

// The text colours are left at their defaults, and the test of the subtitle picture relies on the
// default face being white.
class CaptionPictures : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    const auto dir = kelvo::test::MakeTempDir("captions");
    photo_ = (dir / "harbour.png").string();
    const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "64x48", "xc:navy", photo_});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    title_.cFaceName = subtitle_.cFaceName = L"DejaVu Sans";
    title_.iSize = 40;
    subtitle_.iSize = 28;
    title_.dwAlign = kKmoAlignCentre;
    subtitle_.dwAlign = kKmoAlignCentre | kKmoAlignBottom;
  }
  std::wstring Photo() const { return kp::Utf8ToWide(photo_); }

  std::string photo_;
  SKmoTextParams title_;
  SKmoTextParams subtitle_;
};

TEST_F(CaptionPictures, SubtitlePicturesAre720WideWithFewColours) {
  struct Case {
    int width, height;
  };
  // 768 x 576 and 853 x 480 are the square-pixel sizes of 4:3 and 16:9 frames. The width must come
  // out as 720 for each of them, while the height stays as given.
  for (const Case& c : {Case{768, 576}, Case{853, 480}, Case{720, 576}}) {
    Image picture(RenderSubtitlePicture(c.width, c.height, 0.05, Photo().c_str(), L"Harbour", L"At dawn", title_,
                                        subtitle_, 1));
    ASSERT_NE(picture.handle, 0u) << c.width;
    EXPECT_EQ(KIMWidth(picture.handle), 720);
    EXPECT_EQ(KIMHeight(picture.handle), c.height);
    const auto colours = ColoursOf(picture.handle);
    // A DVD subtitle picture can hold only four colours, so smoothed glyph edges must not appear
    // here.
    EXPECT_LE(colours.size(), 3u) << c.width;
    EXPECT_TRUE(colours.count(0xFF00FF)) << "the key around the texts";
    EXPECT_TRUE(colours.count(0xFFFFFF)) << "the white face";
  }
}

TEST_F(CaptionPictures, BurnedInCaptionsDrawBothTexts) {
  Image frame(KIMCreateImage(768, 576, 24));
  SImageCaptions captions;
  captions.cInfoFileName = Photo();
  captions.cTitle = L"Harbour";
  captions.cSubtitle = L"At dawn";
  captions.titleParams = title_;
  captions.subtitleParams = subtitle_;
  captions.dBorder = 0.05;
  DrawImageCaptions(frame.handle, captions, 1);
  const auto bytes = kmo_test::PixelsOf(frame.handle);
  // One non-zero first byte marks a row as inked, which works because the fresh frame is black and
  // the texts are light.
  auto row_has_ink = [&](int y) {
    for (int x = 0; x < 768; ++x) {
      if (bytes[(static_cast<size_t>(y) * 768 + x) * 3] != 0) return true;
    }
    return false;
  };
  int top_rows = 0, bottom_rows = 0;
  // The border is 0.05 x 576 = 28.8 rows, so the texts may use rows from about 28 to 548, and row
  // 10 must stay empty.
  for (int y = 28; y < 120; ++y) top_rows += row_has_ink(y);
  for (int y = 450; y < 548; ++y) bottom_rows += row_has_ink(y);
  EXPECT_GT(top_rows, 10) << "the title at the top of the margin";
  EXPECT_GT(bottom_rows, 10) << "the subtitle at its bottom";
  EXPECT_FALSE(row_has_ink(10)) << "nothing in the border";
  EXPECT_GT(ColoursOf(frame.handle).size(), 3u) << "burned-in texts are anti-aliased";
}

TEST_F(CaptionPictures, PicturesFitIntoTheScaledFrame) {
  const HIMAGE photo = KIMCreateImage(3000, 2000, 24);
  KIMFillImageByRGBColor(photo, RGB(255, 255, 255));
  Image fitted(FitImageToFrame(photo, 768, 576, 0.9, 1, 3, RGB(0, 0, 0)));
  ASSERT_NE(fitted.handle, 0u);
  EXPECT_EQ(KIMWidth(fitted.handle), 768);
  EXPECT_EQ(KIMHeight(fitted.handle), 576);
  const auto bytes = kmo_test::PixelsOf(fitted.handle);
  int white_in_middle_row = 0;
  // 768 x 0.9 = 691 columns of white are expected. About 38 columns remain on either side, so
  // column 10 below shows the background.
  for (int x = 0; x < 768; ++x) white_in_middle_row += bytes[(288 * 768 + x) * 3 + 1] > 128;
  EXPECT_NEAR(white_in_middle_row, 691, 2) << "fitted into 691 x 518, centred";
  EXPECT_EQ(bytes[(288 * 768 + 10) * 3], 0) << "the background around it";

  // The picture already has the frame's size, so only its depth has to change from 8 to 24 bits.
  const HIMAGE grey = KIMCreateImage(768, 576, 8);
  Image same(FitImageToFrame(grey, 768, 576, 1, 4, 3, 0));
  ASSERT_NE(same.handle, 0u);
  EXPECT_EQ(KIMbpp(same.handle), 24) << "made true-colour";
  EXPECT_EQ(FitImageToFrame(0, 768, 576, 1, 1, 3, 0), 0u);
}

}  // namespace
