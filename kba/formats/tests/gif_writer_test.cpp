// SPDX-License-Identifier: GPL-3.0-or-later
// The GIF writer by path: table sizes, the blocks it writes or leaves out, frame-by-frame
// files, failures, and the suite's blocks read back by the stream reader.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <memory>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/formats/gif_data.h"
#include "kba/formats/tests/gif_test_support.h"
#include "kba/kim/image_object.h"
#include "kba/kim_pages.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;

using GifWriter = StartedLibrary;

// rowUser must point at a vector with one string per image row. A row's bytes are copied as they
// stand, already packed at the record's depth, and must not be longer than the writer's row
// buffer.
WORD RowFromRows(tagKimFileRecord* record, BYTE* row, int32_t row_from_top) {
  const auto& rows = *static_cast<const std::vector<std::string>*>(record->rowUser);
  std::memcpy(row, rows[static_cast<size_t>(row_from_top)].data(), rows[static_cast<size_t>(row_from_top)].size());
  return KIM_OLD_OK;
}

WORD CancelRow(tagKimFileRecord*, BYTE*, int32_t) { return KIM_OLD_CANCELLED; }

// A record for an image of the given size and depth whose rows (as the row source delivers
// them) are all `row`, with a palette of distinct colours.
struct WriteJob {
  // The constructor stores pointers to `data` and `rows` here, so a job must stay where it was
  // built: a copy would still point into the first job. The record merely borrows `data`, which
  // lives as long as the job.
  tagKimFileRecord record{};
  CGifData data;
  std::vector<std::string> rows;

  WriteJob(int width, int height, int bits, const std::string& row) : rows(static_cast<size_t>(height), row) {
    record.width = width;
    record.height = height;
    record.bitsPerPixel = static_cast<int16_t>(bits);
    record.sourceBitsPerPixel = static_cast<int16_t>(bits);
    record.rowSource = &RowFromRows;
    record.rowUser = &rows;
    record.gifData = &data;
    // Entry i has red i, so no two entries are equal and an 8-bit job gets the full 256-entry
    // table unless a test changes the palette.
    for (int i = 0; i < 256; ++i) record.palette[i] = KimPaletteEntry{BYTE(i), BYTE(255 - i), BYTE(i / 2)};
    data.screen_width = static_cast<uint32_t>(width);
    data.screen_height = static_cast<uint32_t>(height);
    data.transparency = kGifNoTransparency;
  }

  std::string Write(const fs::path& path) {
    EXPECT_EQ(KimSaveGIFToFile(&record, path.string().c_str(), nullptr), KIM_OLD_OK);
    return ReadFileBytes(path);
  }
};

TEST_F(GifWriter, TableSizeFollowsTheLastDistinctEntry) {
  const fs::path folder = MakeTempDir();
  WriteJob sixteen(2, 1, 8, "\x01\x0F");
  // Entries 16 to 255 repeat entry 0, so 15 is the last one that counts. The packed byte 0xF3 then
  // has the table bit, three colour resolution bits and size code 3, for 2 << 3 = 16 entries.
  for (int i = 16; i < 256; ++i) sixteen.record.palette[i] = sixteen.record.palette[0];
  const std::string file = sixteen.Write(folder / "sixteen.gif");
  EXPECT_EQ(file.substr(0, 6), "GIF89a");
  EXPECT_EQ(static_cast<uint8_t>(file[10]), 0xF3);
  EXPECT_EQ(file[13 + 48], '\x2C');  // the descriptor follows the 16-entry table directly

  WriteJob same(2, 1, 8, std::string(2, '\0'));
  for (KimPaletteEntry& entry : same.record.palette) entry = KimPaletteEntry{9, 9, 9};
  // With all entries equal the size code is 0, which still means 2 entries, the smallest table the
  // format can state.
  EXPECT_EQ(static_cast<uint8_t>(same.Write(folder / "same.gif")[10]), 0xF0);

  WriteJob bilevel(9, 1, 1, "\xA5\x80");
  const std::string one_bit = bilevel.Write(folder / "bilevel.gif");
  // The header takes 13 bytes, a 2-entry table 6 and the descriptor 10. The code size is 2 even
  // for one-bit pixels, the least that GIF allows.
  EXPECT_EQ(one_bit[13 + 6 + 10], '\x02');  // code size after the descriptor
  GifLoad load = LoadGif(one_bit);
  const KimImageRef image(load.context.image);
  ASSERT_TRUE(image);
  // The leftmost pixel is the highest bit: A5 is 10100101, and the ninth pixel is the top bit of
  // 80.
  const int expected[] = {1, 0, 1, 0, 0, 1, 0, 1, 1};
  for (int x = 0; x < 9; ++x) EXPECT_EQ(GifIndexAt(image.Get(), x, 0), expected[x]) << x;
}

TEST_F(GifWriter, WritesOnlyTheBlocksItsDataAskFor) {
  const fs::path folder = MakeTempDir();
  WriteJob plain(1, 1, 4, std::string(1, '\0'));
  // A title made of separators alone counts as no title. The loop count stays at its default of
  // -1, so no looping block is written either.
  plain.data.frame_title = GifCopyText("|||");
  const std::string bare = plain.Write(folder / "plain.gif");
  EXPECT_EQ(bare.find("\x21\xF9"), std::string::npos);
  EXPECT_EQ(bare.find("KMVTITLE"), std::string::npos);
  EXPECT_EQ(bare.find("NETSCAPE"), std::string::npos);

  WriteJob texts(1, 1, 4, std::string(1, '\0'));
  texts.data.frame_note = GifCopyText(std::string(510, 'n').c_str());
  texts.data.loop_count = 3;
  texts.record.gifBlocks = 1;
  const std::string full = texts.Write(folder / "texts.gif");
  // The 510 characters fill two sub-blocks of 255 exactly, and the terminator follows at once with
  // no empty piece between.
  EXPECT_NE(full.find("\x21\xFE\xFF" + std::string(255, 'n') + "\xFF" + std::string(255, 'n') + '\0'),
            std::string::npos);
  EXPECT_NE(full.find(std::string("\x21\xF9\x04\x00\x00\x00\x00\x00", 8)), std::string::npos);
  // After the identifier come the sub-block length 3, the id 1, the count 3 as a 16-bit value with
  // its low byte first, and the terminator. The length 16 keeps the zero bytes in the string.
  EXPECT_NE(full.find(std::string("NETSCAPE2.0\x03\x01\x03\x00\x00", 16)), std::string::npos);
}

TEST_F(GifWriter, WritesAnimationsFrameByFrame) {
  const fs::path path = MakeTempDir() / "frames.gif";
  WriteJob first(2, 2, 8, "\x01\x02");
  // With variantBits at 1 the file stays open for more frames, so no trailer is written.
  first.record.variantBits = 1;
  first.Write(path);
  EXPECT_NE(ReadFileBytes(path).back(), '\x3B');
  WriteJob second(2, 2, 8, "\x03\x04");
  // A nonzero image index adds to the file already at this path. With variantBits left at 0 this
  // save also writes the trailer.
  second.record.imageIndex = 1;
  second.data.frame_left = 1;
  second.data.transparency = GifTransparencyCode(4);
  const std::string file = second.Write(path);
  // rfind gives the last match, so 0 means that the signature occurs just once.
  EXPECT_EQ(file.rfind("GIF89a"), 0u);
  EXPECT_EQ(file.back(), '\x3B');
  GifLoad load = LoadGif(file);
  const KimImageRef image(load.context.image);
  ASSERT_EQ(KIMGetImageFramesNum(image.Get()), 2);
  EXPECT_EQ(GifIndexAt(KIMGetImageFramesImage(image.Get(), 1), 1, 1), 4);
}

TEST_F(GifWriter, InterlacedRowsComeBackInPlace) {
  WriteJob job(3, 11, 8, "");
  // Each row holds its own value, 7 times its number, so a misplaced row shows. Eleven rows reach
  // all four interlace passes: 0 and 8, then 4, then 2, 6 and 10, then the odd rows.
  for (size_t y = 0; y < job.rows.size(); ++y) job.rows[y] = std::string(3, static_cast<char>(y * 7));
  job.record.saveOption = 0x80;
  const std::string file = job.Write(MakeTempDir() / "interlaced.gif");
  // The table takes 3 * 256 bytes, and the packed byte is at offset 9 of the descriptor, where
  // 0x40 is the interlace bit.
  EXPECT_EQ(file[13 + 3 * 256 + 9] & 0x40, 0x40);
  GifLoad load = LoadGif(file);
  const KimImageRef image(load.context.image);
  ASSERT_TRUE(image);
  for (int y = 0; y < 11; ++y) EXPECT_EQ(GifIndexAt(image.Get(), 2, y), y * 7) << y;
}

TEST_F(GifWriter, FailuresLeaveNoFile) {
  const fs::path folder = MakeTempDir();
  WriteJob cancelled(2, 2, 8, "\x01\x02");
  cancelled.record.rowSource = &CancelRow;
  EXPECT_EQ(KimSaveGIFToFile(&cancelled.record, (folder / "cancelled.gif").string().c_str(), nullptr),
            KIM_OLD_CANCELLED);
  EXPECT_FALSE(fs::exists(folder / "cancelled.gif"));

  WriteJob missing(2, 2, 8, "\x01\x02");
  missing.record.gifData = nullptr;
  EXPECT_EQ(KimSaveGIFToFile(&missing.record, (folder / "missing.gif").string().c_str(), nullptr), KIM_OLD_NO_MEMORY);
  WriteJob missing_array(1, 1, 8, std::string(1, '\0'));
  missing_array.data.np_image_info = std::make_unique<tagGifNpImageInfo>();
  missing_array.data.np_image_info->sizeA = 4;
  missing_array.data.np_image_info->dataA = {1, 2, 3, 4};
  // sizeA agrees with its array, but sizeC promises 9 bytes while dataC is empty, and such a
  // record fails the save.
  missing_array.data.np_image_info->sizeC = 9;
  EXPECT_EQ(KimSaveGIFToFile(&missing_array.record, (folder / "array.gif").string().c_str(), nullptr),
            KIM_OLD_WRITE_ERROR);
  EXPECT_FALSE(fs::exists(folder / "array.gif"));
  // Sides beyond 16 bits are refused rather than stored cut.
  for (const auto& [width, height] : {std::pair{70000, 2}, std::pair{2, 70000}}) {
    WriteJob large(width, height, 8, std::string(static_cast<size_t>(width), '\0'));
    const fs::path path = folder / ("large" + std::to_string(width) + ".gif");
    EXPECT_EQ(KimSaveGIFToFile(&large.record, path.string().c_str(), nullptr), KIM_OLD_WRITE_ERROR) << width;
    EXPECT_FALSE(fs::exists(path));
  }
  WriteJob unreachable(1, 1, 8, std::string(1, '\0'));
  EXPECT_EQ(KimSaveGIFToFile(&unreachable.record, (folder / "no" / "such.gif").string().c_str(), nullptr),
            KIM_OLD_CANNOT_CREATE);
}

TEST_F(GifWriter, SuiteBlocksComeBackUnchanged) {
  WriteJob setup(2, 1, 8, "\x01\x02");
  tagGifTextInfo text;
  text.values[5] = 0xDEADBEEF;
  text.font.lfHeight = -12;
  text.font.lfItalic = 1;
  std::wcscpy(text.font.lfFaceName, L"Sans Ünï");
  text.wideValues[3] = 0x0102030405060708;
  text.shortValue = -5;
  text.tail[3] = 77;
  text.text = std::string(600, 't');
  setup.data.SetTextInfo(text);
  tagGifControlInfo control;
  control.value = 9;
  control.shortValue = -2;
  // Both texts make 303 bytes, cut into 255 and 48. The reader takes the first sub-block as text1
  // and the rest as text2, so 45 ones end up in front of "two".
  control.text1 = std::string(300, '1');
  control.text2 = "two";
  setup.data.SetControlInfo(control);
  tagGifVectorInfo vector;
  vector.head[15] = 0x5A;
  vector.bytes[2] = 3;
  vector.tail[4] = 44;
  vector.metafile.assign(700, 0x42);
  setup.data.SetVectorInfo(vector);
  tagGifNpImageInfo np;
  // Each size has to agree with its array, and countE counts values, not bytes.
  np.sizeA = 300;
  np.dataA.assign(300, 0xA1);
  np.sizeB = 3;
  np.dataB = {1, 2, 3};
  np.sizeD = 2;
  np.dataD = {7, 8};
  np.countE = 2;
  np.dataE = {0x11223344, 5};
  np.tail[0] = 6;
  setup.data.SetNpImageInfo(np);
  setup.data.frame_title = GifCopyText("first|second");

  GifLoad load = LoadGif(setup.Write(MakeTempDir() / "blocks.gif"), kGifAllFlags | KIMLOAD_GIF_BLOCKS);
  ASSERT_EQ(load.code, kKbaOk);
  const KimImageRef image(load.context.image);
  // The lock must outlive `read`, which refers into the locked image object.
  const KimImageLock object(image.Get(), kKimLockRead);
  ASSERT_TRUE(object && object->gif_data);
  const CGifData& read = *object->gif_data;
  ASSERT_TRUE(read.text_info && read.control_info && read.vector_info && read.np_image_info);
  EXPECT_EQ(read.text_info->values[5], 0xDEADBEEF);
  EXPECT_EQ(read.text_info->font.lfHeight, -12);
  EXPECT_EQ(read.text_info->font.lfItalic, 1);
  EXPECT_STREQ(read.text_info->font.lfFaceName, L"Sans Ünï");
  EXPECT_EQ(read.text_info->wideValues[3], 0x0102030405060708u);
  EXPECT_EQ(read.text_info->shortValue, -5);
  EXPECT_EQ(read.text_info->tail[3], 77u);
  EXPECT_EQ(read.text_info->text, text.text);
  // A first text longer than one sub-block continues at the start of the second.
  EXPECT_EQ(read.control_info->text1, std::string(255, '1'));
  EXPECT_EQ(read.control_info->text2, std::string(45, '1') + "two");
  EXPECT_EQ(read.control_info->shortValue, -2);
  EXPECT_EQ(read.vector_info->metafile, vector.metafile);
  EXPECT_EQ(read.vector_info->head[15], 0x5A);
  EXPECT_EQ(read.vector_info->tail[4], 44u);
  EXPECT_EQ(read.np_image_info->dataA, np.dataA);
  EXPECT_EQ(read.np_image_info->dataB, np.dataB);
  EXPECT_EQ(read.np_image_info->dataD, np.dataD);
  EXPECT_EQ(read.np_image_info->dataE, np.dataE);
  EXPECT_EQ(read.np_image_info->tail[0], 6u);
  EXPECT_STREQ(read.frame_title.get(), "first");
}

TEST(GifData, CopiesOwnTheirBlocksAndFollowTheArrayRules) {
  CGifData source;
  EXPECT_EQ(source.loop_count, -1);
  EXPECT_FALSE(GifHasTransparentIndex(source.transparency));
  tagGifNpImageInfo np;
  np.sizeB = 2;
  np.dataB = {1, 2};
  np.sizeC = 1;
  np.dataC = {3};
  source.SetNpImageInfo(np);
  source.frame_note = GifCopyText("note");
  source.frame_delay = 12;
  source.transparency = GifTransparencyCode(7);
  CGifData copy;
  // Assigning to an existing object tests operator= rather than the copy constructor, and clearing
  // the source before the checks shows that the copy has blocks of its own.
  copy = source;
  source.Clear();
  ASSERT_TRUE(copy.np_image_info);
  // With dataB and dataC both set and dataA empty, the copy keeps dataC and drops dataB. In the
  // test above, dataB comes through beside dataA with no dataC.
  EXPECT_TRUE(copy.np_image_info->dataB.empty());
  EXPECT_EQ(copy.np_image_info->dataC, std::vector<uint8_t>{3});
  EXPECT_STREQ(copy.frame_note.get(), "note");
  EXPECT_EQ(copy.frame_delay, 12u);
  EXPECT_EQ(GifTransparentIndex(copy.transparency), 7);
  EXPECT_EQ(source.frame_delay, 12u);  // Clear keeps the numbers
}

}  // namespace
