// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/formats/codec_stream.h"
#include "kba/formats/tests/bmp_test_support.h"
#include "kba/kim/image_object.h"
#include "kba/runtime/last_error.h"
#include "tests/support/started_library.h"

namespace {

// Saves images through the bitmap writer into a memory stream, then checks header fields at fixed
// offsets, loads the bytes back through the reader, or looks at the code and stream position after
// a failure. PatternImage supplies most of the pictures. Each test deletes the images it creates
// or loads.
class BmpWriter : public StartedLibrary {};

// Reads four little-endian bytes, so `at` + 4 must not pass the end. The offsets used are 2 for
// the file size, 10 for the data offset, 14 for the header size, and 38 and 42 for the resolution.
uint32_t FileU32(const std::string& bytes, size_t at) { return LoadLE32(reinterpret_cast<const uint8_t*>(bytes.data() + at)); }

// A 3 x 2 image whose pixels hold distinct values at every depth.
HIMAGE PatternImage(int bits) {
  const HIMAGE image = KimCreateImageEx(3, 2, bits, 1, 0);
  BYTE* pixels = KIMGetBits(image);
  const int stride = KIMGetScanBytes(image);
  // The cast wraps at 256: i = 7 gives 270, stored as 14. As 37 is odd, values repeat only after
  // 256 bytes. Padding bytes are filled too.
  for (int i = 0; i < stride * 2; ++i) pixels[i] = static_cast<BYTE>(i * 37 + 11);
  return image;
}

// The data offset is 14 + 40 plus four bytes per palette entry: 54 + 16 * 4 = 118 at 4 bits and 54
// + 1024 = 1078 at 8. A 32-bit image has no palette and comes back at 24 bits.
struct WriteCase {
  int bits;
  uint32_t dataOffset;
  int loadedBits;
};

class BmpWriteDepth : public StartedLibrary, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(BmpWriteDepth, WritesAFileThatLoadsBackWithTheSamePixels) {
  const WriteCase& c = GetParam();
  const HIMAGE image = PatternImage(c.bits);
  MemoryStream stream;
  ASSERT_EQ(KimSaveBMPToStream(stream.stream(), image, nullptr, nullptr), kKbaOk);
  const std::string& bytes = stream.bytes();
  EXPECT_EQ(FileU32(bytes, 10), c.dataOffset);
  EXPECT_EQ(FileU32(bytes, 14), 40u);
  EXPECT_EQ(FileU32(bytes, 2), bytes.size());
  LoadResult loaded = LoadBmp(bytes);
  ASSERT_EQ(loaded.code, kKbaOk);
  EXPECT_EQ(KIMbpp(loaded.context.image), c.loadedBits);
  for (int y = 0; y < 2; ++y) {
    // Comparing colours rather than raw bytes lets a 32-bit image match its 24-bit copy and takes
    // the palette into account.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(ColourAt(loaded.context.image, x, y), ColourAt(image, x, y)) << x << "," << y;
  }
  KIMDeleteImage(loaded.context.image);
  KIMDeleteImage(image);
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpWriteDepth,
                         ::testing::Values(WriteCase{4, 118, 4}, WriteCase{8, 1078, 8}, WriteCase{24, 54, 24},
                                           WriteCase{32, 54, 24}),
                         [](const auto& info) { return std::to_string(info.param.bits) + "Bits"; });

TEST_F(BmpWriter, WritesBlackAndWhiteForOneBitImagesWhateverTheirPalette) {
  const HIMAGE image = KimCreateImageEx(8, 1, 1, 1, 0);
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  // The table is set to white, black, the reverse of what the file must contain, so copying it
  // would fail.
  table[0] = RGBQUAD{255, 255, 255, 0};
  table[1] = RGBQUAD{0, 0, 0, 0};
  MemoryStream stream;
  ASSERT_EQ(KimSaveBMPToStream(stream.stream(), image, nullptr, nullptr), kKbaOk);
  EXPECT_EQ(FileU32(stream.bytes(), 10), 62u);
  EXPECT_EQ(stream.bytes().substr(54, 8), std::string("\0\0\0\0\xFF\xFF\xFF\0", 8));
  KIMDeleteImage(image);
}

TEST_F(BmpWriter, WritesTheResolutionInPixelsPerMetre) {
  // A resolution beyond the header's field is written as the largest the field holds.
  const struct {
    double x, y;
    // 72 / 0.0254 = 2834.6 is written as 2835 and 300 / 0.0254 = 11811.02 as 11811; 6e10 dots per
    // inch exceeds a signed 32-bit field and is held at 2147483647.
    uint32_t x_written, y_written;
  } cases[] = {{72, 300, 2835, 11811}, {6e10, 72, 2147483647, 2835}};
  for (const auto& c : cases) {
    const HIMAGE image = PatternImage(24);
    {
      // The inner block ends the write lock before the image is saved.
      KimImageLock object(image, kKimLockWrite);
      object->resolution_unit = 1;
      object->x_resolution = c.x;
      object->y_resolution = c.y;
    }
    MemoryStream stream;
    ASSERT_EQ(KimSaveBMPToStream(stream.stream(), image, nullptr, nullptr), kKbaOk);
    EXPECT_EQ(FileU32(stream.bytes(), 38), c.x_written);
    EXPECT_EQ(FileU32(stream.bytes(), 42), c.y_written);
    KIMDeleteImage(image);
  }
}

int RecordAndRefuse(int done, int total, void* user) {
  static_cast<std::vector<std::pair<int, int>>*>(user)->emplace_back(done, total);
  return -1;
}

TEST_F(BmpWriter, ReportsProgressButIsNotStopped) {
  const HIMAGE image = PatternImage(8);
  MemoryStream stream;
  std::vector<std::pair<int, int>> calls;
  EXPECT_EQ(KimSaveBMPToStream(stream.stream(), image, &RecordAndRefuse, &calls), kKbaOk);
  // The answer -1 would stop a load, but here both rows are still reported. The total is the
  // number of rows, 2, unlike the reader's last row index.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}}));
  KIMDeleteImage(image);
}

TEST_F(BmpWriter, ShortWriteFailsAndRewinds) {
  const HIMAGE image = PatternImage(24);
  MemoryStream stream;
  // The whole file would take 54 + 2 * 12 = 78 bytes, so a limit of 60 lets the headers through
  // and fails within the first row.
  stream.set_write_limit(60);
  EXPECT_EQ(KimSaveBMPToStream(stream.stream(), image, nullptr, nullptr), kKbaWriteError);
  EXPECT_EQ(stream.position(), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaWriteError);
  KIMDeleteImage(image);
}

TEST_F(BmpWriter, RefusesNullStreamAndInvalidImage) {
  const HIMAGE image = PatternImage(24);
  MemoryStream stream;
  EXPECT_EQ(KimSaveBMPToStream(nullptr, image, nullptr, nullptr), kKbaBadArgument);
  EXPECT_EQ(KimSaveBMPToStream(stream.stream(), 0, nullptr, nullptr), kKbaBadArgument);
  EXPECT_EQ(stream.bytes().size(), 0u);
  KIMDeleteImage(image);
}

TEST_F(BmpWriter, TheCodecTableFindsTheBmpEntryPoints) {
  const KimCodecEntries* entries = KimFindCodecEntries(kKimFormatBMP);
  ASSERT_NE(entries, nullptr);
  EXPECT_NE(entries->read, nullptr);
  const HIMAGE image = PatternImage(8);
  MemoryStream stream;
  // The table's write entry takes one argument more than KimSaveBMPToStream; the data offset of
  // 1078 below shows that an 8-bit bitmap was written.
  EXPECT_EQ(entries->write(stream.stream(), image, nullptr, nullptr, nullptr), kKbaOk);
  EXPECT_EQ(FileU32(stream.bytes(), 10), 1078u);
  EXPECT_EQ(KimFindCodecEntries(12345), nullptr);
  KIMDeleteImage(image);
}

}  // namespace
