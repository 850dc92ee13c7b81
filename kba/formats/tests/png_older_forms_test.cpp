// SPDX-License-Identifier: GPL-3.0-or-later
// The older PNG forms by path: the information reader, the row-by-row reader (whose rows must
// show what the stream reader shows, for every pixel depth) and the row-by-row writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/tests/png_test_support.h"
#include "kba/kim/codec_texts.h"
#include "kba/res/resource_ids.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::CorporaDir;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

class PngOlderForms : public StartedLibrary {};

fs::path SuiteFile(const char* name) { return CorporaDir() / "pngsuite" / "png" / name; }

// Rows that the reader hands over, by index from the top.
struct CollectedRows {
  std::vector<std::string> rows;
  // Bytes to copy from each row. It has to be set before loading; at 0 the sink would store empty
  // strings.
  size_t length = 0;
};

// Serves any width and depth, since the length travels with the target. The rows must be sized
// beforehand, because at() throws for an index outside them.
WORD CollectRow(tagKimFileRecord* record, const BYTE* row, int32_t row_from_top) {
  auto* collected = static_cast<CollectedRows*>(record->rowUser);
  collected->rows.at(static_cast<size_t>(row_from_top)).assign(reinterpret_cast<const char*>(row), collected->length);
  return KIM_OLD_OK;
}

// Red, green and blue of pixel x of a row in a record's layout.
std::array<int, 3> RecordPixel(const tagKimFileRecord& record, const std::string& row, int x) {
  // The layout follows the image depth worked out from the record, which need not equal
  // bitsPerPixel. Below 24 bits, anything other than 8 or 4 is unpacked as one bit a pixel.
  const int depth = KimFileRecordImageDepth(record.bitsPerPixel);
  const auto* bytes = reinterpret_cast<const unsigned char*>(row.data());
  if (depth >= 24) {
    // Colour bytes lie blue, green, red, hence the reversed order in the result. At 32 bits the
    // step is 4 and the fourth byte is ignored.
    const unsigned char* p = bytes + x * (depth / 8);
    return {p[2], p[1], p[0]};
  }
  // The leftmost pixel sits in the highest bits. In a 4-bit row the byte 0x1B gives 1 for x = 0
  // and 11 for x = 1; in a 1-bit row x = 10 is byte 1 shifted right by 5.
  int index = depth == 8 ? bytes[x] : depth == 4 ? (x % 2 ? bytes[x / 2] & 15 : bytes[x / 2] >> 4)
                                                 : bytes[x / 8] >> (7 - x % 8) & 1;
  return {record.palette[index].red, record.palette[index].green, record.palette[index].blue};
}

TEST_F(PngOlderForms, ReadsTheInformationOfAFile) {
  KELVO_NEED_CORPORA();
  struct Case {
    const char* name;
    int bits;
    int16_t variant;
    UINT text;
    int16_t dpi;
    int palette[3];  // entries 1, 2 and 15 as red
  };
  // Grey files get a ramp sized by their depth: steps of 17 at 4 bits (17, 34, 255), steps of 85
  // at 2 bits (85, 170), and 255 at once for 1 bit. Entries beyond the ramp stay 0. The one file
  // with a resolution has 1000 pixels per metre, which is 25.4 per inch and is reported as 25.
  const Case cases[] = {{"basi0g04.png", 4, 0x40, IDS_COMPRESSION_INTERLACED, 0, {17, 34, 255}},
                        {"basn0g02.png", 2, 0, IDS_COMPRESSION_COMPRESSED, 0, {85, 170, 0}},
                        {"basn0g01.png", 1, 0, IDS_COMPRESSION_COMPRESSED, 0, {255, 0, 0}},
                        {"cdun2c08.png", 24, 0, IDS_COMPRESSION_COMPRESSED, 25, {0, 0, 0}},
                        {"basn3p02.png", 2, 0, IDS_COMPRESSION_COMPRESSED, 0, {255, 255, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh zeroed record for each file keeps palette entries of the previous one from showing
    // up where 0 is expected.
    tagKimFileRecord record{};
    ASSERT_EQ(KimGetPNGFileInfo(&record, SuiteFile(c.name).wstring().c_str(), 0), KIM_OLD_OK);
    EXPECT_EQ(record.width, 32);
    EXPECT_EQ(record.height, 32);
    EXPECT_EQ(record.bitsPerPixel, c.bits);
    EXPECT_EQ(record.variantBits, c.variant);
    EXPECT_EQ(std::wstring(record.description), KimGetCodecText(c.text));
    EXPECT_EQ(record.xDpi, c.dpi);
    EXPECT_EQ(record.yDpi, c.dpi);
    EXPECT_EQ(record.fileSize, static_cast<int32_t>(fs::file_size(SuiteFile(c.name))));
    EXPECT_EQ(record.palette[1].red, c.palette[0]);
    EXPECT_EQ(record.palette[2].red, c.palette[1]);
    EXPECT_EQ(record.palette[15].red, c.palette[2]);
  }
}

TEST_F(PngOlderForms, ReadsAFileAtAnOffsetAndFailsForMissingOrForeignFiles) {
  const fs::path folder = MakeTempDir();
  // Width 3 with colour type 2 at 8 bits needs 9 bytes in each of the two rows.
  const std::string png = PngFile(IhdrChunk(3, 2, 8, 2), {std::string(9, '\1'), std::string(9, '\2')});
  WriteFileBytes(folder / "embedded.bin", "prefix" + png);
  WriteFileBytes(folder / "foreign.png", "GIF89a not a PNG file at all");
  tagKimFileRecord record{};
  // The offset 6 is the length of "prefix", so reading starts exactly at the PNG signature.
  ASSERT_EQ(KimGetPNGFileInfo(&record, (folder / "embedded.bin").wstring().c_str(), 6), KIM_OLD_OK);
  EXPECT_EQ(record.width, 3);
  // The size counts from the offset on; the 6 bytes in front are not part of it.
  EXPECT_EQ(record.fileSize, static_cast<int32_t>(png.size()));
  EXPECT_EQ(KimGetPNGFileInfo(&record, (folder / "missing.png").wstring().c_str(), 0), KIM_OLD_CANNOT_OPEN);
  EXPECT_EQ(KimGetPNGFileInfo(&record, (folder / "foreign.png").wstring().c_str(), 0), KIM_OLD_WRONG_FORMAT);
  // rowUser is still null here and CollectRow would dereference it, so this call relies on failing
  // before any row is delivered.
  record.rowSink = &CollectRow;
  EXPECT_EQ(KimLoadPNGFile(&record, (folder / "missing.png").string().c_str(), 0, nullptr), KIM_OLD_CANNOT_OPEN);
}

// For each pixel depth the rows show the colours that the stream reader gives (alpha dropped).
TEST_F(PngOlderForms, HandsOverRowsInTheLayoutOfTheRecordsDepth) {
  KELVO_NEED_CORPORA();
  // In the suite's names the letter after "bas" tells interlaced (i) from plain (n), the digit
  // after it is the colour type and the last two digits are the bits per sample. The list covers
  // all five colour types.
  for (const char* name : {"basn0g01.png", "basn0g02.png", "basi0g04.png", "basn0g08.png", "basn0g16.png",
                           "basn3p01.png", "basi3p02.png", "basn3p04.png", "basn3p08.png", "basn2c08.png",
                           "basi2c16.png", "basn4a08.png", "basn4a16.png", "basn6a08.png", "basi6a16.png"}) {
    SCOPED_TRACE(name);
    const fs::path path = SuiteFile(name);
    tagKimFileRecord record{};
    // The information call must come first: the row count and row length below are computed from
    // what it puts in the record.
    ASSERT_EQ(KimGetPNGFileInfo(&record, path.wstring().c_str(), 0), KIM_OLD_OK);
    CollectedRows collected;
    collected.rows.resize(static_cast<size_t>(record.height));
    collected.length = static_cast<size_t>(KimFileRecordRowLength(record.width, record.bitsPerPixel));
    record.rowSink = &CollectRow;
    record.rowUser = &collected;
    int rows_seen = 0;
    // The callback takes no user pointer and a lambda with captures could not become a plain
    // function pointer, so the count is reached through a static pointer. It is set anew in each
    // round because rows_seen is a new variable each time.
    static int* counter = nullptr;
    counter = &rows_seen;
    ASSERT_EQ(KimLoadPNGFile(&record, path.string().c_str(), 0, [] { ++*counter; }), KIM_OLD_OK);
    // One call for each row holds for the interlaced files too; the separate passes do not show up
    // here.
    EXPECT_EQ(rows_seen, record.height);
    PngLoad load;
    // Alpha is kept so that the colours are not blended with white; blended colours would differ
    // from the rows, which carry the plain ones.
    LoadPng(ReadFileBytes(path), kPngPixelFlags | KIMLOAD_KEEP_ALPHA, load);
    ASSERT_EQ(load.code, kKbaOk);
    for (int y = 0; y < record.height; ++y) {
      for (int x = 0; x < record.width; ++x) {
        ASSERT_EQ(RecordPixel(record, collected.rows[static_cast<size_t>(y)], x), PixelRgb(load.image(), x, y))
            << x << "," << y;
      }
    }
  }
}

TEST_F(PngOlderForms, StopsWhenTheRowSinkCancels) {
  const fs::path file = MakeTempDir() / "rows.png";
  WriteFileBytes(file, PngFile(IhdrChunk(1, 3, 8, 0), {"\1", "\2", "\3"}));
  tagKimFileRecord record{};
  ASSERT_EQ(KimGetPNGFileInfo(&record, file.wstring().c_str(), 0), KIM_OLD_OK);
  // Index 1 is the second row, so one row has been accepted before the sink cancels. Its code must
  // come back as the result of the whole load.
  record.rowSink = [](tagKimFileRecord*, const BYTE*, int32_t row) {
    return row == 1 ? KIM_OLD_CANCELLED : KIM_OLD_OK;
  };
  EXPECT_EQ(KimLoadPNGFile(&record, file.string().c_str(), 0, nullptr), KIM_OLD_CANCELLED);
}

// Rows of a record, counted from the top, as rowSource delivers them.
WORD PatternRow(tagKimFileRecord* record, BYTE* row, int32_t row_from_top) {
  const int64_t length = KimFileRecordRowLength(record->width, record->bitsPerPixel);
  for (int64_t i = 0; i < length; ++i) row[i] = static_cast<BYTE>(i * 29 + row_from_top * 7);
  return KIM_OLD_OK;
}

TEST_F(PngOlderForms, WritesPalettesAndColourRowsThatTheStreamReaderReadsBack) {
  struct Case {
    int bits;
    uint32_t option;
    int loadedBits;
  };
  const fs::path folder = MakeTempDir();
  // Loaded depths differ from saved ones where the stream reader has no equal: 4-bit rows come
  // back as 8-bit images, and 32-bit rows as 24-bit ones without their fourth byte.
  for (const Case& c : {Case{1, 0, 1}, Case{4, 0x80, 8}, Case{8, 0, 8}, Case{24, 0x80, 24}, Case{32, 0, 24}}) {
    SCOPED_TRACE(c.bits);
    tagKimFileRecord record{};
    record.width = 7;
    record.height = 5;
    record.bitsPerPixel = static_cast<int16_t>(c.bits);
    record.saveOption = c.option;
    // Red equals the index, so no two entries are alike and a wrong index shows up as a wrong
    // colour.
    for (int i = 0; i < 256; ++i) record.palette[i] = KimPaletteEntry{BYTE(i), BYTE(255 - i), BYTE(i * 5)};
    record.rowSource = &PatternRow;
    const fs::path file = folder / ("saved" + std::to_string(c.bits) + ".png");
    ASSERT_EQ(KimSavePNGFile(&record, file.string().c_str(), nullptr), KIM_OLD_OK);
    const std::string bytes = ReadFileBytes(file);
    // The signature takes 8 bytes, the chunk's length and type 8, width and height 8, and four
    // single-byte fields come next, which puts the interlace method at 8 + 8 + 8 + 4 = 28. Option
    // 0x80 must turn it on.
    EXPECT_EQ(bytes[28], c.option ? 1 : 0);  // IHDR's interlace method
    PngLoad load;
    LoadPng(bytes, kPngPixelFlags, load);
    ASSERT_EQ(load.code, kKbaOk);
    ASSERT_EQ(KIMbpp(load.image()), c.loadedBits);
    std::string row(static_cast<size_t>(KimFileRecordRowLength(7, c.bits)), '\0');
    for (int y = 0; y < 5; ++y) {
      // The source row is generated again instead of being stored, then both sides are reduced to
      // red, green and blue, so differing depths can be compared.
      PatternRow(&record, reinterpret_cast<BYTE*>(row.data()), y);
      for (int x = 0; x < 7; ++x) EXPECT_EQ(PixelRgb(load.image(), x, y), RecordPixel(record, row, x)) << x << "," << y;
    }
  }
  tagKimFileRecord record{};
  record.width = record.height = 1;
  record.bitsPerPixel = 8;
  record.rowSource = &PatternRow;
  // The parent folder does not exist, so the file cannot be created; the writer reports that with
  // its own code.
  EXPECT_EQ(KimSavePNGFile(&record, (folder / "missing" / "x.png").string().c_str(), nullptr), KIM_OLD_CANNOT_CREATE);
}

}  // namespace
