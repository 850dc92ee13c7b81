// SPDX-License-Identifier: GPL-3.0-or-later
// Watermarks placed on real pages: a red picture by anchor and offsets in pixels and per cent,
// fitted into a box, the page over itself, offsets of the older conventions turned once, and a
// text sized by the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "kba/kim_fills.h"
#include "klu/filters/tests/element_test_support.h"
#include "klu/filters/watermark_elements.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace element_test;

// The box of the pixels that satisfy `is` (left, top, right, bottom), all -1 when none does.
template <typename Is>
RECT BoxOf(HIMAGE image, Is is) {
  RECT box{-1, -1, -1, -1};
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) {
      if (!is(image, x, y)) continue;
      if (box.left < 0 || x < box.left) box.left = x;
      if (box.top < 0) box.top = y;
      box.right = std::max<LONG>(box.right, x);
      box.bottom = y;
    }
  }
  return box;
}

bool IsRed(HIMAGE image, int x, int y) { return At(image, x, y, 0) > 200 && At(image, x, y, 1) < 60; }
bool IsDark(HIMAGE image, int x, int y) { return At(image, x, y, 1) < 128; }

class Watermarks : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    dir_ = kelvo::test::MakeTempDir("watermarks");
    imageops_test::RunTool({"convert", "-size", "20x10", "xc:red", (dir_ / "small.png").string()});
    imageops_test::RunTool({"convert", "-size", "100x100", "xc:red", (dir_ / "square.png").string()});
  }
  static HIMAGE WhitePage(int width, int height) {
    const HIMAGE page = KIMCreateImage(width, height, 24);
    KIMFillImageByRGBColor(page, 0xFFFFFF);
    return page;
  }
  std::filesystem::path dir_;
};

struct PlacementCase {
  int position, x, y, units;
  RECT box;
};

// Positive offsets point inwards from right and bottom anchors; the aliases 9 to 12 keep their
// sign (12, as 8, pushes 10 pixels out of the page); per cent offsets are of the page's size.
TEST_F(Watermarks, PictureByAnchorAndOffsets) {
  const Image page(WhitePage(200, 100));
  const std::wstring path = (dir_ / "small.png").wstring();
  const PlacementCase cases[] = {
      {6, 10, 10, 0, {170, 80, 189, 89}}, {12, 10, 0, 0, {190, 45, 199, 54}}, {1, 5, 10, 1, {10, 10, 29, 19}},
      {1, -5, 0, 1, {0, 0, 9, 9}},       {0, 0, 0, 0, {90, 45, 109, 54}},    {3, 10, 10, 0, {170, 10, 189, 19}},
  };
  for (const PlacementCase& c : cases) {
    const auto element = Element(L"Overlay", {{L"PIImage", path.c_str()},
                                              {L"PIPosition", c.position},
                                              {L"PIOffsetX", c.x},
                                              {L"PIOffsetY", c.y},
                                              {L"Units", c.units},
                                              {L"AxisMode", 2}});
    const Image marked(RunElement(*element, page.Get()));
    ASSERT_TRUE(marked.Get());
    const RECT box = BoxOf(marked.Get(), IsRed);
    EXPECT_EQ(box.left, c.box.left) << c.position << " " << c.x;
    EXPECT_EQ(box.top, c.box.top) << c.position << " " << c.x;
    EXPECT_EQ(box.right, c.box.right) << c.position << " " << c.x;
    EXPECT_EQ(box.bottom, c.box.bottom) << c.position << " " << c.x;
  }
}

// A box of 20 per cent of a 500 x 250 page is 100 x 50: a 100 x 100 watermark becomes 50 x 50.
TEST_F(Watermarks, FittedIntoAShareOfThePage) {
  const Image page(WhitePage(500, 250));
  const auto element = Element(L"Overlay", {{L"PIImage", (dir_ / "square.png").wstring().c_str()}, {L"Resize", 1},
                                            {L"ResizeP", 20.0f}, {L"AxisMode", 2}});
  const Image marked(RunElement(*element, page.Get()));
  const RECT box = BoxOf(marked.Get(), IsRed);
  EXPECT_EQ(box.right - box.left + 1, 50);
  EXPECT_EQ(box.bottom - box.top + 1, 50);
}

// Without a picture the page is laid over itself: turned by half, opaque, it is the half turn.
TEST_F(Watermarks, ThePageOverItself) {
  const Image page(imageops_test::RandomPicture(40, 30, 24, 4));
  const Image marked(RunElement(*Element(L"Overlay", {{L"PIRotation", 2}, {L"AxisMode", 2}}), page.Get()));
  const Image turned(RunElement(*Element(L"Rotate", {{L"Angle", 180.0f}}), page.Get()));
  EXPECT_EQ(LargestDifference(marked.Get(), turned.Get()), 0);
}

// Offsets stored under the first convention are turned into the current one on the first run
// and never again: the bottom-right watermark keeps its old place, moved by the stored offsets
// as they stand (10 to the right, beyond the edge, and 10 up).
TEST_F(Watermarks, OlderOffsetsAreTurnedOnce) {
  const Image page(WhitePage(200, 100));
  const auto element = Element(L"Overlay", {{L"PIImage", (dir_ / "small.png").wstring().c_str()}, {L"PIPosition", 6},
                                            {L"PIOffsetX", 10}, {L"PIOffsetY", -10}});
  for (int run = 0; run < 2; ++run) {
    const Image marked(RunElement(*element, page.Get()));
    const RECT box = BoxOf(marked.Get(), IsRed);
    EXPECT_EQ(box.left, 190) << run;
    EXPECT_EQ(box.top, 80) << run;
    EXPECT_EQ(element->Int(L"AxisMode"), 2);
    EXPECT_EQ(element->Int(L"PIOffsetX"), -10);
    EXPECT_EQ(element->Int(L"PIOffsetY"), 10);
  }
}

// Positioning by per cent: the font is 5 per cent of the longer side (20 pixels on 400 x 300),
// the text is centred and black on the white page.
TEST_F(Watermarks, TextSizedByThePage) {
  const Image page(WhitePage(400, 300));
  const auto element = Element(L"Text", {{L"OverlayText", L"Hxxx"}, {L"AxisMode", 2}});
  const Image marked(RunElement(*element, page.Get()));
  ASSERT_TRUE(marked.Get());
  const RECT ink = BoxOf(marked.Get(), IsDark);
  ASSERT_GE(ink.left, 0);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 200, 8);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 150, 8);
  const int capital = ink.bottom - ink.top + 1;
  EXPECT_GE(capital, 11);
  EXPECT_LE(capital, 20);
  const Image bigger(RunElement(*Element(L"Text", {{L"OverlayText", L"Hxxx"}, {L"AxisMode", 2},
                                                    {L"PTSize", 10.0f}}),
                                page.Get()));
  const RECT large = BoxOf(bigger.Get(), IsDark);
  EXPECT_NEAR(large.bottom - large.top + 1, 2 * capital, 3);
}

// A source file's text is expanded also on a thread without a media context (the file's own
// item cannot be made there): from the item made from the page, not to nothing.
TEST_F(Watermarks, TextOfAFileWithoutAMediaContext) {
  const auto photo = dir_ / "photo.jpg";
  imageops_test::RunTool({"convert", "-size", "40x30", "xc:gray", photo.string()});
  CFE_Text text;
  text.SetString(L"OverlayText", L"Kelvo");
  sFilterProcessInfo info;
  const std::wstring path = photo.wstring();
  info.sourcePath = path.c_str();
  const Image page(WhitePage(40, 30));
  EXPECT_EQ(text.ExpandedText(page.Get(), &info), L"Kelvo");
}

}  // namespace
