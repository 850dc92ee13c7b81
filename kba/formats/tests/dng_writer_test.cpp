// SPDX-License-Identifier: GPL-3.0-or-later
// DNG files written from synthetic mosaics and converted from a real camera DNG, read back by
// decoders written elsewhere: LibRaw, dcraw and exiftool.
#include <gtest/gtest.h>

#include <libraw/libraw.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>

#include "kba/formats/dng_writer.h"
#include "kba/formats/tests/raw_test_support.h"
#include "kba/kim_loading.h"
#include "kba/kim_raw.h"
#include "kba/runtime/last_error.h"

namespace {

using namespace raw_test;  // NOLINT: test-local helpers

// Checks written DNG files by what other decoders get out of them. Mosaic makes a negative from a
// function of x and y, a test changes the fields it is about, and WriteNegative adds a preview and
// runs DngWrite; the file is then read by LibRaw, dcraw or exiftool and compared with the
// negative's own data. The RawToDng tests convert a camera file with KimConvertRawToDNG or develop
// a written one through the KimDNGSDK calls, which need a decoder begun first and ended last. The
// hash is the one expected of the converted sample's raw values.
constexpr char kChartRawSha256[] = "c4b8958c96844a65ee11190aa37ed95c0b3fefda23a05c59a2717535a01baf4a";

// A mosaic of RGGB filters with a margin of 2 rows and 4 columns on three sides.
DngNegative Mosaic(int width, int height, uint32_t white, const std::function<uint16_t(int, int)>& value) {
  DngNegative n;
  n.width = width;
  n.height = height;
  // value is called once a sample, row by row, so a generator with state, such as the noise below,
  // gives the same frame each time.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) n.data.push_back(value(x, y));
  }
  n.cfaPattern = {0, 1, 1, 2};
  // Top, left, bottom, right: a frame of 300 by 270 gives 2, 4, 270, 296, so the visible part is
  // 292 by 268, the size of the crop. The even margins keep the filter pattern in phase at the
  // visible corner.
  n.activeArea = {2, 4, static_cast<uint32_t>(height), static_cast<uint32_t>(width - 4)};
  n.defaultCrop = {0, 0, static_cast<double>(width - 8), static_cast<double>(height - 2)};
  n.blackRows = n.blackColumns = 2;
  n.black = {256, 257, 258, 259};
  n.white = white;
  n.colorMatrix = {0.6461, -0.1164, -0.0857, -0.3825, 1.1597, 0.2534, -0.0416, 0.154, 0.6039};
  n.asShotNeutral = {0.5, 1, 0.625};
  n.make = "Kelvo";
  n.model = "Test Mosaic";
  return n;
}

// Holds the image a negative needs to be written: without one DngWrite returns kKbaBadArgument, as
// the refusal test checks.
struct Preview {
  KimImageRef image{KimCreateImageEx(64, 48, 24, 0, 1)};
};

// The preview lives until this function returns, so negative.preview is not to be used afterwards.
// The checks are EXPECT because ASSERT returns without a value and does not compile here. The
// stream is closed before the path goes to readers that open the file themselves.
fs::path WriteNegative(DngNegative& negative, const fs::path& file) {
  Preview preview;
  negative.preview = preview.image.Get();
  tagSTREAMCB stream{};
  EXPECT_TRUE(KimOpenFileStream(file.wstring().c_str(), L"w+b", 0, &stream, 0));
  EXPECT_EQ(DngWrite(&stream, negative), kKbaOk);
  KimCloseFileStream(&stream, 0);
  return file;
}

// dcraw's unscaled raw values of the active area (a 16-bit PGM).
std::vector<uint16_t> DcrawRawValues(const fs::path& file, int& width, int& height) {
  const std::string pgm = Tool("dcraw", {"-D", "-4", "-c", file.string()});
  std::istringstream header(pgm);
  std::string magic;
  int maximum = 0;
  header >> magic >> width >> height >> maximum;
  std::vector<uint16_t> values;
  if (magic != "P5") return values;
  // After the maximum the stream stands on the one white-space byte that ends the header, so the
  // samples start one further on. They are big-endian: bytes 12 34 make 0x1234, and the casts to
  // uint8_t keep a byte over 127 from turning negative.
  const size_t start = static_cast<size_t>(header.tellg()) + 1;
  for (size_t at = start; at + 1 < pgm.size(); at += 2) {
    values.push_back(static_cast<uint16_t>(static_cast<uint8_t>(pgm[at]) << 8 | static_cast<uint8_t>(pgm[at + 1])));
  }
  return values;
}

std::set<std::string> ValidationWarnings(const fs::path& file) {
  const auto run = kelvo::test::RunProgram("/usr/bin/exiftool", {"-validate", "-warning", "-a", file.string()});
  std::set<std::string> warnings;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    // Keeps the text after the colon and the space. The set merges repeated warnings, so callers
    // compare kinds and not counts.
    if (line.rfind("Warning", 0) == 0) warnings.insert(line.substr(line.find(':') + 2));
  }
  return warnings;
}

TEST(DngWriter, MosaicsReadBackUnchangedInLibRawAndDcraw) {
  uint32_t seed = 12345;
  auto noise = [&seed](int, int) {
    // The product wraps modulo 2^32, and the top 14 bits give values up to 16383, the white level
    // of the noise cases. The lambda holds seed by reference, so its copies in the table share one
    // sequence: the narrow odd frame goes on where the noise frame stopped.
    seed = seed * 1664525 + 1013904223;
    return static_cast<uint16_t>(seed >> 18);
  };
  auto ramp = [](int x, int y) { return static_cast<uint16_t>((x * 7 + y * 3) % 4096); };
  // 300 x 270 takes four tiles, two of them cut by the frame; a frame narrower than a tile is
  // one strip, coded as one component when its width is odd.
  const struct {
    const char* name;
    int width;
    int height;
    uint32_t white;
    std::function<uint16_t(int, int)> value;
  } cases[] = {
      {"flat", 300, 270, 4095, [](int, int) { return uint16_t{1000}; }},
      {"ramp", 300, 270, 4095, ramp},
      {"noise", 300, 270, 16383, noise},
      // Neighbours of one colour 32768 and 65535 apart: the widest differences there are.
      {"extremes", 300, 270, 65535,
       [](int x, int y) { return static_cast<uint16_t>((x / 2 + y) % 3 == 0 ? 0 : (x / 2) % 3 == 1 ? 32768 : 65535); }},
      {"narrow even", 96, 61, 4095, ramp},
      {"narrow odd", 91, 61, 16383, noise},
  };
  const fs::path folder = kelvo::test::MakeTempDir("dng");
  for (const auto& c : cases) {
    DngNegative negative = Mosaic(c.width, c.height, c.white, c.value);
    const fs::path file = WriteNegative(negative, folder / (std::string(c.name) + ".dng"));
    const int visible_width = c.width - 8;
    const int visible_height = c.height - 2;

    LibRaw raw;
    ASSERT_EQ(raw.open_file(file.c_str()), LIBRAW_SUCCESS) << c.name;
    ASSERT_EQ(raw.unpack(), LIBRAW_SUCCESS) << c.name;
    const libraw_image_sizes_t& s = raw.imgdata.sizes;
    ASSERT_EQ(s.raw_width, c.width) << c.name;
    ASSERT_EQ(s.raw_height, c.height) << c.name;
    EXPECT_EQ(s.top_margin, 2);
    EXPECT_EQ(s.left_margin, 4);
    EXPECT_EQ(s.width, visible_width);
    EXPECT_EQ(s.height, visible_height);
    EXPECT_EQ(raw.imgdata.color.maximum, c.white);
    EXPECT_EQ(std::string(raw.imgdata.idata.cdesc, 3), "RGB");
    // COLOR counts from the visible corner: 0 is red and 2 is blue, the two ends of the pattern's
    // diagonal.
    EXPECT_EQ(raw.COLOR(0, 0), 0);
    EXPECT_EQ(raw.COLOR(1, 1), 2);
    int differing = 0;
    for (int y = 0; y < c.height; ++y) {
      // raw_pitch is in bytes, so half of it moves a uint16_t pointer by one row. The whole frame
      // is compared, margins included.
      const uint16_t* row = raw.imgdata.rawdata.raw_image + static_cast<size_t>(y) * s.raw_pitch / 2;
      for (int x = 0; x < c.width; ++x) differing += row[x] != negative.data[static_cast<size_t>(y) * c.width + x];
    }
    EXPECT_EQ(differing, 0) << c.name;

    int width = 0;
    int height = 0;
    const std::vector<uint16_t> theirs = DcrawRawValues(file, width, height);
    ASSERT_EQ(width, visible_width) << c.name;
    ASSERT_EQ(height, visible_height) << c.name;
    ASSERT_EQ(theirs.size(), static_cast<size_t>(width) * height) << c.name;
    differing = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // dcraw gives the visible area alone, so its sample (0, 0) is frame sample (4, 2), index
        // 604 in a frame 300 wide.
        differing +=
            theirs[static_cast<size_t>(y) * width + x] != negative.data[static_cast<size_t>(y + 2) * c.width + x + 4];
      }
    }
    EXPECT_EQ(differing, 0) << c.name;
  }
}

TEST(DngWriter, LevelsColourAndLayoutAreWhatExiftoolAndLibRawRead) {
  const fs::path folder = kelvo::test::MakeTempDir("dng");
  DngNegative negative = Mosaic(300, 270, 4095, [](int x, int) { return static_cast<uint16_t>(x); });
  negative.orientation = 6;
  const fs::path file = WriteNegative(negative, folder / "tags.dng");
  EXPECT_TRUE(ValidationWarnings(file).empty()) << *ValidationWarnings(file).begin();
  // The # asks exiftool for the number instead of its text, so the orientation reads 6. The labels
  // below repeat the padding of exiftool's columns.
  const std::string tags = Tool("exiftool", {"-s", "-a", "-DNGVersion", "-CFAPattern2", "-BlackLevel", "-WhiteLevel",
                                             "-ActiveArea", "-DefaultCropSize", "-AsShotNeutral", "-Orientation#",
                                             "-UniqueCameraModel", "-SubIFD:Compression#", file.string()});
  EXPECT_EQ(Field(tags, "DNGVersion                      :"), "1.4.0.0");
  EXPECT_EQ(Field(tags, "CFAPattern2                     :"), "0 1 1 2");
  EXPECT_EQ(Field(tags, "BlackLevel                      :"), "256 257 258 259");
  EXPECT_EQ(Field(tags, "WhiteLevel                      :"), "4095");
  EXPECT_EQ(Field(tags, "ActiveArea                      :"), "2 4 270 296");
  EXPECT_EQ(Field(tags, "DefaultCropSize                 :"), "292 268");
  EXPECT_EQ(Field(tags, "AsShotNeutral                   :"), "0.5 1 0.625");
  EXPECT_EQ(Field(tags, "Orientation                     :"), "6");
  EXPECT_EQ(Field(tags, "UniqueCameraModel               :"), "Kelvo Test Mosaic");
  EXPECT_EQ(Field(tags, "Compression                     :"), "7");

  LibRaw raw;
  ASSERT_EQ(raw.open_file(file.c_str()), LIBRAW_SUCCESS);
  EXPECT_EQ(raw.imgdata.sizes.flip, 6);
  ASSERT_EQ(raw.unpack(), LIBRAW_SUCCESS);
  // LibRaw keeps the common part of the pattern apart from what each position adds.
  const libraw_colordata_t& colour = raw.imgdata.color;
  // The multipliers are the reciprocals of the neutral: relative to green, 1 / 0.5 is 2 for red
  // and 1 / 0.625 is 1.6 for blue.
  EXPECT_NEAR(colour.cam_mul[0] / colour.cam_mul[1], 2.0, 1e-4);
  EXPECT_NEAR(colour.cam_mul[2] / colour.cam_mul[1], 1.6, 1e-4);
}

TEST(DngWriter, LinearRawReadsBackUnchangedInLibRaw) {
  const fs::path folder = kelvo::test::MakeTempDir("dng");
  // Mosaic supplies the areas, the matrix and the white balance; its data of one sample a pixel
  // are replaced below. Three samples a pixel need no filter pattern, and the black levels number
  // rows by columns by samples: 1 * 1 * 3 here, 2 * 2 * 1 for a mosaic.
  DngNegative negative = Mosaic(300, 40, 16383, [](int, int) { return uint16_t{0}; });
  negative.samples = 3;
  negative.cfaPattern.clear();
  negative.data.clear();
  for (int i = 0; i < 300 * 40 * 3; ++i) negative.data.push_back(static_cast<uint16_t>((i * 2654435761u) >> 18));
  negative.blackRows = negative.blackColumns = 1;
  negative.black = {256, 256, 256};
  const fs::path file = WriteNegative(negative, folder / "linear.dng");
  EXPECT_TRUE(ValidationWarnings(file).empty());
  LibRaw raw;
  ASSERT_EQ(raw.open_file(file.c_str()), LIBRAW_SUCCESS);
  ASSERT_EQ(raw.unpack(), LIBRAW_SUCCESS);
  EXPECT_EQ(raw.imgdata.idata.filters, 0u);
  const libraw_rawdata_t& data = raw.imgdata.rawdata;
  // LibRaw may unpack to three or four channels a pixel. The step between pixels follows the one
  // found, and a fourth channel is not compared.
  const int channels = data.color3_image ? 3 : 4;
  const auto* base = reinterpret_cast<const uint8_t*>(data.color3_image ? static_cast<const void*>(data.color3_image)
                                                                        : static_cast<const void*>(data.color4_image));
  ASSERT_NE(base, nullptr);
  int differing = 0;
  for (int y = 0; y < 40; ++y) {
    const auto* row = reinterpret_cast<const uint16_t*>(base + static_cast<size_t>(y) * raw.imgdata.sizes.raw_pitch);
    for (int x = 0; x < 300; ++x) {
      const uint16_t* mine = &negative.data[(static_cast<size_t>(y) * 300 + x) * 3];
      for (int c = 0; c < 3; ++c) differing += row[x * channels + c] != mine[c];
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(DngWriter, RefusesInconsistentNegatives) {
  const fs::path folder = kelvo::test::MakeTempDir("dng");
  const struct {
    const char* name;
    std::function<void(DngNegative&)> spoil;
  } cases[] = {
      {"short data", [](DngNegative& n) { n.data.pop_back(); }},
      {"pattern colour", [](DngNegative& n) { n.cfaPattern[0] = 3; }},
      {"black count", [](DngNegative& n) { n.black.pop_back(); }},
      {"active area outside", [](DngNegative& n) { n.activeArea[2] = 271; }},
      {"no preview", [](DngNegative& n) { n.preview = 0; }},
  };
  for (const auto& c : cases) {
    Preview preview;
    DngNegative negative = Mosaic(300, 270, 4095, [](int, int) { return uint16_t{1}; });
    negative.preview = preview.image.Get();
    // The spoiling comes after the preview is set, as one case takes the preview away. Each case
    // puts one defect into a valid negative: 80999 samples for 81000, a colour over 2, three black
    // levels for four, a bottom edge of 271 in 270 rows, or no preview.
    c.spoil(negative);
    tagSTREAMCB stream{};
    ASSERT_TRUE(KimOpenFileStream((folder / "bad.dng").wstring().c_str(), L"wb", 0, &stream, 0));
    EXPECT_EQ(DngWrite(&stream, negative), kKbaBadArgument) << c.name;
    KimCloseFileStream(&stream, 0);
  }
}

using RawToDng = RawTest;

TEST_F(RawToDng, CameraDngKeepsItsRawValuesLevelsAndMetadata) {
  KELVO_NEED_CORPORA();
  const fs::path folder = kelvo::test::MakeTempDir("convert");
  const fs::path out = folder / "chart.dng";
  ASSERT_TRUE(KimConvertRawToDNG(FullSample().wstring().c_str(), out.wstring().c_str(), 1, 0, 1))
      << KbaGetLastError();
  // dcraw's raw values of the active area hash as the sample's README gives for the source.
  const fs::path pgm = folder / "chart.pgm";
  kelvo::test::WriteFileBytes(pgm, Tool("dcraw", {"-D", "-4", "-c", out.string()}));
  // The hash covers the whole PGM, header included, so a changed size fails as well as a changed
  // sample. sha256sum prints 64 hexadecimal digits before the file name.
  EXPECT_EQ(Tool("sha256sum", {pgm.string()}).substr(0, 64), kChartRawSha256);

  // Only warnings that the source itself draws.
  const std::set<std::string> source_warnings = ValidationWarnings(FullSample());
  // The converted file may draw fewer warnings than its source, but no new kind.
  for (const std::string& warning : ValidationWarnings(out)) {
    EXPECT_EQ(source_warnings.count(warning), 1u) << warning;
  }
  const std::vector<std::string> names = {"-s", "-Make", "-Model", "-ExposureProgram", "-ExifVersion", "-BlackLevel",
                                          "-WhiteLevel"};
  auto with = [&names](const fs::path& file) {
    std::vector<std::string> args = names;
    args.push_back(file.string());
    return args;
  };
  EXPECT_EQ(Tool("exiftool", with(out)), Tool("exiftool", with(FullSample())));

  // Developed by LibRaw's own program with the camera's white balance, both give one picture
  // but for a few samples where the rounding of the rational values tips the demosaicing.
  const fs::path source = folder / "source.dng";
  // dcraw_emu writes its picture beside the input, with .ppm added to the name, so the sample is
  // copied first and nothing is written into the corpora.
  fs::copy_file(FullSample(), source);
  for (const fs::path& file : {source, out}) Tool("dcraw_emu", {"-w", "-o", "1", file.string()});
  const std::string mine = kelvo::test::ReadFileBytes(out.string() + ".ppm");
  const std::string theirs = kelvo::test::ReadFileBytes(source.string() + ".ppm");
  ASSERT_EQ(mine.size(), theirs.size());
  // Differences of 1 are not counted; larger ones may touch one byte in 10000.
  size_t differing = 0;
  for (size_t i = 0; i < mine.size(); ++i) {
    differing += std::abs(static_cast<uint8_t>(mine[i]) - static_cast<uint8_t>(theirs[i])) > 1;
  }
  EXPECT_LE(differing, mine.size() / 10000);
}

TEST_F(RawToDng, ConvertedFileOpensAsDngWithItsPreview) {
  KELVO_NEED_CORPORA();
  const fs::path folder = kelvo::test::MakeTempDir("convert");
  const fs::path out = folder / "chart.dng";
  ASSERT_TRUE(KimConvertRawToDNG(FullSample().wstring().c_str(), out.wstring().c_str(), 0, 0, 0));
  EXPECT_EQ(KimRecognizeRawInTiff(out.wstring().c_str()), kKimFormatDNG);
  Loaded loaded;
  // The context has to give the size of the full picture, while the image it holds is the preview,
  // 256 wide.
  LoadFile(&KimLoadDNGFromStream, out, KIMLOAD_PREVIEW | KIMLOAD_SIZE, loaded, 160);
  ASSERT_EQ(loaded.code, kKbaOk);
  EXPECT_EQ(loaded.context.width, 1734);
  EXPECT_EQ(loaded.context.height, 1156);
  ASSERT_NE(loaded.context.image, HIMAGE{0});
  EXPECT_EQ(KIMWidth(loaded.context.image), 256);
}

TEST_F(RawToDng, EveryOrientationComesBackFromTheDevelopInterface) {
  const fs::path folder = kelvo::test::MakeTempDir("orientation");
  // Checks the orientation reported for each of the eight values; whether pixels turn is left to
  // the tests below.
  for (int orientation = 1; orientation <= 8; ++orientation) {
    DngNegative negative = Mosaic(300, 270, 4095, [](int x, int y) { return static_cast<uint16_t>(x + y); });
    negative.orientation = orientation;
    const fs::path file = WriteNegative(negative, folder / (std::to_string(orientation) + ".dng"));
    KimDNGSDKDecoder* decoder = KimDNGSDKBeginDecode(file.wstring().c_str());
    ASSERT_NE(decoder, nullptr) << orientation;
    int out = 0;
    HIMAGE image = 0;
    EXPECT_TRUE(KimDNGSDKGetImage(decoder, nullptr, 3, nullptr, nullptr, 4, &out, &image, nullptr, 1, 0));
    EXPECT_EQ(out, orientation);
    KIMDeleteImage(image);
    KimDNGSDKEndDecode(decoder);
  }
}

// The same sensor data stored under another orientation develops to the upright picture's
// pixels, turned: x and y of the orientation-1 render for each displayed pixel.
TEST_F(RawToDng, RendersComeTurnedAsTheirOrientationShowsThem) {
  const fs::path folder = kelvo::test::MakeTempDir("turned");
  // Develops one scene stored under the given orientation. Its slopes of 7 across and 13 down
  // differ, so a turned or mirrored picture does not pass for the upright one.
  auto render = [&](int orientation) {
    DngNegative negative = Mosaic(300, 270, 4095, [](int x, int y) { return static_cast<uint16_t>((x * 7 + y * 13) % 4000); });
    negative.orientation = orientation;
    const fs::path file = WriteNegative(negative, folder / (std::to_string(orientation) + ".dng"));
    KimDNGSDKDecoder* decoder = KimDNGSDKBeginDecode(file.wstring().c_str());
    EXPECT_NE(decoder, nullptr);
    HIMAGE image = 0;
    EXPECT_TRUE(KimDNGSDKGetImage(decoder, nullptr, 3, nullptr, nullptr, 2, nullptr, &image, nullptr, 1, 0));
    // The decoder ends before the image is read, so the image must not depend on it.
    KimDNGSDKEndDecode(decoder);
    return KimImageRef(image);
  };
  auto pixel = [](HIMAGE image, int x, int y) {
    // The rows are stored bottom up, so y, counted from the top, is turned round. A pixel takes 6
    // bytes, three 16-bit samples.
    const BYTE* row = KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image);
    return std::string(reinterpret_cast<const char*>(row + 6 * x), 6);
  };
  const KimImageRef upright = render(1);
  ASSERT_TRUE(upright);
  const int w = KIMWidth(upright.Get()), h = KIMHeight(upright.Get());
  // source gives the upright pixel behind a displayed one. Under orientation 6 the top left corner
  // shows (0, h - 1), the upright bottom left, a quarter turn clockwise; under 8 it shows (w - 1,
  // 0), the top right, a quarter turn anticlockwise. Both swap width and height.
  const struct {
    int orientation;
    bool swapped;
    std::function<std::pair<int, int>(int, int)> source;
  } cases[] = {
      {3, false, [&](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; }},
      {6, true, [&](int x, int y) { return std::pair{y, h - 1 - x}; }},
      {8, true, [&](int x, int y) { return std::pair{w - 1 - y, x}; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    const KimImageRef turned = render(c.orientation);
    ASSERT_TRUE(turned);
    ASSERT_EQ(KIMWidth(turned.Get()), c.swapped ? h : w);
    ASSERT_EQ(KIMHeight(turned.Get()), c.swapped ? w : h);
    for (int y = 0; y < KIMHeight(turned.Get()); y += 7) {
      for (int x = 0; x < KIMWidth(turned.Get()); x += 5) {
        const auto [sx, sy] = c.source(x, y);
        // The match is exact, so turning may move pixels but not resample them. The steps of 5 and
        // 7 keep the number of comparisons low.
        ASSERT_EQ(pixel(turned.Get(), x, y), pixel(upright.Get(), sx, sy)) << x << "," << y;
      }
    }
  }
}

// The orientation parameter is a transform operation done after the photo's own orientation:
// an upright photo turned a quarter clockwise, anticlockwise or half way develops as the same
// photo stored with orientation 6, 8 or 3 does, and reports that orientation.
TEST_F(RawToDng, TheOrientationParameterTurnsAsItsOperationSays) {
  const fs::path folder = kelvo::test::MakeTempDir("operation");
  auto render = [&](int orientation, int operation, int* shown) {
    DngNegative negative = Mosaic(300, 270, 4095, [](int x, int y) { return static_cast<uint16_t>((x * 7 + y * 13) % 4000); });
    negative.orientation = orientation;
    const fs::path file = WriteNegative(negative, folder / (std::to_string(orientation) + ".dng"));
    KimDNGSDKDecoder* decoder = KimDNGSDKBeginDecode(file.wstring().c_str());
    EXPECT_NE(decoder, nullptr);
    // The operation is set before the develop that is to use it. shown receives the orientation
    // with the operation counted in: operation 3 on a photo of orientation 1 reports 6.
    EXPECT_TRUE(KimDNGSDKSetParamValue(decoder, KIM_DNG_PARAM_ORIENTATION, operation));
    HIMAGE image = 0;
    EXPECT_TRUE(KimDNGSDKGetImage(decoder, nullptr, 3, nullptr, nullptr, 2, shown, &image, nullptr, 1, 0));
    KimDNGSDKEndDecode(decoder);
    return KimImageRef(image);
  };
  const struct {
    int operation;
    int orientation;
  } cases[] = {{0, 1}, {3, 6}, {5, 8}, {4, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    int shown = 0, stored = 0;
    const KimImageRef operated = render(1, c.operation, &shown);
    // For the first pair both calls write 1.dng, which works because the first render has ended
    // its decoder before the second rewrites the file.
    const KimImageRef oriented = render(c.orientation, 0, &stored);
    ASSERT_TRUE(operated && oriented);
    EXPECT_EQ(shown, c.orientation);
    EXPECT_EQ(stored, c.orientation);
    ASSERT_EQ(KIMWidth(operated.Get()), KIMWidth(oriented.Get()));
    ASSERT_EQ(KIMHeight(operated.Get()), KIMHeight(oriented.Get()));
    // The comparison runs over whole rows, so any bytes that pad them have to agree too.
    const size_t bytes = static_cast<size_t>(KIMGetScanBytes(operated.Get())) * KIMHeight(operated.Get());
    EXPECT_EQ(std::memcmp(KIMGetBits(operated.Get()), KIMGetBits(oriented.Get()), bytes), 0);
  }
}

TEST_F(RawToDng, FailuresLeaveTheTargetAlone) {
  KELVO_NEED_CORPORA();
  const fs::path folder = kelvo::test::MakeTempDir("convert");
  const fs::path target = folder / "kept.dng";
  // The target exists beforehand with content that is not a DNG, so a failed conversion that
  // truncates, deletes or replaces it shows.
  kelvo::test::WriteFileBytes(target, "earlier");
  const struct {
    fs::path source;
    int32_t error;
  } cases[] = {{folder / "missing.nef", kKbaCannotOpen},
               {Sample("PNG.png"), kKbaWrongFormat},
               {Sample("Nikon.nef"), kKbaNoImageData}};  // a header without its sensor data
  for (const auto& c : cases) {
    // The sources fail for different reasons: one cannot be opened, one is not a raw photo, one
    // has no sensor data. The target is read after each, so a loss is pinned to its case.
    EXPECT_FALSE(KimConvertRawToDNG(c.source.wstring().c_str(), target.wstring().c_str(), 1, 0, 1)) << c.source;
    EXPECT_EQ(KbaGetLastError(), c.error) << c.source;
    EXPECT_EQ(kelvo::test::ReadFileBytes(target), "earlier") << c.source;
  }
  // A null source is refused as a bad argument, not reported as a file that cannot be opened.
  EXPECT_FALSE(KimConvertRawToDNG(nullptr, target.wstring().c_str(), 0, 0, 0));
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
}

}  // namespace
