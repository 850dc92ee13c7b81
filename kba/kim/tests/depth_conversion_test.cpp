// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim/depth_conversion.h"
#include "kba/kim/image_object.h"
#include "kba/kim/palettes.h"
#include "kba/kim/tests/image_test_support.h"
#include "kba/kim_depth.h"
#include "tests/support/test_support.h"

namespace {

using kim_test::Object;
using kim_test::PaletteEntry;
using kim_test::SameColor;

using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

// Owns one reference of an image; movable so that helpers can hand images back.
class Image {
 public:
  explicit Image(HIMAGE image = 0) : image_(image) {}
  // The source gives up its handle, so that the image is deleted once, by the new owner. Declaring
  // this constructor also rules out copying.
  Image(Image&& other) noexcept : image_(other.image_) { other.image_ = 0; }
  Image& operator=(Image&&) = delete;
  // Also runs for handle 0, which is what a moved-from or refused image holds.
  ~Image() { KIMDeleteImage(image_); }
  HIMAGE Get() const { return image_; }
  explicit operator bool() const { return image_ != 0; }

 private:
  HIMAGE image_;
};

struct Rgb {
  int red, green, blue;
};

// Counts rows in memory order, whichever of them is shown at the top.
BYTE* Row(HIMAGE image, int y) { return KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image); }

// A 24-bit image whose pixel (x, y), y counted in memory order, is colour(x, y).
Image MakeTrueColor(int width, int height, const std::function<Rgb(int, int)>& colour) {
  Image image(KIMCreateImage(width, height, 24));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      BYTE* p = Row(image.Get(), y) + 3 * x;
      // A 24-bit pixel is stored as blue, green, red, the reverse of the order in Rgb.
      p[0] = static_cast<BYTE>(c.blue), p[1] = static_cast<BYTE>(c.green), p[2] = static_cast<BYTE>(c.red);
    }
  }
  return image;
}

// Wraps the converter's answer so that it is released by itself. A refused conversion gives an
// empty Image, which callers can test as a bool. The defaults ask for no dithering, the fixed
// palette and no grey.
Image Convert(HIMAGE image, int bits, int dither = 0, int kind = 0, int grey = 0, const BYTE* palette = nullptr,
                    KimTickCallback tick = nullptr) {
  return Image(KIMColorConvert(image, static_cast<WORD>(bits), static_cast<WORD>(dither),
                                     static_cast<WORD>(kind), grey, palette, tick));
}

// RGBQUAD starts with blue, so the fields are taken by name and put into the order of Rgb.
Rgb Entry(HIMAGE image, int index) {
  const RGBQUAD& e = PaletteEntry(image, index);
  return {e.rgbRed, e.rgbGreen, e.rgbBlue};
}

// Squared distance, with no root needed for comparing. The largest value, 3 * 255 * 255 = 195075,
// fits an int easily.
int Distance(const Rgb& a, const Rgb& b) {
  return (a.red - b.red) * (a.red - b.red) + (a.green - b.green) * (a.green - b.green) +
         (a.blue - b.blue) * (a.blue - b.blue);
}

bool operator==(const Rgb& a, const Rgb& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

TEST(DepthConversion, ThirtyTwoBitSourcesAlwaysGiveTwentyFourBits) {
  Image source(KIMCreateImage(3, 2, 32));
  kim_test::FillPattern(source.Get());
  // Asks for 8 bits with dithering and a popularity palette, all of which must give way to the
  // 24-bit result.
  const Image result = Convert(source.Get(), 8, 2, 1);
  ASSERT_TRUE(result);
  ASSERT_EQ(KIMbpp(result.Get()), 24);
  for (int y = 0; y < 2; ++y) {
    // Source pixels are four bytes apart and result pixels three, so the fourth byte is dropped
    // and the other three keep their order.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(std::memcmp(Row(result.Get(), y) + 3 * x, Row(source.Get(), y) + 4 * x, 3), 0);
  }
}

TEST(DepthConversion, SixteenBitRequestGivesACopyAtTwentyFourBits) {
  const Image source = MakeTrueColor(5, 3, [](int x, int y) { return Rgb{x * 40, y * 70, 200 - x}; });
  const Image result = Convert(source.Get(), 16);
  ASSERT_EQ(KIMbpp(result.Get()), 24);
  EXPECT_EQ(kim_test::PixelBytes(result.Get()), kim_test::PixelBytes(source.Get()));
}

TEST(DepthConversion, GreyFlagGivesGreyRampAndLuminance) {
  const Image source = MakeTrueColor(4, 2, [](int x, int y) { return Rgb{255 - x, 255, 255 * y}; });
  // With the grey flag set, the request for 1 bit and dithering has no effect and the result has 8
  // bits.
  const Image grey = Convert(source.Get(), 1, 2, 0, 1);
  ASSERT_EQ(KIMbpp(grey.Get()), 8);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(Entry(grey.Get(), i), (Rgb{i, i, i}));
  EXPECT_EQ(Row(grey.Get(), 1)[0], 255);
  // Pixel 3 of row 0 is red 252, green 255, blue 0: (7560 + 15045) / 100 is 226 after integer
  // division. Blue's weight does not show here because blue is 0.
  EXPECT_EQ(Row(grey.Get(), 0)[3], (30 * 252 + 59 * 255) / 100);

  // The last entry left free: it keeps the new image's default and pixels stop at 254.
  const Image kept = Convert(source.Get(), 8, 0, KIM_PALETTE_LAST_ENTRY_FREE, 1);
  // The white pixel would be 255; it is held at 254 because the last entry is not part of the
  // ramp.
  EXPECT_EQ(Row(kept.Get(), 1)[0], 254);
  std::array<RGBQUAD, 256> defaults = {};
  KimWriteDefaultPalette(defaults.data(), 256);
  EXPECT_TRUE(SameColor(PaletteEntry(kept.Get(), 255), defaults[255].rgbRed, defaults[255].rgbGreen,
                        defaults[255].rgbBlue));
  EXPECT_EQ(Entry(kept.Get(), 254), (Rgb{254, 254, 254}));
}

TEST(DepthConversion, FixedPalettesMapTheirOwnColoursToThemselves) {
  for (const int bits : {1, 4, 8}) {
    const int entries = 1 << bits;
    std::array<RGBQUAD, 256> table = {};
    KimWriteDefaultPalette(table.data(), entries);
    // One pixel for each palette entry, so that pixel x should come back as entry x or as one that
    // lies at least as near.
    const Image source = MakeTrueColor(entries, 1, [&](int x, int) {
      return Rgb{table[x].rgbRed, table[x].rgbGreen, table[x].rgbBlue};
    });
    const Image result = Convert(source.Get(), bits);
    ASSERT_EQ(KIMbpp(result.Get()), bits);
    for (int x = 0; x < entries; ++x) {
      // Colours are looked up at 5-5-4 bits: compare the entry chosen with the quantised colour's nearest.
      const int index = KimPixelIndex(Row(result.Get(), 0), x, bits);
      const Rgb chosen = Entry(result.Get(), index);
      // The mask drops the low three bits of red and green and the low four of blue, so 255
      // becomes 248 or 240.
      const Rgb wanted = {table[x].rgbRed & ~7, table[x].rgbGreen & ~7, table[x].rgbBlue & ~15};
      // Not an equality of indices: after the low bits are dropped, another entry may lie as near
      // as the colour's own, or nearer.
      EXPECT_LE(Distance(chosen, wanted), Distance(Entry(result.Get(), x), wanted)) << bits << " bits, entry " << x;
    }
  }
}

TEST(DepthConversion, CallersPaletteIsReadAsRedGreenBlue) {
  // Entries are four bytes long and the fourth is not used; 99 stands there to show up if it were
  // read as a colour. Taken in RGBQUAD order, the first entry would come out as red 30, blue 10.
  const BYTE palette[8] = {10, 20, 30, 99, 200, 210, 220, 99};
  const Image source = MakeTrueColor(9, 1, [](int x, int) { return x < 4 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; });
  const Image result = Convert(source.Get(), 1, 0, 0, 0, palette);
  EXPECT_EQ(Entry(result.Get(), 0), (Rgb{10, 20, 30}));
  EXPECT_EQ(Entry(result.Get(), 1), (Rgb{200, 210, 220}));
  // Four black and five white pixels give the bits 00001111 1. The leftmost pixel sits in the
  // highest bit, so the ninth one is 0x80 in the second byte.
  EXPECT_EQ(Row(result.Get(), 0)[0], 0x0F);
  EXPECT_EQ(Row(result.Get(), 0)[1], 0x80);
}

TEST(DepthConversion, FourBitOddWidthLeavesLowNibbleOfLastByteZero) {
  const Image source = MakeTrueColor(3, 1, [](int, int) { return Rgb{255, 255, 255}; });
  const Image result = Convert(source.Get(), 4);
  EXPECT_EQ(Row(result.Get(), 0)[0], 0xFF);
  // The third pixel takes the high nibble of the second byte; the low nibble belongs to no pixel
  // and must be 0.
  EXPECT_EQ(Row(result.Get(), 0)[1], 0xF0);
}

TEST(DepthConversion, PaletteAndDeepSourcesToTwentyFourBits) {
  Image palette_image(KIMCreateImage(2, 1, 4));
  PaletteEntry(palette_image.Get(), 3) = RGBQUAD{1, 2, 3, 0};
  // The high nibble is the left pixel: it uses entry 3, and its neighbour uses entry 0, which is
  // black.
  Row(palette_image.Get(), 0)[0] = 0x30;
  const Image from_palette = Convert(palette_image.Get(), 24);
  const BYTE expected_palette[6] = {1, 2, 3, 0, 0, 0};
  EXPECT_EQ(std::memcmp(Row(from_palette.Get(), 0), expected_palette, 6), 0);

  Image deep(KimCreateImageEx(1, 1, 48, 1, 1));
  // Each channel is a 16-bit value with its low byte first. The high bytes 0xA0, 0xB0 and 0xC0 are
  // kept, and the low ones are unlike them, so a mix-up would show.
  const BYTE deep_pixel[6] = {0x11, 0xA0, 0x22, 0xB0, 0x33, 0xC0};
  std::memcpy(KIMGetBits(deep.Get()), deep_pixel, 6);
  const Image from_deep = Convert(deep.Get(), 24);
  const BYTE expected_deep[3] = {0xA0, 0xB0, 0xC0};
  EXPECT_EQ(std::memcmp(Row(from_deep.Get(), 0), expected_deep, 3), 0);

  Image grey16(KimCreateImageEx(1, 1, 16, 1, 1));
  KIMGetBits(grey16.Get())[1] = 0x7E;
  // The temporary image lives until the end of the whole statement, so the row pointer is still
  // valid when it is read. The same holds wherever a converted image is used without a name.
  EXPECT_EQ(Row(Convert(grey16.Get(), 8).Get(), 0)[0], 0x7E);
  const Image grey24 = Convert(grey16.Get(), 24);
  const BYTE expected_grey[3] = {0x7E, 0x7E, 0x7E};
  EXPECT_EQ(std::memcmp(Row(grey24.Get(), 0), expected_grey, 3), 0);
}

TEST(DepthConversion, RefusesPairsWithoutAConverter) {
  Image deep(KimCreateImageEx(2, 2, 48, 1, 1));
  Image grey16(KimCreateImageEx(2, 2, 16, 1, 1));
  const Image colour = MakeTrueColor(2, 2, [](int, int) { return Rgb{1, 2, 3}; });
  struct Case {
    // Borrowed from the images above, which outlive the cases; the struct does not delete it.
    HIMAGE image;
    int bits, dither, kind;
  };
  // 16-bit grey does convert to 8 bits in the plain case, so its rows fail because of the depth,
  // the dithering or the palette kind. Kind 2 and dither 4 are values without a converter, and the
  // last row has no image at all.
  for (const Case& c : {Case{deep.Get(), 4, 0, 0}, Case{deep.Get(), 8, 0, 0}, Case{grey16.Get(), 1, 0, 0},
                        Case{grey16.Get(), 8, 1, 0}, Case{grey16.Get(), 8, 0, 1}, Case{colour.Get(), 32, 0, 0},
                        Case{colour.Get(), 8, 0, 2}, Case{colour.Get(), 8, 4, 0}, Case{0, 8, 0, 0}}) {
    EXPECT_FALSE(Convert(c.image, c.bits, c.dither, c.kind)) << c.bits << " " << c.dither << " " << c.kind;
  }
}

TEST(DepthConversion, PopularityPaletteKeepsLastEntryFree) {
  // 300 colours with falling counts: the 239 most frequent come first.
  const Image source = MakeTrueColor(300, 3, [](int x, int y) {
    // Keys 1 to 149 occur in all three rows, keys 150 to 299 in the first row alone. The rest of
    // the other two rows falls to key 0, which reaches 303 pixels and must come first.
    const int key = (y == 0 || x < 150) ? x : 0;
    // Steps of 8 put every key into a bin of its own when colours are counted with five bits a
    // channel.
    return Rgb{0, (key >> 5) * 8, (key & 31) * 8};
  });
  const Image result = Convert(source.Get(), 8, 0, 0x81);
  ASSERT_EQ(KIMbpp(result.Get()), 8);
  EXPECT_EQ(Entry(result.Get(), 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(Entry(result.Get(), 1), (Rgb{0, 0, 8}));
  // Key 150 is the first of those that occur once, so equal counts must be ordered by key. Its
  // colour is green 32 and blue 176.
  EXPECT_EQ(Entry(result.Get(), 150), (Rgb{0, (150 >> 5) * 8, (150 & 31) * 8}));
  std::array<RGBQUAD, 256> sixteen = {};
  KimWriteDefaultPalette(sixteen.data(), 16);
  for (int i = 0; i < 16; ++i) {
    // Entries 0 to 238 hold the frequent colours and 239 to 254 the sixteen standard ones, which
    // leaves 255 at its default.
    EXPECT_EQ(Entry(result.Get(), 239 + i), (Rgb{sixteen[i].rgbRed, sixteen[i].rgbGreen, sixteen[i].rgbBlue}));
  }
  std::array<RGBQUAD, 256> defaults = {};
  KimWriteDefaultPalette(defaults.data(), 256);
  EXPECT_EQ(Entry(result.Get(), 255), (Rgb{defaults[255].rgbRed, defaults[255].rgbGreen, defaults[255].rgbBlue}));
}

TEST(DepthConversion, PopularityOfOneColourFollowsWithEmptyBinsInKeyOrder) {
  const Image source = MakeTrueColor(4, 4, [](int, int) { return Rgb{100, 150, 200}; });
  const Image result = Convert(source.Get(), 8, 0, 1);
  // 100 -> 12 + 1 (bit 2 set), 150 -> 18 + 1, 200 -> 25.
  EXPECT_EQ(Entry(result.Get(), 0), (Rgb{13 * 8, 19 * 8, 25 * 8}));
  EXPECT_EQ(Entry(result.Get(), 1), (Rgb{0, 0, 0}));
  // Blue rises first, so blue forms the lowest part of the key by which the bins are ordered.
  EXPECT_EQ(Entry(result.Get(), 2), (Rgb{0, 0, 8}));
  EXPECT_EQ(Row(result.Get(), 3)[3], 0);
}

TEST(DepthConversion, OneBitPopularityChoosesABrightEntryOrWhite) {
  const Image dark = MakeTrueColor(4, 1, [](int x, int) { return x < 3 ? Rgb{10, 10, 10} : Rgb{60, 0, 0}; });
  // No pixel is bright enough for the second entry, so white takes its place and not the dark red.
  EXPECT_EQ(Entry(Convert(dark.Get(), 1, 0, 1).Get(), 1), (Rgb{255, 255, 255}));

  Image indexed(KIMCreateImage(4, 1, 8));
  PaletteEntry(indexed.Get(), 7) = RGBQUAD{0, 0, 0, 0};
  // The fields are in the order blue, green, red, so this entry is red 20, green 190, blue 10, as
  // expected below.
  PaletteEntry(indexed.Get(), 9) = RGBQUAD{10, 190, 20, 0};
  std::memset(Row(indexed.Get(), 0), 7, 3);
  Row(indexed.Get(), 0)[3] = 9;
  const Image result = Convert(indexed.Get(), 1, 0, 1);
  // The colour comes back exactly. Counted with five bits a channel, 190 would have turned into a
  // multiple of 8, so indexed sources must keep their own entries.
  EXPECT_EQ(Entry(result.Get(), 1), (Rgb{20, 190, 10}));
  // Three dark pixels and then the bright one give the bits 0001, with the first pixel in the
  // highest bit.
  EXPECT_EQ(Row(result.Get(), 0)[0], 0x10);
}

// The tick callback takes no argument, so its count has to be global; the test resets it before
// each conversion that is counted.
int g_ticks = 0;
void CountTick() { ++g_ticks; }

TEST(DepthConversion, ParallelRowsMatchRowsWithTicks) {
  const Image source = MakeTrueColor(600, 600, [](int x, int y) { return Rgb{x % 256, y % 256, (x * y) % 256}; });
  g_ticks = 0;
  const Image ticked = Convert(source.Get(), 8, 0, 0, 0, nullptr, CountTick);
  // The fixed palette ticks once for each of the 600 rows.
  EXPECT_EQ(g_ticks, 600);
  const Image parallel = Convert(source.Get(), 8);
  EXPECT_EQ(kim_test::PixelBytes(ticked.Get()), kim_test::PixelBytes(parallel.Get()));

  // A popularity palette ticks every second row of its two passes.
  g_ticks = 0;
  Convert(source.Get(), 4, 0, 1, 0, nullptr, CountTick);
  // Two passes over 600 rows, with a tick at every second row, make 300 + 300.
  EXPECT_EQ(g_ticks, 600);
}

TEST(DepthConversion, OrderedOneBitKeepsNearWhiteAndNearBlack) {
  // 24-bit grey is (59 g + 30 r + 11 b) / 85: 214 -> 251, 3 -> 3.
  const Image source = MakeTrueColor(16, 16, [](int x, int) { return x < 8 ? Rgb{214, 214, 214} : Rgb{3, 3, 3}; });
  const Image result = Convert(source.Get(), 1, 1);
  for (int y = 0; y < 16; ++y) {
    // 251 >> 2 is 62, which does not beat a matrix value of 62 or 63. Comparing alone could leave
    // black dots here, so near white has to be treated as solid.
    EXPECT_EQ(Row(result.Get(), y)[0], 0xFF);
    EXPECT_EQ(Row(result.Get(), y)[1], 0x00);
  }
}

TEST(DepthConversion, OrderedOneBitFollowsTheBayerMatrix) {
  // Grey 128 (24-bit 109): (128 >> 2) = 32 beats the matrix values below 32.
  const Image source = MakeTrueColor(8, 8, [](int, int) { return Rgb{109, 109, 109}; });
  const Image result = Convert(source.Get(), 1, 1);
  for (int y = 0; y < 8; ++y) {
    // The matrix is indexed by x first and then by y; swapping them would compare with the
    // mirrored pattern.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(KimPixelIndex(Row(result.Get(), y), x, 1), 32 > kKimBayer8[x][y] ? 1 : 0);
  }
}

TEST(DepthConversion, ErrorDiffusionMatchesHandComputedRows) {
  // Grey 150 (24-bit 128), three pixels: worked through by hand for both kernels.
  const Image source = MakeTrueColor(3, 1, [](int, int) { return Rgb{128, 128, 128}; });
  // 0xA0 is the bits 101. The first pixel becomes white and passes on a negative error, which
  // makes the second black; that one's positive error lifts the third to white again.
  EXPECT_EQ(Row(Convert(source.Get(), 1, 2).Get(), 0)[0], 0xA0);
  EXPECT_EQ(Row(Convert(source.Get(), 1, 3).Get(), 0)[0], 0xA0);
}

TEST(DepthConversion, DitheredColourKeepsTheMeanColour) {
  // A flat colour between cube levels is dithered into a mix whose mean stays near it.
  for (const int dither : {1, 2, 3}) {
    const Image source = MakeTrueColor(64, 64, [](int, int) { return Rgb{100, 100, 100}; });
    const Image result = Convert(source.Get(), 8, dither);
    ASSERT_TRUE(result);
    double sum = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) sum += Entry(result.Get(), Row(result.Get(), y)[x]).green;
    }
    // Averages the green of 4096 pixels. Error that is lost or counted twice would shift the mean,
    // while the tolerance of 12 leaves room for effects at the edges.
    EXPECT_NEAR(sum / (64 * 64), 100, 12) << "dither " << dither;
  }
}

TEST(DepthConversion, CopiesExtendedData) {
  const Image source = MakeTrueColor(2, 2, [](int, int) { return Rgb{1, 2, 3}; });
  // Neither value can be derived from the pixels, so finding both in the result shows that they
  // were copied along to an image of another depth.
  Object(source.Get()).x_resolution = 300;
  Object(source.Get()).format.format_id = 30;
  const Image result = Convert(source.Get(), 4);
  EXPECT_EQ(Object(result.Get()).x_resolution, 300);
  EXPECT_EQ(Object(result.Get()).format.format_id, 30u);
}

// ImageMagick maps a grid of colours onto the 3-3-2 palette independently (its colour tree
// search is not always exact): each chosen entry must be the nearest of all entries and never
// farther than ImageMagick's choice.
TEST(DepthConversion, NearestEntriesAgreeWithImageMagick) {
  const auto dir = MakeTempDir("remap");
  std::array<RGBQUAD, 256> cube = {};
  KimWriteDefaultPalette(cube.data(), 256);
  std::string palette = "P6\n256 1\n255\n";
  // Appending a list of characters keeps zero bytes, which a C string would end at.
  for (const RGBQUAD& e : cube) palette += {static_cast<char>(e.rgbRed), static_cast<char>(e.rgbGreen), static_cast<char>(e.rgbBlue)};
  WriteFileBytes(dir / "palette.ppm", palette);
  // Red and green run through the multiples of 8 within a tile of 32 by 32, and the 16 tiles give
  // blue in steps of 16. That is 32 * 32 * 16 = 16384 colours, one for each pixel. They have no
  // bits below 5-5-4, so the lookup loses nothing and the exact nearest entry can be demanded.
  auto grid = [](int x, int y) { return Rgb{(x % 32) * 8, (y % 32) * 8, (x / 32 + 4 * (y / 32)) * 16}; };
  std::string image = "P6\n128 128\n255\n";
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const Rgb c = grid(x, y);
      image += {static_cast<char>(c.red), static_cast<char>(c.green), static_cast<char>(c.blue)};
    }
  }
  WriteFileBytes(dir / "grid.ppm", image);
  // Without dithering each pixel is mapped by itself, so results can be compared pixel by pixel. A
  // depth of 8 gives one byte a channel, as the reading below assumes.
  const auto run = RunProgram("/usr/bin/env", {"convert", (dir / "grid.ppm").string(), "-dither", "None", "-remap",
                                               (dir / "palette.ppm").string(), "-depth", "8",
                                               (dir / "mapped.ppm").string()});
  ASSERT_EQ(run.exit_code, 0) << "ImageMagick's convert failed: " << run.err;
  const std::string mapped = ReadFileBytes(dir / "mapped.ppm");
  ASSERT_GE(mapped.size(), 128u * 128 * 3);
  // Counts back from the end of the file, so the length of the text header does not matter. The
  // size check above keeps this from pointing before the start.
  const char* pixels = mapped.data() + mapped.size() - 128 * 128 * 3;

  const Image source = MakeTrueColor(128, 128, grid);
  const Image result = Convert(source.Get(), 8);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const BYTE* p = reinterpret_cast<const BYTE*>(pixels) + 3 * (y * 128 + x);
      const Rgb theirs = {p[0], p[1], p[2]};
      const Rgb ours = Entry(result.Get(), Row(result.Get(), y)[x]);
      int nearest = INT_MAX;
      for (const RGBQUAD& e : cube) nearest = std::min(nearest, Distance(Rgb{e.rgbRed, e.rgbGreen, e.rgbBlue}, grid(x, y)));
      // Compares distances and not indices, because two entries can be equally near and either is
      // then a correct choice.
      ASSERT_EQ(Distance(ours, grid(x, y)), nearest) << x << "," << y;
      ASSERT_LE(Distance(ours, grid(x, y)), Distance(theirs, grid(x, y))) << x << "," << y;
    }
  }
}

}  // namespace
