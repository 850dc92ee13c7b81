// SPDX-License-Identifier: GPL-3.0-or-later
// The Photo CD access engine: stored levels against ImageMagick's reading of the packs it
// writes, and the rebuilt levels (4Base, 16Base, an extension's 4Base) of packs extended by the
// test-side writer, against the interpolation and residuals computed here from the layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/pcd_colour.h"
#include "kba/formats/pcd_engine.h"
#include "kba/formats/tests/pcd_test_pack.h"
#include "kba/formats/tests/reader_test_support.h"
#include "platform/win/global_memory.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

// Builds Photo CD packs with ImageMagick's convert in a temporary folder, patches their bytes
// where a test needs more levels or damage, and opens them through the engine. Expected samples
// never come from the engine: they are read from the pack's bytes by StoredPlanes, carried up by
// Interpolate and AddWhere, or taken from ImageMagick. Load turns the engine's answer into a
// Bitmap, which ExpectPlane compares with a Plane. Every patch must be on disc before PcdOpen, and
// expected planes are taken from the bytes as ImageMagick wrote them.
class PcdEngine : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    folder_ = MakeTempDir();
  }
  // A pack that ImageMagick writes from a picture of the given size (portrait packs are stored
  // turned by a quarter).
  fs::path MakePack(const std::string& name, const std::string& size = "768x512") {
    RunShell(folder_, "convert -size " + size + " plasma:fractal -seed 7 " + name);
    return folder_ / name;
  }
  fs::path folder_;
};

// One channel in row order from the top. Samples are int so that weighted sums and negative
// residuals can be worked out before they are cut back to a byte. At does not check its
// coordinates.
struct Plane {
  int width = 0;
  int height = 0;
  std::vector<int> samples;
  int& At(int x, int y) { return samples[static_cast<size_t>(y) * width + x]; }
  int At(int x, int y) const { return samples[static_cast<size_t>(y) * width + x]; }
};

// The stored Base planes of a pack, read from its bytes by the layout.
struct BasePlanes {
  Plane luma;
  Plane c1;
  Plane c2;
};

// Luma has full size and each chroma plane half of it both ways, so two luma rows share one row of
// C1 and one of C2, and a group takes 3 * width bytes. At width 768 group 1 starts 2304 bytes in:
// luma rows 2 and 3 at 2304 and 3072, C1 at 3840, C2 at 4224. Width and height must be even.
BasePlanes StoredPlanes(const std::string& pack, size_t offset, int width, int height) {
  BasePlanes planes{{width, height, std::vector<int>(static_cast<size_t>(width) * height)},
                    {width / 2, height / 2, std::vector<int>(static_cast<size_t>(width) * height / 4)},
                    {width / 2, height / 2, std::vector<int>(static_cast<size_t>(width) * height / 4)}};
  for (int k = 0; k < height / 2; ++k) {
    const size_t pair = offset + static_cast<size_t>(k) * 3 * width;
    for (int x = 0; x < width; ++x) {
      // The cast keeps samples above 127 from turning negative where char is signed.
      planes.luma.At(x, 2 * k) = static_cast<uint8_t>(pack[pair + x]);
      planes.luma.At(x, 2 * k + 1) = static_cast<uint8_t>(pack[pair + width + x]);
    }
    for (int x = 0; x < width / 2; ++x) {
      planes.c1.At(x, k) = static_cast<uint8_t>(pack[pair + 2 * width + x]);
      planes.c2.At(x, k) = static_cast<uint8_t>(pack[pair + 2 * width + width / 2 + x]);
    }
  }
  return planes;
}

// Bilinear interpolation by `factor` (2 or 4) with the ends repeated, rounded to nearest.
Plane Interpolate(const Plane& source, int factor) {
  // The four weights add up to factor * factor, so adding half of that before dividing rounds to
  // nearest. With factor 2, halfway between 10 and 13 in equal rows, the sum is 46 and (46 + 2) /
  // 4 gives 12.
  Plane target{source.width * factor, source.height * factor,
               std::vector<int>(source.samples.size() * factor * factor)};
  const int whole = factor * factor;
  for (int y = 0; y < target.height; ++y) {
    for (int x = 0; x < target.width; ++x) {
      const int sx = x / factor;
      const int sy = y / factor;
      const int i = x % factor;
      const int j = y % factor;
      // Past the last source column or row the neighbour is the sample itself, so the final target
      // columns and rows repeat the edge instead of reading outside the plane.
      const int right = std::min(sx + 1, source.width - 1);
      const int below = std::min(sy + 1, source.height - 1);
      const int sum = (factor - i) * (factor - j) * source.At(sx, sy) + i * (factor - j) * source.At(right, sy) +
                      (factor - i) * j * source.At(sx, below) + i * j * source.At(right, below);
      target.At(x, y) = (sum + whole / 2) / whole;
    }
  }
  return target;
}

// Each chosen sample is clamped after the addition: 200 with a residual of 100 becomes 255. Later
// interpolation therefore has to start from the clamped values, as the 16Base chroma does. The
// chooser must not be empty here, unlike in the pack writer, which takes an empty one as "never".
void AddWhere(Plane& plane, int residual, const pcdtest::Chooser& choose) {
  for (int y = 0; y < plane.height; ++y) {
    for (int x = 0; x < plane.width; ++x) {
      if (choose(x, y)) plane.At(x, y) = std::clamp(plane.At(x, y) + residual, 0, 255);
    }
  }
}

// Bit n of the mask stands for level n, so 31 means levels 0 to 4 and goes with a count of 5. A
// failed ASSERT leaves only this helper; the calling test runs on.
void ExpectLevels(PcdPackReader* reader, uint32_t mask, int count) {
  uint32_t levels = 0;
  int levels_count = 0;
  ASSERT_EQ(PcdGetResolutions(reader, &levels, &levels_count), kPcdOk);
  EXPECT_EQ(levels, mask);
  EXPECT_EQ(levels_count, count);
}

// Closes the reader when the scope ends, also when a failed ASSERT leaves the test early. After a
// refused open the pointer is still null, which PcdClose answers with an error code. Copying an
// Opened would close the same reader twice.
struct Opened {
  PcdPackReader* reader = nullptr;
  uint16_t code = 0;
  ~Opened() { PcdClose(reader); }
};

// The engine's bitmap of the current settings as bytes (header, table, rows).
struct Bitmap {
  // When code is not kPcdOk, bytes stays empty and the header accessors have nothing to read, so
  // tests check code first.
  uint16_t code = 0;
  std::string bytes;
  int width() const { return reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data())->biWidth; }
  int height() const { return reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data())->biHeight; }
  int bits() const { return reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data())->biBitCount; }
  // Sample c of pixel (x, y) from the top of a 3-byte-a-pixel bitmap without colour table.
  int Sample(int x, int y, int c) const {
    // Rows are stored bottom first: in a picture 512 high, y = 0 is stored row 511. The row length
    // has no padding term, so this holds only for widths that are a multiple of 4, such as the 20
    // of the cut rectangle. It also expects pixels right after the 40-byte header, which rules out
    // the RGB format with its table.
    const size_t row = 40 + static_cast<size_t>(height() - 1 - y) * 3 * width();
    return static_cast<uint8_t>(bytes[row + 3 * static_cast<size_t>(x) + c]);
  }
};

// Level and format remain set on the reader after the call. Setting a level the pack lacks is
// expected to succeed; the refusal comes from PcdLoadImage and is returned in code, so refusal
// tests can use this helper too.
Bitmap Load(PcdPackReader* reader, int level, int format, const PcdRect* rect = nullptr) {
  Bitmap bitmap;
  EXPECT_EQ(PcdSetResolution(reader, level), kPcdOk);
  EXPECT_EQ(PcdSetFormat(reader, format), kPcdOk);
  HGLOBAL block = nullptr;
  bitmap.code = PcdLoadImage(reader, rect, &block);
  if (bitmap.code != kPcdOk) return bitmap;
  const auto* memory = static_cast<const char*>(GlobalLock(block));
  // The bytes are copied out before the block is freed, so a Bitmap outlives both the block and
  // the reader.
  bitmap.bytes.assign(memory, GlobalSize(block));
  EXPECT_EQ(PcdFreeDib(block), kPcdOk);
  return bitmap;
}

// Expects the bitmap's samples of channel c to be the plane's.
void ExpectPlane(const Bitmap& bitmap, int c, const Plane& plane) {
  ASSERT_EQ(bitmap.width(), plane.width);
  ASSERT_EQ(bitmap.height(), plane.height);
  int reported = 0;
  for (int y = 0; y < plane.height; ++y) {
    for (int x = 0; x < plane.width; ++x) {
      // The counter moves only on a mismatch, as && stops before it otherwise. Three reports are
      // enough to see a pattern; a wrong 16Base plane could give millions.
      if (bitmap.Sample(x, y, c) != plane.At(x, y) && reported++ < 3) {
        ADD_FAILURE() << "channel " << c << " at " << x << "," << y << ": " << bitmap.Sample(x, y, c) << " vs "
                      << plane.At(x, y);
      }
    }
  }
}

TEST_F(PcdEngine, StoredLevelsAreImageMagicksSamples) {
  for (const char* size : {"768x512", "512x768"}) {
    SCOPED_TRACE(size);
    const fs::path pack = MakePack(std::string("p") + size + ".pcd", size);
    Opened opened;
    ASSERT_EQ(PcdOpen(pack.c_str(), &opened.reader), kPcdOk);
    int orientation = -1;
    ASSERT_EQ(PcdGetTransform(opened.reader, &orientation), kPcdOk);
    // Only the portrait size starts with '5'; its pack is stored turned and reports orientation 4.
    EXPECT_EQ(orientation, size[0] == '5' ? 4 : 0);
    for (int level = 1; level <= 3; ++level) {
      SCOPED_TRACE(level);
      const Bitmap ours = Load(opened.reader, level, kPcdFormatYcc);
      ASSERT_EQ(ours.code, kPcdOk);
      const fs::path raw = folder_ / "im.ycc";
      // Setting the colourspace only relabels the pixels, so the raw file holds the luma and
      // chroma values unconverted, three bytes a pixel from the top row.
      RunShell(folder_, "convert '" + pack.string() + "[" + std::to_string(level) +
                            "]' -set colorspace sRGB -depth 8 rgb:" + raw.string());
      const std::string theirs = ReadFileBytes(raw);
      ASSERT_EQ(theirs.size(), static_cast<size_t>(3 * ours.width() * ours.height()));
      int differences = 0;
      for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
          const size_t at = 3 * (static_cast<size_t>(y) * ours.width() + x);
          EXPECT_EQ(ours.Sample(x, y, 0), static_cast<uint8_t>(theirs[at])) << x << "," << y;
          // ImageMagick treats the chroma of one corner differently; every other sample agrees.
          for (int c = 1; c < 3; ++c) differences += ours.Sample(x, y, c) != static_cast<uint8_t>(theirs[at + c]);
        }
      }
      // Two is the pair of chroma samples of a single pixel.
      EXPECT_LE(differences, 2);
    }
  }
}

TEST_F(PcdEngine, LowestLevelAndOutputFormats) {
  const fs::path pack = MakePack("a.pcd");
  const std::string bytes = ReadFileBytes(pack);
  Opened opened;
  ASSERT_EQ(PcdOpen(pack.c_str(), &opened.reader), kPcdOk);
  // Level 0: the first luma row of each Base/16 pair, every second pixel; grey table.
  const Bitmap grey = Load(opened.reader, 0, kPcdFormatGrey);
  ASSERT_EQ(grey.code, kPcdOk);
  EXPECT_EQ(grey.width(), 96);
  EXPECT_EQ(grey.height(), 64);
  EXPECT_EQ(grey.bits(), 8);
  const auto* table = reinterpret_cast<const RGBQUAD*>(grey.bytes.data() + 40);
  // The table entry is checked against PcdDisplayGrey, so a pixel's byte is the stored luma and
  // the display curve sits in the table alone.
  EXPECT_EQ(table[100].rgbRed, PcdDisplayGrey(100));
  const BasePlanes sixteenth = StoredPlanes(bytes, 8192, 192, 128);
  for (int y : {0, 17, 63}) {
    for (int x : {0, 50, 95}) {
      // The pixels follow the header and 256 table entries of 4 bytes, bottom row first, hence 63
      // - y.
      const size_t row = 40 + 1024 + static_cast<size_t>(63 - y) * 96;
      EXPECT_EQ(static_cast<uint8_t>(grey.bytes[row + x]), sixteenth.luma.At(2 * x, 2 * y));
    }
  }
  // RGB is the colour conversion of the samples; the palette format dithers into the cube.
  const Bitmap ycc = Load(opened.reader, 2, kPcdFormatYcc);
  const Bitmap rgb = Load(opened.reader, 2, kPcdFormatRgb);
  ASSERT_EQ(rgb.code, kPcdOk);
  // The RGB bitmap carries a 256-entry table although its pixels are 3 bytes each, so its rows
  // start at 40 + 1024, not at 40 as in the YCC bitmap.
  EXPECT_EQ(reinterpret_cast<const BITMAPINFOHEADER*>(rgb.bytes.data())->biClrUsed, 256u);
  for (int y : {0, 100, 255}) {
    for (int x : {0, 200, 383}) {
      const PcdRgb colour = PcdYccToRgb(ycc.Sample(x, y, 0), ycc.Sample(x, y, 1), ycc.Sample(x, y, 2));
      const size_t at = 40 + 1024 + static_cast<size_t>(255 - y) * 3 * 384 + 3 * static_cast<size_t>(x);
      EXPECT_EQ(static_cast<uint8_t>(rgb.bytes[at]), colour.blue);
      EXPECT_EQ(static_cast<uint8_t>(rgb.bytes[at + 2]), colour.red);
    }
  }
  const Bitmap palette = Load(opened.reader, 1, kPcdFormatPalette);
  ASSERT_EQ(palette.code, kPcdOk);
  EXPECT_EQ(palette.bits(), 8);
  // The index is 224 + 28 + 3 = 255, the last entry of the table, and its red stops at 252.
  EXPECT_EQ(reinterpret_cast<const RGBQUAD*>(palette.bytes.data() + 40)[32 * 7 + 4 * 7 + 3].rgbRed, 252);
}

TEST_F(PcdEngine, FourBaseIsBaseInterpolatedPlusItsResiduals) {
  const fs::path pack = MakePack("a.pcd");
  std::string bytes = ReadFileBytes(pack);
  const BasePlanes base = StoredPlanes(bytes, 196608, 768, 512);
  // The pattern shifts from row to row, so residuals applied to the wrong row or column show up as
  // mismatches.
  const auto choose = [](int x, int y) { return (x + 3 * y) % 7 == 0; };
  pcdtest::AddFourBase(bytes, 0, 100, choose);
  WriteFileBytes(pack, bytes);
  Opened opened;
  ASSERT_EQ(PcdOpen(pack.c_str(), &opened.reader), kPcdOk);
  ExpectLevels(opened.reader, 31, 5);
  const Bitmap ycc = Load(opened.reader, 4, kPcdFormatYcc);
  ASSERT_EQ(ycc.code, kPcdOk);
  Plane luma = Interpolate(base.luma, 2);
  AddWhere(luma, 100, choose);
  ExpectPlane(ycc, 0, luma);
  // Chroma is 384 x 256 in Base and gets no residuals at this level, so one interpolation by 4
  // gives the full 1536 x 1024.
  ExpectPlane(ycc, 1, Interpolate(base.c1, 4));
  ExpectPlane(ycc, 2, Interpolate(base.c2, 4));
  // A rectangle is cut from the same pixels; grey output is the luma alone.
  const PcdRect rect{8, 12, 20, 32};
  const Bitmap part = Load(opened.reader, 4, kPcdFormatYcc, &rect);
  ASSERT_EQ(part.code, kPcdOk);
  EXPECT_EQ(part.width(), 20);
  EXPECT_EQ(part.Sample(3, 5, 0), luma.At(15, 13));
  const Bitmap grey = Load(opened.reader, 4, kPcdFormatGrey);
  // Row 1023 in memory is the top row of the picture.
  EXPECT_EQ(static_cast<uint8_t>(grey.bytes[40 + 1024 + 1023 * 1536 + 21]), luma.At(21, 0));
}

TEST_F(PcdEngine, SixteenBaseAddsChromaThenLumaResiduals) {
  const fs::path pack = MakePack("a.pcd");
  std::string bytes = ReadFileBytes(pack);
  const BasePlanes base = StoredPlanes(bytes, 196608, 768, 512);
  const auto luma_choice = [](int x, int) { return x % 5 == 0; };
  const auto chroma_choice = [](int, int y) { return y % 3 == 0; };
  // 16Base is built on 4Base, so that section must exist even with nothing to add. It has to be
  // written first: AddFourBase cuts the pack to 389 sectors and marks 4Base as the highest level,
  // while AddSixteenBase appends and raises the mark.
  pcdtest::AddFourBase(bytes, 0, 0, nullptr);
  // The residuals are the two ends of the signed byte range, so both clamping limits are likely to
  // be reached.
  pcdtest::AddSixteenBase(bytes, -128, luma_choice, 127, chroma_choice);
  WriteFileBytes(pack, bytes);
  Opened opened;
  ASSERT_EQ(PcdOpen(pack.c_str(), &opened.reader), kPcdOk);
  const Bitmap ycc = Load(opened.reader, 5, kPcdFormatYcc);
  ASSERT_EQ(ycc.code, kPcdOk);
  // Two steps by 2 are not one step by 4, because each rounds. Between 0 and 1 the first quarter
  // point comes out as 1 in two steps but as 0 in one.
  Plane luma = Interpolate(Interpolate(base.luma, 2), 2);
  AddWhere(luma, -128, luma_choice);
  ExpectPlane(ycc, 0, luma);
  // Chroma residuals belong to the 1536 x 1024 plane, so they are added before the last doubling;
  // luma residuals are added at full size.
  Plane c1 = Interpolate(base.c1, 4);
  AddWhere(c1, 127, chroma_choice);
  ExpectPlane(ycc, 1, Interpolate(c1, 2));
}

TEST_F(PcdEngine, ExtensionFolderSuppliesALevel) {
  const fs::path pack = MakePack("Photo.pcd");
  const BasePlanes base = StoredPlanes(ReadFileBytes(pack), 196608, 768, 512);
  pcdtest::ExtensionLevel level;
  level.one = 9;
  level.choose = [](int x, int y) { return x == y; };
  // The folder is found by the pack's name without its extension, next to the pack.
  pcdtest::WriteExtension(folder_ / "Photo", level);
  {
    // The inner scope closes this reader before the extension is written again below.
    Opened opened;
    ASSERT_EQ(PcdOpen(pack.c_str(), &opened.reader), kPcdOk);
    ExpectLevels(opened.reader, 31, 5);
    const Bitmap ycc = Load(opened.reader, 4, kPcdFormatYcc);
    ASSERT_EQ(ycc.code, kPcdOk);
    Plane luma = Interpolate(base.luma, 2);
    AddWhere(luma, 9, level.choose);
    ExpectPlane(ycc, 0, luma);
    EXPECT_EQ(Load(opened.reader, 5, kPcdFormatYcc).code, kPcdBadArgument);
  }
  // A level written by the refused writer version cannot be read; the next version can.
  for (const uint16_t version : {uint16_t{0x0310}, uint16_t{0x0311}}) {
    level.writer = "KODAK_PIW  ";
    level.version = version;
    pcdtest::WriteExtension(folder_ / "Photo", level);
    Opened opened;
    ASSERT_EQ(PcdOpen(pack.c_str(), &opened.reader), kPcdOk);
    // PcdOpen succeeds for both versions; the refused one shows only when its level is loaded.
    EXPECT_EQ(Load(opened.reader, 4, kPcdFormatGrey).code, version == 0x0310 ? kPcdDamaged : kPcdOk);
  }
}

TEST_F(PcdEngine, RefusalsAndArguments) {
  const fs::path pack = MakePack("a.pcd");
  const std::string bytes = ReadFileBytes(pack);
  struct Case {
    const char* name;
    size_t at;
    char value;
    uint16_t code;
  };
  const Case cases[] = {
      {"version 4", 2048 + 8, 4, kPcdUnsupported},
      {"version 5", 2048 + 8, 5, kPcdOk},
      {"resolution bits 3", 0x0E02, 0x0C, kPcdUnsupported},
      {"no signature", 2048, 'X', kPcdDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string changed = bytes;
    // Every case starts from the same version bytes, 0 and 6, and then changes one byte. The
    // case's own change must come last, since the version cases write to the same place.
    changed[2048 + 7] = 0;
    changed[2048 + 8] = 6;
    changed[c.at] = c.value;
    WriteFileBytes(folder_ / "changed.pcd", changed);
    Opened opened;
    EXPECT_EQ(PcdOpen((folder_ / "changed.pcd").c_str(), &opened.reader), c.code);
    EXPECT_EQ(opened.reader != nullptr, c.code == kPcdOk);
  }
  Opened missing;
  EXPECT_EQ(PcdOpen((folder_ / "missing.pcd").c_str(), &missing.reader), kPcdCannotOpen);

  Opened opened;
  ASSERT_EQ(PcdOpen(pack.c_str(), &opened.reader), kPcdOk);
  ExpectLevels(opened.reader, 15, 4);
  EXPECT_EQ(PcdSetResolution(opened.reader, 7), kPcdBadArgument);
  EXPECT_EQ(PcdSetFormat(opened.reader, 9), kPcdBadArgument);
  EXPECT_EQ(PcdSetTransform(opened.reader, 8), kPcdBadArgument);
  // Eight rows of 6 columns lie inside the picture and are still refused, so fitting is not enough
  // for a rectangle.
  const PcdRect six{0, 0, 8, 6};
  EXPECT_EQ(Load(opened.reader, 3, kPcdFormatRgb, &six).code, kPcdBadArgument);
  const PcdRect outside{0, 760, 8, 772};
  EXPECT_EQ(Load(opened.reader, 3, kPcdFormatRgb, &outside).code, kPcdBadArgument);
  // A rectangle with width but no height is refused, while one with neither, as below, gives an
  // empty bitmap and kPcdOk.
  const PcdRect flat{4, 4, 4, 8};
  EXPECT_EQ(Load(opened.reader, 3, kPcdFormatRgb, &flat).code, kPcdBadArgument);
  const PcdRect empty{4, 4, 4, 4};
  const Bitmap nothing = Load(opened.reader, 3, kPcdFormatRgb, &empty);
  EXPECT_EQ(nothing.code, kPcdOk);
  EXPECT_EQ(nothing.width(), 0);
  // Levels 4 and 6 can be selected, unlike 7, but this pack does not hold them, so the load fails.
  EXPECT_EQ(Load(opened.reader, 4, kPcdFormatRgb).code, kPcdBadArgument);
  EXPECT_EQ(Load(opened.reader, 6, kPcdFormatRgb).code, kPcdBadArgument);
  EXPECT_EQ(PcdClose(nullptr), kPcdBadArgument);
  EXPECT_EQ(PcdFreeDib(nullptr), kPcdBadArgument);

  // The two conversions undo each other for the same pair of numbers, and a pair of zeros leaves
  // the value as it is.
  EXPECT_EQ(PcdDataToPhysical(10, 1, 2), 30);
  EXPECT_EQ(PcdPhysicalToData(30, 1, 2), 10);
  EXPECT_EQ(PcdDataToPhysical(10, 0, 0), 10);
}

// A 4Base row whose header names a later row is damaged data; the reader stays usable.
TEST_F(PcdEngine, DamagedResidualRowFailsAndTheReaderGoesOn) {
  const fs::path pack = MakePack("a.pcd");
  std::string bytes = ReadFileBytes(pack);
  pcdtest::AddFourBase(bytes, 0, 0, nullptr);
  // The first row's header: plane 0, row number 5 instead of 0.
  pcdtest::PutBE16(bytes, 389 * pcdtest::kSector + 3, 5 << 1);
  WriteFileBytes(pack, bytes);
  Opened opened;
  ASSERT_EQ(PcdOpen(pack.c_str(), &opened.reader), kPcdOk);
  EXPECT_EQ(Load(opened.reader, 4, kPcdFormatRgb).code, kPcdDamaged);
  // Base is stored whole and needs no residual rows, so it must still load after the failure.
  EXPECT_EQ(Load(opened.reader, 3, kPcdFormatRgb).code, kPcdOk);
}

TEST_F(PcdEngine, PackInformationRecord) {
  const fs::path pack = MakePack("a.pcd");
  std::string bytes = ReadFileBytes(pack);
  // The text is 12 characters and 18 spaces, exactly the 30 bytes replaced, so nothing behind it
  // moves. It is expected back in lower case with the trailing spaces gone.
  bytes.replace(2048 + 332, 30, std::string("Film TERM 12") + std::string(18, ' '));
  // Four different bytes make a wrong byte order visible.
  pcdtest::PutBE32(bytes, 2048 + 13, 0x01020304);
  WriteFileBytes(pack, bytes);
  Opened opened;
  ASSERT_EQ(PcdOpen(pack.c_str(), &opened.reader), kPcdOk);
  PcdPackInfo info{};
  ASSERT_EQ(PcdGetPackInfo(opened.reader, &info), kPcdOk);
  EXPECT_EQ(info.field13, 0x01020304u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.copied + 311)), "film term 12");
}

}  // namespace
