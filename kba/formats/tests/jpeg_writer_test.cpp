// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kba/formats/jpeg_writer.h"
#include "kba/formats/tests/jpeg_test_support.h"
#include "kba/formats/tests/jpeg_write_test_support.h"
#include "kba/formats/tests/memory_stream.h"
#include "kba/kim_formats.h"
#include "kba/kim_metadata.h"
#include "kba/kim_saving.h"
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
using jpeg_test::PhotoPicture;
using jpeg_test::RawImage;
using jpeg_write_test::AppSegments;
using jpeg_write_test::FileSegment;
using jpeg_write_test::ImageOf;
using jpeg_write_test::JpegContents;
using jpeg_write_test::ReadJpeg;
using jpeg_write_test::SaveJpeg;

// Checks the JPEG writer end to end: a test builds an image in memory, saves it to a memory stream
// or a temporary folder, and examines the resulting bytes. Three ways of looking back are used:
// libjpeg's view of the header and coefficients, djpeg's decoded pixels, and the raw list of APPn
// and COM segments. Settings are judged against files that cjpeg makes from the same picture. The
// fixture owns the images a test hands to it, and metadata is attached directly to the image's
// object before saving. The last tests cover failed writes and the older saver, which pulls its
// rows from a callback and writes to a path.
constexpr char kXmpSignature[] = "http://ns.adobe.com/xap/1.0/";

std::string Text(const std::vector<BYTE>& bytes) { return {bytes.begin(), bytes.end()}; }

// An image filled with one colour at a depth of 1 to 48 bits per pixel; palette depths get the
// colour as palette entry 1 (every pixel uses it), 16 bits a grey sample, 32 bits an alpha byte,
// 48 bits each channel's byte as the high byte of its 16-bit sample.
HIMAGE FlatImage(int bits, RGBQUAD colour, int width = 16, int height = 16) {
  // Only 16 and 48 bits go through the extended creation call; the other depths use the plain one.
  const HIMAGE image =
      bits == 16 || bits == 48 ? KimCreateImageEx(width, height, bits, 1, 1) : KIMCreateImage(width, height, bits);
  const int64_t stride = KIMGetScanBytes(image);
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + y * stride;
    for (int x = 0; x < width; ++x) {
      switch (bits) {
        // Each pixel sets its own bit from the top down, so a row of 16 pixels ends as 0xFF 0xFF,
        // all of them index 1.
        case 1: row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8)); break;
        // One byte holds two pixels, and 0x11 gives index 1 to both; the second pixel of a pair
        // just writes the same byte again.
        case 4: row[x / 2] = 0x11; break;
        case 8: row[x] = 1; break;
        case 16:
          // The low byte is a filler that should not show in an 8-bit file: with blue 40 the
          // sample is 0x2812, and the depth test expects 40 back.
          row[2 * x] = 0x12;
          row[2 * x + 1] = colour.rgbBlue;
          break;
        case 24:
          row[3 * x] = colour.rgbBlue;
          row[3 * x + 1] = colour.rgbGreen;
          row[3 * x + 2] = colour.rgbRed;
          break;
        case 32:
          row[4 * x] = colour.rgbBlue;
          row[4 * x + 1] = colour.rgbGreen;
          row[4 * x + 2] = colour.rgbRed;
          row[4 * x + 3] = 0x40;
          break;
        default:
          for (int c = 0; c < 3; ++c) {
            row[6 * x + 2 * c] = 0x34;
            // Steps through the RGBQUAD fields in memory order, blue, green, red. A red of 220
            // (0xDC) becomes the sample 0xDC34, low byte first.
            row[6 * x + 2 * c + 1] = (&colour.rgbBlue)[c];
          }
      }
    }
  }
  // Index 1 gets its colour only here, and only for depths with a palette; the deeper formats
  // already carry the colour in their pixels.
  if (bits <= 8) KimColorTable(KIMGetBitmapInfoHeader(image))[1] = colour;
  return image;
}

// The decoded colour (red, green, blue, or grey three times) at the picture's centre.
std::vector<int> CentreColour(const RawImage& decoded) {
  // For a 16 by 16 colour picture this is pixel (8, 8): (8 × 16 + 8) × 3 = byte 408. The centre
  // keeps the sample away from the picture's edges.
  const size_t at = (static_cast<size_t>(decoded.height / 2) * decoded.width + decoded.width / 2) * decoded.components;
  std::vector<int> colour;
  for (int c = 0; c < 3; ++c)
    colour.push_back(static_cast<BYTE>(decoded.pixels[at + (decoded.components == 1 ? 0 : c)]));
  return colour;
}

// The image's object, for attaching records and resolutions as a reader would.
tagKimImage& Object(HIMAGE image) {
  KimImageLock lock(image, kKimLockWrite);
  return *lock.Get();
}

// The caller owns the block. Most tests release it into an image's object, while the older saver's
// test keeps it and lends the pointer to the file record. With `colour_space` false the tag 0xA001
// is absent, which the EXIF update test relies on.
std::unique_ptr<CExifData> ExifWith(uint16_t orientation, bool colour_space) {
  auto exif = std::make_unique<CExifData>();
  exif->SetEntry(ExifEntry(kExifTagOrientation, kExifTypeShort, 1, &orientation));
  const uint16_t srgb = 1;
  if (colour_space) exif->SetEntry(ExifEntry(0xA001, kExifTypeShort, 1, &srgb));
  return exif;
}

// The EXIF block of a written file's first APP1 segment.
std::unique_ptr<CExifData> WrittenExif(const std::string& file) {
  // Only the very first segment is considered, so a file that opens with a JFIF header answers
  // null even if EXIF follows. The six-byte signature holds two zero bytes, hence the explicit
  // length; data shorter than that compares unequal and also answers null.
  const std::vector<FileSegment> segments = AppSegments(file);
  if (segments.empty() || segments[0].marker != JPEG_APP0 + 1 ||
      segments[0].data.compare(0, 6, std::string("Exif\0\0", 6)) != 0) {
    return nullptr;
  }
  // The EXIF reader gets the data after the six-byte signature, so that the stream starts at the
  // block itself.
  MemoryStream stream(segments[0].data.substr(6));
  CExifData* exif = nullptr;
  if (ExifLoadFromStream(stream.stream(), &exif) != 0) return nullptr;
  return std::unique_ptr<CExifData>(exif);
}

// A made-up ICC profile with only two header fields filled in: the total size, big-endian in bytes
// 0 to 3, and the colour space signature in bytes 16 to 19. A size of 100000 gives 00 01 86 A0.
// The size must be at least 20 for the signature to fit. The other bytes follow a repeating
// pattern, so that lost or altered bytes show up in a comparison.
std::vector<BYTE> Profile(uint32_t size, const char space[4]) {
  std::vector<BYTE> profile(size);
  for (uint32_t i = 0; i < size; ++i) profile[i] = static_cast<BYTE>(i * 7 + 3);
  profile[0] = static_cast<BYTE>(size >> 24);
  profile[1] = static_cast<BYTE>(size >> 16);
  profile[2] = static_cast<BYTE>(size >> 8);
  profile[3] = static_cast<BYTE>(size);
  std::copy(space, space + 4, profile.begin() + 16);
  return profile;
}

// The object gets its own array copy made with new[], which no test frees itself; the vector
// passed in may go away before the image is saved.
void AttachProfile(HIMAGE image, const std::vector<BYTE>& profile) {
  tagKimImage& object = Object(image);
  object.icc_profile = new BYTE[profile.size()];
  std::copy(profile.begin(), profile.end(), object.icc_profile);
  object.icc_profile_size = static_cast<int32_t>(profile.size());
  object.color_space = 2;
}

// Base of the writer tests. Each test object has its own temporary folder, where the cjpeg and
// djpeg helpers put their fixed-name files, and a list of images to delete at the end, so a failed
// ASSERT that leaves the test early does not leak them.
class JpegWriterTest : public StartedLibrary {
 protected:
  void TearDown() override {
    // The images must go before the base class's tear-down runs, since deleting them is still a
    // call into the library that it started.
    for (HIMAGE image : images_) KIMDeleteImage(image);
    StartedLibrary::TearDown();
  }
  HIMAGE Keep(HIMAGE image) {
    images_.push_back(image);
    return image;
  }
  const std::filesystem::path folder_ = kelvo::test::MakeTempDir("jpeg-writer");

 private:
  std::vector<HIMAGE> images_;
};

// ---- Settings and pixels ------------------------------------------------------------------------

struct SettingsCase {
  // One row of settings with the file expected from them. Flag 0x400 is paired with cjpeg's
  // -optimize and 0x800 with -progressive. The subsampling codes 0, 1, 2 and 3 stand for 2x2, 2x1,
  // 1x2 and 1x1, and `h` and `v` are the sampling factors expected of the first component.
  const char* name;
  double quality;
  UINT flags;
  UINT subsampling;
  std::vector<std::string> referenceOptions;  // the reference encoder's options for the same file
  int h;
  int v;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages instead of the raw bytes of the struct.
void PrintTo(const SettingsCase& setting, std::ostream* out) { *out << setting.name; }

class JpegWriterSettingsTest : public JpegWriterTest, public ::testing::WithParamInterface<SettingsCase> {};

// The writer's coefficients, tables and modes equal those of the reference encoder asked for the
// same settings, so each setting has reached the library as meant.
TEST_P(JpegWriterSettingsTest, SettingsReachTheFileAsTheReferenceEncoderWritesThem) {
  const SettingsCase& setting = GetParam();
  // Neither side is a multiple of 8 or 16, so the padding of partial blocks is compared too. The
  // first component has 26 × 18 blocks, and at 2x2 sampling the other two have 13 × 9.
  const RawImage picture = PhotoPicture(203, 141);
  tagKbaFormatInfo info{};
  info.format_id = kKimFormatJPEG;
  info.quality = setting.quality;
  info.flags = setting.flags;
  info.chroma_subsampling = setting.subsampling;
  MemoryStream stream;
  ASSERT_EQ(KimSaveJPEGWithSettings(stream.stream(), Keep(ImageOf(picture)), &info, nullptr, nullptr), kKbaOk);
  const JpegContents written = ReadJpeg(stream.bytes());
  const JpegContents reference = ReadJpeg(Cjpeg(folder_, picture, setting.referenceOptions));
  // `read` turns true only after all coefficients have been copied, so this stops the test before
  // it indexes components that were not filled.
  ASSERT_TRUE(written.read);
  EXPECT_EQ(written.components[0].h, setting.h);
  EXPECT_EQ(written.components[0].v, setting.v);
  EXPECT_EQ(written.progressive, (setting.flags & 0x800) != 0);
  // Optimised Huffman coding changes neither coefficients nor quantisation tables, so this
  // comparison is the one that tells the Optimised case from a plain save.
  EXPECT_EQ(written.acLuminanceBits, reference.acLuminanceBits) << "Huffman tables";
  ASSERT_EQ(written.components.size(), 3u);
  for (size_t c = 0; c < 3; ++c) {
    EXPECT_EQ(written.components[c].quantTable, reference.components[c].quantTable) << "component " << c;
    // Exact equality is asked for, not closeness: a different colour conversion, downsampling or
    // transform would change some coefficient even where the picture looks the same.
    EXPECT_EQ(written.components[c].blocks, reference.components[c].blocks) << "component " << c;
  }
}

// The Optimised case gives cjpeg no -sample option and counts on its default of 2x2, matching
// subsampling code 0. Case names become part of the test names, so they may hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Settings, JpegWriterSettingsTest,
    ::testing::Values(SettingsCase{"Default420", 75, 0, 0, {"-quality", "75", "-sample", "2x2"}, 2, 2},
                      SettingsCase{"Quality95Subsampling422", 95, 0, 1, {"-quality", "95", "-sample", "2x1"}, 2, 1},
                      SettingsCase{"Subsampling440", 60, 0, 2, {"-quality", "60", "-sample", "1x2"}, 1, 2},
                      SettingsCase{"Subsampling444", 90, 0, 3, {"-quality", "90", "-sample", "1x1"}, 1, 1},
                      SettingsCase{"Optimised", 80, 0x400, 0, {"-quality", "80", "-optimize"}, 2, 2},
                      SettingsCase{"ProgressiveOptimised",
                                   85,
                                   0xC00,
                                   3,
                                   {"-quality", "85", "-sample", "1x1", "-progressive", "-optimize"},
                                   1,
                                   1}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST_F(JpegWriterTest, PixelsStayCloseToTheSourceAtQuality95) {
  const RawImage picture = PhotoPicture(203, 141);
  // Subsampling code 3 keeps the chroma at full size; otherwise the averaging of the sharp-edged
  // colour blocks would weigh on the result more than the quality setting does.
  const RawImage decoded = Djpeg(folder_, SaveJpeg(Keep(ImageOf(picture)), 95, 0, 0, 0, 3));
  // 38 dB means a mean squared error of about 10.3 (255² / 10^3.8), or roughly 3 levels per
  // sample.
  EXPECT_GT(jpeg_test::Psnr(decoded, picture), 38.0);
}

// The quantisation table stands in for the quality actually used. Equal tables for 1 and 2, but
// different ones for 2 and 3, place the lower limit at 2. SaveJpeg calls the stream writer
// directly, so these limits belong to the writer, whereas the replacement of zero is tested
// through KimSaveImageToStream.
TEST_F(JpegWriterTest, QualityIsHeldBetween2And100AndTheDispatchReplacesZeroByTheDefault) {
  const HIMAGE image = Keep(ImageOf(PhotoPicture(32, 32)));
  const auto luminance = [](const std::string& file) { return ReadJpeg(file).components[0].quantTable; };
  EXPECT_EQ(luminance(SaveJpeg(image, 1)), luminance(SaveJpeg(image, 2)));
  EXPECT_NE(luminance(SaveJpeg(image, 2)), luminance(SaveJpeg(image, 3)));
  EXPECT_EQ(luminance(SaveJpeg(image, 250)), luminance(SaveJpeg(image, 100)));
  tagKbaFormatInfo info{};
  info.format_id = kKimFormatJPEG;
  MemoryStream stream;
  // This entry point answers 1 on success, unlike the stream writer, which answers kKbaOk.
  ASSERT_EQ(KimSaveImageToStream(stream.stream(), image, &info, 0, nullptr, nullptr), 1);
  EXPECT_EQ(luminance(stream.bytes()), luminance(SaveJpeg(image, KimGetDefaultJpegQuality())));
}

struct DepthCase {
  int bits;
  bool grey;
  int components;             // in the file
  std::vector<int> expected;  // decoded red, green, blue
};

void PrintTo(const DepthCase& depth, std::ostream* out) { *out << depth.bits << " bits" << (depth.grey ? ", grey" : ""); }

class JpegWriterDepthTest : public JpegWriterTest, public ::testing::WithParamInterface<DepthCase> {};

// Quality 100 without chroma subsampling leaves little but rounding, hence the tolerance of 2.
// Without the grey request even the 16-bit grey image becomes a file of three components; with it,
// depths of 24 bits and more still give three, because the request applies only up to 16 bits.
TEST_P(JpegWriterDepthTest, EveryDepthBecomesFileColoursAndGreyAppliesUpTo16Bits) {
  const DepthCase& depth = GetParam();
  const RGBQUAD colour{40, 160, 220, 0};  // blue, green, red
  const std::string file = SaveJpeg(Keep(FlatImage(depth.bits, colour)), 100, depth.grey, 0, 0, 3);
  EXPECT_EQ(ReadJpeg(file).components.size(), static_cast<size_t>(depth.components));
  const std::vector<int> decoded = CentreColour(Djpeg(folder_, file));
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(decoded[c], depth.expected[c], 2) << "channel " << c;
}

// The palette grey of (220, 160, 40) is (30 × 220 + 59 × 160 + 11 × 40) / 100 = 164.
INSTANTIATE_TEST_SUITE_P(
    Depths, JpegWriterDepthTest,
    ::testing::Values(DepthCase{1, false, 3, {220, 160, 40}}, DepthCase{1, true, 1, {164, 164, 164}},
                      DepthCase{4, false, 3, {220, 160, 40}}, DepthCase{4, true, 1, {164, 164, 164}},
                      DepthCase{8, false, 3, {220, 160, 40}}, DepthCase{8, true, 1, {164, 164, 164}},
                      DepthCase{16, false, 3, {40, 40, 40}}, DepthCase{16, true, 1, {40, 40, 40}},
                      DepthCase{24, true, 3, {220, 160, 40}}, DepthCase{32, true, 3, {220, 160, 40}},
                      DepthCase{48, true, 3, {220, 160, 40}}),
    [](const ::testing::TestParamInfo<DepthCase>& info) {
      return std::to_string(info.param.bits) + (info.param.grey ? "BitsGreyAsked" : "Bits");
    });

// Under these colour spaces the blue byte carries luma and the other two carry chroma. Luma 200
// with both chroma values at 128 decodes to (200, 200, 200). Had the writer converted the bytes as
// ordinary colour, red and green would come back near 128 and fail.
TEST_F(JpegWriterTest, LumaChromaPixelsArePassedAsTheyAre) {
  for (const int32_t colour_space : {3, 5}) {
    const HIMAGE image = Keep(FlatImage(24, RGBQUAD{200, 128, 128, 0}));  // luma 200, neutral chroma
    Object(image).color_space = colour_space;
    const std::vector<int> decoded = CentreColour(Djpeg(folder_, SaveJpeg(image, 100, 0, 0, 0, 3)));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(decoded[c], 200, 2) << "colour space " << colour_space;
  }
}

// Per-metre values are turned into whichever JFIF unit lies nearer to whole numbers: 2835 becomes
// 72 per inch. For 5000 by 10000 both units are exact, 127 by 254 per inch or 50 by 100 per
// centimetre, and centimetres are expected. Fractions are rounded, so 47.6 gives 48. An unknown
// unit or a zero resolution gives unit 0 with density 1 by 1.
TEST_F(JpegWriterTest, JfifDensityFollowsTheImageResolution) {
  struct Case {
    uint32_t unit;
    double x;
    double y;
    UINT8 jfif_unit;
    UINT16 x_density;
    UINT16 y_density;
  };
  // 2835 per metre is 28.35 per centimetre, farther from a whole number than 72.009 per inch.
  const Case cases[] = {{1, 300, 150, 1, 300, 150},   {2, 118.2, 47.6, 2, 118, 48}, {3, 2835, 2835, 1, 72, 72},
                        {3, 5000, 10000, 2, 50, 100}, {0, 300, 300, 0, 1, 1},       {1, 0, 0, 0, 1, 1}};
  for (const Case& c : cases) {
    const HIMAGE image = Keep(ImageOf(PhotoPicture(16, 16)));
    Object(image).resolution_unit = c.unit;
    Object(image).x_resolution = c.x;
    Object(image).y_resolution = c.y;
    const JpegContents written = ReadJpeg(SaveJpeg(image));
    EXPECT_EQ(written.densityUnit, c.jfif_unit) << c.unit << " " << c.x;
    EXPECT_EQ(written.xDensity, c.x_density) << c.unit << " " << c.x;
    EXPECT_EQ(written.yDensity, c.y_density) << c.unit << " " << c.x;
  }
}

TEST_F(JpegWriterTest, ReportsProgressBeforeEvery64thRow) {
  std::vector<std::pair<int, int>> calls;
  const auto record = [](int done, int total, void* user) {
    static_cast<std::vector<std::pair<int, int>>*>(user)->emplace_back(done, total);
    // The save must still answer kKbaOk and the file must still have its 150 rows, although each
    // call returns -1.
    return -1;  // writers are not stopped
  };
  MemoryStream stream;
  ASSERT_EQ(KimSaveJPEGToStream(stream.stream(), Keep(ImageOf(PhotoPicture(8, 150))), 75, 0, 0, 0, 0, record, &calls),
            kKbaOk);
  // The calls come before rows 0, 64 and 128; there is no closing call with 150 of 150.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 150}, {64, 150}, {128, 150}}));
  EXPECT_EQ(ReadJpeg(stream.bytes()).height, 150u);
}

// ---- Metadata segments --------------------------------------------------------------------------

TEST_F(JpegWriterTest, WithoutExifTheJfifHeaderComesFirst) {
  const HIMAGE image = Keep(ImageOf(PhotoPicture(16, 16)));
  Object(image).resolution_unit = 1;
  Object(image).x_resolution = Object(image).y_resolution = 200;
  const std::vector<FileSegment> segments = AppSegments(SaveJpeg(image));
  ASSERT_EQ(segments.size(), 1u);
  // The 14 bytes are the signature with its zero, version 1.1, unit 1 (per inch), 200 twice as
  // 0x00C8, and an empty 0 by 0 thumbnail. The length is given because the text contains zero
  // bytes.
  EXPECT_EQ(segments[0], (FileSegment{JPEG_APP0, std::string("JFIF\0\1\1\1\0\xC8\0\xC8\0\0", 14)}));
}

// With EXIF present no JFIF header is written. The expected order is EXIF, ICC, IPTC, XMP, and
// then the special data records in the order they were added. Two of the four records must be
// missing from the file: the 0xEE one and the empty APP5 one, which leaves six segments.
TEST_F(JpegWriterTest, MetadataSegmentsFollowInTheirOrderByteForByte) {
  const HIMAGE image = Keep(ImageOf(PhotoPicture(64, 48)));
  const std::vector<BYTE> profile = Profile(3000, "RGB ");
  AttachProfile(image, profile);
  Object(image).exif_data = ExifWith(1, true).release();
  auto iptc = std::make_unique<PhotoInfo>();
  iptc->datasets.push_back({2, 120, {'c', 'a', 'p', 't', 'i', 'o', 'n'}});
  std::vector<BYTE> iptc_segment;
  // The expected IPTC bytes are built before the record is released to the image, so the written
  // segment can be compared with the record's own output.
  ASSERT_TRUE(iptc->BuildJpegSegment(iptc_segment));
  Object(image).iptc_data = iptc.release();
  const std::string packet = "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>";
  Object(image).xmp_data =
      KimXMPData::Create(reinterpret_cast<const BYTE*>(packet.data()), static_cast<int32_t>(packet.size())).release();
  ASSERT_TRUE(KimCreateSpecialDataSection(image, kKimFormatJPEG));
  const std::string comment = "a comment";
  const std::string app3 = std::string("APP3 data\0\1\2", 12);
  const std::string from_pdf = "JPGFROMPDF";
  const KimSpecialDataRecord blocks[] = {
      {JPEG_COM, static_cast<uint32_t>(comment.size()), reinterpret_cast<const BYTE*>(comment.data())},
      {0xEE, static_cast<uint32_t>(from_pdf.size()), reinterpret_cast<const BYTE*>(from_pdf.data())},
      {JPEG_APP0 + 5, 0, nullptr},
      {JPEG_APP0 + 3, static_cast<uint32_t>(app3.size()), reinterpret_cast<const BYTE*>(app3.data())}};
  for (const KimSpecialDataRecord& block : blocks) ASSERT_TRUE(KimAddSpecialData(image, &block));

  const std::string file = SaveJpeg(image);
  const std::vector<FileSegment> segments = AppSegments(file);
  ASSERT_EQ(segments.size(), 6u);
  EXPECT_EQ(segments[0].marker, JPEG_APP0 + 1);
  EXPECT_EQ(segments[0].data.substr(0, 6), std::string("Exif\0\0", 6));
  // The 14-byte prefix is the signature with its zero, then the chunk's number and the number of
  // chunks, here 1 of 1 because 3000 bytes fit into one chunk.
  EXPECT_EQ(segments[1], (FileSegment{JPEG_APP0 + 2, std::string("ICC_PROFILE\0\1\1", 14) + Text(profile)}));
  EXPECT_EQ(segments[2], (FileSegment{JPEG_APP0 + 13, Text(iptc_segment)}));
  // The length 29 takes in the signature's closing zero, which separates it from the packet.
  EXPECT_EQ(segments[3], (FileSegment{JPEG_APP0 + 1, std::string(kXmpSignature, 29) + packet}));
  EXPECT_EQ(segments[4], (FileSegment{JPEG_COM, comment}));
  EXPECT_EQ(segments[5], (FileSegment{JPEG_APP0 + 3, app3}));
}

TEST_F(JpegWriterTest, ALargeProfileIsCutInto32000ByteChunksNumberedInOrder) {
  const HIMAGE image = Keep(ImageOf(PhotoPicture(16, 16)));
  const std::vector<BYTE> profile = Profile(100000, "RGB ");
  AttachProfile(image, profile);
  const std::vector<FileSegment> segments = AppSegments(SaveJpeg(image));
  // 100000 bytes make three chunks of 32000 and one of 4000. The fifth segment is the JFIF header
  // in front, present because the image has no EXIF.
  ASSERT_EQ(segments.size(), 5u);
  std::string joined;
  for (int chunk = 0; chunk < 4; ++chunk) {
    const FileSegment& segment = segments[1 + chunk];
    ASSERT_EQ(segment.marker, JPEG_APP0 + 2);
    EXPECT_EQ(segment.data.substr(0, 14), std::string("ICC_PROFILE\0", 12) + char(chunk + 1) + char(4));
    EXPECT_EQ(segment.data.size() - 14, chunk < 3 ? 32000u : 4000u);
    joined += segment.data.substr(14);
  }
  EXPECT_EQ(joined, Text(profile));
}

TEST_F(JpegWriterTest, AGreyFileKeepsOnlyAGreyProfile) {
  for (const char* space : {"RGB ", "GRAY"}) {
    const HIMAGE image = Keep(FlatImage(8, RGBQUAD{10, 20, 30, 0}));
    AttachProfile(image, Profile(500, space));
    const std::vector<FileSegment> segments = AppSegments(SaveJpeg(image, 90, 1));
    // The JFIF header always counts as one segment here; the second is the profile, which is
    // dropped when its colour space signature does not suit a grey file.
    EXPECT_EQ(segments.size(), std::string(space) == "GRAY" ? 2u : 1u) << space;
  }
}

// The written block must describe the new file: 300 by 200 in 0xA002 and 0xA003, the component
// order 1, 2, 3, 0 in 0x9101, and orientation 1 in place of 6. A missing 0xA001 is filled in as
// 0xFFFF, while an existing value of 1 is kept. The image's own block still says 6, so the changes
// have to be made on a copy.
TEST_F(JpegWriterTest, ExifIsUpdatedForTheWrittenPixelsInACopy) {
  const HIMAGE image = Keep(ImageOf(PhotoPicture(300, 200)));
  Object(image).exif_data = ExifWith(6, false).release();
  std::unique_ptr<CExifData> written = WrittenExif(SaveJpeg(image));
  ASSERT_TRUE(written);
  EXPECT_EQ(written->GetEntry(0xA002)->Number(), 300u);
  EXPECT_EQ(written->GetEntry(0xA003)->Number(), 200u);
  EXPECT_EQ(written->GetEntry(0xA001)->Number(), 0xFFFFu);
  EXPECT_EQ(written->GetEntry(0x9101)->data, (std::vector<BYTE>{1, 2, 3, 0}));
  EXPECT_EQ(written->GetEntry(kExifTagOrientation)->Number(), 1u);
  EXPECT_EQ(Object(image).exif_data->GetEntry(kExifTagOrientation)->Number(), 6u) << "the image's own block";

  const HIMAGE calibrated = Keep(ImageOf(PhotoPicture(16, 16)));
  Object(calibrated).exif_data = ExifWith(1, true).release();
  EXPECT_EQ(WrittenExif(SaveJpeg(calibrated))->GetEntry(0xA001)->Number(), 1u);
}

TEST_F(JpegWriterTest, OnlyImagesOfAtLeast320PixelsGetANewExifThumbnail) {
  // The height is 200 both times, so reaching 320 in the width alone is enough. ExifWith adds no
  // thumbnail, so one found in the file was made during the save.
  for (const int width : {300, 320}) {
    const HIMAGE image = Keep(ImageOf(PhotoPicture(width, 200)));
    Object(image).exif_data = ExifWith(1, false).release();
    std::unique_ptr<CExifData> written = WrittenExif(SaveJpeg(image));
    ASSERT_TRUE(written);
    EXPECT_EQ(written->Thumbnail() != nullptr, width == 320) << width;
  }
}

// ---- Failures and the older saver ---------------------------------------------------------------

TEST_F(JpegWriterTest, AShortWriteGivesTheLibraryCodeAndBadArgumentsTheirs) {
  const HIMAGE image = Keep(ImageOf(PhotoPicture(64, 64)));
  // Limit 0 refuses the first byte and 100 ends inside the header. The limit of 1000 works only
  // while the complete file is larger than that, so a smaller test picture could turn this case
  // into a success.
  for (const size_t limit : {size_t{0}, size_t{100}, size_t{1000}}) {
    MemoryStream stream;
    stream.set_write_limit(limit);
    EXPECT_EQ(KimSaveJPEGToStream(stream.stream(), image, 90, 0, 0, 0, 0, nullptr, nullptr), kKbaNoImageData) << limit;
    EXPECT_EQ(KbaGetLastError(), kKbaNoImageData);
  }
  MemoryStream stream;
  EXPECT_EQ(KimSaveJPEGToStream(nullptr, image, 90, 0, 0, 0, 0, nullptr, nullptr), kKbaBadArgument);
  EXPECT_EQ(KimSaveJPEGToStream(stream.stream(), 0, 90, 0, 0, 0, 0, nullptr, nullptr), kKbaBadArgument);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
  // Comes last on purpose: a successful save has to clear the error left behind by the failed
  // calls above.
  EXPECT_EQ(KimSaveJPEGToStream(stream.stream(), image, 90, 0, 0, 0, 0, nullptr, nullptr), kKbaOk);
  EXPECT_EQ(KbaGetLastError(), kKbaOk);
}

// Rows for the older saver: 24-bit rows of a picture, or a cancel at row `cancelAt`.
struct RowFeed {
  RawImage picture;
  // Rows count from 0, so the default of -1 matches none and the whole picture is delivered.
  int cancelAt = -1;
};

// The saver asks for rows by their distance from the top, the same order as RawImage, so no
// vertical flip is needed; only red and blue change places. The record's `rowUser` must point to a
// RowFeed that outlives the save, and the picture must have three components. On a cancel the row
// buffer is left untouched.
WORD FeedRow(tagKimFileRecord* record, BYTE* row, int32_t row_from_top) {
  const RowFeed& feed = *static_cast<const RowFeed*>(record->rowUser);
  if (row_from_top == feed.cancelAt) return KIM_OLD_CANCELLED;
  for (int x = 0; x < feed.picture.width; ++x) {
    const char* pixel = &feed.picture.pixels[(static_cast<size_t>(row_from_top) * feed.picture.width + x) * 3];
    row[3 * x] = static_cast<BYTE>(pixel[2]);
    row[3 * x + 1] = static_cast<BYTE>(pixel[1]);
    row[3 * x + 2] = static_cast<BYTE>(pixel[0]);
  }
  return KIM_OLD_OK;
}

// Unlike the stream writer, this saver keeps the JFIF header first and puts EXIF after it.
TEST_F(JpegWriterTest, OlderSaverWritesJfifThenExifAndRemovesACancelledFile) {
  RowFeed feed{PhotoPicture(40, 30)};
  const std::unique_ptr<CExifData> exif = ExifWith(6, true);
  tagKimFileRecord record{};
  record.width = 40;
  record.height = 30;
  record.bitsPerPixel = 24;
  record.saveQuality = 95;
  record.rowSource = &FeedRow;
  record.rowUser = &feed;
  record.exif = exif.get();
  const std::filesystem::path path = folder_ / "older.jpg";
  ASSERT_EQ(KimSaveJPEGToFile(&record, path.c_str(), nullptr), KIM_OLD_OK);
  const std::string file = kelvo::test::ReadFileBytes(path);
  const std::vector<FileSegment> segments = AppSegments(file);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].data.substr(0, 5), std::string("JFIF\0", 5));
  EXPECT_EQ(segments[1].data.substr(0, 6), std::string("Exif\0\0", 6));
  EXPECT_GT(jpeg_test::Psnr(Djpeg(folder_, file), feed.picture), 30.0);

  // The record still points to `feed`, so the change takes effect in the next save. That save goes
  // to the path of the finished file, and the file must be gone afterwards, not left whole or half
  // written.
  feed.cancelAt = 12;
  EXPECT_EQ(KimSaveJPEGToFile(&record, path.c_str(), nullptr), KIM_OLD_CANCELLED);
  EXPECT_FALSE(std::filesystem::exists(path));
  // The parent folder does not exist, so opening the output fails; this result is distinct from a
  // cancel.
  EXPECT_EQ(KimSaveJPEGToFile(&record, (folder_ / "missing" / "x.jpg").c_str(), nullptr), KIM_OLD_CANNOT_OPEN);
}

}  // namespace
