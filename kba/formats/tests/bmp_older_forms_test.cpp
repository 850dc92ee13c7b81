// SPDX-License-Identifier: GPL-3.0-or-later
// The older BMP forms: the information reader, the row-by-row reader and writer by path and
// through the current OLE and callback streams.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/tests/bmp_test_support.h"
#include "kba/kim/codec_texts.h"
#include "kba/kim/current_stream.h"
#include "kba/kim/image_object.h"
#include "platform/com/stream.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

class BmpOlderForms : public StartedLibrary {
 protected:
  std::filesystem::path dir_ = MakeTempDir("bmp_older");

  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    WriteFileBytes(path, bytes);
    return path;
  }
};

// 2 x 2 pixels, 24 bits, bottom-up: bottom row red, blue; top row green, white.
std::string Small24() {
  BmpFile file;
  file.data = std::string("\x00\x00\xFF\xFF\x00\x00", 6) + std::string(2, '\0') +
              std::string("\x00\xFF\x00\xFF\xFF\xFF", 6) + std::string(2, '\0');
  return file.Bytes();
}

// Collects what rowSink receives; the record's rowUser points at it.
struct Rows {
  std::vector<int32_t> order;
  std::vector<std::string> rows;
};

WORD CollectRow(tagKimFileRecord* record, const BYTE* row, int32_t row_from_top) {
  auto& rows = *static_cast<Rows*>(record->rowUser);
  rows.order.push_back(row_from_top);
  rows.rows.emplace_back(reinterpret_cast<const char*>(row),
                         static_cast<size_t>(KimFileRecordRowLength(record->width, record->bitsPerPixel)));
  return KIM_OLD_OK;
}

WORD StopAtSecondRow(tagKimFileRecord* record, const BYTE* row, int32_t row_from_top) {
  CollectRow(record, row, row_from_top);
  return static_cast<Rows*>(record->rowUser)->order.size() == 2 ? KIM_OLD_CANCELLED : KIM_OLD_OK;
}

int g_per_row_calls = 0;
void CountRow() { ++g_per_row_calls; }

WORD InfoOf(const std::filesystem::path& path, tagKimFileRecord& record, DWORD offset = 0) {
  return KimGetInfoBMP(&record, path.wstring().c_str(), offset);
}

// Loads the described file row by row into `rows`; the older code.
WORD LoadRows(const std::filesystem::path& path, Rows& rows, KimRowSink sink = &CollectRow,
              KimRowCallback per_row = nullptr) {
  tagKimFileRecord record{};
  EXPECT_EQ(InfoOf(path, record), KIM_OLD_OK);
  record.rowUser = &rows;
  record.rowSink = sink;
  return KimLoadBMPFromFile(&record, path.string().c_str(), 0, per_row);
}

}  // namespace

TEST_F(BmpOlderForms, CodecTableOffersEveryRoleForBmp) {
  const KimCodecEntries* entries = KimFindCodecEntries(kKimFormatBMP);
  ASSERT_NE(entries, nullptr);
  // The table holds guarded calls of the BMP functions, not the functions themselves.
  EXPECT_NE(entries->info, nullptr);
  EXPECT_NE(entries->load, nullptr);
  EXPECT_NE(entries->save, nullptr);
  EXPECT_NE(entries->read, nullptr);
  EXPECT_NE(entries->write, nullptr);
}

TEST_F(BmpOlderForms, InformationReaderDescribesTheFile) {
  BmpFile rle8;
  rle8.bitsPerPixel = 8;
  rle8.compression = BI_RLE8;
  rle8.height = -3;
  rle8.width = 9;
  rle8.extra = std::string(1024, '\0');
  rle8.extra.replace(4, 4, std::string("\x10\x20\x30\x00", 4));  // entry 1: blue 0x10, green 0x20, red 0x30
  BmpFile rle4 = rle8;
  rle4.bitsPerPixel = 4;
  rle4.compression = BI_RLE4;
  BmpFile core;
  core.headerSize = 12;
  core.bitsPerPixel = 1;
  core.extra = std::string("\x01\x02\x03\x04\x05\x06", 6);
  struct Case {
    std::string bytes;
    UINT text;
    int16_t variant;
    int32_t width, height;
    int16_t bits;
    KimPaletteEntry entry1;
  };
  const Case cases[] = {
      {Small24(), 2005, 0, 2, 2, 24, {255, 255, 255}},
      {rle8.Bytes(), 2011, 0x40, 9, 3, 8, {0x30, 0x20, 0x10}},
      {rle4.Bytes(), 2010, 0x40, 9, 3, 4, {0x30, 0x20, 0x10}},
      {core.Bytes(), 2005, 0, 2, 2, 1, {6, 5, 4}},
  };
  for (const Case& c : cases) {
    const auto path = Write("info.bmp", c.bytes);
    tagKimFileRecord record{};
    ASSERT_EQ(InfoOf(path, record), KIM_OLD_OK) << c.text;
    EXPECT_STREQ(record.description, KimGetCodecText(c.text));
    EXPECT_NE(record.description[0], L'\0');
    EXPECT_EQ(record.variantBits, c.variant);
    EXPECT_EQ(record.width, c.width);
    EXPECT_EQ(record.height, c.height);
    EXPECT_EQ(record.bitsPerPixel, c.bits);
    EXPECT_EQ(record.fileSize, static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(record.dataSize, (c.width + 7) / 8 * c.height * c.bits);
    EXPECT_EQ(record.frameCount, 1);
    EXPECT_EQ(record.palette[1].red, c.entry1.red);
    EXPECT_EQ(record.palette[1].green, c.entry1.green);
    EXPECT_EQ(record.palette[1].blue, c.entry1.blue);
  }
}

// The largest sides a header can state describe a size held at the largest int32, never a
// product that overflows.
TEST_F(BmpOlderForms, InformationReaderHoldsHugeDataSizes) {
  for (const uint16_t bits : {1, 24, 32}) {
    BmpFile huge;
    huge.width = 2147483647;
    huge.height = -2147483647;
    huge.bitsPerPixel = bits;
    huge.extra = std::string(1024, '\0');
    tagKimFileRecord record{};
    ASSERT_EQ(InfoOf(Write("huge.bmp", huge.Bytes()), record), KIM_OLD_OK) << bits;
    EXPECT_EQ(record.width, 2147483647);
    EXPECT_EQ(record.height, 2147483647);
    EXPECT_EQ(record.dataSize, 2147483647) << bits;
  }
}

TEST_F(BmpOlderForms, InformationReaderRefusesBadFiles) {
  const std::string bmp = Small24();
  struct Case {
    std::string bytes;
    WORD code;
  };
  for (const Case& c : {Case{bmp.substr(0, 20), KIM_OLD_WRONG_FORMAT}, Case{"", KIM_OLD_WRONG_FORMAT},
                        Case{"XX" + bmp.substr(2), KIM_OLD_WRONG_FORMAT}}) {
    tagKimFileRecord record{};
    EXPECT_EQ(InfoOf(Write("bad.bmp", c.bytes), record), c.code) << c.bytes.size();
  }
  tagKimFileRecord record{};
  EXPECT_EQ(InfoOf(dir_ / "missing.bmp", record), KIM_OLD_CANNOT_OPEN);
  EXPECT_EQ(KimGetInfoBMP(nullptr, L"x.bmp", 0), KIM_OLD_CANNOT_OPEN);
  // At an offset inside a larger file.
  EXPECT_EQ(InfoOf(Write("inside.bin", "0123" + bmp), record, 4), KIM_OLD_OK);
  EXPECT_EQ(record.width, 2);
}

TEST_F(BmpOlderForms, FileReaderHandsRowsBottomFirstInTheRecordsLayout) {
  BmpFile wide;
  wide.bitsPerPixel = 32;
  wide.width = 1;
  wide.data = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  BmpFile top_down;
  top_down.height = -2;
  top_down.data = Small24().substr(54);
  struct Case {
    std::string bytes;
    std::vector<std::string> rows;  // in the order delivered
  };
  const Case cases[] = {
      {Small24(), {std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8), std::string("\x00\xFF\x00\xFF\xFF\xFF\x00\x00", 8)}},
      // Top-down rows arrive upright: the file's second row is the bottom one.
      {top_down.Bytes(),
       {std::string("\x00\xFF\x00\xFF\xFF\xFF\x00\x00", 8), std::string("\x00\x00\xFF\xFF\x00\x00\x00\x00", 8)}},
      // 32-bit files keep four bytes per pixel; the fourth is not carried.
      {wide.Bytes(), {std::string("\x01\x02\x03\x00", 4), std::string("\x05\x06\x07\x00", 4)}},
  };
  for (const Case& c : cases) {
    Rows rows;
    g_per_row_calls = 0;
    ASSERT_EQ(LoadRows(Write("rows.bmp", c.bytes), rows, &CollectRow, &CountRow), KIM_OLD_OK);
    EXPECT_EQ(rows.order, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(rows.rows, c.rows);
    EXPECT_EQ(g_per_row_calls, 2);
  }
}

TEST_F(BmpOlderForms, FileReaderReportsFailuresAsOlderCodes) {
  BmpFile unsupported;
  unsupported.compression = 7;
  BmpFile four_rows;
  four_rows.height = 4;
  four_rows.data = std::string(32, '\x11');
  struct Case {
    std::string bytes;
    KimRowSink sink;
    WORD code;
  };
  const Case cases[] = {
      {unsupported.Bytes(), &CollectRow, KIM_OLD_WRONG_FORMAT},
      {Small24().substr(0, 60), &CollectRow, KIM_OLD_READ_ERROR},
      {four_rows.Bytes(), &StopAtSecondRow, KIM_OLD_CANCELLED},
  };
  for (const Case& c : cases) {
    Rows rows;
    EXPECT_EQ(LoadRows(Write("fail.bmp", c.bytes), rows, c.sink), c.code);
  }
  tagKimFileRecord record{};
  ASSERT_EQ(InfoOf(Write("ok.bmp", Small24()), record), KIM_OLD_OK);
  // No rowSink.
  EXPECT_EQ(KimLoadBMPFromFile(&record, (dir_ / "ok.bmp").string().c_str(), 0, nullptr), KIM_OLD_CANNOT_OPEN);
  Rows rows;
  record.rowUser = &rows;
  record.rowSink = &CollectRow;
  EXPECT_EQ(KimLoadBMPFromFile(&record, (dir_ / "missing.bmp").string().c_str(), 0, nullptr), KIM_OLD_CANNOT_OPEN);
  record.width = 3;  // the file is not the one the record describes
  EXPECT_EQ(KimLoadBMPFromFile(&record, (dir_ / "ok.bmp").string().c_str(), 0, nullptr), KIM_OLD_WRONG_FORMAT);
  tagKimFileRecord described{};
  ASSERT_EQ(InfoOf(Write("u.bmp", unsupported.Bytes()), described), KIM_OLD_OK);
  described.rowSink = &CollectRow;
  described.rowUser = &rows;
  EXPECT_EQ(KimLoadBMPFromFile(&described, (dir_ / "u.bmp").string().c_str(), 0, nullptr), KIM_OLD_WRONG_FORMAT);
  EXPECT_STREQ(described.description, KimGetCodecText(2069));
}

namespace {

// rowSource over a 3 x 2 8-bit image whose pixel (x, row from top) is 10 * row + x.
WORD PatternRow(tagKimFileRecord*, BYTE* row, int32_t row_from_top) {
  for (int x = 0; x < 3; ++x) row[x] = static_cast<BYTE>(10 * row_from_top + x);
  return KIM_OLD_OK;
}
WORD RefuseRow(tagKimFileRecord*, BYTE*, int32_t) { return KIM_OLD_CANCELLED; }

tagKimFileRecord PatternRecord() {
  tagKimFileRecord record{};
  record.width = 3;
  record.height = 2;
  record.bitsPerPixel = 8;
  record.rowSource = &PatternRow;
  for (int i = 0; i < 256; ++i) record.palette[i] = {static_cast<BYTE>(i), 0, static_cast<BYTE>(255 - i)};
  return record;
}

void ExpectPattern(const std::string& bytes) {
  LoadResult loaded = LoadBmp(bytes);
  ASSERT_EQ(loaded.code, kKbaOk);
  KimImageRef image(loaded.context.image);
  ASSERT_EQ(KIMbpp(image.Get()), 8);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const uint32_t index = static_cast<uint32_t>(10 * y + x);
      EXPECT_EQ(ColourAt(image.Get(), x, y), index << 16 | (255 - index)) << x << "," << y;
    }
  }
}

}  // namespace

TEST_F(BmpOlderForms, FileWriterWritesRowsAndPaletteOfTheRecord) {
  tagKimFileRecord record = PatternRecord();
  const auto path = dir_ / "saved.bmp";
  g_per_row_calls = 0;
  ASSERT_EQ(KimSaveBMPToFile(&record, path.string().c_str(), &CountRow), KIM_OLD_OK);
  EXPECT_EQ(g_per_row_calls, 2);
  ExpectPattern(ReadFileBytes(path));
}

TEST_F(BmpOlderForms, FileWriterFailuresLeaveNoFile) {
  tagKimFileRecord record = PatternRecord();
  record.rowSource = &RefuseRow;
  const auto path = dir_ / "refused.bmp";
  EXPECT_EQ(KimSaveBMPToFile(&record, path.string().c_str(), nullptr), KIM_OLD_CANCELLED);
  EXPECT_FALSE(std::filesystem::exists(path));
  record = PatternRecord();
  EXPECT_EQ(KimSaveBMPToFile(&record, (dir_ / "no/such/folder.bmp").string().c_str(), nullptr), KIM_OLD_CANNOT_CREATE);
  for (tagKimFileRecord bad : {tagKimFileRecord{}, PatternRecord()}) {
    bad.rowSource = nullptr;
    EXPECT_EQ(KimSaveBMPToFile(&bad, path.string().c_str(), nullptr), KIM_OLD_WRITE_ERROR);
  }
  EXPECT_EQ(KimSaveBMPToFile(nullptr, path.string().c_str(), nullptr), KIM_OLD_WRITE_ERROR);
}

TEST_F(BmpOlderForms, SavesAndReadsThroughAnOleStream) {
  IStream* stream = SHCreateMemStream(nullptr, 0);
  ASSERT_NE(stream, nullptr);
  tagKimFileRecord record = PatternRecord();
  ASSERT_EQ(KimSaveBMPToOleStream(&record, stream), KIM_OLD_OK);
  STATSTG stat{};
  ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  ULONG read = 0;
  stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
  ExpectPattern(bytes);

  // Reading back with no path: the information reader leaves the stream where it was.
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  KimSetCurrentOleStream(stream);
  tagKimFileRecord described{};
  EXPECT_EQ(KimGetInfoBMP(&described, nullptr, 0), KIM_OLD_OK);
  EXPECT_EQ(KimOleStreamTell(stream), 0u);
  EXPECT_EQ(described.fileSize, 0);
  EXPECT_EQ(described.width, 3);
  Rows rows;
  described.rowUser = &rows;
  described.rowSink = &CollectRow;
  EXPECT_EQ(KimLoadBMPFromFile(&described, nullptr, 0, nullptr), KIM_OLD_OK);
  EXPECT_EQ(rows.rows.at(1).substr(0, 3), std::string("\x00\x01\x02", 3));
  KimClearCurrentStreams();
  EXPECT_EQ(KimSaveBMPToOleStream(&record, nullptr), KIM_OLD_CANNOT_OPEN);
  stream->Release();
}

TEST_F(BmpOlderForms, CallbackStreamSaveSkipsTransparencyMasksAndRewindsOnFailure) {
  MemoryStream stream("xyz");
  stream.set_position(3);
  tagKimFileRecord record = PatternRecord();
  record.imageIndex = 1;
  EXPECT_EQ(KimSaveBMPToCallbackStream(&record, stream.stream()), KIM_OLD_OK);
  EXPECT_EQ(stream.bytes(), "xyz");
  record.imageIndex = 0;
  stream.set_write_limit(20);
  EXPECT_EQ(KimSaveBMPToCallbackStream(&record, stream.stream()), KIM_OLD_WRITE_ERROR);
  EXPECT_EQ(stream.position(), 3);
  MemoryStream whole;
  ASSERT_EQ(KimSaveBMPToCallbackStream(&record, whole.stream()), KIM_OLD_OK);
  ExpectPattern(whole.bytes());
}
