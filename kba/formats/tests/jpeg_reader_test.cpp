// SPDX-License-Identifier: GPL-3.0-or-later
#include <turbojpeg.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/icm/lcms_profiles.h"

#include "kba/formats/jpeg_codec.h"
#include "kba/formats/tests/jpeg_test_support.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/kim/image_object.h"
#include "kba/kim_metadata.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/runtime/last_error.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

using jpeg_test::Cjpeg;
using jpeg_test::Djpeg;
using jpeg_test::ImagePixels;
using jpeg_test::JpegLoad;
using jpeg_test::kFullLoad;
using jpeg_test::PhotoPicture;
using jpeg_test::Psnr;
using jpeg_test::RawImage;
using jpeg_test::Segment;
using jpeg_test::WithSegments;

// In 16 x 16 MCUs, 203 is 12 whole units and 11 columns, and 157 is 9 units and 13 rows. In 8 x 8
// blocks there are 3 columns and 5 rows left over, so partial edge blocks are decoded whatever the
// sampling.
constexpr int kWidth = 203;  // not a whole number of MCUs either way
constexpr int kHeight = 157;
// In decibels. For 8-bit samples, 50 dB is a mean squared error of about 0.65, which leaves room
// for rounding differences between decoders but not for a wrong colour conversion or a shifted
// row.
constexpr double kMinPsnr = 50;

class JpegReaderTest : public StartedLibrary {
 protected:
  // GoogleTest builds a new fixture object for each test, so this initializer runs again before
  // every test body.
  std::filesystem::path folder_ = kelvo::test::MakeTempDir("jpeg");

  // The options are cjpeg switches. A one-component picture is used together with -grayscale, so
  // that the file and the picture it is made from agree on the number of channels.
  std::string Encode(const std::vector<std::string>& options, int width = kWidth, int height = kHeight,
                     int components = 3) {
    return Cjpeg(folder_, PhotoPicture(width, height, components), options);
  }
};

// ---- Pixels against the reference decoder ----------------------------------------------------

struct ReferenceCase {
  const char* name;
  std::vector<std::string> options;
  int components;       // of the test picture: 1 grey, 3 colour
  int wantedWidth;      // 0: full size; else a preview of this wanted size
  int wantedHeight;
  // For a preview this follows from the ratio of file size to wanted size: 203 / 90 and 157 / 70
  // are both about 2.2, which gives 2.
  int denominator;      // of the scale the preview must use
};

class JpegReferenceTest : public JpegReaderTest, public ::testing::WithParamInterface<ReferenceCase> {};

// The same file goes through the reader and through djpeg, and the two pictures are compared. The
// denominator goes to djpeg alone; the reader has to arrive at the same scale from the wanted
// size, otherwise the two pictures differ in size.
TEST_P(JpegReferenceTest, DecodesLikeTheReferenceDecoderAtTheSameScale) {
  const ReferenceCase& c = GetParam();
  const std::string jpeg = Encode(c.options, kWidth, kHeight, c.components);
  // A wanted width of 0 marks a full-size case, so the preview flag is left out and the zeros
  // passed as wanted size are not meant as a request.
  const uint32_t flags = c.wantedWidth ? kFullLoad | KIMLOAD_PREVIEW : kFullLoad;
  JpegLoad load(jpeg, flags, c.wantedWidth, c.wantedHeight);
  ASSERT_EQ(load.code, kKbaOk);
  ASSERT_NE(load.context.image, 0);
  EXPECT_EQ(KIMbpp(load.context.image), c.components == 1 ? 8 : 24);
  const RawImage reference = Djpeg(folder_, jpeg, c.denominator);
  EXPECT_GE(Psnr(ImagePixels(load.context.image), reference), kMinPsnr);
  // Taken from the options and not from a field of the case, so restart and preview cases that
  // also pass -progressive are checked without extra data.
  const bool progressive = std::find(c.options.begin(), c.options.end(), "-progressive") != c.options.end();
  EXPECT_EQ((load.context.formatFlags & KIM_FORMATFLAG_PROGRESSIVE_JPEG) != 0, progressive);
  // Holds for previews too: the context keeps the width of the file, while the image has the
  // reduced one.
  EXPECT_EQ(load.context.width, kWidth);
  EXPECT_EQ(KbaGetLastError(), kKbaOk);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits. The preview cases cover each scale: 203 / 40 is about 5 and gives a quarter, 203 / 20 is
// about 10 and gives an eighth, and 203 / 150 is below 2 and gives no reduction.
INSTANTIATE_TEST_SUITE_P(
    Variants, JpegReferenceTest,
    ::testing::Values(ReferenceCase{"Baseline420", {"-quality", "90"}, 3, 0, 0, 1},
                      ReferenceCase{"Progressive", {"-progressive"}, 3, 0, 0, 1},
                      ReferenceCase{"Grey", {"-grayscale"}, 1, 0, 0, 1},
                      ReferenceCase{"Sampling444", {"-sample", "1x1"}, 3, 0, 0, 1},
                      ReferenceCase{"Sampling422", {"-sample", "2x1"}, 3, 0, 0, 1},
                      ReferenceCase{"Sampling440", {"-sample", "1x2"}, 3, 0, 0, 1},
                      ReferenceCase{"RestartEveryRow", {"-restart", "1"}, 3, 0, 0, 1},
                      ReferenceCase{"RestartEveryBlock", {"-restart", "1B", "-progressive"}, 3, 0, 0, 1},
                      ReferenceCase{"RgbColourSpace", {"-rgb"}, 3, 0, 0, 1},
                      ReferenceCase{"Arithmetic", {"-arithmetic"}, 3, 0, 0, 1},
                      ReferenceCase{"PreviewHalf", {}, 3, 90, 70, 2},
                      ReferenceCase{"PreviewQuarter", {"-progressive"}, 3, 40, 30, 4},
                      ReferenceCase{"PreviewEighthGrey", {"-grayscale"}, 1, 20, 15, 8},
                      ReferenceCase{"PreviewNotReduced", {}, 3, 150, 150, 1}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) { return std::string(info.param.name); });

// ---- Four-channel files ----------------------------------------------------------------------

// Encodes CMYK samples as a four-channel file without the colour transform.
std::string EncodeCmyk(const RawImage& cmyk) {
  MemoryStream stream;
  KimJpegCompressor encoder;
  EXPECT_EQ(encoder.Create(), kKbaOk);
  jpeg_compress_struct& info = encoder.info();
  // The libjpeg calls run inside the guard so that a failure comes back as a code, which is
  // checked after the lambda.
  const int32_t code = KimJpegGuarded(encoder.errors(), [&] {
    KimJpegStreamDestination(&info, stream.stream());
    info.image_width = static_cast<JDIMENSION>(cmyk.width);
    info.image_height = static_cast<JDIMENSION>(cmyk.height);
    info.input_components = 4;
    // Must be set before jpeg_set_defaults, which chooses the colour space of the file from it.
    // For JCS_CMYK it keeps CMYK, so no YCCK transform is applied.
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
      // Rows are packed without padding at 4 bytes a pixel: with a width of 203 a row is 812 bytes
      // and row 2 starts at byte 1624. The cast drops const because libjpeg declares its input
      // rows as writable, though it does not change them.
      auto* row = reinterpret_cast<JSAMPROW>(const_cast<char*>(cmyk.pixels.data()) +
                                              static_cast<size_t>(info.next_scanline) * cmyk.width * 4);
      // This call advances next_scanline, which is what ends the loop.
      jpeg_write_scanlines(&info, &row, 1);
    }
    // Writes out the remaining data and the end marker, so the stream's bytes are complete only
    // after this.
    jpeg_finish_compress(&info);
  });
  EXPECT_EQ(code, kKbaOk);
  return stream.bytes();
}

// The file's CMYK samples as the library decodes them, made red, green, blue by the reader's
// rule: each channel max(0, colour + black - 255).
RawImage ExpectedFromCmyk(const std::string& jpeg) {
  tjhandle handle = tjInitDecompress();
  int width = 0, height = 0, sampling = 0, space = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(jpeg.data()));
  EXPECT_EQ(tjDecompressHeader3(handle, bytes, jpeg.size(), &width, &height, &sampling, &space), 0);
  std::vector<unsigned char> cmyk(static_cast<size_t>(width) * height * 4);
  // A pitch of 0 means tightly packed rows, which matches the size of the buffer and the plain
  // indexing below.
  EXPECT_EQ(tjDecompress2(handle, bytes, jpeg.size(), cmyk.data(), width, 0, height, TJPF_CMYK, 0), 0);
  tjDestroy(handle);
  RawImage rgb{width, height, 3, std::string(static_cast<size_t>(width) * height * 3, '\0')};
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    // Samples are inverted, 255 meaning no ink. Colour 200 with black 100 gives 45; colour 100
    // with black 100 gives -55 and becomes 0. The sum is made in int, so it cannot wrap before the
    // clamp.
    for (int c = 0; c < 3; ++c) rgb.pixels[3 * i + c] = static_cast<char>(std::max(0, cmyk[4 * i + c] + cmyk[4 * i + 3] - 255));
  }
  return rgb;
}

// Two four-channel files from different encoders go through the same checks. The expected pixels
// are computed from each file as decoded and not from the source picture, so compression loss does
// not count against the reader.
TEST_F(JpegReaderTest, CmykAndYcckFilesLoadAsRgbByTheInvertedInkRule) {
  const std::string cmyk = EncodeCmyk(PhotoPicture(kWidth, kHeight, 4));
  kelvo::test::WriteFileBytes(folder_ / "picture.ppm", jpeg_test::PnmFile(PhotoPicture(kWidth, kHeight)));
  jpeg_test::RunTool("convert", {(folder_ / "picture.ppm").string(), "-colorspace", "CMYK",
                                 (folder_ / "ycck.jpg").string()});
  const std::string ycck = kelvo::test::ReadFileBytes(folder_ / "ycck.jpg");
  for (const std::string* jpeg : {&cmyk, &ycck}) {
    JpegLoad load(*jpeg);
    ASSERT_EQ(load.code, kKbaOk);
    // The context describes the file, four channels of 8 bits, while the image made from it has 24
    // bits per pixel.
    EXPECT_EQ(load.context.bitsPerPixel, 32);
    EXPECT_EQ(load.context.colourKind, KIM_COLOUR_CMYK);
    EXPECT_EQ(KIMbpp(load.context.image), 24);
    EXPECT_GE(Psnr(ImagePixels(load.context.image), ExpectedFromCmyk(*jpeg)), kMinPsnr);
  }
}

// ---- Format report, information-only mode and previews ---------------------------------------

TEST_F(JpegReaderTest, InformationModeReadsOnlyTheHeaderAndPutsTheStreamBack) {
  const std::string jpeg = Encode({"-sample", "2x2"});
  // Up to the start of the scan and a few bytes of it: the pixel data are not needed.
  const std::string header = jpeg.substr(0, jpeg.find("\xFF\xDA") + 20);
  JpegLoad load(header, KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT);
  ASSERT_EQ(load.code, kKbaOk);
  EXPECT_EQ(load.context.image, 0);
  // Position 0 is where the load began, so the caller can read the same stream again with other
  // flags.
  EXPECT_EQ(load.endPosition, 0);
  EXPECT_EQ(load.context.formatId, kKimFormatJPEG);
  EXPECT_EQ(load.context.compression, KIM_COMPRESSION_JPEG);
  EXPECT_EQ(load.context.colourKind, KIM_COLOUR_YCBCR);
  EXPECT_EQ(load.context.subsampling, 3);
  EXPECT_EQ(load.context.width, kWidth);
  EXPECT_EQ(load.context.height, kHeight);
  EXPECT_EQ(load.context.bitsPerPixel, 24);
  EXPECT_EQ(load.context.frameCount, 1);
  EXPECT_EQ(load.context.infoBits & 1, 0u);  // 203 x 157 is not a whole number of 16 x 16 blocks
}

// Bit 0 of infoBits is set when both sides are whole numbers of blocks: 64 x 48 is 8 x 6 blocks of
// 8 x 8. The subsampling codes checked in this file are 0 for grey, 1 for 2x1 and 3 for 2x2.
TEST_F(JpegReaderTest, ReportsWholeBlocksGreyAndSubsamplingBits) {
  const std::string grey = Encode({"-grayscale"}, 64, 48, 1);
  JpegLoad load(grey, KIMLOAD_FORMAT_INFO | KIMLOAD_SIZE);
  EXPECT_EQ(load.context.colourKind, KIM_COLOUR_GREY_BLACK_ZERO);
  EXPECT_EQ(load.context.bitsPerPixel, 8);
  EXPECT_EQ(load.context.subsampling, 0);
  EXPECT_EQ(load.context.infoBits & 1, 1u);
  JpegLoad wide(Encode({"-sample", "2x1"}), KIMLOAD_FORMAT_INFO);
  EXPECT_EQ(wide.context.subsampling, 1);
  JpegLoad rgb(Encode({"-rgb"}), KIMLOAD_FORMAT_INFO);
  EXPECT_EQ(rgb.context.colourKind, KIM_COLOUR_RGB);
}

struct ScaleCase {
  int width, height, wantedWidth, wantedHeight, outWidth, outHeight;
};

TEST_F(JpegReaderTest, PreviewsUseScaledDecodingByTheRatioToTheWantedSize) {
  // The scale is the largest of 1, 2, 4 and 8 that does not exceed the ratio, and odd results
  // round up: 1500 / 8 is 187.5 and gives 188 rows.
  const ScaleCase cases[] = {
      {1000, 1000, 200, 200, 250, 250},  // ratio 5: a quarter
      {2000, 1500, 160, 160, 250, 188},  // ratio above 8: an eighth
      {1000, 1000, 400, 400, 500, 500},  // ratio 2.5: a half
      {1000, 1000, 0, 0, 125, 125},      // a wanted size of 0 counts as 1
  };
  for (const ScaleCase& c : cases) {
    const std::string jpeg = Encode({"-quality", "80"}, c.width, c.height);
    JpegLoad load(jpeg, kFullLoad | KIMLOAD_PREVIEW, c.wantedWidth, c.wantedHeight);
    ASSERT_EQ(load.code, kKbaOk);
    EXPECT_EQ(KIMWidth(load.context.image), c.outWidth);
    EXPECT_EQ(KIMHeight(load.context.image), c.outHeight);
    EXPECT_EQ(load.context.width, c.width);  // the reported size stays the file's
  }
}

// The unit is the byte stored in the JFIF header: 0 for a bare aspect ratio, 1 for dots per inch,
// 2 for dots per centimetre.
struct DensityCase {
  uint8_t unit;
  uint16_t x, y;
  double expectedX, expectedY;
};

TEST_F(JpegReaderTest, ReportsTheJfifDensityAndNoResolutionForAnAspectRatioOfOne) {
  std::string jpeg = Encode({});
  // The fixed offsets below depend on the JFIF segment coming first. The start marker, segment
  // marker and length take 6 bytes, then come the 5-byte identifier and 2 version bytes, which
  // puts the unit at 13 and the densities at 14 and 16.
  ASSERT_EQ(jpeg.substr(6, 4), "JFIF");
  const DensityCase cases[] = {{0, 1, 1, 0, 0}, {1, 300, 240, 300, 240}, {2, 118, 118, 118, 118}};
  for (const DensityCase& c : cases) {
    jpeg[13] = static_cast<char>(c.unit);
    // Densities are stored high byte first: 300 is 0x012C and becomes 01 2C. The second case uses
    // 300 and 240 so that swapped axes would show.
    jpeg[14] = static_cast<char>(c.x >> 8);
    jpeg[15] = static_cast<char>(c.x);
    jpeg[16] = static_cast<char>(c.y >> 8);
    jpeg[17] = static_cast<char>(c.y);
    JpegLoad load(jpeg, KIMLOAD_SIZE);
    EXPECT_EQ(load.context.resolutionUnit, c.unit);
    EXPECT_EQ(load.context.xResolution, c.expectedX);
    EXPECT_EQ(load.context.yResolution, c.expectedY);
  }
}

// ---- Damaged files ---------------------------------------------------------------------------

// The file with its frame header's height and width replaced.
std::string WithFrameSize(std::string jpeg, uint16_t width, uint16_t height) {
  // 0xFFC0 is the baseline frame marker; progressive files use another, so the input must be a
  // baseline file. After the marker come 2 length bytes and 1 precision byte, then the height at 5
  // and the width at 7. A size of 60000 is stored as EA 60.
  const size_t frame = jpeg.find("\xFF\xC0");
  jpeg[frame + 5] = static_cast<char>(height >> 8);
  jpeg[frame + 6] = static_cast<char>(height);
  jpeg[frame + 7] = static_cast<char>(width >> 8);
  jpeg[frame + 8] = static_cast<char>(width);
  return jpeg;
}

TEST_F(JpegReaderTest, DamagedFilesGiveTheirCodesWithoutImageAndPutTheStreamBack) {
  const std::string jpeg = Encode({});
  std::string bad_sampling = jpeg;
  // Byte 11 of the frame header holds the sampling factors of the first component, one in each
  // half. 0x55 asks for 5 x 5, while JPEG allows 1 to 4.
  bad_sampling[bad_sampling.find("\xFF\xC0") + 11] = '\x55';
  // The PNG bytes are given with an explicit length because they contain zeros, at which a plain
  // literal would end. The 60000 x 60000 case would need 10.8 billion bytes at 24 bits per pixel,
  // though the file holds data for 203 x 157.
  const struct {
    const char* name;
    std::string bytes;
    int32_t code;
  } cases[] = {
      {"empty", "", kKbaNoImageData},
      {"png", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16), kKbaWrongFormat},
      {"bmp", "BM" + std::string(60, '\0'), kKbaWrongFormat},
      {"header only", jpeg.substr(0, 120), kKbaNoImageData},
      {"zero width", WithFrameSize(jpeg, 0, kHeight), kKbaNoImageData},
      {"bad sampling factors", bad_sampling, kKbaNoImageData},
      {"declares 60000 x 60000 pixels", WithFrameSize(jpeg, 60000, 60000), kKbaNoImageData},
  };
  for (const auto& c : cases) {
    for (const uint32_t flags : {kFullLoad, KIMLOAD_FORMAT_INFO}) {
      // In information mode only the empty input and the two foreign formats are checked. The
      // damaged JPEG files are checked with a full load.
      if (flags == KIMLOAD_FORMAT_INFO && c.code != kKbaWrongFormat && !c.bytes.empty()) continue;
      JpegLoad load(c.bytes, flags);
      EXPECT_EQ(load.code, c.code) << c.name;
      EXPECT_EQ(load.context.image, 0) << c.name;
      EXPECT_EQ(load.endPosition, 0) << c.name;
      // The code left as the last error must match the returned one, for callers that look only
      // there.
      EXPECT_EQ(KbaGetLastError(), c.code) << c.name;
    }
  }
}

// Each call has one thing wrong: first valid flags with no stream, then a valid stream with no
// flags. The reader is called directly so that both can be set by hand.
TEST_F(JpegReaderTest, NullStreamOrNoFlagsIsABadArgument) {
  tagKimLoadContext context{};
  context.flags = kFullLoad;
  EXPECT_EQ(KimLoadJPEGFromStream(nullptr, &context, nullptr, nullptr), kKbaBadArgument);
  MemoryStream stream(Encode({}));
  context.flags = 0;
  EXPECT_EQ(KimLoadJPEGFromStream(stream.stream(), &context, nullptr, nullptr), kKbaBadArgument);
}

TEST_F(JpegReaderTest, TruncatedFileLoadsWithTheMissingRowsFilledGrey) {
  for (const auto& options : {std::vector<std::string>{}, std::vector<std::string>{"-progressive"}}) {
    const std::string jpeg = Encode(options);
    // Half of a baseline file holds roughly the upper part of the picture. Half of a progressive
    // file holds early scans that cover the whole area coarsely, so the grey check below applies
    // to baseline only.
    JpegLoad load(jpeg.substr(0, jpeg.size() / 2));
    ASSERT_EQ(load.code, kKbaOk);
    ASSERT_NE(load.context.image, 0);
    const RawImage pixels = ImagePixels(load.context.image);
    if (options.empty()) {
      // Baseline: the last rows have no data at all and come out mid-grey.
      const std::string last = pixels.pixels.substr(pixels.pixels.size() - 3);
      // The cast is needed because char may be signed, in which case a sample of 128 would read as
      // -128.
      for (char value : last) EXPECT_NEAR(static_cast<unsigned char>(value), 128, 2);
    }
  }
}

TEST_F(JpegReaderTest, GarbledScanDataStillLoads) {
  std::string jpeg = Encode({});
  // A fixed seed gives the same damage on each run. The multiplication wraps modulo 2^32, which is
  // well defined for unsigned values.
  uint32_t noise = 7;
  // Starting 40 bytes after the scan marker leaves the 14-byte scan header whole, and the upper
  // limit keeps the two bytes of the end marker. Between them every 13th byte is replaced, so the
  // damage is confined to coded data.
  for (size_t i = jpeg.find("\xFF\xDA") + 40; i + 2 < jpeg.size(); i += 13) {
    noise = noise * 1103515245u + 12345u;
    jpeg[i] = static_cast<char>(noise >> 24);
  }
  JpegLoad load(jpeg);
  EXPECT_EQ(load.code, kKbaOk);
}

// ---- Progress ----------------------------------------------------------------------------------

struct ProgressLog {
  std::vector<std::pair<int, int>> calls;
  // Calls are counted from 0, so the default of -1 matches none of them and the load runs to its
  // end.
  int stopAt = -1;  // answer -1 at this call
};

int LogProgress(int done, int total, void* user) {
  auto& log = *static_cast<ProgressLog*>(user);
  log.calls.emplace_back(done, total);
  // The call has just been logged, so its index is the size less one. With stopAt 1 the first call
  // gives index 0 and answers 0, and the second gives index 1 and answers -1.
  return static_cast<int>(log.calls.size()) - 1 == log.stopAt ? -1 : 0;
}

TEST_F(JpegReaderTest, ReportsProgressEvery64RowsAndStopsWhenAsked) {
  const std::string jpeg = Encode({});
  ProgressLog log;
  {
    JpegLoad load(jpeg, kFullLoad, 0, 0, &LogProgress, &log);
    ASSERT_EQ(load.code, kKbaOk);
  }
  // One call of 1 out of 100 comes before the rows. Then there is a call after every 64 rows and
  // one at the end: 64, 128 and 157 of 157.
  const std::vector<std::pair<int, int>> expected = {{1, 100}, {64, kHeight}, {128, kHeight}, {kHeight, kHeight}};
  EXPECT_EQ(log.calls, expected);
  ProgressLog stop;
  // Call 1 is the one at row 64, so the load is cancelled with part of the picture decoded. No
  // image may be handed out and the stream must still go back to its start.
  stop.stopAt = 1;
  JpegLoad load(jpeg, kFullLoad, 0, 0, &LogProgress, &stop);
  EXPECT_EQ(load.code, kKbaCancelled);
  EXPECT_EQ(load.context.image, 0);
  EXPECT_EQ(load.endPosition, 0);
}

// ---- Metadata ----------------------------------------------------------------------------------

std::string Be32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string Le16(uint32_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }
std::string Le32(uint32_t value) { return Le16(value & 0xFFFF) + Le16(value >> 16); }
// A directory entry is 12 bytes: tag, type, a count of 1, and the value. A 16-bit value such as
// orientation 6 may be written as 32 bits because in little-endian order its two bytes come first
// in the field, followed by zeros.
std::string IfdEntry(uint16_t tag, uint16_t type, uint32_t value) { return Le16(tag) + Le16(type) + Le32(1) + Le32(value); }

// An EXIF APP1 segment: a little-endian TIFF structure whose first directory holds the
// orientation and, with a thumbnail, a second directory pointing at it.
std::string ExifSegment(uint16_t orientation, const std::string& thumbnail) {
  constexpr uint32_t kFirstDirectory = 8;
  // Offsets count from the "II" of the TIFF header. A directory is a 2-byte entry count, 12 bytes
  // an entry and a 4-byte link to the next. With one entry in the first, the second starts at 8 +
  // 2 + 12 + 4 = 26; with two entries there, the thumbnail starts at 56. A change in the number of
  // entries must be made here as well.
  constexpr uint32_t kSecondDirectory = kFirstDirectory + 2 + 12 + 4;
  constexpr uint32_t kThumbnailData = kSecondDirectory + 2 + 2 * 12 + 4;
  // The link that closes the first directory is 0 when there is no thumbnail, which ends the
  // chain.
  std::string tiff = std::string("II*\0", 4) + Le32(kFirstDirectory) + Le16(1) + IfdEntry(0x0112, 3, orientation) +
                     Le32(thumbnail.empty() ? 0 : kSecondDirectory);
  if (!thumbnail.empty()) {
    tiff += Le16(2) + IfdEntry(0x0201, 4, kThumbnailData) +
            IfdEntry(0x0202, 4, static_cast<uint32_t>(thumbnail.size())) + Le32(0) + thumbnail;
  }
  // A JPEG segment carries at most 65533 bytes after its length field. With 6 bytes of identifier
  // and 56 of TIFF structure, the thumbnail can have up to 65471.
  return Segment(0xE1, std::string("Exif\0\0", 6) + tiff);
}

std::string MakeTestProfile() {
  cmsHPROFILE profile = kp::icm::NewDisplayProfile();
  kp::icm::WriteProfileText(profile, cmsSigProfileDescriptionTag, "Kelvo test profile");
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsUInt32Number size = 0;
  // The first call has no buffer and only sets the size; the second fills the string made to that
  // size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string bytes(size, '\0');
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  cmsCloseProfile(profile);
  return bytes;
}

// A small display profile described as "Kelvo test profile". Made once: the profile's
// header carries the time it was saved, so two makings a second apart differ.
const std::string& TestProfile() {
  static const std::string bytes = MakeTestProfile();
  return bytes;
}

std::string IccChunk(const std::string& profile, int sequence, int count) {
  // Rounds up so that count pieces cover the whole profile: 1000 bytes in 3 chunks give pieces of
  // 334, 334 and 332, the last one cut short by substr. Sequence numbers start at 1.
  const size_t piece = (profile.size() + count - 1) / count;
  return Segment(0xE2, std::string("ICC_PROFILE\0", 12) + static_cast<char>(sequence) + static_cast<char>(count) +
                           profile.substr((sequence - 1) * piece, piece));
}

const std::string kXmpPacket = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>";
const std::string kIptcCaption = "caption text";

std::string MetadataSegments(bool all_icc_chunks) {
  const std::string profile = TestProfile();
  // A dataset is a marker byte, record 2, dataset 120 and a 16-bit length, high byte first. The
  // high byte is fixed at 0, so the caption must stay below 256 bytes.
  const std::string iptc = std::string("\x1C\x02\x78\0", 4) + static_cast<char>(kIptcCaption.size()) + kIptcCaption;
  // The resource length is that of the data without padding. Here the data are 5 + 12 = 17 bytes,
  // so the length says 17 and one zero byte follows to make the total even.
  const std::string resource = std::string("8BIM\x04\x04\0\0", 8) + Be32(static_cast<uint32_t>(iptc.size())) + iptc +
                               std::string(iptc.size() % 2, '\0');
  // Profile chunk 2 comes before chunk 1, so the reader must join them by sequence number and not
  // by file order.
  std::string segments = ExifSegment(6, "") +
                         Segment(0xE1, std::string("http://ns.adobe.com/xap/1.0/\0", 29) + kXmpPacket) +
                         IccChunk(profile, 2, 3) + IccChunk(profile, 1, 3) + Segment(0xE3, "third app data") +
                         Segment(0xED, std::string("Photoshop 3.0\0", 14) + resource) +
                         Segment(0xEE, std::string("Kelvo\0\x01", 7)) + Segment(0xFE, "a comment");
  // The third chunk goes last, so leaving it out changes nothing else in the file.
  if (all_icc_chunks) segments += IccChunk(profile, 3, 3);
  return segments;
}

std::vector<std::pair<uint32_t, std::string>> SpecialData(HIMAGE image) {
  std::vector<std::pair<uint32_t, std::string>> blocks;
  // A position of 0 means there are no further blocks, and also that the image has none at all.
  for (uint32_t at = KimGetSpecialDataPosFirst(image); at; at = KimGetSpecialDataPosNext(image, at)) {
    KimSpecialDataRecord block{};
    KimGetSpecialDataAt(image, at, &block);
    blocks.emplace_back(block.marker, std::string(reinterpret_cast<const char*>(block.data), block.length));
  }
  return blocks;
}

constexpr uint32_t kMetadataLoad = kFullLoad | KIMLOAD_METADATA | KIMLOAD_ALL_MARKERS;

TEST_F(JpegReaderTest, MetadataBlocksReachTheContextAndTheImageByteForByte) {
  const std::string jpeg = WithSegments(Encode({}), MetadataSegments(true));
  // The rotation setting is not part of the load call, so the test sets the value it relies on and
  // does not assume what an earlier test left.
  KimSetAutoRotateImage(0);
  JpegLoad load(jpeg, kMetadataLoad);
  ASSERT_EQ(load.code, kKbaOk);
  const tagKimLoadContext& context = load.context;
  ASSERT_NE(context.exif, nullptr);
  ASSERT_NE(context.exif->FindMainTag(kExifTagOrientation), nullptr);
  EXPECT_EQ(context.exif->FindMainTag(kExifTagOrientation)->Number(), 6u);
  ASSERT_NE(context.xmp, nullptr);
  EXPECT_EQ(std::string(context.xmp->packet.begin(), context.xmp->packet.end()), kXmpPacket);
  ASSERT_NE(context.iptc, nullptr);
  ASSERT_EQ(context.iptc->datasets.size(), 1u);
  EXPECT_EQ(std::string(context.iptc->datasets[0].data.begin(), context.iptc->datasets[0].data.end()), kIptcCaption);
  EXPECT_EQ(context.iccState, 3);
  ASSERT_NE(context.iccProfileName, nullptr);
  EXPECT_STREQ(context.iccProfileName, L"Kelvo test profile");
  EXPECT_EQ(context.infoBits & 4, 4u);
  KimImageLock object(context.image, kKimLockRead);
  const std::string profile = TestProfile();
  ASSERT_EQ(object->icc_profile_size, static_cast<int32_t>(profile.size()));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(object->icc_profile), profile.size()), profile);
  object.Release();
  // Only the blocks that became no record stay with the image, in file order.
  const std::vector<std::pair<uint32_t, std::string>> expected = {{0xE3, "third app data"}, {0xFE, "a comment"}};
  EXPECT_EQ(SpecialData(context.image), expected);
  EXPECT_EQ(KimGetSpecialDataFormat(context.image), static_cast<uint32_t>(kKimFormatJPEG));
}

// iccState has the same value as with a complete profile, so it does not show that a profile is
// usable; the null name and null profile data do.
TEST_F(JpegReaderTest, AProfileWithAMissingChunkIsDroppedButStillCounted) {
  JpegLoad load(WithSegments(Encode({}), MetadataSegments(false)), kMetadataLoad);
  ASSERT_EQ(load.code, kKbaOk);
  EXPECT_EQ(load.context.iccState, 3);
  EXPECT_EQ(load.context.iccProfileName, nullptr);
  KimImageLock object(load.context.image, kKimLockRead);
  EXPECT_EQ(object->icc_profile, nullptr);
  object.Release();
  size_t chunks = 0;
  // The comparison adds 1 for each block with the profile marker. Chunks 1 and 2 were in the file,
  // and both stay with the image because no profile could be made of them.
  for (const auto& block : SpecialData(load.context.image)) chunks += block.first == 0xE2;
  EXPECT_EQ(chunks, 2u);  // the chunks stay as they were
}

TEST_F(JpegReaderTest, ExifOrientationTurnsTheReportedSizeWhenAutomaticRotationIsOn) {
  const std::string jpeg = WithSegments(Encode({}), MetadataSegments(true));
  // Orientation 6 stands for a quarter turn, so a file of 203 x 157 is reported as 157 x 203.
  KimSetAutoRotateImage(1);
  JpegLoad turned(jpeg, kMetadataLoad);
  EXPECT_EQ(turned.context.width, kHeight);
  EXPECT_EQ(turned.context.height, kWidth);
  KimSetAutoRotateImage(0);
  JpegLoad upright(jpeg, kMetadataLoad);
  EXPECT_EQ(upright.context.width, kWidth);
}

struct ThumbnailCase {
  const char* name;
  int width, height;                    // of the main image
  int thumbWidth, thumbHeight;
  uint32_t extraFlags;
  int outWidth, outHeight;              // of the preview
};

TEST_F(JpegReaderTest, PreviewsTakeTheExifThumbnailOnlyWhenItIsLargeEnoughAndTurnedAlike) {
  // The wanted size is 160 x 160, and a thumbnail of 160 x 120 is enough although its height falls
  // short. When the thumbnail is passed over, the main image comes out at full size and not
  // halved, because its shorter side has a ratio of 300 / 160 = 1.875, which is below 2.
  const ThumbnailCase cases[] = {
      {"taken", 400, 300, 160, 120, 0, 160, 120},
      {"too small", 400, 300, 80, 60, 0, 400, 300},
      {"portrait photo, landscape thumbnail", 300, 400, 160, 120, 0, 300, 400},
      {"thumbnails not wanted", 400, 300, 160, 120, KIMLOAD_NO_EXIF_THUMB, 400, 300},
  };
  KimExifPreviewsEnable(1);
  for (const ThumbnailCase& c : cases) {
    const std::string thumbnail = Encode({}, c.thumbWidth, c.thumbHeight);
    const std::string jpeg = WithSegments(Encode({}, c.width, c.height), ExifSegment(1, thumbnail));
    JpegLoad load(jpeg, kFullLoad | KIMLOAD_PREVIEW | c.extraFlags, 160, 160);
    ASSERT_EQ(load.code, kKbaOk) << c.name;
    EXPECT_EQ(KIMWidth(load.context.image), c.outWidth) << c.name;
    EXPECT_EQ(KIMHeight(load.context.image), c.outHeight) << c.name;
  }
}

// ---- Older forms -------------------------------------------------------------------------------

struct CollectedRows {
  std::vector<std::string> rows;
};

// Copies the row into the list behind rowUser, so the rows can be compared after the load has
// ended. The length comes from the record and may include padding, so the tests cut rows to 3
// bytes a pixel before comparing.
WORD CollectRow(tagKimFileRecord* record, const BYTE* row, int32_t) {
  auto& collected = *static_cast<CollectedRows*>(record->rowUser);
  collected.rows.emplace_back(reinterpret_cast<const char*>(row),
                              static_cast<size_t>(KimFileRecordRowLength(record->width, record->bitsPerPixel)));
  return KIM_OLD_OK;
}

TEST_F(JpegReaderTest, OlderFormsReportTheFileAndDeliverTheSameRows) {
  const std::string jpeg = Encode({"-quality", "85"});
  const std::filesystem::path path = folder_ / "older.jpg";
  // The 8 bytes in front make the JPEG start at offset 8, the value passed to the calls below. The
  // reported file size counts them too.
  kelvo::test::WriteFileBytes(path, "padding!" + jpeg);
  tagKimFileRecord record{};
  ASSERT_EQ(KimGetInfoJPEG(&record, path.wstring().c_str(), 8), KIM_OLD_OK);
  EXPECT_EQ(record.width, kWidth);
  EXPECT_EQ(record.height, kHeight);
  EXPECT_EQ(record.bitsPerPixel, 24);
  EXPECT_EQ(record.fileSize, static_cast<int32_t>(jpeg.size() + 8));
  CollectedRows collected;
  // The sink is set after the information call has filled the record, and the same record then
  // goes to the load.
  record.rowSink = &CollectRow;
  record.rowUser = &collected;
  ASSERT_EQ(KimLoadJPEGFromFile(&record, path.string().c_str(), 8, nullptr), KIM_OLD_OK);
  ASSERT_EQ(collected.rows.size(), static_cast<size_t>(kHeight));
  JpegLoad load(jpeg);
  // The image is stored bottom row first, so the top row is the last one in memory, kHeight - 1
  // scan lines in. The older form delivers the top row first.
  const BYTE* top = KIMGetBits(load.context.image) + (kHeight - 1) * KIMGetScanBytes(load.context.image);
  EXPECT_EQ(collected.rows[0].substr(0, 3 * kWidth), std::string(reinterpret_cast<const char*>(top), 3 * kWidth));
  EXPECT_EQ(KimGetInfoJPEG(&record, (folder_ / "missing.jpg").wstring().c_str(), 0), KIM_OLD_CANNOT_OPEN);
}

TEST_F(JpegReaderTest, OlderFormsForASizeDeliverTheReferenceDecodersRows) {
  struct Case {
    int wantedWidth;
    int wantedHeight;
    int denominator;
  };
  const std::string jpeg = Encode({"-quality", "85"});
  const std::filesystem::path path = folder_ / "older.jpg";
  kelvo::test::WriteFileBytes(path, "padding!" + jpeg);
  // A wanted width of 0 is the full size.
  for (const Case c : {Case{0, 0, 1}, Case{90, 70, 2}, Case{20, 15, 8}}) {
    const RawImage reference = Djpeg(folder_, jpeg, c.denominator);
    tagKimFileRecord record{};
    // Here the record holds the reduced size, unlike the load context, which keeps the size of the
    // file: at 1/8, 203 x 157 becomes 26 x 20.
    ASSERT_EQ(KimGetInfoJPEGForSize(&record, path.wstring().c_str(), 8, c.wantedWidth, c.wantedHeight), KIM_OLD_OK);
    EXPECT_EQ(record.width, reference.width) << c.denominator;
    EXPECT_EQ(record.height, reference.height) << c.denominator;
    CollectedRows collected;
    record.rowSink = &CollectRow;
    record.rowUser = &collected;
    ASSERT_EQ(KimLoadJPEGFromFileForSize(&record, path.string().c_str(), 8, c.wantedWidth, c.wantedHeight, nullptr),
              KIM_OLD_OK);
    std::string pixels;
    for (const std::string& row : collected.rows) {
      for (size_t x = 0; x + 3 <= static_cast<size_t>(reference.width) * 3; x += 3) {
        // Rows arrive as blue, green, red and the reference is red, green, blue, so each triple is
        // reversed. The loop stops at the reference width and leaves out any padding.
        pixels += {row[x + 2], row[x + 1], row[x]};
      }
    }
    // The match must be exact here, not just above a PSNR limit. Comparing inside EXPECT_TRUE
    // keeps a failure from printing both pixel buffers.
    EXPECT_TRUE(pixels == reference.pixels) << "not djpeg's pixels at 1/" << c.denominator;
  }
}

}  // namespace
