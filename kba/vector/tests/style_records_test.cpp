// SPDX-License-Identifier: GPL-3.0-or-later
// The style packers: every packer's two-pass size protocol, records byte for byte against the
// layout tables (built here field by field at their offsets), the angle normalisation, the
// face cut, the arrow references, the record id generator and the text record's block.
#include "kba/style_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kba/text_data.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/model/color.h"

namespace {

using Packer = std::function<uint32_t(void*, uint32_t)>;

// An expected record: zeroes with fields written at their offsets.
struct Expected {
  explicit Expected(size_t size) : bytes(size, 0) {}
  template <typename T>
  Expected& At(size_t at, T value) {
    // The width written is sizeof(T), so plain integer literals in the cases need At<uint32_t> or
    // At<uint64_t>, while At(60, 'a') writes one byte. Copying bytes lets a 64-bit field sit at an
    // unaligned offset such as 44. Nothing checks the end, so at + sizeof value must stay within
    // the size given to the constructor.
    std::memcpy(bytes.data() + at, &value, sizeof value);
    return *this;
  }
  // Fills the 36 bytes shared by the expected records. ids and slots are 64-bit offsets from the
  // record's start, zero in the cases that have no such arrays. The id at 32 is 0xFFFFFFFF, which
  // holds only while the generator is set to that value, so a test that compares whole records
  // must set it first.
  Expected& Header(uint32_t type, uint32_t flag, uint32_t count, uint64_t ids, uint64_t slots) {
    return At<uint32_t>(0, bytes.size()).At(4, type).At(8, flag).At(12, count).At(16, ids).At(24, slots).At<uint32_t>(
        32, 0xFFFFFFFF);
  }
  std::vector<uint8_t> bytes;
};

// Runs both passes as a caller would: a null buffer gives the size, then exactly that much room is
// filled. The result is a copy, so any pointer a text block holds still refers to the storage
// freed on return.
std::vector<uint8_t> Pack(const Packer& pack) {
  const uint32_t size = pack(nullptr, 0);
  // 64-bit words give the packer 8-byte aligned storage; dividing rounds down, and the two extra
  // words cover the remainder.
  std::vector<uint64_t> words(size / 8 + 2);
  EXPECT_EQ(pack(words.data(), size), size);
  const auto* bytes = reinterpret_cast<const uint8_t*>(words.data());
  return {bytes, bytes + size};
}

const tagCOLORDATALITE kCmyk{1, 0x11223344, 0};
// A stop takes 16 bytes in a record: the gradient case finds the first at 84 and the second at
// 100.
const tagORVGRADIENTSTOP kStops[2] = {{0, 0xFF0000, 0, 0.0f}, {0, 0x0000FF, 0, 1.0f}};

struct Case {
  const char* name;
  Packer pack;
  Expected expected;
};

// Fields expected to be zero are mostly left out of the expectations, since Expected starts as
// zeroes; the byte comparison still checks them.
std::vector<Case> Cases() {
  return {
      {"apply styles", [](void* b, uint32_t s) {
         // Two ids start at 36 and two slots at 36 + 2 * 4 = 44, which ends the record at 52. The
         // second slot is 0, so the expectation has no entry for offset 48.
         const uint32_t ids[2] = {7, 9}, slots[2] = {1, 0};
         return stylePackApplyStyles(b, s, ids, slots, 2);
       }, Expected(52).Header(71, 0, 2, 36, 44).At<uint32_t>(36, 7).At<uint32_t>(40, 9).At<uint32_t>(44, 1)},
      {"apply styles empty", [](void* b, uint32_t s) { return stylePackApplyStyles(b, s, nullptr, nullptr, 0); },
       Expected(36).Header(71, 0, 0, 36, 36)},
      {"apply colour", [](void* b, uint32_t s) { return stylePackApplyColor(b, s, 2, &kCmyk); },
       Expected(52).Header(70, 0, 0, 0, 0).At<uint32_t>(36, 2).At(40, kCmyk)},
      {"apply no colour", [](void* b, uint32_t s) { return stylePackApplyColor(b, s, 257, nullptr); },
       Expected(52).Header(70, 0, 0, 0, 0).At<uint32_t>(36, 257).At<uint32_t>(40, 99)},
      {"bitmap", [](void* b, uint32_t s) { return stylePackBitmap(b, s, reinterpret_cast<void*>(0x1234)); },
       Expected(52).Header(14, 0, 0, 0, 0).At<uint64_t>(44, 0x1234)},
      {"bitmap link", [](void* b, uint32_t s) { return stylePackBitmapRef(b, s, "a.png"); },
       Expected(66).Header(14, 1, 0, 0, 0).At<uint64_t>(52, 60).At(60, 'a').At(61, '.').At(62, 'p').At(63, 'n').At(
           64, 'g')},
      {"pen", [](void* b, uint32_t s) {
         // The fixed part runs from 44 for 56 bytes, to 100. Both arrows are given, so their ids
         // 11 and 12 lie at 100 and 104, and their slots 0 and 1 at 108 and 112, for 116 bytes in
         // all.
         return stylePackPen(b, s, 0x5, 0x0C000001, 30, 0x00FF00, 0, 1, 4, 0.5f, 0.25f, 2.0f, 11, 12, 1);
       }, Expected(116).Header(12, 0, 2, 100, 108).At<uint32_t>(44, 56).At<uint32_t>(48, 1).At<uint32_t>(52, 0)
              .At<uint32_t>(56, 1).At<uint32_t>(60, 4).At<uint32_t>(64, 30).At(68, tagCOLORDATALITE{0, 0x00FF00, 0})
              .At(80, 0.5f).At(84, 0.25f).At(88, 2.0f).At<uint32_t>(92, 5).At<uint32_t>(96, 0x0C000001)
              .At<uint32_t>(100, 11).At<uint32_t>(104, 12).At<uint32_t>(108, 0).At<uint32_t>(112, 1)},
      {"pen with its end arrow only", [](void* b, uint32_t s) {
         // An arrow id of 0xFFFFFFFF takes no room in the arrays. The end arrow moves up to the
         // first place at 100 but keeps slot 1, so the slot and not the position tells which end
         // it belongs to.
         return stylePackPen2(b, s, 0, 0, 0, &kCmyk, 2, 0, 2, 0, 0, 1, 0xFFFFFFFF, 13, 0);
       }, Expected(108).Header(12, 0, 1, 100, 104).At<uint32_t>(44, 56).At<uint32_t>(52, 2).At<uint32_t>(60, 2)
              .At(68, kCmyk).At(88, 1.0f).At<uint32_t>(100, 13).At<uint32_t>(104, 1)},
      {"simple solid pen", [](void* b, uint32_t s) { return stylePackSimpleSolidPen(b, s, 0, 0x808080, 0); },
       Expected(100).Header(12, 0, 0, 0, 0).At<uint32_t>(44, 56).At<uint32_t>(52, 2).At<uint32_t>(60, 2)
           .At(68, tagCOLORDATALITE{0, 0x808080, 0}).At(88, 1.0f).At<uint32_t>(92, 0xFFFFFFFF)
           .At<uint32_t>(96, 0xFFFFFFFF)},
      {"null fill", [](void* b, uint32_t s) { return stylePackNullFill(b, s, 11, 1); },
       Expected(84).Header(11, 0, 0, 0, 0).At<uint32_t>(44, 40).At<uint32_t>(52, 1).At<uint64_t>(60, 40)},
      {"solid fill", [](void* b, uint32_t s) { return stylePackSolidFill(b, s, 0xFFFFFF, 10, 0); },
       Expected(84).Header(10, 0, 0, 0, 0).At<uint32_t>(44, 40).At<uint32_t>(48, 1)
           .At(56, tagCOLORDATALITE{0, 0xFFFFFF, 0})},
      {"solid fill of a colour record", [](void* b, uint32_t s) { return stylePackSolidFill2(b, s, &kCmyk, 10, 1); },
       Expected(84).Header(10, 0, 0, 0, 0).At<uint32_t>(44, 40).At<uint32_t>(48, 1).At<uint32_t>(52, 1)
           .At(56, kCmyk)},
      {"gradient", [](void* b, uint32_t s) {
         // The block length counts the stops: 40 + 2 * 16 = 72. The 40 at offset 60 is measured
         // from the block's start, so the stops begin at 44 + 40 = 84. The angle 7.0 is brought
         // below a full turn: 7 - 2π = 0.7168147.
         return stylePackGradientFill(b, s, 3, 0.5f, 0.25f, 7.0f, 16, 2, kStops, 10, 0);
       }, Expected(116).Header(10, 0, 0, 0, 0).At<uint32_t>(44, 72).At<uint32_t>(48, 3).At<uint32_t>(56, 2)
              .At<uint64_t>(60, 40).At(68, 0.5f).At(72, 0.25f).At(76, 0.71681470f).At<uint32_t>(80, 16)
              .At(84, kStops[0]).At(100, kStops[1])},
      {"gradient of a negative angle", [](void* b, uint32_t s) {
         // A negative angle gains a full turn: 2π - 1 = 5.2831855 as a float. Without stops the
         // block stays 40 bytes long, yet the offset to the stops is still written.
         return stylePackGradientFill(b, s, 2, 0, 0, -1.0f, 0, 0, nullptr, 11, 0);
       }, Expected(84).Header(11, 0, 0, 0, 0).At<uint32_t>(44, 40).At<uint32_t>(48, 2).At<uint64_t>(60, 40)
              .At(76, 5.2831855f)},
      {"bitmap fill", [](void* b, uint32_t s) { return stylePackBitmapFill(b, s, 1, 100, 200, 0xFFFFFFFF, 10, 0); },
       Expected(84).Header(10, 0, 0, 0, 0).At<uint32_t>(44, 40).At<uint32_t>(48, 8).At<uint32_t>(56, 1)
           .At<uint32_t>(60, 100).At<uint32_t>(64, 200)},
      {"bitmap fill of a style", [](void* b, uint32_t s) { return stylePackBitmapFill(b, s, 0, 5, 6, 30, 10, 0); },
       Expected(92).Header(10, 0, 1, 84, 88).At<uint32_t>(44, 40).At<uint32_t>(48, 8).At<uint32_t>(60, 5)
           .At<uint32_t>(64, 6).At<uint32_t>(84, 30)},
      {"font", [](void* b, uint32_t s) { return stylePackFont(b, s, "Arial", 3, 24.0f, 0x1EE, 3, 0xFFFFFFFF, 40); },
       Expected(112).Header(16, 0, 3, 88, 100).At<uint32_t>(44, 3).At(48, 24.0f).At<uint32_t>(52, 0xEE)
           .At(56, 'A').At(57, 'r').At(58, 'i').At(59, 'a').At(60, 'l').At<uint32_t>(88, 40).At<uint32_t>(92, 3)
           .At<uint32_t>(96, 0xFFFFFFFF).At<uint32_t>(104, 1).At<uint32_t>(108, 2)},
      {"paragraph", [](void* b, uint32_t s) { return stylePackParagraph(b, s, 3, 1.2f, 8, 0xFFFFFFFF); },
       Expected(68).Header(17, 1, 2, 52, 60).At<uint32_t>(44, 3).At(48, 1.2f).At<uint32_t>(52, 0xFFFFFFFF)
           .At<uint32_t>(56, 8).At<uint32_t>(64, 1)},
      {"shadow", [](void* b, uint32_t s) {
         // The ten words are 40 bytes, the length the first word states, and land unchanged at 44
         // to 83.
         const uint32_t data[10] = {40, 0x11, 0, 0, 0, 1, 0x123456, 0, 0, 0};
         return stylePackShadow(b, s, data);
       }, Expected(84).Header(13, 0, 0, 0, 0).At<uint32_t>(44, 40).At<uint32_t>(48, 0x11).At<uint32_t>(64, 1)
              .At<uint32_t>(68, 0x123456)},
      {"shadow of nothing", [](void* b, uint32_t s) { return stylePackShadow(b, s, nullptr); },
       Expected(84).Header(13, 0, 0, 0, 0)},
  };
}

TEST(StyleRecords, EveryPackerAnswersItsSizeThenFillsByteForByte) {
  // Must precede the packing, because Header expects this id in each record; with this value the
  // generator does not count on from case to case.
  styleInitGenerator(0xFFFFFFFF);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto size = static_cast<uint32_t>(c.expected.bytes.size());
    EXPECT_EQ(c.pack(nullptr, 0), size);
    // With a null buffer the stated room is ignored and the size is still the answer.
    EXPECT_EQ(c.pack(nullptr, 1000), size);
    std::vector<uint8_t> short_room(size + 8, 0xA5);
    // One byte too few gives 0, and the next check shows that nothing was written before the
    // packer gave up.
    EXPECT_EQ(c.pack(short_room.data(), size - 1), 0u);
    EXPECT_EQ(short_room, std::vector<uint8_t>(size + 8, 0xA5));
    // Starting from 0xA5 instead of zeroes proves that the packer itself writes the zero fields
    // and padding. The room is larger than needed, so the answer must be the record's size, not
    // the room, and the byte just past the record must stay as it was.
    std::vector<uint8_t> dirty(size + 8, 0xA5);
    EXPECT_EQ(c.pack(dirty.data(), size + 8), size);
    EXPECT_EQ(std::vector<uint8_t>(dirty.begin(), dirty.begin() + size), c.expected.bytes);
    EXPECT_EQ(dirty[size], 0xA5);
  }
}

TEST(StyleRecords, FaceCutAndMissingColour) {
  const std::string face(40, 'x');
  const std::vector<uint8_t> font = Pack([&](void* b, uint32_t s) {
    return stylePackFont(b, s, face.c_str(), 0, 10, 0, 3, 0xFFFFFFFF, 0xFFFFFFFF);
  });
  // The string is built up to the first zero byte, so this checks both the cut to 31 characters
  // and the terminator in the 32 bytes from 56 to 87.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(font.data() + 56)), std::string(31, 'x'));
  uint8_t buffer[128];
  // A missing colour gives 0 even in the sizing pass, so 0 has to be taken as failure and not as a
  // size to allocate.
  EXPECT_EQ(stylePackPen2(nullptr, 0, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0), 0u);
  EXPECT_EQ(stylePackPen2(buffer, sizeof buffer, 0, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0), 0u);
}

uint32_t RecordId(const std::vector<uint8_t>& record) {
  uint32_t id;
  std::memcpy(&id, record.data() + 32, 4);
  return id;
}

// Pack calls the packer twice per record, yet the ids rise by one: the sizing pass takes no
// number. Fill, paragraph and text records draw on the same sequence.
TEST(StyleRecords, GeneratorNumbersPackedRecords) {
  const Packer fill = [](void* b, uint32_t s) { return stylePackNullFill(b, s, 10, 0); };
  styleInitGenerator(10);
  EXPECT_EQ(RecordId(Pack(fill)), 10u);
  EXPECT_EQ(RecordId(Pack([](void* b, uint32_t s) { return stylePackParagraph(b, s, 0, 1, 8, 0xFFFFFFFF); })), 11u);
  EXPECT_EQ(RecordId(Pack([](void* b, uint32_t s) { return stylePackText(b, s, L"x", 9); })), 12u);
  EXPECT_EQ(RecordId(Pack(fill)), 13u);
  styleInitGenerator(0xFFFFFFFF);
  EXPECT_EQ(RecordId(Pack(fill)), 0xFFFFFFFFu);
  EXPECT_EQ(RecordId(Pack(fill)), 0xFFFFFFFFu);
}

// Returns the text of the paragraph's first run, which is all of it only because a single run is
// expected. The block must have passed textDataCheck at its present address, as first_run and
// chars are followed directly.
std::u16string Paragraph(const tagTEXTDATA_RT* block, uint32_t i) {
  const tagTEXTPARAGRAPH_RT& p = block->table[i];
  EXPECT_EQ(p.runs, 1u);
  const uint32_t style = p.first_run->style;
  EXPECT_EQ(style, 0xFFFFFFFFu);
  return std::u16string(p.first_run->chars, p.first_run->count);
}

TEST(StyleRecords, TextRecordsHoldAValidBlock) {
  std::vector<uint8_t> record = Pack([](void* b, uint32_t s) { return stylePackText(b, s, L"ab", 9); });
  ASSERT_EQ(record.size(), 106u);
  // The block is valid where the record lay; moved with the record it is checked anew.
  std::vector<uint64_t> words(record.size() / 8 + 1);
  // The block is placed at offset 44 again, so it keeps the alignment it had inside the packed
  // record.
  std::memcpy(words.data(), record.data(), record.size());
  auto* block = reinterpret_cast<tagTEXTDATA_RT*>(reinterpret_cast<uint8_t*>(words.data()) + 44);
  ASSERT_TRUE(textDataCheck(block, record.size() - 44));
  EXPECT_EQ(block->paragraphs, 1u);
  EXPECT_EQ(Paragraph(block, 0), u"ab\r");
  // The style id given to the packer goes to the paragraph, while the run keeps 0xFFFFFFFF.
  const uint32_t style = block->table[0].style;
  EXPECT_EQ(style, 9u);

  record = Pack([](void* b, uint32_t s) { return stylePackText(b, s, L"A\rB\U0001F600", 4); });
  // Two paragraphs, two runs and six UTF-16 units: A, \r, B, two for the emoji and the closing \r
  // that the packer adds.
  ASSERT_EQ(record.size(), 44u + textDataCalcSize(2, 2, 6));
  words.assign(record.size() / 8 + 1, 0);
  std::memcpy(words.data(), record.data(), record.size());
  ASSERT_TRUE(textDataCheck(block = reinterpret_cast<tagTEXTDATA_RT*>(reinterpret_cast<uint8_t*>(words.data()) + 44),
                            record.size() - 44));
  EXPECT_EQ(Paragraph(block, 0), u"A\r");
  EXPECT_EQ(Paragraph(block, 1), u"B\U0001F600\r");

  // Null text still makes one paragraph with one run and one character.
  record = Pack([](void* b, uint32_t s) { return stylePackText(b, s, nullptr, 9); });
  EXPECT_EQ(record.size(), 44u + textDataCalcSize(1, 1, 1));

  // A rich text record carries a copy of the two-paragraph block, valid at its new place.
  const uint32_t length = block->length;
  // block still points into words, which the null text record above did not touch; it has to stay
  // intact until this packing is done.
  const std::vector<uint8_t> rich = Pack([&](void* b, uint32_t s) { return stylePackRichText(b, s, block); });
  ASSERT_EQ(rich.size(), 44u + length);
  // This overwrites the storage block points into, so block is taken again below before it is
  // used.
  words.assign(rich.size() / 8 + 1, 0);
  std::memcpy(words.data(), rich.data(), rich.size());
  block = reinterpret_cast<tagTEXTDATA_RT*>(reinterpret_cast<uint8_t*>(words.data()) + 44);
  ASSERT_TRUE(textDataCheck(block, rich.size() - 44));
  EXPECT_EQ(Paragraph(block, 1), u"B\U0001F600\r");
}

TEST(StyleRecords, ArrowCarriesItsPackedShape) {
  const tagFPOINT points[4] = {{0, 0}, {6, -3}, {6, 3}, {0, 0}};
  tagFMEGAPPLINE_RT* shape = CreateFMegaPPLineFromFPoints(points, 4);
  const std::vector<uint8_t> record = Pack([&](void* b, uint32_t s) { return stylePackArrow(b, s, 2.5f, shape); });
  // The scale ends at 48. The packed shape follows with two parts of 24 bytes and 12 bytes for
  // each of the four points, which makes 144 in all.
  ASSERT_EQ(record.size(), 48u + 24 + 24 + 12 * 4);
  float value;
  std::memcpy(&value, record.data() + 44, 4);
  EXPECT_EQ(value, 2.5f);
  std::vector<uint64_t> words(record.size() / 8);
  // Only the shape is copied, so that it starts at an aligned address of its own and its check
  // sees nothing of the record before it.
  std::memcpy(words.data(), record.data() + 48, record.size() - 48);
  auto* packed = reinterpret_cast<uint8_t*>(words.data());
  ASSERT_TRUE(fmpplFMegaPackCheck(packed, record.size() - 48));
  const tagMEGAPPLINE_RT lines = mpplMegaPackRecord(packed);
  ASSERT_EQ(lines.count, 1);
  const auto* read = reinterpret_cast<const tagFPOINT*>(lines.lines[0].points);
  EXPECT_EQ(read[1].x, 6.0f);
  EXPECT_EQ(read[1].y, -3.0f);
  EXPECT_EQ(lines.lines[0].kinds[3], kKindEnd);
  Delete(shape);
}

}  // namespace
