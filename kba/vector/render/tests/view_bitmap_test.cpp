// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures on a view's page: a bitmap object turned by quarter turns in its frame is drawn turned
// into the view's window, as ImageMagick turns the same picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/style_create.h"
#include "kba/vector/objects/bitmap_object.h"
#include "kba/vector/render/tests/view_fixture.h"
#include "kba/vector/render/tests/view_scene.h"
#include "kba/orv_object.h"
#include "kba/vector/tests/image_target.h"
#include "kba/vector/tests/shape_document.h"
#include "kba/vector/tests/shape_records.h"
#include "tests/support/test_support.h"

namespace kelvo::test {
namespace {

constexpr int kPictureWidth = 48, kPictureHeight = 32;
// The top edge of the turned pictures in the window, in pixels.
constexpr int kTop = 30;

// A 24-bit picture whose red grows to the right and green downwards: every turn and mirror of it
// differs from the others everywhere but in the middle.
HIMAGE Gradient() {
  const HIMAGE picture = KIMCreateImage(kPictureWidth, kPictureHeight, 24);
  for (int y = 0; y < kPictureHeight; ++y) {
    BYTE* row = KIMGetBits(picture) + (kPictureHeight - 1 - y) * KIMGetScanBytes(picture);
    for (int x = 0; x < kPictureWidth; ++x) {
      row[3 * x] = 128;
      row[3 * x + 1] = static_cast<BYTE>(y * 255 / (kPictureHeight - 1));
      row[3 * x + 2] = static_cast<BYTE>(x * 255 / (kPictureWidth - 1));
    }
  }
  return picture;
}

class ViewBitmaps : public ViewTest {
 protected:
  // A bitmap object of the picture's style whose frame puts the picture's corners, from its top
  // left round, onto the box's corners `first`, `first` + 1, ... clockwise (0 the top left).
  bool InsertTurned(uint32_t bitmap, const RECT& box, int first) {
    const POINT clockwise[4] = {{box.left, box.top}, {box.right, box.top}, {box.right, box.bottom}, {box.left, box.bottom}};
    POINT frame[4];
    for (int i = 0; i < 4; ++i) frame[i] = clockwise[(first + i) % 4];
    IOrvObject* object = NewObject(CLSID_BitmapObj, document_);
    if (!object) return false;
    const std::vector<uint8_t> record = ObjectRecordBytes(55, kPictureWidth * kWholePixelUnits,
                                                          kPictureHeight * kWholePixelUnits, frame)
                                            .Finish({{bitmap, kStyleKindBitmap}});
    if (object->ApplyRecord(AsRecord(record)) != S_OK) {
      object->Release();
      return false;
    }
    return Insert(document_, object);
  }
  std::filesystem::path Magick(std::vector<std::string> arguments, const std::string& name) {
    const std::filesystem::path out = dir_ / name;
    arguments.push_back(out.string());
    const RunResult run = RunProgram("/usr/bin/convert", arguments);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return out;
  }
};

// A picture turned by 90, 180 or 270 degrees in its frame shows in the view as ImageMagick's
// clockwise turn of it, not as a placeholder nor turned the other way.
TEST_F(ViewBitmaps, APictureTurnedInItsFrameIsDrawnTurned) {
  const HIMAGE picture = Gradient();
  uint32_t bitmap = 0;
  ASSERT_EQ(styleCreateBitmap(&bitmap, document_, reinterpret_cast<void*>(picture)), S_OK);
  WritePpm(picture, dir_ / "picture.ppm");
  KIMDeleteImage(picture);
  const std::string original = (dir_ / "picture.ppm").string();
  struct Case {
    int degrees;
    int first;  // the box's corner that the picture's top-left corner goes to
    int x;      // where the box's left edge lies in the window
  };
  const Case cases[] = {{90, 1, 20}, {180, 2, 70}, {270, 3, 140}};
  const RECT page = *data_->GetPageRect();
  const auto size = [](const Case& c) {
    return c.degrees == 180 ? SIZE{kPictureWidth, kPictureHeight} : SIZE{kPictureHeight, kPictureWidth};
  };
  for (const Case& c : cases) {
    const RECT box{page.left + c.x * kWholePixelUnits, page.top + kTop * kWholePixelUnits,
                   page.left + (c.x + size(c).cx) * kWholePixelUnits, page.top + (kTop + size(c).cy) * kWholePixelUnits};
    ASSERT_TRUE(InsertTurned(bitmap, box, c.first)) << c.degrees;
  }
  CPaint::XOrvView* view = Show();
  ASSERT_NE(view, nullptr);
  WholePixels(view, {page.left, page.top});
  ASSERT_EQ(view->DrawDocument(nullptr), S_OK);
  ASSERT_EQ(view->Synchronize(), S_OK);
  const std::string photograph = Photograph(view, "view");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const std::string turn = std::to_string(c.degrees);
    const std::string crop = std::to_string(size(c).cx) + "x" + std::to_string(size(c).cy) + "+" +
                             std::to_string(c.x) + "+" + std::to_string(kTop);
    const auto shown = Magick({photograph, "-crop", crop, "+repage"}, "shown" + turn + ".ppm");
    const auto theirs = Magick({original, "-rotate", turn}, "theirs" + turn + ".ppm");
    const auto other = Magick({original, "-rotate", std::to_string(c.degrees + 180)}, "other" + turn + ".ppm");
    const double difference = MagickMeanDifference(shown, theirs);
    EXPECT_GE(difference, 0);
    EXPECT_LT(difference, 0.04);
    EXPECT_GT(MagickMeanDifference(shown, other), 0.1) << "turned the other way round";
  }
}

}  // namespace
}  // namespace kelvo::test
