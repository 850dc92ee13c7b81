// SPDX-License-Identifier: GPL-3.0-or-later
// The GIF stream reader on files built block by block: frames and their data, palettes,
// depths, interlacing, texts, the suite's blocks and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kba/formats/gif_blocks.h"
#include "kba/formats/gif_data.h"
#include "kba/formats/tests/gif_test_support.h"
#include "kba/kim/image_object.h"
#include "kba/kim_pages.h"
#include "kba/runtime/last_error.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

using GifReader = StartedLibrary;

// Frame info with its texts freed when it goes.
struct FrameInfo : KimFrameInfo {
  // Value-initialising the base leaves its pointers null, so a text or record that the call does
  // not fill in is harmless to the destructor's deletes. The object owns what it receives, so keep
  // one per frame.
  explicit FrameInfo(HIMAGE frame) : KimFrameInfo{} { KIMGetImageFramesInfo(frame, this); }
  ~FrameInfo() {
    delete[] note;
    delete[] title;
    delete text_record;
    delete application_record;
    delete raw_block_record;
  }
  std::string Note() const { return note ? note : "(none)"; }
  std::string Title() const { return title ? title : "(none)"; }
};

std::vector<uint8_t> Fill(int count, uint8_t value) { return std::vector<uint8_t>(static_cast<size_t>(count), value); }

// Files with this table have the packed byte 0x81: the top bit announces a table and the low three
// bits, here 1, give 2 << 1 = 4 entries, so 12 table bytes must follow the header.
const std::vector<uint32_t> kGlobal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

// Three frames: the first with a control block and two comments, the second with a local
// table and no control block, the third transparent; then a closing comment, a looping block
// and a title list.
std::string ThreeFrames() {
  GifBuilder gif;
  gif.Header(10, 8, 0x81).Raw(GifTable(kGlobal));
  // The length 3 is given because the zero bytes would end a C string early. The bytes are the
  // sub-block's id 1 and a 16-bit loop count of 0.
  gif.Application("NETSCAPE2.0", {std::string("\x01\x00\x00", 3)});
  gif.Control(2, 25).Comment("first").Comment(std::string(300, 'c'));
  gif.Image(0, 0, 4, 3, 0x00, "", GifImageData(2, 4, 3, Fill(12, 1)));
  // Each pixel is index 3, which is 0xAABBCC in the local table but 0x0000FF in the global one, so
  // the colour check shows which table was used.
  gif.Image(5, 6, 3, 2, 0x81, GifTable({0x112233, 0x445566, 0x778899, 0xAABBCC}), GifImageData(2, 3, 2, Fill(6, 3)));
  gif.Control(3, 7, 2).Image(30, 40, 2, 2, 0x00, "", GifImageData(2, 2, 2, {2, 1, 1, 2}));
  gif.Comment("after");
  // The sub-blocks join to "one||three" before the list is split at the bars, so the cut inside
  // "three" must not matter. The empty middle entry leaves the second frame without a title.
  gif.Application("KMVTITLE4.0", {"one||thr", "ee"});
  return gif.Done();
}

TEST_F(GifReader, FramesKeepPlacementTimingPalettesAndTexts) {
  GifLoad load = LoadGif(ThreeFrames(), kGifAllFlags | KIMLOAD_GIF_BLOCKS);
  ASSERT_EQ(load.code, kKbaOk);
  const KimImageRef image(load.context.image);
  EXPECT_EQ(load.context.formatId, kKimFormatGIF);
  EXPECT_EQ(load.context.frameCount, 3);
  EXPECT_EQ(load.context.width, 10);
  ASSERT_EQ(KIMGetImageFramesNum(image.Get()), 3);

  KimAnimateInfo animation{};
  ASSERT_TRUE(KIMGetAnimateInfo(image.Get(), &animation));
  const std::unique_ptr<char[]> comment(animation.comment);
  EXPECT_EQ(animation.screen_width, 10u);
  EXPECT_EQ(animation.loop_count, 0);
  EXPECT_STREQ(animation.comment, "after");

  const HIMAGE first = image.Get();
  const HIMAGE second = KIMGetImageFramesImage(first, 1);
  const HIMAGE third = KIMGetImageFramesImage(first, 2);
  EXPECT_EQ(KIMWidth(second), 3);
  EXPECT_EQ(KIMbpp(first), 4);  // code size 2
  EXPECT_EQ(ColourAt(first, 3, 2), 0xFF0000u);
  EXPECT_EQ(ColourAt(second, 0, 0), 0xAABBCCu);
  EXPECT_EQ(ColourAt(third, 0, 0), 0x00FF00u);

  const FrameInfo one(first), two(second), three(third);
  EXPECT_EQ(one.Note(), "first\r\n\r\n" + std::string(300, 'c'));
  EXPECT_EQ(two.Note(), "(none)");
  EXPECT_EQ(one.delay, 25u);
  EXPECT_EQ(one.disposal, 2u);
  // Without a control block of its own a frame keeps the previous values.
  EXPECT_EQ(two.delay, 25u);
  EXPECT_EQ(two.disposal, 2u);
  EXPECT_EQ(two.left, 5u);
  EXPECT_EQ(two.top, 6u);
  EXPECT_EQ(three.delay, 7u);
  EXPECT_EQ(three.disposal, 3u);
  // The top byte 1 marks a transparent index as present and the low byte holds it, here 2. The
  // first frame's control block lacks the transparent flag, so its whole value is 0.
  EXPECT_EQ(three.transparency, 0x01000002);
  EXPECT_EQ(one.transparency, 0);
  EXPECT_EQ(one.Title(), "one");
  EXPECT_EQ(two.Title(), "(none)");
  EXPECT_EQ(three.Title(), "three");
}

TEST_F(GifReader, InformationRequestsReadNoPixels) {
  const std::string file = ThreeFrames();
  GifLoad probe = LoadGif(file, KIMLOAD_FORMAT_INFO, 0);
  EXPECT_EQ(probe.code, kKbaOk);
  EXPECT_EQ(probe.context.formatId, kKimFormatGIF);
  EXPECT_EQ(probe.context.image, 0u);
  // A format probe leaves the stream where it began, so the caller can read the same bytes again.
  EXPECT_EQ(probe.endPosition, 0);

  GifLoad size = LoadGif(file, KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT);
  EXPECT_EQ(size.context.frameCount, 3);
  EXPECT_EQ(size.context.bitsPerPixel, 2);
  EXPECT_EQ(size.context.width, 10);
  EXPECT_EQ(size.context.image, 0u);
}

TEST_F(GifReader, SignatureVersionAndMissingTables) {
  const std::string pixels = GifImageData(2, 2, 1, {0, 1});
  // The version 00z is accepted after the letters GIF. Neither the header nor the descriptor
  // announces a table, so index 0 falls back to black and index 1 to white.
  GifLoad any_version = LoadGif(GifBuilder().Header(2, 1, 0x00, "GIF00z").Image(0, 0, 2, 1, 0, "", pixels).Done());
  ASSERT_EQ(any_version.code, kKbaOk);
  const KimImageRef image(any_version.context.image);
  EXPECT_EQ(ColourAt(image.Get(), 0, 0), 0x000000u);
  EXPECT_EQ(ColourAt(image.Get(), 1, 0), 0xFFFFFFu);

  const std::string wrong = "xxGIX89a" + std::string(20, '\0');
  // Loading starts at offset 2, past the two filler bytes, and a refusal must put the position
  // back to that start rather than to 0.
  GifLoad not_gif = LoadGif(wrong, kGifAllFlags, 2);
  EXPECT_EQ(not_gif.code, kKbaWrongFormat);
  EXPECT_EQ(not_gif.endPosition, 2);
  // The signature is right but the file ends inside the 13-byte header, which counts as a wrong
  // format. A file cut inside its global table gives a read error instead.
  EXPECT_EQ(LoadGif("GIF89a\x01").code, kKbaWrongFormat);
  EXPECT_EQ(KbaGetLastError(), kKbaWrongFormat);
  EXPECT_EQ(LoadGif(wrong, 0).code, kKbaBadArgument);
}

TEST_F(GifReader, CodeSizeChoosesDepthAndInterlacedRowsLand) {
  std::vector<uint32_t> colours;
  // The entries all differ, so a wrong index shows as a wrong colour; entry 127 is 0x7FFF7D. The
  // 0x86 in the header stands for 2 << 6 = 128 entries.
  for (uint32_t i = 0; i < 128; ++i) colours.push_back(i * 0x010203);
  GifLoad wide = LoadGif(GifBuilder().Header(3, 1, 0x86).Raw(GifTable(colours))
                             .Image(0, 0, 3, 1, 0, "", GifImageData(7, 3, 1, {127, 5, 0})).Done());
  ASSERT_EQ(wide.code, kKbaOk);
  const KimImageRef eight(wide.context.image);
  EXPECT_EQ(KIMbpp(eight.Get()), 8);
  EXPECT_EQ(ColourAt(eight.Get(), 0, 0), 127u * 0x010203);

  // Stored rows 0, 2, 1 of a three-row image.
  GifLoad interlaced = LoadGif(GifBuilder().Header(1, 3, 0x81).Raw(GifTable(kGlobal))
                                   .Image(0, 0, 1, 3, 0x40, "", GifImageData(2, 1, 3, {1, 2, 3}, true)).Done());
  ASSERT_EQ(interlaced.code, kKbaOk);
  const KimImageRef rows(interlaced.context.image);
  EXPECT_EQ(ColourAt(rows.Get(), 0, 0), 0xFF0000u);
  // The pixels were given in display order and the encoder stored them interlaced. A reader that
  // kept the stored order would put the blue of row 2 here.
  EXPECT_EQ(ColourAt(rows.Get(), 0, 1), 0x00FF00u);
  EXPECT_EQ(ColourAt(rows.Get(), 0, 2), 0x0000FFu);
}

TEST_F(GifReader, DamagedFilesFailOrKeepWhatWasDecoded) {
  const std::string header = GifBuilder().Header(4, 4, 0x81).Raw(GifTable(kGlobal)).bytes;
  const std::string good = GifImageData(2, 2, 2, {1, 1, 1, 1});
  // A whole frame and the trailer, appended after a damaged part to show that the reader finds the
  // next block again.
  const std::string next_frame = GifBuilder().Image(0, 0, 2, 2, 0, "", good).Done();
  struct Case {
    const char* name;
    std::string file;
    int32_t code;
    int frames;
  };
  // A file cut inside a table or block header gives a read error, while damage inside pixel data
  // keeps the frame. In the case with a code past the table, bytes 0C FF read as 3-bit codes 4
  // (clear), 1, 4 and 7, though 6 is the next free entry. In the case without a terminator, the
  // trailer 3B stands where a sub-block length belongs and would mean 59 bytes, with nothing
  // behind it. Left-out frames do not count, and if none remains the result is kKbaNoImageData.
  const std::vector<Case> cases = {
      {"short global table", GifBuilder().Header(4, 4, 0x81).Raw("\x01\x02").bytes, kKbaReadError, 0},
      {"short descriptor", header + "\x2C\x00\x00", kKbaReadError, 0},
      {"short control block", header + "\x21\xF9\x04\x00", kKbaReadError, 0},
      {"no code size byte", header + GifBuilder().Image(0, 0, 2, 2, 0, "", "").bytes, kKbaReadError, 0},
      {"code past the table, then a frame",
       header + GifBuilder().Image(0, 0, 2, 2, 0, "", std::string("\x02\x02\x0C\xFF\x00", 5)).bytes + next_frame,
       kKbaOk, 2},
      {"data cut short", header + GifBuilder().Image(0, 0, 2, 2, 0, "", good.substr(0, good.size() - 3)).bytes, kKbaOk,
       1},
      {"missing terminator", header + GifBuilder().Image(0, 0, 2, 2, 0, "", good.substr(0, good.size() - 1)).Done(),
       kKbaOk, 1},
      {"zero-size frame left out", header + GifBuilder().Image(0, 0, 0, 5, 0, "", good).bytes + next_frame, kKbaOk, 1},
      {"frame larger than its data left out",
       header + GifBuilder().Image(0, 0, 60000, 60000, 0, "", good).bytes + next_frame, kKbaOk, 1},
      {"frame outside the screen", header + GifBuilder().Image(900, 900, 2, 2, 0, "", good).Done(), kKbaOk, 1},
      {"bad code size", header + GifBuilder().Image(0, 0, 2, 2, 0, "", std::string("\x0C\x01\x00\x00", 4)).bytes + next_frame, kKbaOk,
       2},
      {"fill byte between blocks", header + "\xFF" + next_frame, kKbaOk, 1},
      {"no frames", header + "\x3B", kKbaNoImageData, 0},
      {"only frame larger than its data", header + GifBuilder().Image(0, 0, 60000, 60000, 0, "", good).Done(),
       kKbaNoImageData, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GifLoad load = LoadGif(c.file);
    const KimImageRef image(load.context.image);
    EXPECT_EQ(load.code, c.code);
    EXPECT_EQ(KIMGetImageFramesNum(image.Get()), c.frames);
    // Without an image the stream must be back at its start, whichever error was returned.
    if (!image) {
      EXPECT_EQ(load.endPosition, 0);
    }
  }
}

TEST_F(GifReader, SuiteBlocksNeedTheirFlagAndExactRecords) {
  const std::string header = GifBuilder().Header(2, 1, 0x81).Raw(GifTable(kGlobal)).bytes;
  const std::string frame = GifBuilder().Image(0, 0, 2, 1, 0, "", GifImageData(2, 2, 1, {1, 2})).Done();
  const std::string oversized = GifBuilder().Application("KMVTEXTI5", {std::string(184, 'x'), "text"}).bytes;
  // A record of 184 bytes does not have the expected size, and that fails the whole load. Without
  // KIMLOAD_GIF_BLOCKS the same block is passed over and the frame loads.
  EXPECT_EQ(LoadGif(header + oversized + frame, kGifAllFlags | KIMLOAD_GIF_BLOCKS).code, kKbaReadError);
  GifLoad without = LoadGif(header + oversized + frame);
  EXPECT_EQ(without.code, kKbaOk);
  KIMDeleteImage(without.context.image);

  tagGifNpImageInfo np;
  np.sizeA = 300;
  np.sizeD = 2;
  np.countE = 1;
  const std::string record(reinterpret_cast<const char*>(GifNpImageRecordBytes(np).data()), kGifNpImageRecordSize);
  // The record announces 300 bytes for its first array alone, but the sub-blocks after it bring
  // 255 + 2 = 257, so the data run out.
  const std::string cut = GifBuilder().Application("KMVNPIMGI5", {record, std::string(255, 'a'), "bb"}).bytes;
  EXPECT_EQ(LoadGif(header + cut + frame, kGifAllFlags | KIMLOAD_GIF_BLOCKS).code, kKbaReadError);
}

struct CollectedRows {
  std::vector<std::string> rows;
  size_t length = 0;
};

// Rows are filed by their number from the top, so the order of delivery does not matter. Nothing
// is bounds-checked: `rows` must already have an entry per image row, and each delivered row must
// hold `length` bytes.
WORD CollectRow(tagKimFileRecord* record, const BYTE* row, int32_t row_from_top) {
  auto& collected = *static_cast<CollectedRows*>(record->rowUser);
  collected.rows[static_cast<size_t>(row_from_top)].assign(reinterpret_cast<const char*>(row), collected.length);
  return KIM_OLD_OK;
}

TEST_F(GifReader, OlderFormsDescribeAndDeliverOneFrame) {
  const fs::path path = kelvo::test::MakeTempDir() / "three.gif";
  kelvo::test::WriteFileBytes(path, ThreeFrames());
  tagKimFileRecord record{};
  record.imageIndex = 1;
  ASSERT_EQ(KimGetInfoGIF(&record, path.wstring().c_str(), 0), KIM_OLD_OK);
  EXPECT_EQ(record.frameCount, 3);
  EXPECT_EQ(record.width, 3);
  EXPECT_EQ(record.bitsPerPixel, 2);
  EXPECT_EQ(record.palette[3].red, 0xAA);
  EXPECT_EQ(record.gifData, nullptr);

  // Three pixels at 4 bits need 2 bytes, and the row is padded to 4.
  CollectedRows collected{std::vector<std::string>(2), 4};
  record.rowSink = &CollectRow;
  record.rowUser = &collected;
  record.gifBlocks = 1;
  ASSERT_EQ(KimLoadGIFFromFile(&record, path.string().c_str(), 0, nullptr), KIM_OLD_OK);
  // The load hands over a CGifData that the caller frees. The exchange also clears the pointer in
  // the record, which is used again below.
  const std::unique_ptr<CGifData> data(std::exchange(record.gifData, nullptr));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->frame_left, 5);
  EXPECT_EQ(data->frame_delay, 25u);
  EXPECT_EQ(collected.rows[1], std::string("\x33\x30\x00\x00", 4));  // 2-bit pixels two to a byte

  record.imageIndex = 0;
  ASSERT_EQ(KimGetInfoGIF(&record, path.wstring().c_str(), 0), KIM_OLD_OK);
  EXPECT_EQ(std::wstring(record.description), L"GIF89a, Not Interlaced");
  const fs::path missing = path.parent_path() / "missing.gif";
  EXPECT_EQ(KimGetInfoGIF(&record, missing.wstring().c_str(), 0), KIM_OLD_CANNOT_OPEN);
  kelvo::test::WriteFileBytes(missing, "GIF8");
  EXPECT_EQ(KimGetInfoGIF(&record, missing.wstring().c_str(), 0), KIM_OLD_WRONG_FORMAT);
}

}  // namespace
