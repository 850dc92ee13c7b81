// SPDX-License-Identifier: GPL-3.0-or-later
// The zoomed-image painter drawing into memory device contexts on the headless host, read back
// pixel by pixel: zoom steps, offsets and clip boxes checked against ImageMagick's crop and
// scale of the same region, the margins and what lies outside the visible rectangle, the cache
// kept and rebuilt, 48-bit pictures, blown-out pixels, the selection mask, and the alpha
// painter over its backgrounds checked against ImageMagick's composition.
#include "klu/browser/zoom/zoomed_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/picture_files.h"
#include "kba/kim_fills.h"
#include "kba/kim_blowouts.h"
#include "kba/kim_transparency.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"

namespace {

using namespace klu::zoom;
using imageops_test::RandomPicture;
using imageops_test::ReadPicture;
using imageops_test::RunTool;
using imageops_test::Sample;
using imageops_test::WritePicture;

// The two colours differ from each other, and each has three different channels, so an untouched
// pixel, a margin pixel and one with red and blue exchanged can be told apart.
constexpr COLORREF kOutside = RGB(1, 2, 3);
constexpr COLORREF kMargin = RGB(200, 100, 50);

// A 24-bit picture with a memory device context drawing on it, first filled with kOutside.
class Surface {
 public:
  // The fill comes before the device context is made, so every pixel starts as kOutside and
  // whatever a painter leaves alone can be recognised.
  Surface(int width, int height) : image_(KIMCreateImage(width, height, 24)) {
    KIMFillImageByRGBColor(image_, kOutside);
    dc_ = std::make_unique<kp::gdi::BitmapDC>(KIMGetBitmap(image_));
  }
  ~Surface() {
    // The device context has to go before the image whose bitmap it draws on. Left to the member's
    // own destructor, it would go only after this body had deleted the image.
    dc_.reset();
    KIMDeleteImage(image_);
  }
  HDC dc() const { return dc_->Get(); }
  HIMAGE image() const { return image_; }
  // Sample counts rows from the top and channels as red, green, blue, so the result compares
  // directly with a COLORREF.
  COLORREF At(int x, int y) const { return RGB(Sample(image_, x, y, 0), Sample(image_, x, y, 1), Sample(image_, x, y, 2)); }

 private:
  HIMAGE image_;
  std::unique_ptr<kp::gdi::BitmapDC> dc_;
};

// A solid brush that is deleted at the end of its scope. get() only lends the handle, so the
// object must outlive the paints that use it.
class Brush {
 public:
  explicit Brush(COLORREF colour) : brush_(CreateSolidBrush(colour)) {}
  ~Brush() { DeleteObject(brush_); }
  HBRUSH get() const { return brush_; }

 private:
  HBRUSH brush_;
};

// Right and bottom belong to the rectangle, as in the painter's own arguments. A rectangle whose
// right is less than its left therefore contains no pixel.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// Checks every pixel of the surface: within the drawn part and the visible rectangle the
// expected picture (placed at the drawn part's corner, within the tolerance), elsewhere in the
// visible rectangle the margin colour, outside it the surface untouched.
void ExpectSurface(const Surface& surface, const RECT& visible, const RECT& drawn, HIMAGE expected, int tolerance) {
  // Differences are counted and reported once per kind, so a bad picture gives three numbers
  // instead of thousands of failures. wrong counts samples, up to three a pixel; the other two
  // count pixels.
  int wrong = 0, margins = 0, outside = 0;
  const HIMAGE s = surface.image();
  for (int y = 0; y < KIMHeight(s); ++y) {
    for (int x = 0; x < KIMWidth(s); ++x) {
      // The visible rectangle is tested first because the drawn part can reach beyond it. With
      // drawn columns 2..97 and visible 5..94, columns 2..4 must still be untouched, and column 5
      // is compared with column 3 of the expected picture.
      if (!Inside(visible, x, y)) {
        outside += surface.At(x, y) != kOutside;
      } else if (!Inside(drawn, x, y)) {
        margins += surface.At(x, y) != kMargin;
      } else {
        for (int c = 0; c < 3; ++c)
          wrong += std::abs(Sample(s, x, y, c) - Sample(expected, x - drawn.left, y - drawn.top, c)) > tolerance;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "samples that differ from ImageMagick's";
  EXPECT_EQ(margins, 0) << "margin pixels not in the brush's colour";
  EXPECT_EQ(outside, 0) << "pixels drawn outside the visible rectangle";
}

class ZoomedImage : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears the shell objects that an earlier test may have set, so that each test starts without
    // a coordinator unless it installs one.
    SetShellObjects({});
    dir_ = kelvo::test::MakeTempDir("zoomed");
  }
  // ImageMagick's answer for the picture with these operations, read back.
  HIMAGE Reference(HIMAGE picture, const std::vector<std::string>& operations) {
    // The same two files are overwritten by every call within a test; that works because the
    // answer is read into memory before returning. The caller deletes the image it gets.
    const auto in = dir_ / "in.ppm", out = dir_ / "out.ppm";
    WritePicture(picture, in);
    std::vector<std::string> command{"convert", in.string()};
    // The operations stand between the input and the output name, since convert applies them in
    // the order they are written.
    command.insert(command.end(), operations.begin(), operations.end());
    command.push_back(out.string());
    RunTool(command);
    return ReadPicture(out);
  }
  std::filesystem::path dir_;
};

TEST_F(ZoomedImage, ZoomStepsOffsetsAndClipBoxesMatchImageMagick) {
  struct Case {
    const char* what;
    RECT view, visible;
    int bits, surfaceWidth, surfaceHeight, mode;  // 24 bits, or 8 with the grey ramp
    bool fitted;                                   // drawn through DrawImageFitted
    RECT drawn;               // the visible part widened to whole source pixels
    std::vector<std::string> reference;
    // Zero where pixels are only copied or repeated. One where the picture is reduced, since
    // averaging may round a level differently from ImageMagick.
    int tolerance;
  };
  // 40 x 32 pictures of random bytes.
  const std::vector<Case> cases = {
      {"400 % scrolled past the corner, clipped; cubic asked, nearest drawn", {-50, -30, 109, 97}, {5, 7, 94, 70}, 24,
       100, 80, 2, false, {2, 6, 97, 73}, {"-crop", "24x17+13+9", "+repage", "-scale", "400%"}, 0},
      {"200 % from the corner, the view beyond the window", {0, 0, 79, 63}, {0, 0, 49, 29}, 24, 50, 30, 1, false,
       {0, 0, 49, 29}, {"-crop", "25x15+0+0", "+repage", "-scale", "200%"}, 0},
      {"1:1 scrolled, margins right and below", {-7, -4, 32, 27}, {0, 0, 59, 39}, 24, 60, 40, 2, false,
       {0, 0, 32, 27}, {"-crop", "33x28+7+4", "+repage"}, 0},
      {"50 % part, supersampled", {-6, -4, 13, 11}, {0, 0, 9, 7}, 24, 12, 10, 3, false, {0, 0, 9, 7},
       {"-crop", "20x16+12+8", "+repage", "-scale", "50%"}, 1},
      {"25 % whole, centred with margins all round", {5, 4, 14, 11}, {0, 0, 19, 15}, 24, 20, 16, 3, false,
       {5, 4, 14, 11}, {"-scale", "10x8!"}, 1},
      {"fitted at 50 % inside a clip box", {4, 3, 23, 18}, {2, 1, 25, 20}, 24, 28, 22, 3, true, {4, 3, 23, 18},
       {"-scale", "20x16!"}, 1},
      {"grey at 400 %, scrolled", {-50, -30, 109, 97}, {5, 7, 94, 70}, 8, 100, 80, 1, false, {2, 6, 97, 73},
       {"-crop", "24x17+13+9", "+repage", "-scale", "400%"}, 0},
      {"grey at 50 %, supersampled", {-6, -4, 13, 11}, {0, 0, 9, 7}, 8, 12, 10, 3, false, {0, 0, 9, 7},
       {"-crop", "20x16+12+8", "+repage", "-scale", "50%"}, 1},
  };
  // Random content matters here: an offset wrong by one pixel would go unnoticed in a flat or
  // smooth picture.
  const HIMAGE colour = RandomPicture(40, 32, 24, 7), grey = RandomPicture(40, 32, 8, 8);
  const Brush margin(kMargin);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HIMAGE picture = c.bits == 8 ? grey : colour;
    Surface surface(c.surfaceWidth, c.surfaceHeight);
    HIMAGE cache = 0;
    RECT drawn{};
    // The fitted painter reports no drawn part and hands out no cache, so the rectangle comes from
    // the table and the cache stays 0.
    if (c.fitted) {
      DrawImageFitted(surface.dc(), picture, margin.get(), c.view, c.visible, c.mode);
      drawn = c.drawn;
    } else {
      DrawZoomedImage(surface.dc(), FALSE, picture, margin.get(), kMargin, c.view, c.visible, &cache, &drawn, TRUE, 0,
                      nullptr, nullptr, c.mode, 0, FALSE, FALSE, 0, nullptr);
      // For the first case, visible column 5 shows source column (5 + 50) / 4 = 13, which starts
      // at 13 * 4 - 50 = 2, and column 94 shows source column 36, which ends at 97. Those 24
      // columns from 13 on are the ones cropped for the reference.
      EXPECT_EQ(drawn.left, c.drawn.left);
      EXPECT_EQ(drawn.top, c.drawn.top);
      EXPECT_EQ(drawn.right, c.drawn.right);
      EXPECT_EQ(drawn.bottom, c.drawn.bottom);
      ASSERT_NE(cache, 0u);
      // The cache holds the drawn part and not just the visible one: 97 - 2 + 1 = 96 columns, 24
      // source pixels of four each.
      EXPECT_EQ(KIMWidth(cache), c.drawn.right - c.drawn.left + 1);
      EXPECT_EQ(KIMHeight(cache), c.drawn.bottom - c.drawn.top + 1);
    }
    const HIMAGE expected = Reference(picture, c.reference);
    ASSERT_NE(expected, 0u);
    ExpectSurface(surface, c.visible, drawn, expected, c.tolerance);
    KIMDeleteImage(expected);
    // The painter leaves the cache with its caller, which has to delete it.
    if (cache) KIMDeleteImage(cache);
  }
  KIMDeleteImage(grey);
  KIMDeleteImage(colour);
}

TEST_F(ZoomedImage, WithoutAnImageTheVisibleRectangleIsFilled) {
  const Brush margin(kMargin);
  // Smaller than both the view and the surface, so that filling the whole view instead of the
  // visible part would be noticed.
  const RECT visible{2, 3, 9, 7};
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "alpha painter" : "painter");
    Surface surface(12, 10);
    HIMAGE cache = 0;
    RECT drawn{};
    if (alpha) {
      DrawZoomedImageAlpha(surface.dc(), 0, 0, margin.get(), {0, 0, 11, 9}, visible, &cache, &drawn, TRUE, 0, 0,
                           FALSE, FALSE, kBackgroundChessboard);
    } else {
      DrawZoomedImage(surface.dc(), FALSE, 0, margin.get(), kMargin, {0, 0, 11, 9}, visible, &cache, &drawn, TRUE, 0,
                      nullptr, nullptr, 0, 0, FALSE, FALSE, 0, nullptr);
    }
    EXPECT_EQ(cache, 0u);
    // The drawn rectangle is empty, so every visible pixel has to be margin. The surface's own
    // image merely fills the parameter and is not read.
    ExpectSurface(surface, visible, RECT{-1, -1, -2, -2}, surface.image(), 0);
  }
}

// The headless host has no OpenGL: a view that asks for it without a current context is drawn
// with GDI, as one that does not ask.
TEST_F(ZoomedImage, OpenGlAskedWithoutACurrentContextDrawsWithGdi) {
  const HIMAGE picture = RandomPicture(40, 32, 24, 9);
  const Brush margin(kMargin);
  const RECT view{-10, 6, 69, 69}, visible{0, 0, 59, 49};
  Surface asked(60, 50), plain(60, 50);
  for (Surface* surface : {&asked, &plain}) {
    HIMAGE cache = 0;
    RECT drawn{};
    // Starts as TRUE so that the check below passes only if the painter itself writes FALSE, for
    // the surface that does not ask as well.
    BOOL drawnWithOpenGl = TRUE;
    DrawZoomedImage(surface->dc(), surface == &asked, picture, margin.get(), kMargin, view, visible, &cache, &drawn,
                    TRUE, 0, nullptr, nullptr, 3, 0, FALSE, FALSE, 0, &drawnWithOpenGl);
    EXPECT_FALSE(drawnWithOpenGl);
    if (cache) KIMDeleteImage(cache);
  }
  EXPECT_EQ(imageops_test::PixelBytes(asked.image()), imageops_test::PixelBytes(plain.image()));
  // Equal surfaces alone would also result if neither paint had drawn anything. The view starts at
  // row 6, so (0, 0) has to show the brush.
  EXPECT_EQ(asked.At(0, 0), kMargin) << "the margin left of the view";
  KIMDeleteImage(picture);
}

TEST_F(ZoomedImage, TheCacheIsKeptUntilRebuiltOrTheVisibleSizeChanges) {
  const HIMAGE picture = RandomPicture(40, 32, 24, 3);
  const Brush margin(kMargin);
  const RECT view{0, 0, 79, 63};
  HIMAGE cache = 0;
  RECT drawn{};
  // Each call paints on a new surface, so the returned colour comes from that paint alone; the
  // cache is captured by reference and carries over from call to call.
  const auto draw = [&](const RECT& visible, BOOL rebuild) {
    Surface surface(80, 64);
    DrawZoomedImage(surface.dc(), FALSE, picture, margin.get(), kMargin, view, visible, &cache, &drawn, rebuild, 0,
                    nullptr, nullptr, 0, 0, FALSE, FALSE, 0, nullptr);
    return surface.At(1, 1);
  };
  const COLORREF first = draw({0, 0, 79, 63}, TRUE);
  const HIMAGE built = cache;
  // The picture changes behind the painter's back, so the colour at (1, 1) tells whether it was
  // read again or the cache was shown.
  KIMFillImageByRGBColor(picture, RGB(255, 0, 0));
  EXPECT_EQ(draw({0, 0, 79, 63}, FALSE), first) << "a repaint without rebuilding shows the cache";
  EXPECT_EQ(cache, built);
  EXPECT_EQ(draw({0, 0, 79, 63}, TRUE), RGB(255, 0, 0)) << "a rebuild reads the picture again";
  KIMFillImageByRGBColor(picture, RGB(0, 0, 255));
  // No rebuild is asked for, but the cache is 80 x 64 and the visible part now needs 40 x 32, so
  // it must be rebuilt. Red here would mean that the old cache had been reused.
  EXPECT_EQ(draw({0, 0, 39, 31}, FALSE), RGB(0, 0, 255)) << "a smaller visible part is rebuilt";
  EXPECT_EQ(KIMWidth(cache), 40);
  EXPECT_EQ(KIMHeight(cache), 32);
  KIMDeleteImage(cache);
  KIMDeleteImage(picture);
}

TEST_F(ZoomedImage, A48BitCacheBecomes24BitAtItsFirstPaint) {
  const HIMAGE picture = RandomPicture(20, 16, 48, 5);
  const Brush margin(kMargin);
  const RECT view{0, 0, 39, 31};
  HIMAGE cache = 0;
  RECT drawn{};
  // Without a device context the call only builds the cache, which keeps the picture's depth until
  // something is painted.
  DrawZoomedImage(nullptr, FALSE, picture, margin.get(), kMargin, view, view, &cache, &drawn, TRUE, 0, nullptr,
                  nullptr, 0, 0, FALSE, FALSE, 0, nullptr);
  ASSERT_NE(cache, 0u);
  EXPECT_EQ(KIMbpp(cache), 48) << "built without a device context";
  Surface surface(40, 32);
  // Rebuilding is off, so the change to 24 bits has to come from converting the existing cache.
  // The handle is read again afterwards, as the conversion goes through the cache pointer.
  DrawZoomedImage(surface.dc(), FALSE, picture, margin.get(), kMargin, view, view, &cache, &drawn, FALSE, 0, nullptr,
                  nullptr, 0, 0, FALSE, FALSE, 0, nullptr);
  EXPECT_EQ(KIMbpp(cache), 24);
  // The high bytes of the source's samples, doubled by nearest neighbour.
  EXPECT_EQ(Sample(surface.image(), 3, 5, 0), imageops_test::StoredSample(picture, 1, 15 - 2, 2) >> 8);
  KIMDeleteImage(cache);
  KIMDeleteImage(picture);
}

TEST_F(ZoomedImage, BlownOutPixelsAreShownByTheOptionsRules) {
  const HIMAGE picture = RandomPicture(20, 16, 24, 15);
  // Eight of the sixteen rows become white, three bytes for each of 20 pixels, so there is surely
  // something to mark beside ordinary pixels.
  for (int y = 0; y < 8; ++y) std::memset(imageops_test::Row(picture, y), 255, 3 * 20);
  const Brush margin(kMargin);
  const RECT view{0, 0, 39, 31};
  CKluCoordinator coordinator;
  for (const BOOL decolorize : {TRUE, FALSE}) {
    SCOPED_TRACE(decolorize ? "decolorized" : "in colour");
    coordinator.SetBlowoutsDecolorize(decolorize);
    // The shell objects now hold the address of a local coordinator, so they have to be cleared
    // before it goes out of scope.
    SetShellObjects({nullptr, &coordinator, nullptr, nullptr});
    HIMAGE plain = 0, marked = 0;
    RECT drawn{};
    // Two caches are built by calls that differ only in the blow-out flag, so any difference
    // between them comes from the marking.
    for (HIMAGE* cache : {&plain, &marked}) {
      DrawZoomedImage(nullptr, FALSE, picture, margin.get(), kMargin, view, view, cache, &drawn, TRUE, 0, nullptr,
                      nullptr, 0, 0, cache == &marked, FALSE, 0, nullptr);
      ASSERT_NE(*cache, 0u);
    }
    // Running the detection on the plain cache with the same options gives the expected picture:
    // the marking applies to the pixels after resizing.
    const HIMAGE expected = KIMDetectBlowOuts(plain, decolorize, coordinator.GetBlowoutsShowUnderExposure(),
                                              coordinator.GetBlowoutsShowInChannels());
    ASSERT_NE(expected, 0u);
    EXPECT_EQ(imageops_test::Compare(marked, expected, 0).largest, 0);
    // Without this the test would also pass if neither the painter nor the detection marked
    // anything.
    EXPECT_GT(imageops_test::Compare(marked, plain, 0).largest, 0) << "the white rows are marked";
    for (HIMAGE image : {expected, plain, marked}) KIMDeleteImage(image);
  }
  SetShellObjects({});
  KIMDeleteImage(picture);
}

TEST_F(ZoomedImage, TheSelectionMaskIsResizedWithTheCacheAndGivesItsEdge) {
  const HIMAGE picture = RandomPicture(20, 16, 24, 9);
  const Brush margin(kMargin);
  for (const int bits : {8, 1}) {
    SCOPED_TRACE(testing::Message() << bits << "-bit mask");
    const HIMAGE mask = bits == 8 ? KIMCreateGrayScaleImage(20, 16) : KIMCreateImage(20, 16, 1);
    // The 1-bit image is cleared by hand, since the loop below only sets bits and leaves the
    // others as they are.
    if (bits == 1) std::memset(KIMGetBits(mask), 0, KIMSizeImage(mask));
    for (int y = 4; y <= 11; ++y) {
      for (int x = 5; x <= 14; ++x) {
        // Eight pixels share a byte, the leftmost in the highest bit: x = 10 goes to byte 1 with
        // the bit 0x80 >> 2 = 0x20.
        if (bits == 8) imageops_test::PixelAt(mask, x, y)[0] = 255;
        else imageops_test::Row(mask, y)[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
      }
    }
    HIMAGE cache = 0, resizedMask = 0, edge = 0;
    RECT drawn{};
    // 200 %, the visible part the right half of the view.
    DrawZoomedImage(nullptr, FALSE, picture, margin.get(), kMargin, {0, 0, 39, 31}, {20, 0, 39, 31}, &cache, &drawn,
                    TRUE, mask, &resizedMask, &edge, 0, 0, FALSE, FALSE, 0, nullptr);
    ASSERT_NE(resizedMask, 0u);
    ASSERT_NE(edge, 0u);
    // The mask follows the cache: visible columns 20..39 make 20 columns, and all 16 rows doubled
    // make 32.
    EXPECT_EQ(KIMWidth(resizedMask), 20);
    EXPECT_EQ(KIMHeight(resizedMask), 32);
    struct Probe {
      int x, y, mask, edge;
    };
    // Mask columns 10..14 fall on cache columns 0..9 and rows 4..11 on rows 8..23.
    for (const Probe& p : std::vector<Probe>{{0, 8, 255, 255}, {5, 15, 255, 0}, {9, 15, 255, 255}, {10, 15, 0, 0},
                                             {5, 7, 0, 0}, {5, 23, 255, 255}}) {
      SCOPED_TRACE(testing::Message() << "(" << p.x << ", " << p.y << ")");
      EXPECT_EQ(Sample(resizedMask, p.x, p.y, 0), p.mask);
      // The edge lies inside the mask. (0, 8) is on its first row and (9, 15) on its last column,
      // so both are set; (5, 15) has only mask pixels around it and is cleared; (10, 15) and (5,
      // 7) lie just outside and stay 0.
      EXPECT_EQ(Sample(edge, p.x, p.y, 0), p.edge);
    }
    for (HIMAGE image : {cache, resizedMask, edge, mask}) KIMDeleteImage(image);
  }
  KIMDeleteImage(picture);
}

TEST_F(ZoomedImage, TheAlphaPainterComposesOverItsBackgroundAsImageMagickDoes) {
  struct Case {
    const char* what;
    RECT view, visible;
    int surfaceWidth, surfaceHeight;
    RECT drawn;
    std::vector<std::string> scale;
    int background;
    // The column is in the low half and the row in the high half: a view at (-5, -3) drawn from
    // (0, 0) begins 5 columns and 3 rows into the board, hence 5 | 3 << 16. The device case has
    // the same scroll but no chessboard, so it expects 0.
    int phase;  // of the chessboard, as kept with the cache's transparency
  };
  const std::vector<Case> cases = {
      {"200 % with margins", {3, 2, 42, 33}, {0, 0, 47, 39}, 48, 40, {3, 2, 42, 33}, {"-scale", "200%"},
       kBackgroundChessboard, 0},
      {"1:1 scrolled, the chessboard fixed to the image's corner", {-5, -3, 14, 12}, {0, 0, 15, 12}, 16, 13,
       {0, 0, 14, 12}, {"-crop", "15x13+5+3", "+repage"}, kBackgroundChessboard, 5 | 3 << 16},
      {"200 % over the brush", {3, 2, 42, 33}, {0, 0, 47, 39}, 48, 40, {3, 2, 42, 33}, {"-scale", "200%"},
       kBackgroundBrush, 0},
      {"1:1 over what the device shows", {-5, -3, 14, 12}, {0, 0, 15, 12}, 16, 13, {0, 0, 14, 12},
       {"-crop", "15x13+5+3", "+repage"}, kBackgroundDevice, 0},
  };
  const HIMAGE picture = RandomPicture(20, 16, 24, 11);
  const HIMAGE alpha = RandomPicture(20, 16, 8, 12);
  const Brush margin(kMargin);
  // No coordinator is installed, so the painter is expected to use the values a newly made one
  // has; the cell size and colours are taken from there instead of being repeated as numbers.
  const CKluCoordinator defaults;
  const int cell = defaults.GetTranspGrid();
  COLORREF light = 0, dark = 0;
  defaults.GetTranspColors(&light, &dark);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Surface surface(c.surfaceWidth, c.surfaceHeight);
    HIMAGE cache = 0;
    RECT drawn{};
    DrawZoomedImageAlpha(surface.dc(), picture, alpha, margin.get(), c.view, c.visible, &cache, &drawn, TRUE, 0, 0,
                         FALSE, FALSE, c.background);
    ASSERT_NE(cache, 0u);
    // The transparency is attached to the cache. The test deletes only the cache and leaves this
    // handle alone.
    const HIMAGE transparency = KIMGetImageTransparentImageEx(cache);
    ASSERT_NE(transparency, 0u);
    // The user data is a pointer slot that carries a plain number, so both sides are compared as
    // integers.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(KimGetImageUserData(transparency)), static_cast<uintptr_t>(c.phase));
    // The background under the drawn part: the chessboard with its cells counted from the image's
    // corner, the brush's colour, or what the surface showed.
    const int w = c.drawn.right - c.drawn.left + 1, h = c.drawn.bottom - c.drawn.top + 1;
    const HIMAGE board = KIMCreateImage(w, h, 24);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // Coordinates count from the view's corner and not from the drawn part's, which keeps the
        // board still relative to the image. The drawn part lies within the view, so neither is
        // negative and the division below gives even cells.
        const int cx = x + c.drawn.left - c.view.left, cy = y + c.drawn.top - c.view.top;
        const COLORREF colour = c.background == kBackgroundBrush    ? kMargin
                                : c.background == kBackgroundDevice ? kOutside
                                : (cx / cell + cy / cell) % 2 == 0  ? light
                                                                    : dark;
        BYTE* p = imageops_test::PixelAt(board, x, y);
        // Pixels are stored as blue, green, red.
        p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
      }
    }
    const auto boardFile = dir_ / "board.ppm", alphaFile = dir_ / "alpha.pgm";
    WritePicture(board, boardFile);
    WritePicture(alpha, alphaFile);
    // Inside the parentheses a copy of the picture takes the alpha file as its opacity and is then
    // cropped or scaled, so that colour and opacity are resized together.
    std::vector<std::string> over{"(", "+clone", alphaFile.string(), "-alpha", "off", "-compose", "CopyOpacity",
                                  "-composite"};
    over.insert(over.end(), c.scale.begin(), c.scale.end());
    // The untouched picture is dropped and the board added. The swap puts the board first, because
    // the composition takes its first image as the backdrop and lays the second over it.
    over.insert(over.end(), {")", "-delete", "0", boardFile.string(), "+swap", "-compose", "Over", "-composite"});
    const HIMAGE expected = Reference(picture, over);
    ASSERT_NE(expected, 0u);
    // Premultiplying, dividing back and composing each round to whole levels.
    ExpectSurface(surface, c.visible, drawn, expected, 3);
    for (HIMAGE image : {expected, board, cache}) KIMDeleteImage(image);
  }
  KIMDeleteImage(alpha);
  KIMDeleteImage(picture);
}

// A transparent cache painted again shows what a fresh cache would: the composition kept from
// the last paint serves only the same cache over the same background.
TEST_F(ZoomedImage, ATransparentCachePaintedAgainShowsWhatAFreshOneWould) {
  const HIMAGE first = RandomPicture(20, 16, 24, 21), second = RandomPicture(20, 16, 24, 22);
  const HIMAGE alpha = RandomPicture(20, 16, 8, 23);
  const Brush margin(kMargin), other(RGB(10, 200, 30));
  const RECT view{3, 2, 42, 33}, visible{0, 0, 47, 39};
  struct Step {
    const char* what;
    HIMAGE picture;
    BOOL rebuild;
    HBRUSH brush;
    int background;
  };
  // The order matters, as each step starts from the cache the one before it left. The steps change
  // in turn nothing, the pixels, the kind of background, only the brush, and the kind again; a
  // composition kept too long would show in the step that made it stale.
  const std::vector<Step> steps = {
      {"the first paint", first, TRUE, margin.get(), kBackgroundChessboard},
      {"the same again", first, FALSE, margin.get(), kBackgroundChessboard},
      {"another picture built into the same cache", second, TRUE, margin.get(), kBackgroundChessboard},
      {"over the brush", second, FALSE, margin.get(), kBackgroundBrush},
      {"over another brush", second, FALSE, other.get(), kBackgroundBrush},
      {"back over the chessboard", second, FALSE, other.get(), kBackgroundChessboard},
  };
  // Shared by all the steps, while the surfaces are new in each, so that only the cache can carry
  // something over.
  HIMAGE cache = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    Surface kept(48, 40), fresh(48, 40);
    RECT drawn{};
    DrawZoomedImageAlpha(kept.dc(), step.picture, alpha, step.brush, view, visible, &cache, &drawn, step.rebuild, 0,
                         0, FALSE, FALSE, step.background);
    // A cache of the paint's own, composed afresh.
    DrawZoomedImageAlpha(fresh.dc(), step.picture, alpha, step.brush, view, visible, nullptr, &drawn, TRUE, 0, 0,
                         FALSE, FALSE, step.background);
    // Compares the whole surfaces, margins included, since the brush changes between steps as
    // well.
    int differ = 0;
    for (int y = 0; y < 40; ++y) {
      for (int x = 0; x < 48; ++x) differ += kept.At(x, y) != fresh.At(x, y);
    }
    EXPECT_EQ(differ, 0);
  }
  for (HIMAGE image : {cache, alpha, second, first}) KIMDeleteImage(image);
}

TEST_F(ZoomedImage, AnAlphaImageOfAnotherSizeIsIgnored) {
  const HIMAGE picture = RandomPicture(20, 16, 24, 13);
  // Half the picture's width, so its pixels cannot be matched one to one with the picture's.
  const HIMAGE alpha = RandomPicture(10, 16, 8, 14);
  const Brush margin(kMargin);
  const RECT view{0, 0, 19, 15};
  Surface surface(20, 16);
  HIMAGE cache = 0;
  RECT drawn{};
  DrawZoomedImageAlpha(surface.dc(), picture, alpha, margin.get(), view, view, &cache, &drawn, TRUE, 0, 0, FALSE, FALSE,
                       kBackgroundChessboard);
  ASSERT_NE(cache, 0u);
  // No transparency may be attached to the cache, and the paint must then equal the picture
  // itself: the view is 1:1 and covers the surface, so no margin or scaling comes in and the
  // tolerance can be 0.
  EXPECT_EQ(KIMGetImageTransparentImageEx(cache), 0u);
  ExpectSurface(surface, view, view, picture, 0);
  for (HIMAGE image : {cache, alpha, picture}) KIMDeleteImage(image);
}

TEST_F(ZoomedImage, TheThumbnailSizeIsTheOptionsOne) {
  int width = 0, height = 0;
  // SetUp left no coordinator, so this first answer is the built-in default; the second call has
  // to follow the size set on the coordinator.
  GetThumbSize(&width, &height);
  EXPECT_EQ(width, 160);
  EXPECT_EQ(height, 120);
  CKluCoordinator coordinator;
  coordinator.SetThumbSize(200, 150);
  SetShellObjects({nullptr, &coordinator, nullptr, nullptr});
  GetThumbSize(&width, &height);
  EXPECT_EQ(width, 200);
  EXPECT_EQ(height, 150);
  // The coordinator is a local, so the shell must let go of its address before the test returns.
  SetShellObjects({});
}

}  // namespace
