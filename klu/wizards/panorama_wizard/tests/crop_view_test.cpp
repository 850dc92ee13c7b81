// SPDX-License-Identifier: GPL-3.0-or-later
// The crop page's picture on the headless host: the proposed rectangle against ImageMagick's
// trim of the marker colour, for a plain covered block and for rolled frames with uncovered
// corners in a row and a column; where a point hits the rectangle; drawing a new rectangle,
// dragging the left edge past the right one, moving it against the image's edges, and the
// parent told after every release; the shading outside and the blue outline.
#include "klu/wizards/panorama_wizard/crop_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/control_pixels.h"
#include "klu/wizards/panorama/empty_pixel_marker.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"
#include "platform/gdi/draw.h"
#include "platform/ui/keys.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace panorama_view_test;
using CropViewTest = PanoramaViewFixture<CCrop>;

// The WORD casts keep the low 16 bits, so a negative coordinate survives the packing: -10 becomes
// 0xFFF6 and is read back as a signed -10.
LPARAM At(POINT p) { return MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)); }

// ImageMagick's bounding box of what is not the marker colour, as a rectangle.
RECT TrimBox(const fs::path& picture) {
  const fs::path out = picture.parent_path() / "trim.txt";
  // The trim removes borders of the corner colour, so it finds the covered area only while the
  // picture's corners are uncovered, as they are in every case here. The offsets are printed with
  // a sign, which %d accepts.
  imageops_test::RunTool({"convert", picture.string(), "-fuzz", "1%", "-trim", "-format", "%w %h %X %Y",
                          "info:" + out.string()});
  int w = 0, h = 0, x = 0, y = 0;
  std::sscanf(kelvo::test::ReadFileBytes(out).c_str(), "%d %d %d %d", &w, &h, &x, &y);
  // Right and bottom are exclusive, as in the rectangles this is compared with.
  return RECT{x, y, x + w, y + h};
}

// Every pixel of the rectangle is covered.
bool AllCovered(HIMAGE image, const RECT& r) {
  // An empty rectangle runs no loop and counts as covered, so a caller has to check first that it
  // has an area.
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      const BYTE* p = imageops_test::PixelAt(image, x, y);
      // A pixel is uncovered only when all three channels are 254; a single channel of 254 in the
      // noise does not count.
      if (p[0] == 254 && p[1] == 254 && p[2] == 254) return false;
    }
  }
  return true;
}

// ImageMagick draws the coverage: marker grey with noise-filled shapes on it.
HIMAGE Coverage(const fs::path& dir, const std::string& name, int w, int h, const std::vector<std::string>& draws) {
  // The first run draws a mask, white where the picture is covered and black elsewhere. The second
  // run uses it to choose between noise and marker colour.
  const fs::path cover = dir / (name + "_cover.png"), out = dir / (name + ".ppm");
  std::vector<std::string> args = {"convert", "-size", std::to_string(w) + "x" + std::to_string(h), "xc:black",
                                   "-fill", "white"};
  // Each shape gets a -draw of its own. ImageMagick works through its arguments in order, so the
  // output name is added after the last shape.
  for (const std::string& d : draws) args.insert(args.end(), {"-draw", d});
  args.push_back(cover.string());
  imageops_test::RunTool(args);
  // Noise that happens to match the marker is recoloured to 200 first, or covered pixels could
  // pass for uncovered ones. The swap makes the marker canvas the background and the noise the
  // layer shown through the white parts of the mask. The fixed seed makes the noise repeatable.
  imageops_test::RunTool({"convert", "-size", std::to_string(w) + "x" + std::to_string(h), "xc:gray50", "-seed", "3",
                          "-attenuate", "2", "+noise", "Uniform", "-fill", "rgb(200,200,200)", "-opaque",
                          "rgb(254,254,254)", "(", "-size", std::to_string(w) + "x" + std::to_string(h),
                          "xc:rgb(254,254,254)", ")", "+swap", cover.string(), "-composite", "-depth", "8",
                          out.string()});
  return imageops_test::ReadPicture(out);
}

TEST_F(CropViewTest, ProposedRectangleLiesInsideTheCoveredPixels) {
  const fs::path dir = kelvo::test::MakeTempDir("crop_view");
  struct Case {
    const char* name;
    int w, h, layout;
    std::vector<std::string> draws;
    bool block;
  } cases[] = {
      {"block", 300, 130, 1, {"rectangle 30,14 269,105"}, true},
      {"rolled row", 420, 160, 1, {"polygon 10,30 150,10 160,140 20,150", "polygon 140,20 280,25 275,150 135,140",
                                   "polygon 265,15 410,30 400,155 262,145"}, false},
      {"rolled column", 160, 420, 2, {"polygon 30,10 10,150 140,160 150,20", "polygon 20,140 25,280 150,275 140,135",
                                      "polygon 15,265 30,410 155,400 145,262"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HIMAGE picture = Coverage(dir, c.name, c.w, c.h, c.draws);
    ASSERT_NE(0, picture);
    const RECT trim = TrimBox(dir / (std::string(c.name) + ".ppm"));
    const RECT found = FindCoveredRect(picture, c.layout);
    // These two checks must come before AllCovered, which an empty rectangle would pass.
    ASSERT_LT(found.left, found.right);
    ASSERT_LT(found.top, found.bottom);
    EXPECT_TRUE(AllCovered(picture, found));
    // The block is drawn from 30,14 to 269,105 with both ends included, so the trim is
    // 30,14,270,106 and the expected rectangle 31,15,269,105.
    if (c.block) {
      // A plain block: the trim's box less one pixel each side.
      EXPECT_EQ(trim.left + 1, found.left);
      EXPECT_EQ(trim.top + 1, found.top);
      EXPECT_EQ(trim.right - 1, found.right);
      EXPECT_EQ(trim.bottom - 1, found.bottom);
    } else {
      // The trim box touches the outermost corners of the tilted shapes, so a fully covered
      // rectangle has to start further in and end earlier.
      EXPECT_GT(found.left, trim.left);
      EXPECT_LT(found.right, trim.right);
      // Most of the stitched length is kept.
      const bool row = c.layout == 1;
      // Only the stitched direction is measured, since the tilt costs height in a row and width in
      // a column. The row's shapes span about 400 columns, of which more than about 340 must
      // remain.
      const double kept = row ? double(found.right - found.left) / (trim.right - trim.left)
                              : double(found.bottom - found.top) / (trim.bottom - trim.top);
      EXPECT_GT(kept, 0.85);
    }
    KIMDeleteImage(picture);
  }
}

// The result is 300 by 150 pixels at scale 1, so a distance in client pixels equals the same
// distance in the image. The tests rely on this when they add offsets to converted points.
class CropDragTest : public CropViewTest {
 protected:
  void SetUp() override {
    CropViewTest::SetUp();
    project_.SetResult(Filled(300, 150, 90, 90, 90));
    project_.viewScale = 1.0f;
    view_.displayFlags = kPanoramaShowResult;
    ASSERT_TRUE(view_.Create(&parent_, placeholder_, nullptr));
    view_.UpdateScrollBars();
  }
  // Counts the logged crop notices of the whole test so far, so the expected number grows with
  // each release.
  int Notes() const {
    int count = 0;
    for (const auto& e : log_.Entries()) count += e.message == WM_CROP_CHANGED;
    return count;
  }
  // Sent messages are handled before SendMessage returns, so the view is in its final state when
  // this ends.
  void Drag(POINT from, POINT to) {
    SendMessageW(view_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(from));
    SendMessageW(view_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(to));
    SendMessageW(view_.m_hWnd, WM_LBUTTONUP, 0, At(to));
  }
};

// Edges are caught from a few pixels to either side: 2 outside the left one, 3 outside the right
// one, 1 inside the top one. Where two edges meet, the corner wins. The point 20 pixels up and
// left of the rectangle is image point 30,20 and starts a new one, while x 305 lies beyond the 300
// pixel width and hits nothing.
TEST_F(CropDragTest, HitsEdgesCornersInsideAndTheImage) {
  view_.cropRect = RECT{50, 40, 250, 110};
  const POINT tl = view_.ImageToClient(50, 40), br = view_.ImageToClient(250, 110);
  struct Case {
    const char* name;
    POINT p;
    int hit;
  } cases[] = {
      {"inside", {tl.x + 50, tl.y + 30}, kCropMove},     {"left edge", {tl.x - 2, tl.y + 30}, kCropLeft},
      {"top edge", {tl.x + 50, tl.y + 1}, kCropTop},     {"right edge", {br.x + 3, tl.y + 30}, kCropRight},
      {"bottom edge", {tl.x + 50, br.y - 2}, kCropBottom}, {"top left", {tl.x, tl.y}, kCropTopLeft},
      {"top right", {br.x, tl.y}, kCropTopRight},         {"bottom left", {tl.x, br.y}, kCropBottomLeft},
      {"bottom right", {br.x + 1, br.y + 1}, kCropBottomRight},
      {"on the image outside", {tl.x - 20, tl.y - 20}, kCropNew},
      {"beside the image", view_.ImageToClient(305, 50), kCropNone},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hit, view_.HitTest(c.p)) << c.name;
}

// The press at 20,10 is outside the old rectangle and clear of its edges, so the old one is
// dropped and the new one spans from the press to the release.
TEST_F(CropDragTest, ANewRectangleStartsWhereTheImageIsClicked) {
  view_.cropRect = RECT{100, 50, 200, 100};
  Drag(view_.ImageToClient(20, 10), view_.ImageToClient(80, 60));
  RECT rect{};
  ASSERT_EQ(1, view_.GetCropRect(&rect));
  const RECT expected{20, 10, 80, 60};
  EXPECT_TRUE(EqualRect(&rect, &expected));
  EXPECT_EQ(1, Notes());
  EXPECT_EQ(kCropNone, view_.dragMode);
}

// The messages are sent singly so that the mode can be checked while the button is down. Dragging
// the left edge from 100 to 240 passes the fixed edge at 200, which becomes the left side. The
// mode has to switch as well, so that the next move, to 400, goes on pulling the right side.
TEST_F(CropDragTest, TheLeftEdgeDraggedPastTheRightBecomesTheRightEdge) {
  view_.cropRect = RECT{100, 50, 200, 100};
  SendMessageW(view_.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, At(view_.ImageToClient(100, 75)));
  ASSERT_EQ(kCropLeft, view_.dragMode);
  SendMessageW(view_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(view_.ImageToClient(240, 75)));
  EXPECT_EQ(kCropRight, view_.dragMode);
  EXPECT_EQ(200, view_.cropRect.left);
  EXPECT_EQ(240, view_.cropRect.right);
  SendMessageW(view_.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, At(view_.ImageToClient(400, 75)));
  EXPECT_EQ(300, view_.cropRect.right);  // held to the image
  SendMessageW(view_.m_hWnd, WM_LBUTTONUP, 0, At(view_.ImageToClient(400, 75)));
  EXPECT_EQ(1, Notes());
}

// The drag of +250 and -75 would put the rectangle at 350 to 450 across and -25 to 25 down. It is
// pushed back to 200 to 300 and 0 to 50, keeping its size of 100 by 50 instead of being cut.
TEST_F(CropDragTest, MovingKeepsTheRectangleOnTheImage) {
  view_.cropRect = RECT{100, 50, 200, 100};
  Drag(view_.ImageToClient(150, 75), view_.ImageToClient(400, 0));
  EXPECT_EQ(200, view_.cropRect.left);
  EXPECT_EQ(300, view_.cropRect.right);
  EXPECT_EQ(0, view_.cropRect.top);
  EXPECT_EQ(50, view_.cropRect.bottom);
  SendMessageW(view_.m_hWnd, WM_LBUTTONUP, 0, 0);  // a release without a drag tells the parent too
  EXPECT_EQ(2, Notes());
}

// A view made once the options exist takes their shading opacity.
TEST_F(CropDragTest, OutsideIsShadedAndTheOutlineIsBlue) {
  CCrop view;
  view.project = &project_;
  view.displayFlags = kPanoramaShowResult;
  ASSERT_TRUE(view.Create(&parent_, placeholder_, nullptr));
  view.cropRect = RECT{100, 50, 200, 100};
  RECT client{};
  GetClientRect(view.m_hWnd, &client);
  const auto at = [&](const std::vector<COLORREF>& pixels, POINT p) {
    // The pixels are stored row by row, and the client rectangle starts at 0, so its right side is
    // the row length.
    return pixels[static_cast<size_t>(p.y) * client.right + p.x];
  };
  const std::vector<COLORREF> pixels = control_pixels::PrintedPixels(view.m_hWnd, client);
  EXPECT_EQ(RGB(90, 90, 90), at(pixels, view.ImageToClient(150, 75)));
  // One point left of the rectangle and one above it must have the same shade, so the darkening is
  // checked on two sides.
  const COLORREF shaded = at(pixels, view.ImageToClient(30, 75));
  EXPECT_LT(GetRValue(shaded), 90);  // darkened by the options' opacity
  EXPECT_EQ(shaded, at(pixels, view.ImageToClient(150, 20)));
  int blue = 0;
  // The walk along the top edge covers 100 pixels. A dotted line colours only some of them, so a
  // missing outline and a solid one both fail the limits.
  for (int x = 100; x < 200; ++x) blue += at(pixels, view.ImageToClient(x, 50)) == RGB(0, 0, 255);
  EXPECT_GT(blue, 30);  // dotted
  EXPECT_LT(blue, 80);

  // With cropping off no rectangle is reported, and the point that was shaded before shows the
  // plain 90 grey again.
  view.SetCropOff(TRUE);
  EXPECT_EQ(0, view.GetCropRect(nullptr));
  EXPECT_EQ(RGB(90, 90, 90), at(control_pixels::PrintedPixels(view.m_hWnd, client), view.ImageToClient(30, 75)));
  view.DestroyWindow();
}

}  // namespace
