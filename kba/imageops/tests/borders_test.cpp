// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_borders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_transparency.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::PixelAt;
using imageops_test::PixelBytes;
using imageops_test::Row;

// Draws fades, button edges and envelopes on small pictures and compares the result with the
// source or with blends worked out by hand. Random sources show whether the picture comes through
// unchanged, and flat ones make the expected blend a single number. Several tests draw again into
// a destination that already holds a result or a known fill, so that pixels left unwritten show
// up. The helpers look at the three colour bytes only, while PixelBytes serves for whole-picture
// comparisons.
constexpr COLORREF kRed = RGB(250, 10, 20);


// Pixels are stored blue first while a COLORREF keeps red in its lowest byte, hence the accessors
// instead of a plain memory compare. The three values of kRed differ, so swapped channels would
// fail. A fourth byte at 32 bits is not looked at.
bool IsColour(HIMAGE image, int x, int y, COLORREF colour) {
  const BYTE* p = PixelAt(image, x, y);
  return p[0] == GetBValue(colour) && p[1] == GetGValue(colour) && p[2] == GetRValue(colour);
}

bool SameColour(HIMAGE a, HIMAGE b, int x, int y) { return std::memcmp(PixelAt(a, x, y), PixelAt(b, x, y), 3) == 0; }

// Settings whose layer never shows: the source comes back, at both depths, also in place.
TEST(Borders, SettingsThatHideTheLayerReproduceTheSource) {
  struct Case {
    std::string name;
    // The lambdas bind the settings, so the loop below can run different border functions with one
    // signature.
    std::function<void(HIMAGE, HIMAGE)> border;
  };
  const std::vector<Case> cases = {
      {"button strength 0", [](HIMAGE s, HIMAGE d) { Border3DButton(s, d, 5, 4, 0, 0, kRed, 0, nullptr, nullptr); }},
      {"uniform button strength 0",
       [](HIMAGE s, HIMAGE d) { Border3DButton(s, d, 5, 4, 0, 1, kRed, 2, nullptr, nullptr); }},
      {"fade transparency 100", [](HIMAGE s, HIMAGE d) { BorderFade(s, d, 3, 4, 5, 6, 100, kRed, nullptr, nullptr); }},
      {"fade without bands", [](HIMAGE s, HIMAGE d) { BorderFade(s, d, 0, 0, 0, 0, 0, kRed, nullptr, nullptr); }},
  };
  for (const auto& c : cases) {
    for (const int bits : {24, 32}) {
      SCOPED_TRACE(c.name + " " + std::to_string(bits));
      const KimImageRef source(RandomPicture(21, 17, bits, 4));
      const KimImageRef destination(KIMCreateImage(21, 17, bits));
      c.border(source.Get(), destination.Get());
      EXPECT_EQ(PixelBytes(destination.Get()), PixelBytes(source.Get()));
      // The bytes are saved first because the next call writes into the source itself; afterwards
      // there is no other picture to compare with.
      const auto before = PixelBytes(source.Get());
      c.border(source.Get(), source.Get());
      EXPECT_EQ(PixelBytes(source.Get()), before);
    }
  }
}

TEST(Borders, FadeReachesTheColourAtTheOuterEdges) {
  // Bands of 4 leave the middle of a 24 x 18 picture untouched, and their width is the divisor of
  // the ramp: distance 1 gives 255 / 4 = 63.
  const int width = 24, height = 18, band = 4;
  const KimImageRef source(RandomPicture(width, height, 24, 9));
  const KimImageRef destination(KIMCreateImage(width, height, 24));
  BorderFade(source.Get(), destination.Get(), band, band, band, band, 0, kRed, nullptr, nullptr);
  // Left column and bottom row: distance 0, pure colour; the centre is the picture.
  for (int y = 0; y < height; ++y) EXPECT_TRUE(IsColour(destination.Get(), 0, y, kRed)) << y;
  // The bottom row is pure colour along its full width, corners included, so where two bands meet
  // the ramp of the other side must not bring the picture back.
  for (int x = 0; x < width; ++x) EXPECT_TRUE(IsColour(destination.Get(), x, height - 1, kRed)) << x;
  EXPECT_TRUE(SameColour(destination.Get(), source.Get(), width / 2, height / 2));
  // Top row and right column: distance 1, alpha 255 / 4 = 63 of the picture.
  for (const auto& [x, y] : {std::pair{width / 2, 0}, std::pair{width - 1, height / 2}}) {
    const BYTE* out = PixelAt(destination.Get(), x, y);
    const BYTE* in = PixelAt(source.Get(), x, y);
    // Listed blue, green, red to match the byte order of the pixels.
    const int colour[3] = {GetBValue(kRed), GetGValue(kRed), GetRValue(kRed)};
    // A source byte of 100 against the blue of 20 gives (100 * 63 + 20 * 192) / 255 = 39.8. The
    // tolerance of 1 lets the result be cut or rounded.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[k], (in[k] * 63 + colour[k] * 192) / 255.0, 1.0) << x << "," << y;
  }
  // The second ring from the left is nearer the picture than the first.
  EXPECT_FALSE(IsColour(destination.Get(), 1, height / 2, kRed));
}

TEST(Borders, ButtonShadesItsEdgesTowardsBlackAndRefusesUnknownCorners) {
  const int width = 20, height = 16;
  const KimImageRef source(KIMCreateImage(width, height, 24));
  // A flat grey of 128 makes the picture's part of the blend the same everywhere, so the expected
  // values depend on the bevel alone.
  std::memset(KIMGetBits(source.Get()), 128, KIMSizeImage(source.Get()));
  const KimImageRef destination(KIMCreateImage(width, height, 24));
  // The 0 before the colour selects the button with lit and shaded sides, and the 0 after it is
  // the lit corner; the top row comes out in full colour and the bottom band in half.
  Border3DButton(source.Get(), destination.Get(), 4, 4, 100, 0, RGB(200, 200, 200), 0, nullptr, nullptr);
  // Outermost left column: ramp 0, black at alpha 0. Centre: the picture.
  EXPECT_TRUE(IsColour(destination.Get(), 0, height / 2, RGB(0, 0, 0)));
  EXPECT_TRUE(IsColour(destination.Get(), width / 2, height / 2, RGB(128, 128, 128)));
  // Top row (lit, full colour) against the bottom band's second row (half colour), both at
  // distance 1 of 4: bevel 200 x 0.25^0.4 = 114 and 100 x 0.25^0.4 = 57, a quarter picture.
  EXPECT_NEAR(PixelAt(destination.Get(), width / 2, 0)[1], (128 * 63 + 114 * 192) / 255.0, 1.0);
  // Row height - 2 is used because the bottom row itself is at distance 0 and black, while the top
  // row already starts at distance 1. The two blends come to about 117.5 and 74.5, far enough
  // apart to tell the lit side from the shaded one.
  EXPECT_NEAR(PixelAt(destination.Get(), width / 2, height - 2)[1], (128 * 63 + 57 * 192) / 255.0, 1.0);

  // A fill of 7 is neither the source's 128 nor a border colour, so a refused corner number must
  // leave these very bytes behind.
  std::memset(KIMGetBits(destination.Get()), 7, KIMSizeImage(destination.Get()));
  const auto before = PixelBytes(destination.Get());
  Border3DButton(source.Get(), destination.Get(), 4, 4, 100, 0, kRed, 4, nullptr, nullptr);
  EXPECT_EQ(PixelBytes(destination.Get()), before);
  // Source and destination differ in depth, 24 against 32 bits. A fade that ran would put pure
  // kRed at (0, 0), so black there shows that nothing was drawn.
  const KimImageRef other(KIMCreateImage(width, height, 32));
  BorderFade(source.Get(), other.Get(), 2, 2, 2, 2, 0, kRed, nullptr, nullptr);
  EXPECT_TRUE(IsColour(other.Get(), 0, 0, RGB(0, 0, 0)));
}

TEST(Borders, EnvelopeOfAGreyFrameCoversByItsLevels) {
  const int width = 30, height = 20;
  const KimImageRef source(RandomPicture(width, height, 24, 6));
  // This frame has no transparency of its own, so its grey levels act as the cover: at 255 the
  // colour hides the picture completely, outside the rectangle as well as inside it.
  const KimImageRef white(KIMCreateGrayScaleImage(8, 8));
  std::memset(KIMGetBits(white.Get()), 255, KIMSizeImage(white.Get()));
  const KimImageRef destination(KIMCreateImage(width, height, 24));
  Envelope(source.Get(), destination.Get(), white.Get(), RECT{5, 4, 20, 15}, kRed, 0, 0, nullptr, nullptr);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) ASSERT_TRUE(IsColour(destination.Get(), x, y, kRed)) << x << "," << y;
  }
  // Inverted, the same white frame lets the whole picture through. The destination is solid kRed
  // from the call before, so equality with the source also proves that the pixels were written
  // again.
  Envelope(source.Get(), destination.Get(), white.Get(), RECT{5, 4, 20, 15}, kRed, 3, 1, nullptr, nullptr);
  EXPECT_EQ(PixelBytes(destination.Get()), PixelBytes(source.Get()));
}

TEST(Borders, EnvelopeOfAFrameWithTransparencyShowsThePictureThroughItsHole) {
  const int width = 30, height = 20;
  const KimImageRef source(RandomPicture(width, height, 24, 8));
  const KimImageRef frame(KIMCreateImage(10, 10, 24));
  std::memset(KIMGetBits(frame.Get()), 40, KIMSizeImage(frame.Get()));
  const HIMAGE mask = KIMCreateGrayScaleImage(10, 10);
  std::memset(KIMGetBits(mask), 255, KIMSizeImage(mask));
  // Clears columns 3 to 6 in rows 3 to 6, a 4 x 4 hole. The rectangle {0, 0, 19, 19} is 20 pixels
  // wide, twice the frame, so the hole lands on about 6 to 13 and (9, 9) lies well within it.
  for (int y = 3; y < 7; ++y) std::memset(Row(mask, y) + 3, 0, 4);
  ASSERT_TRUE(KIMSetImageTransparentEx(frame.Get(), mask));
  const KimImageRef destination(KIMCreateImage(width, height, 24));
  int reports = 0;
  // The comma operator counts the call first and then picks the return value, -1 when the total is
  // 4 and 0 otherwise. The counter comes in through the user pointer because a lambda with
  // captures would not convert to a plain function pointer.
  const auto count = [](int, int total, void* user) { return ++*static_cast<int*>(user), total == 4 ? -1 : 0; };
  Envelope(source.Get(), destination.Get(), frame.Get(), RECT{0, 0, 19, 19}, kRed, 0, 0, count, &reports);
  // Four reports are expected although the callback answers -1 for a total of 4; the pixel checks
  // that follow need a finished picture.
  EXPECT_EQ(reports, 4);
  EXPECT_TRUE(IsColour(destination.Get(), 25, 10, kRed));           // outside the rectangle
  EXPECT_TRUE(IsColour(destination.Get(), 1, 1, RGB(40, 40, 40)));  // the frame
  EXPECT_TRUE(SameColour(destination.Get(), source.Get(), 9, 9));   // the hole
  // The inverted envelope shows the picture outside and over the frame, the frame's colours in
  // the hole.
  Envelope(source.Get(), destination.Get(), frame.Get(), RECT{0, 0, 19, 19}, kRed, 0, 1, nullptr, nullptr);
  // These are the same three points as before with their roles exchanged: (25, 10) was kRed, (1,
  // 1) was the frame's 40 and (9, 9) was the picture, so a call that wrote nothing would fail
  // here.
  EXPECT_TRUE(SameColour(destination.Get(), source.Get(), 25, 10));
  EXPECT_TRUE(SameColour(destination.Get(), source.Get(), 1, 1));
  EXPECT_TRUE(IsColour(destination.Get(), 9, 9, RGB(40, 40, 40)));
}

}  // namespace
