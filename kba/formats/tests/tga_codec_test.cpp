// SPDX-License-Identifier: GPL-3.0-or-later
// The TGA codec's older forms: files of every type from ImageMagick and netpbm opened through
// the bitmap core to tgatoppm's pixels; hand-made files for the packet, colour-map and
// orientation rules; our files read back by tgatoppm and ImageMagick.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/tests/older_form_test_support.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/formats/tga_codec.h"
#include "kba/formats/tga_header.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

class TgaCodec : public StartedLibrary {};

std::string Le16(int value) { return {char(value & 0xFF), char(value >> 8)}; }

// An 18-byte header.
std::string Header(int id_length, int map_type, int type, int map_first, int map_length, int map_bits, int width,
                   int height, int bits, int descriptor) {
  return std::string{char(id_length), char(map_type), char(type)} + Le16(map_first) + Le16(map_length) +
         char(map_bits) + Le16(0) + Le16(0) + Le16(width) + Le16(height) + char(bits) + char(descriptor);
}

// Rows a record's loader delivered, by index from the top, and the palette it left.
struct Loaded {
  WORD result = KIM_OLD_OK;
  tagKimFileRecord record{};
  std::vector<std::string> rows;
};

WORD CollectRow(tagKimFileRecord* record, const BYTE* row, int32_t row_from_top) {
  auto* loaded = static_cast<Loaded*>(record->rowUser);
  const int64_t length = KimFileRecordRowLength(record->width, record->bitsPerPixel);
  loaded->rows.at(static_cast<size_t>(row_from_top)).assign(reinterpret_cast<const char*>(row), static_cast<size_t>(length));
  return KIM_OLD_OK;
}

void LoadFile(const fs::path& file, Loaded& loaded) {
  ASSERT_EQ(KimGetInfoTGA(&loaded.record, file.wstring().c_str(), 0), KIM_OLD_OK);
  loaded.rows.assign(static_cast<size_t>(loaded.record.height), std::string());
  loaded.record.rowSink = &CollectRow;
  loaded.record.rowUser = &loaded;
  loaded.result = KimLoadTGAFromFile(&loaded.record, file.string().c_str(), 0, nullptr);
}

void LoadBytes(const std::string& bytes, Loaded& loaded) {
  const fs::path file = MakeTempDir() / "case.tga";
  WriteFileBytes(file, bytes);
  LoadFile(file, loaded);
}

struct ToolCase {
  const char* file;
  const char* command;  // makes `file` from src.ppm
  int bitsPerPixel;     // as the information reader reports it
};

// The files are compared with tgatoppm's reading: ImageMagick writes its bottom-up files
// with the top line first and reads them back the same way, against the header.
TEST_F(TgaCodec, OpensToolFilesThroughTheBitmapCoreWithTheToolsPixels) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 37x23 -seed 5 plasma: -depth 8 src.ppm");
  const ToolCase cases[] = {
      {"rgb.tga", "convert src.ppm -compress none rgb.tga", 24},
      {"rgb_rle.tga", "convert src.ppm -compress RLE rgb_rle.tga", 24},
      {"rgba.tga", "convert src.ppm -alpha set -channel A -evaluate set 100% +channel rgba.tga", 24},
      {"grey.tga", "convert src.ppm -colorspace gray -compress none grey.tga", 8},
      {"grey_rle.tga", "convert src.ppm -colorspace gray -compress RLE grey_rle.tga", 8},
      {"mapped.tga", "convert src.ppm -colors 50 -type palette -compress none mapped.tga", 8},
      {"mapped_rle.tga", "convert src.ppm -colors 50 -type palette -compress RLE mapped_rle.tga", 8},
      {"netpbm_rgb.tga", "pamtotga -rgb -norle src.ppm > netpbm_rgb.tga", 24},
      {"netpbm_rle.tga", "pamtotga -rgb src.ppm > netpbm_rle.tga", 24},
      {"netpbm_mapped.tga", "pnmquant 40 src.ppm | pamtotga -cmap > netpbm_mapped.tga", 8},
      {"netpbm_grey.tga", "ppmtopgm src.ppm | pamtotga -mono > netpbm_grey.tga", 8},
  };
  for (const ToolCase& c : cases) {
    SCOPED_TRACE(c.file);
    RunShell(folder, std::string(c.command) + " 2>/dev/null");
    const KimImageRef image = OpenThroughCore(folder / c.file, kKimFormatTGA, 37, 23, c.bitsPerPixel);
    ASSERT_TRUE(image);
    RunShell(folder, std::string("tgatoppm ") + c.file + " > " + c.file + ".ppm");
    ExpectPixelsLikeImageMagick(image.Get(), folder / (std::string(c.file) + ".ppm"), 0);
  }
}

// Both origins, as ImageMagick writes them, against ImageMagick's reading that honours the
// origin the file states; a bottom-up file that netpbm writes from its last line up is its
// source the right way up.
TEST_F(TgaCodec, RowsStandWhereTheFileOriginPutsThem) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 37x23 -seed 5 plasma: -depth 8 src.ppm");
  const struct {
    const char* file;
    const char* command;
    int descriptor;
    bool sourceUpright;  // the file holds the source the right way up
  } cases[] = {
      {"bottom_up.tga", "convert src.ppm -compress none bottom_up.tga", 0, false},
      {"bottom_up_rle.tga", "convert src.ppm -compress RLE bottom_up_rle.tga", 0, false},
      {"top_down.tga", "convert src.ppm -orient TopLeft -compress none top_down.tga", kTgaTopDown, true},
      {"netpbm.tga", "pamtotga -rgb -norle src.ppm > netpbm.tga", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    RunShell(folder, std::string(c.command) + " && convert " + c.file + " -auto-orient " + c.file + ".png");
    ASSERT_EQ(ReadFileBytes(folder / c.file).at(17) & kTgaTopDown, c.descriptor);
    const KimImageRef image(KimLoadImageFromFileW((folder / c.file).wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr,
                                                  nullptr, nullptr));
    ASSERT_TRUE(image);
    ExpectPixelsLikeImageMagick(image.Get(), folder / (std::string(c.file) + ".png"), 0);
    if (c.sourceUpright) ExpectPixelsLikeImageMagick(image.Get(), folder / "src.ppm", 0);
  }
}

TEST_F(TgaCodec, HandMadeFilesFollowTheLayoutRules) {
  const std::string map = std::string("\x00\x00\xFF", 3) + std::string("\x00\xFF\x00", 3) + std::string("\xFF\x00\x00", 3);
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> rows;  // delivered, from the top
  } cases[] = {
      {"ID field of 200 bytes", Header(200, 0, 3, 0, 0, 0, 2, 1, 8, 0x20) + std::string(200, 'x') + "\x01\x02",
       {"\x01\x02"}},
      {"colour map from index 2", Header(0, 1, 1, 2, 3, 24, 1, 1, 8, 0x20) + map + "\x04", {"\x04"}},
      {"15-bit map passed at two bytes an entry", Header(0, 1, 1, 0, 2, 15, 1, 1, 8, 0x20) + "abcd" + "\x07",
       {"\x07"}},
      {"bottom-up lines", Header(0, 0, 3, 0, 0, 0, 1, 2, 8, 0) + "\x01\x02", {"\x02", "\x01"}},
      {"run packet cut at the line's end",
       Header(0, 0, 10, 0, 0, 0, 2, 2, 24, 0x20) + "\x82" + "\x01\x02\x03" + "\x01" + "abcdef",
       {"\x01\x02\x03\x01\x02\x03", "abcdef"}},
      {"raw packet cut at the line's end, its values passed",
       Header(0, 0, 10, 0, 0, 0, 1, 2, 24, 0x20) + "\x01" + "abcxyz" + "\x00"s + "def", {"abc", "def"}},
      {"grey run packet runs on into the next line", Header(0, 0, 11, 0, 0, 0, 2, 2, 8, 0x20) + "\x82\x09" + "\x00\x05"s,
       {"\x09\x09", "\x09\x05"}},
      {"16-bit pixels widened", Header(0, 0, 2, 0, 0, 0, 1, 1, 16, 0x20) + Le16(0x7C1F), {"\xF8\x00\xF8"s}},
      {"32-bit pixels lose alpha", Header(0, 0, 2, 0, 0, 0, 1, 1, 32, 0x20) + "\x01\x02\x03\x04", {"\x01\x02\x03"}},
      {"right to left, bottom up", Header(0, 0, 2, 0, 0, 0, 2, 1, 24, 0x10) + "abcdef", {"defabc"}},
      {"1-bit grey", Header(0, 0, 3, 0, 0, 0, 10, 1, 1, 0x30) + "\xC0\x40", {std::string("\x80\xC0", 2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded;
    LoadBytes(c.file, loaded);
    ASSERT_EQ(loaded.result, KIM_OLD_OK);
    ASSERT_EQ(loaded.rows.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(loaded.rows[i].substr(0, c.rows[i].size()), c.rows[i]) << i;
  }
}

TEST_F(TgaCodec, InformationNamesThePaletteAndTheLayout) {
  const std::string map = std::string("\x30\x20\x10", 3) + std::string("\x60\x50\x40", 3);
  Loaded mapped;
  LoadBytes(Header(0, 1, 9, 1, 2, 24, 3, 1, 8, 0) + map + "\x82\x01", mapped);
  ASSERT_EQ(mapped.result, KIM_OLD_OK);
  EXPECT_EQ(mapped.record.palette[2].red, 0x40);
  EXPECT_EQ(mapped.record.palette[1].blue, 0x30);
  EXPECT_EQ(mapped.record.palette[0].red, 0);
  EXPECT_EQ(mapped.record.dataSize, 8);
  Loaded grey;
  LoadBytes(Header(0, 0, 3, 0, 0, 0, 1, 1, 8, 0x20) + "\x01", grey);
  EXPECT_EQ(grey.record.palette[77].green, 77);
  EXPECT_EQ(grey.record.variantBits, 0);

  tagKimFileRecord record{};
  const fs::path folder = MakeTempDir();
  WriteFileBytes(folder / "short.tga", "\x00\x00\x02"s);
  EXPECT_EQ(KimGetInfoTGA(&record, (folder / "short.tga").wstring().c_str(), 0), KIM_OLD_WRONG_FORMAT);
  WriteFileBytes(folder / "type4.tga", Header(0, 0, 4, 0, 0, 0, 1, 1, 8, 0));
  EXPECT_EQ(KimGetInfoTGA(&record, (folder / "type4.tga").wstring().c_str(), 0), KIM_OLD_WRONG_FORMAT);
  EXPECT_EQ(KimGetInfoTGA(&record, (folder / "missing.tga").wstring().c_str(), 0), KIM_OLD_CANNOT_OPEN);
}

TEST_F(TgaCodec, TruncatedAndUndecodableDataAreRefused) {
  const struct {
    const char* name;
    std::string file;
    WORD result;
  } cases[] = {
      {"lines end early", Header(0, 0, 2, 0, 0, 0, 4, 4, 24, 0) + "abc", KIM_OLD_READ_ERROR},
      {"packet ends early", Header(0, 0, 10, 0, 0, 0, 4, 1, 24, 0) + "\x83", KIM_OLD_READ_ERROR},
      {"run-length mapped 16 bits", Header(0, 0, 9, 0, 0, 0, 1, 1, 16, 0) + "\x80\x01\x02", KIM_OLD_READ_ERROR},
      {"4-bit pixels", Header(0, 0, 3, 0, 0, 0, 2, 1, 4, 0) + "\x12", KIM_OLD_WRONG_FORMAT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded;
    LoadBytes(c.file, loaded);
    EXPECT_EQ(loaded.result, c.result);
  }
}

TEST_F(TgaCodec, WrittenFilesReadBackInTheTools) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 37x23 -seed 5 plasma: -depth 8 src.ppm && "
                   "convert src.ppm -colors 200 -type palette -depth 8 BMP3:src8.bmp && "
                   "convert src.ppm -colors 16 -type palette BMP3:src4.bmp && "
                   "convert src.ppm -monochrome -type bilevel BMP3:src1.bmp && convert src.ppm BMP3:src24.bmp");
  for (const char* name : {"src1", "src4", "src8", "src24"}) {
    SCOPED_TRACE(name);
    const KimImageRef image(KimLoadImageFromFileW((folder / (std::string(name) + ".bmp")).wstring().c_str(), 0, 0,
                                                  KIMLOAD_PIXELS, nullptr, nullptr, nullptr));
    ASSERT_TRUE(image);
    tagKimFileRecord record = RecordOfImage(image.Get());
    const fs::path tga = folder / (std::string(name) + ".tga");
    ASSERT_EQ(KimSaveTGAToFile(&record, tga.string().c_str(), nullptr), KIM_OLD_OK);
    const KimImageRef back(
        KimLoadImageFromFileW(tga.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr));
    ASSERT_TRUE(back);
    ExpectPixelsLikeImageMagick(back.Get(), folder / (std::string(name) + ".bmp"), 0);
    // Neither tool reads 1-bit files.
    if (record.bitsPerPixel == 1) continue;
    RunShell(folder, std::string("convert ") + name + ".tga " + name + ".im.png");
    ExpectPixelsLikeImageMagick(image.Get(), folder / (std::string(name) + ".im.png"), 0);
    RunShell(folder, std::string("tgatoppm ") + name + ".tga > " + name + ".back.ppm");
    ExpectPixelsLikeImageMagick(image.Get(), folder / (std::string(name) + ".back.ppm"), 0);
  }
  tagKimFileRecord wide{};
  wide.width = 70000;
  wide.height = 1;
  wide.bitsPerPixel = 24;
  wide.rowSource = &RowOfImage;
  EXPECT_EQ(KimSaveTGAToFile(&wide, (folder / "wide.tga").string().c_str(), nullptr), KIM_OLD_WRITE_ERROR);
  EXPECT_FALSE(fs::exists(folder / "wide.tga"));
}

}  // namespace
