// SPDX-License-Identifier: GPL-3.0-or-later
// The MacPaint codec: files from pbmtomacp opened through the bitmap core with netpbm's
// pixels, bare and behind a MacBinary header; our files read back by macptopbm; the line
// coding and the header the writer puts in front.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/macpaint_codec.h"
#include "kba/formats/tests/older_form_test_support.h"
#include "kba/formats/tests/reader_test_support.h"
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

class MacPaintCodec : public StartedLibrary {};

// The picture macptopbm makes of a file, cut to the given size, as ImageMagick reads it.
fs::path Reference(const fs::path& folder, const std::string& file, int skip, const std::string& size) {
  const std::string out = file + ".pbm";
  RunShell(folder, "macptopbm -extraskip " + std::to_string(skip) + " " + file + " | pamcut 0 0 " + size + " > " +
                       out);
  return folder / out;
}

TEST_F(MacPaintCodec, OpensBareAndMacBinaryFilesWithNetpbmsPixels) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 576x720 -seed 4 plasma: -monochrome src.pbm && pbmtomacp src.pbm > bare.mac && "
                   "(head -c 65 /dev/zero; printf PNTG; head -c 59 /dev/zero; cat bare.mac) > binary.mac");
  for (const char* name : {"bare.mac", "binary.mac"}) {
    SCOPED_TRACE(name);
    const KimImageRef image = OpenThroughCore(folder / name, kKimFormatMacPaint, 576, 720, 1);
    ASSERT_TRUE(image);
    ExpectPixelsLikeImageMagick(image.Get(), folder / "src.pbm", 0);
  }
  tagKimFileRecord record{};
  ASSERT_EQ(KimGetInfoMacPaint(&record, (folder / "binary.mac").wstring().c_str(), 0), KIM_OLD_OK);
  EXPECT_EQ(record.dataSize, 51840);
  EXPECT_NE(record.description[0], L'\0');
  WriteFileBytes(folder / "short.mac", std::string(100, '\0'));
  EXPECT_EQ(KimGetInfoMacPaint(&record, (folder / "short.mac").wstring().c_str(), 0), KIM_OLD_READ_ERROR);
}

// A 100 x 100 image lands in the top left corner of a white picture.
TEST_F(MacPaintCodec, WrittenFilesReadBackInMacptopbm) {
  const fs::path folder = MakeTempDir();
  RunShell(folder, "convert -size 100x100 -seed 4 plasma: -monochrome -type bilevel BMP3:src.bmp && "
                   "convert -size 576x720 xc:white src.bmp -composite -monochrome whole.pbm");
  const KimImageRef image(KimLoadImageFromFileW((folder / "src.bmp").wstring().c_str(), 0, 0, KIMLOAD_PIXELS,
                                                nullptr, nullptr, nullptr));
  ASSERT_TRUE(image);
  ASSERT_EQ(KIMbpp(image.Get()), 1);
  tagKimFileRecord record = RecordOfImage(image.Get());
  const fs::path file = folder / "photo.MAC";
  ASSERT_EQ(KimSaveMacPaintToFile(&record, file.string().c_str(), nullptr), KIM_OLD_OK);

  const std::string bytes = ReadFileBytes(file);
  EXPECT_EQ(bytes.substr(1, 16), "\x0FPhoto.mac-KELVO");
  EXPECT_EQ(bytes.substr(65, 8), "PNTGMPNT");
  const uint32_t fork = static_cast<uint8_t>(bytes[83]) << 24 | static_cast<uint8_t>(bytes[84]) << 16 |
                        static_cast<uint8_t>(bytes[85]) << 8 | static_cast<uint8_t>(bytes[86]);
  EXPECT_EQ(fork, bytes.size() - 128);
  EXPECT_EQ(bytes[128 + 3], 2);
  EXPECT_EQ(bytes[128 + 131], 2);
  // The last line is white.
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\xB9\x00"s);
  EXPECT_EQ(DecodeWithImageMagick(Reference(folder, "photo.MAC", 128, "576 720")),
            DecodeWithImageMagick(folder / "whole.pbm"));
  const KimImageRef back(
      KimLoadImageFromFileW(file.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr));
  ASSERT_TRUE(back);
  ExpectPixelsLikeImageMagick(back.Get(), folder / "whole.pbm", 0);
}

TEST_F(MacPaintCodec, CodesLinesAsPackBitsOfInvertedBytes) {
  const struct {
    const char* name;
    std::string line;  // row bytes, set bits white
    std::string coded;
  } cases[] = {
      {"all white", std::string(72, '\xFF'), "\xB9\x00"s},
      {"last byte differs", std::string(71, '\xFF') + "\x0F", "\xBA\x00\x00\xF0"s},
      {"literals between runs", "\x01\x02"s + std::string(70, '\xFF'), "\x01\xFE\xFD\xBB\x00"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t out[144];
    const int written = MacPaintEncodeLine(reinterpret_cast<const uint8_t*>(c.line.data()), out);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(written)), c.coded);
  }
}

WORD CollectRow(tagKimFileRecord* record, const BYTE* row, int32_t row_from_top) {
  auto* rows = static_cast<std::vector<std::string>*>(record->rowUser);
  rows->at(static_cast<size_t>(row_from_top)).assign(reinterpret_cast<const char*>(row), 72);
  return KIM_OLD_OK;
}

TEST_F(MacPaintCodec, DecodingSkipsNoOpsAndRefusesShortData) {
  const fs::path folder = MakeTempDir();
  // A bare file whose first line holds a no-op, a literal and a run; the other lines are white.
  std::string lines = "\x80\x00\x0F\xBA\x00"s;
  for (int i = 1; i < 720; ++i) lines += "\xB9\x00"s;
  WriteFileBytes(folder / "lines.mac", std::string(512, '\0') + lines);
  WriteFileBytes(folder / "short.mac", std::string(512, '\0') + lines.substr(0, 100));
  for (const char* name : {"lines.mac", "short.mac"}) {
    SCOPED_TRACE(name);
    tagKimFileRecord record{};
    ASSERT_EQ(KimGetInfoMacPaint(&record, (folder / name).wstring().c_str(), 0), KIM_OLD_OK);
    std::vector<std::string> rows(720);
    record.rowSink = &CollectRow;
    record.rowUser = &rows;
    const WORD result = KimLoadMacPaintFromFile(&record, (folder / name).string().c_str(), 0, nullptr);
    if (std::string(name) == "short.mac") {
      EXPECT_EQ(result, KIM_OLD_READ_ERROR);
      continue;
    }
    ASSERT_EQ(result, KIM_OLD_OK);
    EXPECT_EQ(rows[0], "\xF0"s + std::string(71, '\xFF'));
    EXPECT_EQ(rows[719], std::string(72, '\xFF'));
  }
}

}  // namespace
