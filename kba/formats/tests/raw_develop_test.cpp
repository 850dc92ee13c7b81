// SPDX-License-Identifier: GPL-3.0-or-later
// The develop interface on a real camera DNG: sizes and scales, the linear ProPhoto picture
// against LibRaw's own development program, exposure, white balance by temperature and by a
// picked point, rectangles and cancelling; the white-point arithmetic against the published
// colour temperatures of the CIE illuminants; the output colour spaces and the vignette
// function on small pictures.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>

#include "kba/formats/raw_colour.h"
#include "kba/formats/tests/raw_test_support.h"
#include "kba/kim/icm/builtin_profiles.h"
#include "kba/kim_icm.h"
#include "kba/kim_raw.h"

namespace {

using namespace raw_test;  // NOLINT: test-local helpers

// Ends a decode when its owner goes, so a test that leaves early through an ASSERT still releases
// its decoder. unique_ptr does not call this for a null pointer, which is why the null case is
// tested by a direct call further down.
struct DecoderFree {
  void operator()(KimDNGSDKDecoder* decoder) const { KimDNGSDKEndDecode(decoder); }
};
using Decoder = std::unique_ptr<KimDNGSDKDecoder, DecoderFree>;

// Takes y from the top while the rows lie bottom-up in memory: in a picture 1156 high, y = 0 reads
// memory row 1155. Fits 48-bit pictures alone, and checks no bounds, so callers must keep x and y
// inside the picture and the picture alive while they use the pointer.
const uint16_t* Pixel(HIMAGE image, int x, int y) {
  // The row number is widened first so that the product with the row length is worked out in 64
  // bits.
  const BYTE* row = KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
  // After the cast the step counts 16-bit samples, not bytes: x = 2 is sample 6, which is byte 12
  // of the row.
  return reinterpret_cast<const uint16_t*>(row) + 3 * x;
}

// Mean of each channel (blue, green, red) over a square around a point.
std::array<double, 3> MeanAround(HIMAGE image, int x, int y, int radius) {
  std::array<double, 3> sum{};
  int count = 0;
  // Both ends are included, so a radius of 2 averages 5 x 5 = 25 pixels. The point must lie at
  // least the radius away from every edge.
  for (int j = y - radius; j <= y + radius; ++j) {
    for (int i = x - radius; i <= x + radius; ++i) {
      for (int c = 0; c < 3; ++c) sum[c] += Pixel(image, i, j)[c];
      ++count;
    }
  }
  for (double& s : sum) s /= count;
  return sum;
}

// Develops with the decoder's current settings and hands the caller the owning reference. The
// checks are EXPECT because an ASSERT cannot be used in a function that returns a value; after a
// failed render the test goes on, so callers that need the picture test the reference themselves.
KimImageRef Render(KimDNGSDKDecoder* decoder, int scale = 1, const float* rectangle = nullptr) {
  HIMAGE image = 0;
  int orientation = 0;
  EXPECT_TRUE(KimDNGSDKGetImage(decoder, nullptr, 3, nullptr, nullptr, scale, &orientation, &image, rectangle, 1, 0));
  EXPECT_EQ(orientation, 1);
  return KimImageRef(image);
}

// Opens the full sample anew for each test, so settings made on the decoder in one test do not
// reach the next. A failed open is not reported here: the tests begin with ASSERT_TRUE(decoder_)
// for that.
class RawDevelop : public RawTest {
 protected:
  void SetUp() override {
    RawTest::SetUp();
    KELVO_NEED_CORPORA();
    decoder_.reset(KimDNGSDKBeginDecode(FullSample().wstring().c_str()));
  }
  void TearDown() override {
    // The decoder goes before the base fixture is taken down, the reverse of the order in SetUp.
    decoder_.reset();
    RawTest::TearDown();
  }
  Decoder decoder_;
};

TEST(RawWhitePoint, IlluminantsGiveTheirPublishedTemperatures) {
  // Chromaticities of the illuminants A, D50 and D65 with their correlated colour temperatures.
  const struct {
    double x, y, kelvin;
  } cases[] = {{0.44757, 0.40745, 2856}, {0.34567, 0.35850, 5003}, {0.31271, 0.32902, 6504}};
  for (const auto& c : cases) {
    double temperature = 0;
    double tint = 0;
    KimDNGSDKConvertWBXYToTemperature(c.x, c.y, &temperature, &tint);
    EXPECT_NEAR(temperature, c.kelvin, 4) << c.x;
    // Daylight illuminants do not lie exactly on the black-body curve, so the tint is held to a
    // bound and not to zero.
    EXPECT_LT(std::fabs(tint), 15) << c.x;
  }
}

TEST(RawWhitePoint, TemperatureAndTintRoundTrip) {
  for (const RawTemperature wanted : {RawTemperature{2500, 10}, RawTemperature{5000, 0}, RawTemperature{6500, -20},
                                      RawTemperature{9000, 15}, RawTemperature{20000, 5}}) {
    const RawChromaticity white = RawXyOfTemperature(wanted);
    const RawTemperature back = RawTemperatureOfXy(white);
    // The allowance grows with the temperature: 0.25 K at 2500 K, 2 K at 20000 K.
    EXPECT_NEAR(back.temperature, wanted.temperature, wanted.temperature * 1e-4) << wanted.temperature;
    EXPECT_NEAR(back.tint, wanted.tint, 0.05) << wanted.temperature;
  }
}

TEST_F(RawDevelop, OpensOnlyRawFilesAndRefusesUnknownParameters) {
  ASSERT_TRUE(decoder_);
  EXPECT_EQ(KimDNGSDKGetParams(decoder_.get()), 0xF41D22u);
  EXPECT_EQ(KimDNGSDKBeginDecode(Sample("PNG.png").wstring().c_str()), nullptr);
  EXPECT_EQ(KimDNGSDKBeginDecode(nullptr), nullptr);
  // Nothing to compare here: the check is that ending a null decoder returns at all.
  KimDNGSDKEndDecode(nullptr);
  EXPECT_FALSE(KimDNGSDKSetParamValue(decoder_.get(), 7, 1));
  EXPECT_TRUE(KimDNGSDKSetParamValue(decoder_.get(), KIM_DNG_PARAM_DEMOSAIC, 1));
  // A null name is accepted as a profile choice, whereas a name that matches no profile is
  // refused.
  EXPECT_TRUE(KimDNGSDKSetProfile(decoder_.get(), nullptr));
  EXPECT_FALSE(KimDNGSDKSetProfile(decoder_.get(), L"No such profile"));
  double temperature = 0;
  double tint = 0;
  ASSERT_TRUE(KimDNGSDKGetTemperatureTaken(decoder_.get(), &temperature, &tint));
  // A wide band, not an exact figure: it catches a white point that was not read or not converted.
  EXPECT_GT(temperature, 2000);
  EXPECT_LT(temperature, 12000);
}

TEST_F(RawDevelop, LinearProPhotoMatchesLibRawsOwnProgram) {
  ASSERT_TRUE(decoder_);
  const KimImageRef image = Render(decoder_.get());
  ASSERT_TRUE(image);
  ASSERT_EQ(KIMbpp(image.Get()), 48);
  // dcraw_emu writes its result next to its input, under the input's name with .ppm added, so it
  // works on a copy in a temporary folder.
  const fs::path copy = kelvo::test::MakeTempDir("develop") / "chart.dng";
  fs::copy_file(FullSample(), copy);
  // Camera white balance (-w), linear 16-bit output (-4) and ProPhoto as output space (-o 4), to
  // match what Render delivers.
  Tool("dcraw_emu", {"-w", "-4", "-o", "4", copy.string()});
  const std::string ppm = kelvo::test::ReadFileBytes(copy.string() + ".ppm");
  const int width = KIMWidth(image.Get());
  const int height = KIMHeight(image.Get());
  const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n65535\n";
  // Comparing the header also proves that both pictures have the same size. The loop below relies
  // on this when it works out offsets into the file's text.
  ASSERT_EQ(ppm.compare(0, header.size(), header), 0);
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Six bytes a pixel, top row first, without padding between rows.
      const auto* theirs = reinterpret_cast<const unsigned char*>(ppm.data() + header.size()) + 6 * (y * width + x);
      for (int c = 0; c < 3; ++c) {
        // The PPM holds red first and the picture blue first, so c = 0 reads sample 2, the red
        // one.
        const int mine = Pixel(image.Get(), x, y)[2 - c];
        // PPM stores 16-bit samples with the high byte first: 0x12, 0x34 makes 0x1234 = 4660.
        const int other = theirs[2 * c] << 8 | theirs[2 * c + 1];
        // The count goes up for each sample that differs, because the increment runs only after
        // the inequality holds. Just the first five are printed, so a wholly wrong picture does
        // not flood the log.
        if (mine != other && differing++ < 5) ADD_FAILURE() << x << "," << y << " " << c << ": " << mine << " " << other;
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST_F(RawDevelop, ScalesDivideTheSize) {
  ASSERT_TRUE(decoder_);
  for (const int scale : {1, 2, 4}) {
    const KimImageRef image = Render(decoder_.get(), scale);
    ASSERT_TRUE(image);
    // Integer division drops the remainder: 1734 / 4 gives 433, and 1156 / 4 gives 289.
    EXPECT_EQ(KIMWidth(image.Get()), 1734 / scale) << scale;
    EXPECT_EQ(KIMHeight(image.Get()), 1156 / scale) << scale;
  }
  HIMAGE image = 0;
  // A scale of 3 is refused. The orientation pointer may be null, as a stopped render below also
  // passes it.
  EXPECT_FALSE(KimDNGSDKGetImage(decoder_.get(), nullptr, 3, nullptr, nullptr, 3, nullptr, &image, nullptr, 1, 0));
}

TEST_F(RawDevelop, ExposureAndWhiteBalanceChangeTheRender) {
  ASSERT_TRUE(decoder_);
  const int x = 400;
  const int y = 300;
  // The temporary reference lives until the end of the whole statement, so the handle stays valid
  // while MeanAround reads it. The point is counted in the half-size picture.
  const std::array<double, 3> plain = MeanAround(Render(decoder_.get(), 2).Get(), x, y, 2);
  ASSERT_TRUE(KimDNGSDKSetParamValue(decoder_.get(), KIM_DNG_PARAM_EXPOSURE, 10));
  const std::array<double, 3> brighter = MeanAround(Render(decoder_.get(), 2).Get(), x, y, 2);
  // An exposure of 10 doubles the linear levels, capped at white: a mean of 10000 must become
  // 20000 within 102, and one of 40000 must become 65535.
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(brighter[c], std::min(2 * plain[c], 65535.0), 0.01 * plain[c] + 2) << c;
  // The decoder keeps its settings from render to render, so the exposure goes back to 0 before
  // the white balance is tried.
  ASSERT_TRUE(KimDNGSDKSetParamValue(decoder_.get(), KIM_DNG_PARAM_EXPOSURE, 0));

  // A low set temperature compensates for a warm light: the picture turns bluer.
  ASSERT_TRUE(KimDNGSDKSetWhiteBalanceTemperature(decoder_.get(), 3000, 0));
  const std::array<double, 3> warm_light = MeanAround(Render(decoder_.get(), 2).Get(), x, y, 2);
  double white_x = 0;
  double white_y = 0;
  ASSERT_TRUE(KimDNGSDKGetWhiteBalanceAsXY(decoder_.get(), &white_x, &white_y));
  const RawChromaticity expected = RawXyOfTemperature({3000, 0});
  // The temperature set must come back as the chromaticity the shared arithmetic gives for it,
  // hence the very small allowance.
  EXPECT_NEAR(white_x, expected.x, 1e-9);
  EXPECT_NEAR(white_y, expected.y, 1e-9);
  ASSERT_TRUE(KimDNGSDKSetWhiteBalanceTemperature(decoder_.get(), 7500, 0));
  const std::array<double, 3> cool_light = MeanAround(Render(decoder_.get(), 2).Get(), x, y, 2);
  // Blue over red is compared, not blue alone, so a change in overall brightness between the two
  // renders does not decide the result.
  EXPECT_GT(warm_light[0] / warm_light[2], cool_light[0] / cool_light[2]);
}

TEST_F(RawDevelop, PickedPointTurnsNeutral) {
  ASSERT_TRUE(decoder_);
  // A grey patch of the colour chart.
  const int x = 816;
  const int y = 926;
  // The point is in pixels of the full-size picture, the same coordinates at which the scale 1
  // render is measured next.
  ASSERT_TRUE(KimDNGSDKSetWhiteBalanceByPos(decoder_.get(), x, y));
  const std::array<double, 3> mean = MeanAround(Render(decoder_.get()).Get(), x, y, 2);
  // Green is the reference: blue and red must each lie within 3% of it for the patch to count as
  // grey.
  EXPECT_NEAR(mean[0] / mean[1], 1.0, 0.03);
  EXPECT_NEAR(mean[2] / mean[1], 1.0, 0.03);
  EXPECT_FALSE(KimDNGSDKSetWhiteBalanceByPos(decoder_.get(), -1, 5));
}

TEST_F(RawDevelop, RectangleKeepsItsPartOfTheFullPicture) {
  ASSERT_TRUE(decoder_);
  const KimImageRef whole = Render(decoder_.get(), 2);
  // Left, top, right and bottom as fractions of the picture.
  const float right_half[4] = {0.5f, 0, 1, 1};
  const KimImageRef part = Render(decoder_.get(), 2, right_half);
  // The rectangle does not crop: the result keeps the full size and the part outside stays black.
  ASSERT_EQ(KIMWidth(part.Get()), KIMWidth(whole.Get()));
  const int half = KIMWidth(whole.Get()) / 2;
  // Six bytes are one 48-bit pixel. It is taken three pixels inside the seam, here x = 436 with
  // half = 433, so rounding at the border does not matter.
  EXPECT_EQ(std::memcmp(Pixel(part.Get(), half + 3, 100), Pixel(whole.Get(), half + 3, 100), 6), 0);
  const uint16_t* blank = Pixel(part.Get(), half - 3, 100);
  EXPECT_EQ(blank[0] | blank[1] | blank[2], 0);
}

TEST_F(RawDevelop, ProgressCanStopTheRender) {
  ASSERT_TRUE(decoder_);
  HIMAGE image = 0;
  // Any progress callback that returns non-zero ends the render; without captures the lambda
  // converts to the plain function pointer the call takes.
  auto stop = [](int, int, void*) { return 1; };
  EXPECT_FALSE(KimDNGSDKGetImage(decoder_.get(), nullptr, 3, stop, nullptr, 4, nullptr, &image, nullptr, 1, 0));
  // A stopped render leaves the handle at zero, so the caller has nothing to free.
  EXPECT_EQ(image, HIMAGE{0});
  // A later render runs whole.
  EXPECT_TRUE(Render(decoder_.get(), 4));
}

// A 48-bit picture whose pixels are all the same linear ProPhoto level.
HIMAGE FlatLinear(uint16_t level) {
  const HIMAGE image = KimCreateImageEx(4, 2, 48, 0, 1);
  for (int y = 0; y < 2; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(KIMGetBits(image) + y * KIMGetScanBytes(image));
    // 12 samples are the 4 pixels of a row times 3 channels; this number has to follow the width
    // given above.
    std::fill(row, row + 12, level);
  }
  return image;
}

TEST_F(RawTest, LinearProPhotoGreyBecomesTheGreyOfEachSpace) {
  const double linear = 0.18;
  // Each formula is the space's own encoding curve at 0.18: about 0.461 for sRGB, 0.459 for Adobe
  // RGB and 0.386 for the two spaces with gamma 1.8. Grey stays grey in every space, so one level
  // serves all three channels.
  const struct {
    int code;
    double expected;  // the grey's encoded level
  } cases[] = {{KIM_DNG_SPACE_SRGB, 1.055 * std::pow(linear, 1 / 2.4) - 0.055},
               {KIM_DNG_SPACE_ADOBE_RGB, std::pow(linear, 256.0 / 563)},
               {KIM_DNG_SPACE_PROPHOTO, std::pow(linear, 1 / 1.8)},
               {KIM_DNG_SPACE_COLORMATCH, std::pow(linear, 1 / 1.8)},
               {KIM_DNG_SPACE_LINEAR_PROPHOTO, linear}};
  for (const auto& c : cases) {
    const KimImageRef image(FlatLinear(static_cast<uint16_t>(linear * 65535)));
    ASSERT_TRUE(KimDNGSDKConvertHIMAGEFromLinearProPhoto(image.Get(), c.code)) << c.code;
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(Pixel(image.Get(), 1, 1)[channel] / 65535.0, c.expected, 0.01) << c.code << " " << channel;
    }
    int size = 0;
    // The converted picture must also carry a profile, or its new levels could not be interpreted.
    EXPECT_NE(KimICMGetImageICCProfile(image.Get(), size), nullptr) << c.code;
    EXPECT_GT(size, 0) << c.code;
  }
  const KimImageRef other(FlatLinear(1));
  EXPECT_FALSE(KimDNGSDKConvertHIMAGEFromLinearProPhoto(other.Get(), 1));
  // The depth is checked as well as the code: a 24-bit picture is refused even for a space that is
  // known.
  const KimImageRef small(KimCreateImageEx(4, 2, 24, 1, 1));
  EXPECT_FALSE(KimDNGSDKConvertHIMAGEFromLinearProPhoto(small.Get(), KIM_DNG_SPACE_SRGB));
}

// A new 48-bit picture of linear ProPhoto levels: its first row the edges (black, white, every
// primary and secondary saturated, the smallest levels, greys, levels past every output
// gamut), then rows of random levels, every other one in the deep shadows where a gamma
// curve is steepest.
HIMAGE LinearPicture(int width, int height) {
  KimImageRef image(KimCreateImageEx(width, height, 48, 0, 1));
  // The fixed seed gives the same levels on every run, so a failure can be repeated.
  std::mt19937 random(5);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(KIMGetBits(image.Get()) + static_cast<int64_t>(y) * KIMGetScanBytes(image.Get()));
    // Odd rows stay within 0 to 511; in even rows the cast keeps the low 16 bits, which covers the
    // whole range.
    for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<uint16_t>(y % 2 ? random() % 512 : random());
  }
  const uint16_t edges[][3] = {{0, 0, 0},         {65535, 65535, 65535}, {65535, 0, 0},     {0, 65535, 0},
                               {0, 0, 65535},     {65535, 65535, 0},     {65535, 0, 65535}, {0, 65535, 65535},
                               {1, 0, 0},         {0, 1, 0},             {0, 0, 1},         {1, 1, 1},
                               {2, 2, 2},         {65534, 65534, 65534}, {32768, 32768, 32768},
                               {65535, 20000, 0}, {0, 3000, 65535},      {400, 0, 65535},   {65535, 65535, 1000},
                               {7, 0, 3},         {0, 65535, 1}};
  auto* first = reinterpret_cast<uint16_t*>(KIMGetBits(image.Get()));
  // The 21 edge pixels overwrite the start of the first memory row, so the picture must be at
  // least 21 pixels wide.
  for (size_t i = 0; i < std::size(edges); ++i) std::copy(edges[i], edges[i] + 3, first + 3 * i);
  // Ownership passes to the caller, which has to put the handle into a reference of its own.
  return image.Detach();
}

// A copy of the picture through Little CMS's own transform, row after row in one thread, from linear ProPhoto
// into the profile.
HIMAGE LittleCmsConverted(HIMAGE linear, const BYTE* profile, int size) {
  // Works on a copy, so the linear picture passed in keeps its levels.
  KimImageRef expected(KimCreateImageFromEx(linear, 1));
  int source_size = 0;
  const std::unique_ptr<BYTE[]> source(KimICMGetLinearProPhotoProfileData(source_size));
  const cmsHPROFILE from = cmsOpenProfileFromMem(source.get(), static_cast<cmsUInt32Number>(source_size));
  const cmsHPROFILE to = cmsOpenProfileFromMem(profile, static_cast<cmsUInt32Number>(size));
  const cmsHTRANSFORM transform =
      cmsCreateTransform(from, TYPE_BGR_16, to, TYPE_BGR_16, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  EXPECT_NE(transform, nullptr);
  // Without a transform the loop does not run and the copy comes back unconverted; the EXPECT
  // above has then already failed the test.
  for (int y = 0; transform && y < KIMHeight(linear); ++y) {
    BYTE* row = KIMGetBits(expected.Get()) + static_cast<int64_t>(y) * KIMGetScanBytes(expected.Get());
    // Converts in place, which works because input and output have the same pixel layout. The
    // count is in pixels, so any padding at the end of the row is left alone.
    cmsDoTransform(transform, row, row, static_cast<cmsUInt32Number>(KIMWidth(linear)));
  }
  if (transform) cmsDeleteTransform(transform);
  cmsCloseProfile(from);
  cmsCloseProfile(to);
  return expected.Detach();
}

// Every pixel of every row comes out of the conversion into each output space within one
// 16-bit level of Little CMS's own transform of the profile the picture is given, and wherever
// Little CMS clips a level to black or white it is clipped the same.
TEST_F(RawTest, ConversionIsLittleCmsTransformWithinOneLevel) {
  const int width = 301, height = 517;
  for (const int code : {KIM_DNG_SPACE_SRGB, KIM_DNG_SPACE_ADOBE_RGB, KIM_DNG_SPACE_PROPHOTO, KIM_DNG_SPACE_COLORMATCH}) {
    const KimImageRef image(LinearPicture(width, height));
    // The conversion overwrites its picture, so the linear levels are copied first for the
    // reference transform.
    const KimImageRef linear(KimCreateImageFromEx(image.Get(), 1));
    ASSERT_TRUE(KimDNGSDKConvertHIMAGEFromLinearProPhoto(image.Get(), code)) << code;
    int size = 0;
    const BYTE* profile = KimICMGetImageICCProfile(image.Get(), size);
    ASSERT_NE(profile, nullptr) << code;
    // The reference uses the very profile attached to the result, so this compares the arithmetic
    // and not the choice of profile.
    const KimImageRef expected(LittleCmsConverted(linear.Get(), profile, size));
    int largest[3] = {};
    int clipped = 0;
    for (int y = 0; y < height; ++y) {
      // One offset serves both pictures, as the reference descends from a copy of the first and
      // has the same row length. Rows are compared in memory order, so their bottom-up layout
      // plays no part.
      const int64_t offset = static_cast<int64_t>(y) * KIMGetScanBytes(image.Get());
      const auto* ours = reinterpret_cast<const uint16_t*>(KIMGetBits(image.Get()) + offset);
      const auto* theirs = reinterpret_cast<const uint16_t*>(KIMGetBits(expected.Get()) + offset);
      for (int i = 0; i < 3 * width; ++i) {
        // The 16-bit samples are promoted to int before the subtraction, so a negative difference
        // does not wrap round.
        largest[i % 3] = std::max(largest[i % 3], std::abs(ours[i] - theirs[i]));
        if (theirs[i] == 0 || theirs[i] == 65535) {
          ++clipped;
          ASSERT_EQ(ours[i], theirs[i]) << code << " row " << y << " sample " << i;
        }
      }
    }
    // Guards the exact comparison above, which would pass without testing anything if no level
    // were clipped.
    EXPECT_GT(clipped, 100) << code;  // the edges and the levels past the gamut
    for (int channel = 0; channel < 3; ++channel) EXPECT_LE(largest[channel], 1) << code << " channel " << channel;
  }
}

TEST_F(RawTest, VignetteDarkensTowardsTheCorners) {
  const KimImageRef image(KimCreateImageEx(100, 50, 24, 0, 1));
  // Fills whole rows, padding included, with one byte value, which makes every 24-bit pixel the
  // same grey.
  std::fill(KIMGetBits(image.Get()), KIMGetBits(image.Get()) + 50 * KIMGetScanBytes(image.Get()), 200);
  // The image is the right half of a 200 x 50 frame: its left edge is the frame's centre.
  const RECT right{100, 0, 200, 50};
  ASSERT_TRUE(KimAdobeVignette(image.Get(), 0.5, 0.5, -0.5, 0, 0, 0, 0, &right, 200, 50, 0));
  // Reads the blue byte alone, enough for a grey picture, and turns y round because row 0 in
  // memory is the bottom one.
  auto level = [&](int x, int y) {
    return KIMGetBits(image.Get())[static_cast<int64_t>(49 - y) * KIMGetScanBytes(image.Get()) + 3 * x];
  };
  EXPECT_NEAR(level(0, 25), 200, 1);
  // The amount of -0.5 takes half the light at the frame's corner, 200 down to 100, while the
  // centre above keeps its 200.
  EXPECT_NEAR(level(99, 0), 100, 2);
  EXPECT_LT(level(60, 25), level(20, 25));
  // A frame without width is refused.
  EXPECT_FALSE(KimAdobeVignette(image.Get(), 0.5, 0.5, -0.5, 0, 0, 0, 0, nullptr, 0, 50, 0));
}

}  // namespace
