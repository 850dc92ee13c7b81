// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_tone_filters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::PixelAt;
using imageops_test::PixelBytes;
using imageops_test::RandomPicture;
using imageops_test::ReadPicture;
using imageops_test::RunTool;
using imageops_test::WritePicture;
using Filter = std::function<void(HIMAGE, HIMAGE, RECT)>;

// Runs the tone filters (brightness, contrast, gamma and levels) over tiny pictures and compares
// single channels, whole pictures and ImageMagick's output. Small factories bind a filter's
// settings into one callable that takes source, destination and rectangle, so tables of cases can
// drive different filters through the same loop. Channel and SetChannel hide whether a channel is
// a byte or a word. The rectangle here reaches far past the test pictures, so the filters have to
// clip it to the picture themselves.
const RECT kAll{0, 0, 1 << 20, 1 << 20};

// Channel c (0 blue, 1 green, 2 red, 3 alpha) of pixel (x, y): a byte, or a word at 48 bits.
int Channel(HIMAGE image, int x, int y, int c) {
  const BYTE* p = PixelAt(image, x, y);
  return KIMbpp(image) == 48 ? reinterpret_cast<const uint16_t*>(p)[c] : p[c];
}

// Counterpart of Channel with the same channel order. The casts keep the low 8 or 16 bits, so a
// value must fit the depth: 300 would be stored as 44 in a byte.
void SetChannel(HIMAGE image, int x, int y, int c, int value) {
  BYTE* p = PixelAt(image, x, y);
  if (KIMbpp(image) == 48) {
    reinterpret_cast<uint16_t*>(p)[c] = static_cast<uint16_t>(value);
  } else {
    p[c] = static_cast<BYTE>(value);
  }
}

// A one-pixel image of the depth whose every channel holds `value`, run through the filter in
// place; the channel `c` it then holds.
int OnePixel(const Filter& filter, int bits, int value, int c = 0) {
  const KimImageRef image(KIMCreateImage(1, 1, bits));
  // The count works out to 1, 3 and 4 channels at 8, 24 and 32 bits, and to 3 words at 48, so the
  // alpha of a 32-bit pixel is filled too.
  for (int i = 0; i < bits / (bits == 48 ? 16 : 8); ++i) SetChannel(image.Get(), 0, 0, i, value);
  filter(image.Get(), image.Get(), kAll);
  return Channel(image.Get(), 0, 0, c);
}

// The settings are captured by value because the returned callable outlives this call. The two
// null arguments leave out the progress routine.
Filter BrightnessContrastOf(int brightness, int contrast) {
  return [=](HIMAGE s, HIMAGE d, RECT r) { BrightnessContrast(s, d, r, brightness, contrast, nullptr, nullptr); };
}
Filter BrightnessOf(int amount) {
  return [=](HIMAGE s, HIMAGE d, RECT r) { Brightness(s, d, r, amount, nullptr, nullptr); };
}
// Bit 0 of the mask selects blue, bit 1 green and bit 2 red, so the default 7 changes all three
// and 0 changes none.
Filter LevelsOf(int black, double gamma, int white, int outBlack, int outWhite, BYTE mask = 7) {
  return [=](HIMAGE s, HIMAGE d, RECT r) { AdjustLevels(s, d, r, black, gamma, white, outBlack, outWhite, mask); };
}
Filter GammaOf(double gamma) {
  return [=](HIMAGE s, HIMAGE d, RECT r) { GammaCorrection(s, d, r, gamma); };
}

// `in` and `out` are in the units of the depth: 0 to 255 for bytes, 0 to 65535 at 48 bits.
struct ValueCase {
  const char* name;
  Filter filter;
  int bits, in, out;
};

// Worked values of the curves and maps on the 8-bit and the 16-bit paths.
TEST(ToneFilters, GiveTheWorkedValues) {
  // Levels stretch the input range, bend it by 1 / gamma and scale it to the output range: for 100
  // between 20 and 230 at gamma 1.5, (80 / 210)^(1 / 1.5) is about 0.5255, and times 255 gives
  // 134. With output 10 to 200 and gamma 0.5, 128 gives 10 + 190 x 0.252, or 58. Plain brightness
  // moves a 16-bit level by 258 a step, up to a limit of 32767: from 1000, one step gives 1258 and
  // 300 steps give 33767.
  const std::vector<ValueCase> cases = {
      {"brighter", BrightnessContrastOf(64, 0), 24, 100, 178},
      {"brighter", BrightnessContrastOf(64, 0), 48, 25700, 45774},
      {"darker", BrightnessContrastOf(-64, 0), 24, 200, 99},
      {"darker", BrightnessContrastOf(-64, 0), 48, 51400, 25498},
      {"steeper shadow", BrightnessContrastOf(0, 64), 24, 100, 78},
      {"steeper highlight", BrightnessContrastOf(0, 64), 48, 51400, 59518},
      {"flatter", BrightnessContrastOf(0, -64), 24, 30, 62},
      {"flatter", BrightnessContrastOf(0, -64), 48, 7710, 15985},
      {"both", BrightnessContrastOf(40, -30), 32, 90, 139},
      {"full contrast", BrightnessContrastOf(0, 127), 8, 100, 0},
      {"full contrast", BrightnessContrastOf(0, 127), 24, 128, 178},
      {"no contrast", BrightnessContrastOf(0, -127), 24, 3, 128},
      {"no contrast", BrightnessContrastOf(0, -127), 48, 65535, 32768},
      {"add", BrightnessOf(20), 24, 100, 120},
      {"add past white", BrightnessOf(300), 24, 10, 255},
      {"subtract past black", BrightnessOf(-20), 32, 10, 0},
      {"add one step", BrightnessOf(1), 48, 1000, 1258},
      {"subtract one step", BrightnessOf(-1), 48, 1000, 742},
      {"add limited", BrightnessOf(300), 48, 1000, 33767},
      {"subtract limited", BrightnessOf(-300), 48, 40000, 7233},
      {"gamma", GammaOf(2.2), 24, 100, 166},
      {"gamma", GammaOf(0.5), 32, 100, 39},
      {"gamma one truncates", GammaOf(1), 24, 6, 5},
      {"levels", LevelsOf(20, 1.5, 230, 0, 255), 24, 100, 134},
      {"levels below black", LevelsOf(20, 1.5, 230, 0, 255), 24, 10, 0},
      {"levels above white", LevelsOf(20, 1.5, 230, 0, 255), 24, 240, 255},
      {"levels output range", LevelsOf(0, 0.5, 255, 10, 200), 32, 128, 58},
      {"levels inverted", LevelsOf(0, 1, 255, 255, 0), 24, 0, 255},
      {"levels inverted", LevelsOf(0, 1, 255, 255, 0), 24, 100, 156},
      {"levels inverted", LevelsOf(0, 1, 255, 255, 0), 24, 255, 1},
      {"levels", LevelsOf(20, 1.5, 230, 0, 255), 48, 25700, 34439},
      {"levels below black", LevelsOf(20, 1.5, 230, 0, 255), 48, 1000, 0},
      {"levels identity", LevelsOf(0, 1, 255, 0, 255), 48, 12345, 12345},
      {"levels output range", LevelsOf(0, 0.5, 255, 10, 200), 48, 40000, 20761},
      {"levels inverted gives white", LevelsOf(0, 1, 255, 255, 0), 48, 30000, 0},
      {"levels input black above white", LevelsOf(200, 1, 100, 0, 255), 24, 150, 255},
      {"levels input beyond the range", LevelsOf(-50, 1, 400, 0, 255), 24, 255, 173},
  };
  for (const ValueCase& c : cases) {
    for (int channel = 0; channel < 3; ++channel) {
      // An 8-bit pixel has a single channel; reading channel 1 or 2 would run past it.
      if (c.bits == 8 && channel > 0) break;
      // OnePixel makes a new picture for every channel, so no filter runs twice over the same
      // values.
      EXPECT_EQ(OnePixel(c.filter, c.bits, c.in, channel), c.out) << c.name << " at " << c.bits << " bits";
    }
  }
}

struct UnchangedCase {
  const char* name;
  Filter filter;
  int bits;
};

// Filters that must leave a random picture's pixels exactly as they were: neutral settings,
// an empty channel mask, refused depths and refused gammas.
TEST(ToneFilters, LeaveThePictureAloneWhereTheyShould) {
  // Three kinds of case share this table: settings that map each level to itself, an empty mask,
  // and depths or gammas the filter turns down. Brightness, for one, refuses 8 bits, while neutral
  // brightness-contrast is run at 8 bits as well.
  const std::vector<UnchangedCase> cases = {
      {"neutral brightness-contrast", BrightnessContrastOf(0, 0), 8},
      {"neutral brightness-contrast", BrightnessContrastOf(0, 0), 24},
      {"neutral brightness-contrast", BrightnessContrastOf(0, 0), 32},
      {"neutral brightness-contrast", BrightnessContrastOf(0, 0), 48},
      {"zero brightness", BrightnessOf(0), 24},
      {"zero brightness", BrightnessOf(0), 48},
      {"brightness on 8 bits", BrightnessOf(40), 8},
      {"gamma on 48 bits", GammaOf(2.2), 48},
      {"gamma zero", GammaOf(0), 24},
      {"gamma negative", GammaOf(-2), 24},
      {"neutral levels", LevelsOf(0, 1, 255, 0, 255), 24},
      {"neutral levels", LevelsOf(0, 1, 255, 0, 255), 32},
      {"neutral levels", LevelsOf(0, 1, 255, 0, 255), 48},
      {"levels with no channel", LevelsOf(30, 2, 200, 0, 255, 0), 24},
      {"levels with no channel", LevelsOf(30, 2, 200, 0, 255, 0), 48},
      {"levels gamma zero", LevelsOf(30, 0, 200, 0, 255), 24},
      {"levels on 8 bits", LevelsOf(30, 1, 200, 0, 255), 8},
      {"engine", [](HIMAGE s, HIMAGE d, RECT r) { KimFilterEngine(s, d, r, 3.0); }, 24},
  };
  for (const UnchangedCase& c : cases) {
    // A width of 13 makes 39-byte rows at 24 bits, which a bitmap pads to 40, so a filter that
    // ignored the padding would slip from row to row.
    const KimImageRef source(RandomPicture(13, 7, c.bits, 36));
    // The destination starts as a copy of the source, so a filter passes whether it writes the
    // same pixels again or returns without writing.
    const KimImageRef destination(KimImageDuplicate(source.Get()));
    c.filter(source.Get(), destination.Get(), kAll);
    EXPECT_EQ(PixelBytes(destination.Get()), PixelBytes(source.Get())) << c.name << " at " << c.bits << " bits";
  }
}

// A 32-bit source into a 24-bit destination and back: blue, green and red are written, the
// destination's alpha keeps its value, and only the channels the levels mask selects change.
TEST(ToneFilters, WriteOnlyTheSelectedColourChannelsOfEachImagesDepth) {
  const KimImageRef source(KIMCreateImage(2, 2, 32));
  const KimImageRef narrow(KIMCreateImage(2, 2, 24));
  const KimImageRef wide(KIMCreateImage(2, 2, 32));
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 2; ++x) {
      // The two alpha values differ, 100 in the source and 7 in the wide picture, so a copied
      // alpha would show.
      for (int c = 0; c < 4; ++c) SetChannel(source.Get(), x, y, c, 100), SetChannel(wide.Get(), x, y, c, 7);
    }
  }
  Brightness(source.Get(), narrow.Get(), kAll, 20, nullptr, nullptr);
  EXPECT_EQ(Channel(narrow.Get(), 1, 1, 0), 120);
  // Feeds on the 120 written just before, hence 120 + 5 = 125. The 24-bit source has no alpha to
  // offer, and the destination's 7 has to stay.
  Brightness(narrow.Get(), wide.Get(), kAll, 5, nullptr, nullptr);
  EXPECT_EQ(Channel(wide.Get(), 1, 1, 2), 125);
  EXPECT_EQ(Channel(wide.Get(), 1, 1, 3), 7);
  // Contrast at -127 flattens every colour channel to 128, and the alpha of 100 must not follow
  // even when source and destination are one picture.
  BrightnessContrast(source.Get(), source.Get(), kAll, 0, -127, nullptr, nullptr);
  EXPECT_EQ(Channel(source.Get(), 0, 0, 1), 128);
  EXPECT_EQ(Channel(source.Get(), 0, 0, 3), 100);
  // Swapped output limits invert: the byte path turns 120 into 136, as it turns 100 into 156 in
  // the worked values. Green is not in the mask and keeps its 120.
  AdjustLevels(narrow.Get(), narrow.Get(), kAll, 0, 1, 255, 255, 0, 4 | 1);  // blue and red
  EXPECT_EQ(Channel(narrow.Get(), 0, 1, 0), 136);
  EXPECT_EQ(Channel(narrow.Get(), 0, 1, 1), 120);
  EXPECT_EQ(Channel(narrow.Get(), 0, 1, 2), 136);
}

// Only the rectangle (inclusive, counted from the top) is written.
TEST(ToneFilters, WriteOnlyInsideTheRectangle) {
  const KimImageRef image(KIMCreateImage(4, 3, 24));
  // Right and bottom belong to the rectangle, so this covers two pixels, x = 1 and 2, in the last
  // row. The other pixels are expected to keep the 0 of a new picture.
  Brightness(image.Get(), image.Get(), RECT{1, 2, 2, 2}, 50, nullptr, nullptr);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(Channel(image.Get(), x, y, 0), y == 2 && (x == 1 || x == 2) ? 50 : 0) << x << "," << y;
    }
  }
}

// ImageMagick's gamma and levels, which round where ours truncate or round twice: within one level.
TEST(ToneFilters, AgreeWithImageMagick) {
  const auto dir = kelvo::test::MakeTempDir("tone");
  const KimImageRef picture(RandomPicture(64, 32, 24, 7));
  WritePicture(picture.Get(), dir / "in.ppm");
  struct ToolCase {
    const char* name;
    Filter filter;
    std::vector<std::string> arguments;
  };
  // The percentages are the byte levels over 255: 20 is 7.843 %, 230 is 90.196 %, 30 is 11.765 %
  // and 200 is 78.431 %. The -level option stretches the input range, and +level then squeezes the
  // result into the output range.
  const std::vector<ToolCase> cases = {
      {"gamma", GammaOf(2.2), {"-gamma", "2.2"}},
      {"gamma", GammaOf(0.6), {"-gamma", "0.6"}},
      {"levels", LevelsOf(20, 1, 230, 0, 255), {"-level", "7.84313725%,90.1960784%"}},
      {"levels and output", LevelsOf(20, 1, 230, 30, 200), {"-level", "7.84313725%,90.1960784%", "+level", "11.7647059%,78.4313725%"}},
  };
  for (const ToolCase& c : cases) {
    // The order matters to convert: input file first, then the operations, then the output file.
    std::vector<std::string> command{"convert", (dir / "in.ppm").string()};
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    command.push_back((dir / "out.ppm").string());
    RunTool(command);
    const KimImageRef expected(ReadPicture(dir / "out.ppm"));
    ASSERT_TRUE(expected.Get()) << c.name;
    // Each case filters a fresh duplicate and reads from the untouched picture, the same pixels
    // that were written to in.ppm.
    const KimImageRef ours(KimImageDuplicate(picture.Get()));
    c.filter(picture.Get(), ours.Get(), kAll);
    const auto a = PixelBytes(ours.Get()), b = PixelBytes(expected.Get());
    // The sizes must agree before the loop, which indexes both pictures by the length of the
    // first.
    ASSERT_EQ(a.size(), b.size());
    // Bytes are widened to int before the subtraction, so a difference can be negative and abs
    // sees its true size.
    for (size_t i = 0; i < a.size(); ++i) ASSERT_LE(std::abs(a[i] - b[i]), 1) << c.name << " at byte " << i;
  }
}

}  // namespace
