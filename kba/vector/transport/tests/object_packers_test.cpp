// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/object_packers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/transport/record_check.h"
#include "kba/vector/transport/tests/transfer_fixture.h"

namespace kelvo::test {
namespace {

using Packer = std::function<uint32_t(void*, uint32_t)>;

// A 3-4-5 triangle, so the line between them has the whole length 5.
const POINT kA{0, 0}, kB{3, 4};
const POINT kFrame[4] = {{0, 0}, {2000, 0}, {2000, 1000}, {0, 1000}};

// Every packer answers its size to a size query, 0 to a buffer one byte short (which it leaves
// as it was), and its size to a buffer that fits; what it writes is a sound record.
TEST(ObjectPackers, SizeQueriesShortBuffersAndSoundRecords) {
  // styles is the style count expected in the record's header, and size is in bytes.
  struct Case {
    const char* name;
    Packer pack;
    uint32_t size;
    uint32_t type;
    uint32_t styles;
  };
  // The line's 108 + 72 bytes are the 36-byte header, 8 of nominal size, 32 of corners, a 72-byte
  // outline, and four style ids and four roles of 4 bytes each. Group markers are the header
  // alone.
  const Case cases[] = {
      {"rectangle", [](void* b, uint32_t s) {
         return objPackRectangle(b, s, 1, 2, 3, 4, &kFrame[0], &kFrame[1], &kFrame[2], &kFrame[3], 0, 0.0f);
       }, 116, 50, 4},
      {"simple rectangle", [](void* b, uint32_t s) { return objPackRectangleSimple(b, s, 1, 2, 3, 4, 0, 0, 9, 9, 0, 0); },
       116, 50, 4},
      {"line", [](void* b, uint32_t s) { return objPackCurveSimpleLine(b, s, 1, 2, 3, 4, &kA, &kB); }, 108 + 72, 54, 4},
      {"group begin", objPackBeginGroup, 36, 65, 0},
      {"group end", objPackEndGroup, 36, 66, 0},
      {"text frame", [](void* b, uint32_t s) {
         return objPackTextFrame(b, s, 3, 4, 6, &kFrame[0], &kFrame[1], &kFrame[2], &kFrame[3], 0x10);
       }, 104 + 72, 58, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.pack(nullptr, 0), c.size) << c.name;
    // 512 bytes, more than the longest record here, filled with a pattern so that a stray write
    // shows.
    std::vector<uint64_t> words(64, 0x5A5A5A5A5A5A5A5Aull);
    const std::vector<uint64_t> untouched = words;
    EXPECT_EQ(c.pack(words.data(), c.size - 1), 0u) << c.name;
    EXPECT_EQ(words, untouched) << c.name;
    // The same buffer with exactly enough room: the limit is inclusive.
    ASSERT_EQ(c.pack(words.data(), c.size), c.size) << c.name;
    const auto* record = reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(words.data());
    EXPECT_EQ(record->size, c.size) << c.name;
    EXPECT_EQ(record->type, c.type) << c.name;
    EXPECT_EQ(record->count, c.styles) << c.name;
    EXPECT_EQ(record->id, kNoRecordId) << c.name;
    // Packed records must also pass the check applied to records of outside origin.
    EXPECT_EQ(CheckTransportRecord(record, c.size, RecordOrigin::kOutside), S_OK) << c.name;
    // The bytes behind the record stay as they were.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(words.data())[c.size], 0x5A) << c.name;
  }
}

TEST(ObjectPackers, FramesSizesAndStyleRolesLandWhereTheFormatPutsThem) {
  // Large enough for both records packed here, 116 and then 180 bytes; the second overwrites the
  // first, which has been copied out by then.
  alignas(8) uint8_t buffer[200] = {};
  ASSERT_EQ(objPackRectangleSimple(buffer, sizeof buffer, 11, 12, 13, 14, 0, 0, 1000, 500, 3, 0.5f), 116u);
  const Bytes rectangle(buffer, buffer + 116);
  EXPECT_EQ(WordAt(rectangle, 36), 1000u);
  EXPECT_EQ(WordAt(rectangle, 40), 500u);
  // The two opposite corners given to the packer are expanded to four, clockwise from (0, 0).
  const std::vector<uint32_t> points = {0, 0, 1000, 0, 1000, 500, 0, 500};
  for (size_t i = 0; i < points.size(); ++i) EXPECT_EQ(WordAt(rectangle, 44 + 4 * i), points[i]) << i;
  EXPECT_EQ(WordAt(rectangle, 76), 3u);
  EXPECT_EQ(StyleIds(rectangle), (std::vector<uint32_t>{11, 12, 13, 14}));
  // Ids keep the argument order and each has its role at the same index, so pen 11 has role 2 and
  // fill 12 has role 1.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(WordAt(rectangle, 100 + 4 * i), (std::vector<uint32_t>{2, 1, 3, 4})[i]);

  ASSERT_EQ(objPackCurveSimpleLine(buffer, sizeof buffer, 21, 22, 23, 24, &kA, &kB), 180u);
  const Bytes line(buffer, buffer + 180);
  // The nominal width is the line's length, the root of 3 * 3 + 4 * 4, and the height is 0.
  EXPECT_EQ(WordAt(line, 36), 5u);
  EXPECT_EQ(WordAt(line, 40), 0u);
  // With no height the frame collapses: the first and last corners are at a, the middle two at b.
  const std::vector<uint32_t> frame = {0, 0, 3, 4, 3, 4, 0, 0};
  for (size_t i = 0; i < frame.size(); ++i) EXPECT_EQ(WordAt(line, 44 + 4 * i), frame[i]) << i;
  // Pen, fill, transparency, shadow, with their roles.
  EXPECT_EQ(StyleIds(line), (std::vector<uint32_t>{21, 22, 24, 23}));
  // The line stores its last two ids in the opposite order to the arguments, and the roles swap
  // with them, so 23 is still the shadow (3) and 24 the transparency (4). The roles start at 76 +
  // 72 + 16 = 164, behind the outline and four ids.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(WordAt(line, 76 + 72 + 16 + 4 * i), (std::vector<uint32_t>{2, 1, 4, 3})[i]);
  // The outline is one open line from a to b.
  alignas(8) uint8_t block[72];
  // The outline starts at offset 76, which is not a multiple of 8, so it is copied into an aligned
  // block before being read in place.
  std::memcpy(block, buffer + 76, sizeof block);
  // Fatal on failure, because the next call interprets the block by its contents.
  ASSERT_TRUE(mpplMegaPackCheck(block, sizeof block));
  const tagMEGAPPLINE_RT outline = mpplMegaPackRecord(block);
  ASSERT_EQ(outline.count, 1);
  EXPECT_EQ(outline.lines[0].flags, 0u);
  EXPECT_EQ(outline.lines[0].points[1].x, 3);
  EXPECT_EQ(outline.lines[0].kinds[0], kKindLine);
  // Kinds go with points: the first starts a line segment, the second ends the outline.
  EXPECT_EQ(outline.lines[0].kinds[1], kKindEnd);
}

// A frame twice its nominal size is uniform with scale 2; a sheared one is not, with scale 1.
TEST(ObjectPackers, TextPlacementTellsAUniformFrameFromASheared) {
  struct Case {
    POINT p3;
    int uniform;
    float scale;
  };
  // The frame is 4000 by 2000 against a nominal 2000 by 1000, which gives scale 2. In the second
  // case p3 is moved 700 sideways, so the left side is no longer square to the top.
  const Case cases[] = {{{0, 2000}, 1, 2.0f}, {{700, 2000}, 0, 1.0f}};
  for (const Case& c : cases) {
    // p2 is p1 moved by p3, which keeps the frame a parallelogram in both cases.
    const POINT p0{0, 0}, p1{4000, 0}, p2{4000 + c.p3.x, c.p3.y};
    alignas(8) uint8_t buffer[200];
    ASSERT_EQ(objPackTextFrame(buffer, sizeof buffer, kNoStyle, kNoStyle, 30, &p0, &p1, &p2, &c.p3, 0), 176u);
    // The nominal size is half the frame's.
    RecordPut<int32_t>(buffer, 36, 2000);
    RecordPut<int32_t>(buffer, 40, 1000);
    tagTEXTPLACEMENT placement{};
    textPreparePlacement(&placement, reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(buffer));
    EXPECT_EQ(placement.width, 2000);
    EXPECT_EQ(placement.p3.x, c.p3.x);
    tagTRANSFORMMATRIX2D matrix{};
    int uniform = -1;
    // The starting values differ from every expected result, so an output that is never written is
    // noticed.
    float scale = 0, angle = 9;
    textPrepareFrameMatrix(&placement, &matrix, &uniform, &scale, &angle);
    EXPECT_EQ(uniform, c.uniform) << c.p3.x;
    EXPECT_FLOAT_EQ(scale, c.scale) << c.p3.x;
    // The top edge is horizontal in both cases, so the shear does not count as a rotation.
    EXPECT_FLOAT_EQ(angle, 0.0f);
    // The frame matrix carries the nominal box's far corner onto p1.
    POINT corner{2000, 0};
    // (2000, 0) must land on (4000, 0) in the sheared case too: the matrix still stretches by 2
    // there, although the reported scale is 1.
    mtTransformPointInplace(&corner, 1, &matrix);
    EXPECT_EQ(corner.x, p1.x);
    EXPECT_EQ(corner.y, p1.y);
  }
}

class ObjectTransport : public TransferTest {};

// A sender hands its record to the receiver's core or side; anything else is refused.
TEST_F(ObjectTransport, RecordsReachACoreOrASideAndNothingElse) {
  RecordingSide side;
  // The interface manager is a live object but neither a core nor a side; it gets the same answer
  // as a null receiver.
  EXPECT_EQ(objTransportBeginGroup(ui_manager_, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(objTransportEndGroup(nullptr, nullptr, 0), E_INVALIDARG);
  IOrvTransportCore* core = CoreOf(document_);
  void* channel = nullptr;
  // The side lives on the stack and receives through this channel, so the channel is closed before
  // the test returns.
  ASSERT_EQ(core->OpenChannel(&side, nullptr, &channel, 0, 0, 0, 0), S_OK);
  EXPECT_EQ(objTransportActivePos(document_, channel, 2, 3, 4), S_OK);
  EXPECT_EQ(objTransportEndGroup(document_, channel, 0), S_OK);
  ASSERT_EQ(side.received.size(), 2u);
  EXPECT_EQ(side.received[0].size(), 44u);
  EXPECT_EQ(WordAt(side.received[0], 36), 3u);
  EXPECT_EQ(WordAt(side.received[0], 40), 4u);
  // The 2 travels as the receive flags beside the record, while 3 and 4 are its two body words: 36
  // + 8 = 44 bytes.
  EXPECT_EQ(side.receive_flags[0], 2u);
  EXPECT_EQ(WordAt(side.received[1], 4), 66u);
  core->CloseChannel(channel, 0);
  core->Release();
}

}  // namespace
}  // namespace kelvo::test
