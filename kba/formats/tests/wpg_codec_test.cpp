// SPDX-License-Identifier: GPL-3.0-or-later
// The WPG codec's older forms: our files of 1, 4 and 8 bits read back by ImageMagick and by
// our reader through the bitmap core; hand-made records for the walk and the line codes; the
// vector-only corpus sample; the writer's limits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/tests/older_form_test_support.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/formats/wpg_codec.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using kelvo::test::MakeTempDir;
using kelvo::test::WriteFileBytes;

class WpgCodec : public StartedLibrary {};

std::string Le16(int value) { return {char(value & 0xFF), char(value >> 8 & 0xFF)}; }

// A header and the records, ending with the end record.
std::string File(const std::string& records) {
  return "\xFFWPC\x10\x00\x00\x00\x01\x16\x01\x00\x00\x00\x00\x00"s + records + "\x10\x00"s;
}

std::string Record(int type, const std::string& data) {
  std::string length = data.size() < 0xFF ? std::string(1, char(data.size())) : "\xFF"s + Le16(int(data.size()));
  return std::string(1, char(type)) + length + data;
}

std::string Bitmap(int width, int height, int bits, const std::string& lines) {
  return Record(0x0B, Le16(width) + Le16(height) + Le16(bits) + Le16(75) + Le16(75) + lines);
}

struct Loaded {
  WORD info = KIM_OLD_OK;
  WORD result = KIM_OLD_OK;
  tagKimFileRecord record{};
  std::vector<std::string> rows;
};

WORD CollectRow(tagKimFileRecord* record, const BYTE* row, int32_t row_from_top) {
  auto* loaded = static_cast<Loaded*>(record->rowUser);
  loaded->rows.at(static_cast<size_t>(row_from_top)).assign(reinterpret_cast<const char*>(row), 4);
  return KIM_OLD_OK;
}

void Load(const std::string& bytes, Loaded& loaded) {
  const fs::path file = MakeTempDir() / "case.wpg";
  WriteFileBytes(file, bytes);
  loaded.info = KimGetInfoWPG(&loaded.record, file.wstring().c_str(), 0);
  if (loaded.info != KIM_OLD_OK) return;
  loaded.rows.assign(static_cast<size_t>(loaded.record.height), std::string());
  loaded.record.rowSink = &CollectRow;
  loaded.record.rowUser = &loaded;
  loaded.result = KimLoadWPGFromFile(&loaded.record, file.string().c_str(), 0, nullptr);
}

TEST_F(WpgCodec, WrittenFilesReadBackInImageMagickAndThroughTheCore) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 37x23 -seed 5 plasma: -depth 8 src.ppm && "
                   "convert src.ppm -colors 200 -type palette -depth 8 BMP3:src8.bmp && "
                   "convert src.ppm -colors 16 -type palette BMP3:src4.bmp && "
                   "convert src.ppm -monochrome -type bilevel BMP3:src1.bmp");
  for (const char* name : {"src1", "src4", "src8"}) {
    SCOPED_TRACE(name);
    const fs::path bmp = folder / (std::string(name) + ".bmp");
    const KimImageRef image(KimLoadImageFromFileW(bmp.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr));
    ASSERT_TRUE(image);
    tagKimFileRecord record = RecordOfImage(image.Get());
    const fs::path wpg = folder / (std::string(name) + ".wpg");
    ASSERT_EQ(KimSaveWPGToFile(&record, wpg.string().c_str(), nullptr), KIM_OLD_OK);
    ExpectPixelsLikeImageMagick(image.Get(), wpg, 0);
    const KimImageRef back = OpenThroughCore(wpg, kKimFormatWPG, 37, 23, static_cast<UINT>(KIMbpp(image.Get())));
    ASSERT_TRUE(back);
    ExpectPixelsLikeImageMagick(back.Get(), bmp, 0);
  }
}

TEST_F(WpgCodec, WalksRecordsAndDecodesLineCodes) {
  const std::string map = Record(0x0E, Le16(250) + Le16(10) + std::string(30, '\x07'));
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> rows;
  } cases[] = {
      {"runs, literals and 0x80", File(Bitmap(4, 1, 8, "\x82\x05\x01\x09\x80\x01"s)), {"\x05\x05\x09\xFF"}},
      {"0x80 with 0 makes nothing", File(Bitmap(4, 1, 8, "\x80\x00\x84\x03"s)), {"\x03\x03\x03\x03"}},
      {"repeated lines", File(Bitmap(4, 4, 8, "\x84\x01\x00\x02\x84\x02"s)), {"\x01\x01\x01\x01"s, "\x01\x01\x01\x01"s, "\x01\x01\x01\x01"s, "\x01\x01\x01\x01"s}},
      {"a later bitmap replaces an earlier one", File(Bitmap(8, 1, 8, "\x88\x00"s) + map + Bitmap(4, 1, 8, "\x84\x06"s)),
       {"\x06\x06\x06\x06"}},
      {"vector records passed over", File(Record(0x0F, "\x01\x00\x04\x00\x01\x00"s) + Record(0x05, "vector") +
                                          Bitmap(4, 1, 8, "\x84\x08"s)),
       {"\x08\x08\x08\x08"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded;
    Load(c.file, loaded);
    ASSERT_EQ(loaded.info, KIM_OLD_OK);
    ASSERT_EQ(loaded.result, KIM_OLD_OK);
    EXPECT_EQ(loaded.rows, c.rows);
  }
  Loaded mapped;
  Load(File(map + Bitmap(4, 1, 8, "\x84\x01"s)), mapped);
  EXPECT_EQ(mapped.record.palette[255].green, 7);
  EXPECT_EQ(mapped.record.palette[249].green, 0);
}

TEST_F(WpgCodec, CodesLongRunsInPieces) {
  std::vector<uint8_t> out;
  const std::vector<uint8_t> equal(300, 0x5A);
  WpgEncodeLine(equal.data(), 300, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xFE, 0x5A, 0xFE, 0x5A, 0xB0, 0x5A}));
  std::vector<uint8_t> distinct(130);
  for (size_t i = 0; i < distinct.size(); ++i) distinct[i] = static_cast<uint8_t>(i);
  WpgEncodeLine(distinct.data(), 130, out);
  ASSERT_EQ(out.size(), 132u);
  EXPECT_EQ(out[0], 125);
  EXPECT_EQ(out[126], 5);
}

TEST_F(WpgCodec, RefusesWhatItCannotReadOrWrite) {
  const struct {
    const char* name;
    std::string file;
    WORD info;
    WORD load;
  } cases[] = {
      {"wrong signature", "\xFFWPD"s + std::string(12, '\0'), KIM_OLD_WRONG_FORMAT, 0},
      {"no bitmap", File(Record(0x05, "vector")), KIM_OLD_WRONG_FORMAT, 0},
      {"no end record", File(Bitmap(4, 1, 8, "\x84\x01"s)).substr(0, 30), KIM_OLD_WRONG_FORMAT, 0},
      {"24-bit bitmap", File(Bitmap(4, 1, 24, "\x84\x01"s)), KIM_OLD_WRONG_FORMAT, 0},
      {"lines end early", File(Bitmap(4, 2, 8, "\x84\x01\x82"s)), KIM_OLD_OK, KIM_OLD_READ_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded;
    Load(c.file, loaded);
    EXPECT_EQ(loaded.info, c.info);
    if (c.info == KIM_OLD_OK) {
      EXPECT_EQ(loaded.result, c.load);
    }
  }
  KELVO_NEED_CORPORA();
  tagKimFileRecord record{};
  const fs::path sample = kelvo::test::CorporaDir() / "exiftool-images" / "WPG.wpg";
  EXPECT_EQ(KimGetInfoWPG(&record, sample.wstring().c_str(), 0), KIM_OLD_WRONG_FORMAT);

  const fs::path folder = MakeTempDir();
  tagKimFileRecord wide{};
  wide.width = 40000;
  wide.height = 1;
  wide.bitsPerPixel = 8;
  wide.rowSource = &RowOfImage;
  EXPECT_EQ(KimSaveWPGToFile(&wide, (folder / "wide.wpg").string().c_str(), nullptr), KIM_OLD_WRITE_ERROR);
  EXPECT_FALSE(fs::exists(folder / "wide.wpg"));
}

}  // namespace
