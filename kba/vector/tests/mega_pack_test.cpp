// SPDX-License-Identifier: GPL-3.0-or-later
// Poly-polyline records and their packed block: sizes, packing and copying to another address,
// reconversion of quadratics, the copies and comparison, and the checked entry for blocks from
// outside, which refuses every malformed layout or kind sequence and never uses a stored
// address.
#include "kba/vector/geometry/poly_polyline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Packs integer and float poly-polylines into single blocks, reads them back and compares them
// with the lines they came from. Line owns the test data, Records lends it to the library as
// pointers, and ExpectSame compares a record with the expected lines. A block is a 24-byte header,
// 24 bytes per line, then 8 bytes per point and 4 per kind, with addresses stored inside it. Bytes
// that have been moved therefore go through Validate or Check before a record is read from them.
// Blocks are released with delete[], records through the Delete overloads.
struct Line {
  std::vector<POINT> points;
  std::vector<int32_t> kinds;
  uint32_t flags;
};

// Lines as records over the caller's vectors.
std::vector<tagMEGAPLINE_RT> Records(std::vector<Line>& lines) {
  // The records borrow the vectors' storage, so the lines must outlive them and must not be
  // resized. Flags and counts are copied, so later changes to those in a Line do not show here.
  std::vector<tagMEGAPLINE_RT> records;
  for (Line& line : lines) {
    records.push_back({line.points.data(), line.kinds.data(), static_cast<int32_t>(line.points.size()), line.flags});
  }
  return records;
}

// A block's bytes in an aligned buffer, as a file read into memory would give them.
struct Bytes {
  // The size is rounded up to whole 8-byte words, which gives the alignment Check demands: 108
  // bytes take 14 words, 112 bytes.
  explicit Bytes(const uint8_t* block, size_t size) : words((size + 7) / 8), size(size) {
    std::memcpy(words.data(), block, size);
  }
  uint8_t* data() { return reinterpret_cast<uint8_t*>(words.data()); }
  std::vector<uint64_t> words;
  size_t size;
};

// The block's first four bytes hold its total size.
uint32_t StoredSize(const uint8_t* block) {
  uint32_t size;
  std::memcpy(&size, block, sizeof size);
  return size;
}

// A closed line, a cubic followed by a straight segment, and a quadratic: 4 + 5 + 3 = 12 points,
// so the packed block takes 24 + 3·24 + 12·12 = 240 bytes. A kind describes the segment at its
// point, and 100 marks the last point.
std::vector<Line> Sample() {
  return {{{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, {1, 1, 1, 100}, 1},
          {{{0, 0}, {5, 9}, {9, 5}, {20, 0}, {30, 3}}, {2, 3, 4, 1, 100}, 0},
          {{{0, 0}, {30, 30}, {60, 0}}, {5, 6, 100}, 0}};
}

void ExpectSame(const tagMEGAPPLINE_RT& got, const std::vector<Line>& expected) {
  // A failed ASSERT leaves only this helper, before the loops could index past the shorter side;
  // the calling test goes on.
  ASSERT_EQ(got.count, static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const tagMEGAPLINE_RT& line = got.lines[i];
    ASSERT_EQ(line.count, static_cast<int32_t>(expected[i].points.size()));
    EXPECT_EQ(line.flags, expected[i].flags);
    for (int32_t k = 0; k < line.count; ++k) {
      EXPECT_EQ(line.points[k].x, expected[i].points[k].x);
      EXPECT_EQ(line.points[k].y, expected[i].points[k].y);
      EXPECT_EQ(line.kinds[k], expected[i].kinds[k]);
    }
  }
}

TEST(MegaPack, SizesFollowTheLayout) {
  // 24 + 24 + 5·12 = 108; with two lines and no points, 24 + 2·24 = 72.
  EXPECT_EQ(mpplMegaPackCalcSize(1, 5), 108u);
  EXPECT_EQ(mpplMegaPackCalcSize(2, 0), 72u);
  // A size can be computed for no points, but a block is allocated only when there are both lines
  // and points.
  EXPECT_EQ(mpplMegaPackAlloc(2, 0), nullptr);
  EXPECT_EQ(mpplMegaPackAlloc(0, 3), nullptr);
}

TEST(MegaPack, APackedCopyElsewhereReadsBackTheSame) {
  std::vector<Line> lines = Sample();
  std::vector<tagMEGAPLINE_RT> records = Records(lines);
  const tagMEGAPPLINE_RT mppl{records.data(), 3};
  uint8_t* block = mpplMegaPackAllocFromMPPL(&mppl);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(StoredSize(block), mpplMegaPackCalcSizeFromMPPL(&mppl));
  ExpectSame(mpplMegaPackRecord(block), lines);
  Bytes moved(block, StoredSize(block));
  // The copied bytes still carry the addresses of the first block, so they are set for the new
  // place before reading. The second call checks that repeating this does no harm.
  mpplMegaPackValidate(moved.data());
  mpplMegaPackValidate(moved.data());
  ExpectSame(mpplMegaPackRecord(moved.data()), lines);
  uint8_t* copy = mpplMegaPackDuplicate(block);
  ExpectSame(mpplMegaPackRecord(copy), lines);
  delete[] copy;
  delete[] block;
}

TEST(MegaPack, QuadraticsBecomeCubicsDividedTowardZero) {
  // A quadratic's control is split in two, each (end + 2·control) / 3: in the first line (0 + 60)
  // / 3 = 20 and (60 + 60) / 3 = 40. The negative coordinates of the second line tell truncation
  // from flooring, which would turn −5/3 into −2.
  std::vector<Line> lines = {{{{0, 0}, {30, 30}, {60, 0}}, {5, 6, 100}, 0},
                             {{{-1, -1}, {-2, -2}, {-4, -5}, {7, 7}}, {5, 6, 1, 100}, 1}};
  std::vector<tagMEGAPLINE_RT> records = Records(lines);
  const tagMEGAPPLINE_RT mppl{records.data(), 2};
  uint8_t* block = mpplMegaPackAllocFromMPPL(&mppl);
  uint8_t* converted = mpplMegaPackReconvert(block);
  ASSERT_NE(converted, nullptr);
  // (-1 + 2·-2) / 3 = -5/3 → -1; (-4 + 2·-2) / 3 = -8/3 → -2; (-5 + 2·-2) / 3 = -3.
  ExpectSame(mpplMegaPackRecord(converted),
             {{{{0, 0}, {20, 20}, {40, 20}, {60, 0}}, {2, 3, 4, 100}, 0},
              {{{-1, -1}, {-1, -1}, {-2, -3}, {-4, -5}, {7, 7}}, {2, 3, 4, 1, 100}, 1}});
  // Each conversion adds a point, so the new block is larger and its stored size, counts and kinds
  // must agree again.
  EXPECT_TRUE(mpplMegaPackCheck(converted, StoredSize(converted)));
  delete[] converted;
  delete[] block;
}

TEST(MegaPack, CopiesKeepLinesOfTwoPointsAndCompareWithinTheTolerance) {
  // The lines of one point and of none are dropped by the copy; only the third remains.
  std::vector<Line> lines = {{{{1, 1}}, {100}, 0}, {{}, {}, 0}, {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, {1, 1, 1, 1, 100}, 0}};
  std::vector<tagMEGAPLINE_RT> records = Records(lines);
  const tagMEGAPPLINE_RT mppl{records.data(), 3};
  tagMEGAPPLINE_RT* copy = DuplicateMEGAPPLINE(&mppl);
  ExpectSame(*copy, {lines[2]});
  EXPECT_EQ(GetMPPLinePointCount(copy), 5);
  std::vector<Line> shifted = {lines[2]};
  shifted[0].points[3].y = 1;
  std::vector<tagMEGAPLINE_RT> shifted_records = Records(shifted);
  // The record points at the coordinates in shifted, so the edits below reach the comparison
  // without rebuilding it.
  const tagMEGAPPLINE_RT other{shifted_records.data(), 1};
  EXPECT_EQ(ComparePPLines(copy, &other, 2), 1);
  EXPECT_EQ(ComparePPLines(copy, &other, 0), 0);
  // A difference equal to the tolerance is already too large: 1 passes under 2, but 2 does not.
  shifted[0].points[3].y = 2;
  EXPECT_EQ(ComparePPLines(copy, &other, 2), 0);
  shifted[0].points[3].y = 0;
  // Flags were copied into the record, so they are changed there and not in shifted. The
  // coordinates match again, leaving closure as the only difference.
  shifted_records[0].flags = 1;
  EXPECT_EQ(ComparePPLines(copy, &other, 0), 0) << "closed against open";
  tagMEGAPLINE_RT single{};
  // The copy gets two arrays of its own, which the caller frees with delete[] here.
  DuplicateMEGAPLINE(&single, &records[2]);
  EXPECT_NE(single.points, records[2].points);
  EXPECT_EQ(single.points[4].x, 4);
  EXPECT_EQ(single.kinds[4], kKindEnd);
  delete[] single.points;
  delete[] single.kinds;
  Delete(copy);
  EXPECT_EQ(DuplicateMEGAPPLINE(nullptr), nullptr);
}

// The float names pack a float poly-polyline into a block of their own or the caller's, the
// two alike but for the addresses, and read it back as it was.
TEST(MegaPack, FloatPolyPolylinesPackIntoEitherBlock) {
  const tagFPOINT points[6] = {{0.25f, -1.5f}, {10, 0}, {10, 10.75f}, {0.25f, -1.5f}, {-3, 4}, {5, 6}};
  const int32_t counts[2] = {4, 2};
  tagFMEGAPPLINE_RT* source = CreateFMegaPPLineFromFPointCounts(points, counts, 2);
  const uint64_t size = fmpplFMegaPackCalcSizeFromFMPPL(source);
  EXPECT_EQ(size, fmpplFMegaPackCalcSize(2, 6));
  EXPECT_EQ(fmpplFMegaPackCalcSizeFromFMPPL(nullptr), 0u);
  uint8_t* block = fmpplFMegaPackAllocFromFMPPL(source);
  ASSERT_NE(block, nullptr);
  // 144 / 8 + 1 = 19 words, filled with a pattern so that a byte the packing leaves unwritten
  // would show in the comparisons below.
  std::vector<uint64_t> own(size / 8 + 1, 0xEEEEEEEEEEEEEEEEu);
  auto* into = reinterpret_cast<uint8_t*>(own.data());
  fmpplFMegaPackInitFromFMPPL(into, source, 1);
  // The comparisons avoid the address fields, which differ between two blocks at different places.
  EXPECT_EQ(std::memcmp(into + 20, block + 20, 4), 0) << "line count";
  for (uint8_t* packed : {block, into}) {
    tagFMEGAPPLINE_RT record = fmpplFMegaPackRecord(packed);
    EXPECT_EQ(ComparePPLines(&record, source, 0.0f), 1);
    EXPECT_EQ(record.lines[0].flags, 1u);
    // The first line has four points, so the second line's begin four further on in the same
    // array.
    EXPECT_EQ(record.lines[1].points, record.lines[0].points + 4) << "back to back";
  }
  // Two line records end at 24 + 2·24 = 72, leaving 144 − 72 = 72 bytes for six points and their
  // kinds.
  EXPECT_EQ(std::memcmp(into + 24 + 2 * 24, block + 24 + 2 * 24, size - 24 - 2 * 24), 0) << "points and kinds";
  uint8_t* copy = fmpplFMegaPackDuplicate(block);
  tagFMEGAPPLINE_RT copied = fmpplFMegaPackRecord(copy);
  EXPECT_EQ(ComparePPLines(&copied, source, 0.0f), 1);
  // A null destination must be accepted without a write, and a null source gives no block.
  fmpplFMegaPackInitFromFMPPL(nullptr, source, 0);
  EXPECT_EQ(fmpplFMegaPackAllocFromFMPPL(nullptr), nullptr);
  delete[] copy;
  delete[] block;
  Delete(source);
}

// Records held by value are freed and left empty (the leak check sees any array left behind).
TEST(PolyPolylines, RecordsHeldByValueAreFreedAndLeftEmpty) {
  const POINT points[3] = {{0, 0}, {4, 4}, {8, 0}};
  tagFMEGAPPLINE_RT* made = CreateFMegaPPLineFromPoints(points, 3);
  tagMEGAPPLINE_RT* whole = FMegaPPLineToMegaPPLine(made);
  // These copies share the arrays of the heap records. Plain delete then frees just the outer
  // records, leaving the arrays to be freed once through the copies.
  tagFMEGAPPLINE_RT floats = *made;
  tagMEGAPPLINE_RT integers = *whole;
  delete made;
  delete whole;
  Delete(floats);
  Delete(integers);
  EXPECT_EQ(floats.lines, nullptr);
  EXPECT_EQ(floats.count, 0);
  EXPECT_EQ(integers.lines, nullptr);
  EXPECT_EQ(integers.count, 0);
  tagMEGAPLINE_RT line{};
  // This record borrows arrays from the stack, so it may be duplicated but must not be passed to
  // Delete.
  tagMEGAPLINE_RT three{const_cast<POINT*>(points), nullptr, 3, 0};
  int32_t kinds[3] = {1, 1, 100};
  three.kinds = kinds;
  DuplicateMEGAPLINE(&line, &three);
  Delete(line);
  EXPECT_EQ(line.points, nullptr);
  EXPECT_EQ(line.kinds, nullptr);
  EXPECT_EQ(line.count, 0);
  auto* heap = new tagMEGAPLINE_RT{};
  DuplicateMEGAPLINE(heap, &three);
  // The pointer overload frees the record along with its arrays, unlike the one taking a
  // reference. The cast on the next line selects it for null.
  Delete(heap);
  Delete(static_cast<tagMEGAPLINE_RT*>(nullptr));
  // The record was emptied above, so this duplicates one without lines and hands the result
  // straight on to be destroyed.
  DestroyMegaPPLine(DuplicateMEGAPPLINE(&integers));
  DestroyMegaPPLine(nullptr);
}

// A well-formed block whose stored addresses all point elsewhere passes the check, which puts
// every address inside the block; each malformed variant is refused.
TEST(MegaPack, TheCheckedEntryTrustsOnlyTheLayout) {
  std::vector<Line> lines = Sample();
  std::vector<tagMEGAPLINE_RT> records = Records(lines);
  const tagMEGAPPLINE_RT mppl{records.data(), 3};
  uint8_t* block = mpplMegaPackAllocFromMPPL(&mppl);
  const size_t size = StoredSize(block);
  Bytes good(block, size);
  std::memset(good.data() + 4, 0x41, 16);                          // the header's addresses
  std::memset(good.data() + 24, 0x42, 16);                         // line 0's addresses
  EXPECT_TRUE(mpplMegaPackCheck(good.data(), size));
  ExpectSame(mpplMegaPackRecord(good.data()), lines);
  // Float points take the same 8 bytes as integer ones, so the same layout passes the float check
  // too.
  EXPECT_TRUE(fmpplFMegaPackCheck(good.data(), size));

  const size_t line1 = 24 + 24, kinds = 24 + 24 * 3 + 8 * 12;
  const struct {
    const char* what;
    size_t at;
    int32_t value;
    size_t size;
  } variants[] = {
      {"a stored size other than the bytes", 0, static_cast<int32_t>(size + 12), size},
      {"fewer bytes than stored", 0, static_cast<int32_t>(size), size - 12},
      {"a negative line count", 20, -1, size},
      {"more lines than bytes", 20, 0x7FFFFFFF, size},
      {"one line less than the counts need", 20, 2, size},
      {"a negative point count", line1 + 16, -5, size},
      {"counts short of the size", line1 + 16, 4, size},
      {"counts past the size", line1 + 16, 6, size},
      {"a cubic without its controls", kinds + 4 * 5, 2, size},
      {"a control without its cubic", kinds + 4 * 4, 3, size},
      {"the end before the last point", kinds + 4 * 1, 100, size},
      {"no end on the last point", kinds + 4 * 3, 1, size},
      {"an unknown kind", kinds, 7, size},
      {"a quadratic without its control", kinds + 4 * 10, 1, size},
  };
  for (const auto& variant : variants) {
    Bytes bad(block, size);
    std::memcpy(bad.data() + variant.at, &variant.value, sizeof variant.value);
    // The snapshot shows that a refusal comes before any address is written into the block.
    const std::vector<uint64_t> before = bad.words;
    EXPECT_FALSE(mpplMegaPackCheck(bad.data(), variant.size)) << variant.what;
    EXPECT_EQ(bad.words, before) << variant.what << ": the refused bytes stay";
  }
  EXPECT_FALSE(mpplMegaPackCheck(nullptr, 0));
  // The buffer itself is aligned to 8 bytes, so starting 4 bytes in breaks the alignment.
  EXPECT_FALSE(mpplMegaPackCheck(good.data() + 4, size - 4)) << "not on an 8-byte boundary";
  delete[] block;
}

}  // namespace

namespace {

TEST(PolyPolylines, ConversionsBetweenThePointForms) {
  // The last point repeats the first, which makes the line closed. The fractions lie on both sides
  // of zero to show the rounding.
  const tagFPOINT floats[4] = {{2.5f, -2.5f}, {0.4f, -0.6f}, {7, 7}, {2.5f, -2.5f}};
  tagFMEGAPPLINE_RT* made = CreateFMegaPPLineFromFPoints(floats, 4);
  ASSERT_EQ(made->count, 1);
  EXPECT_EQ(made->lines[0].flags, 1u) << "first and last equal";
  EXPECT_EQ(made->lines[0].kinds[2], kKindLine);
  EXPECT_EQ(made->lines[0].kinds[3], kKindEnd);
  tagMEGAPPLINE_RT* whole = FMegaPPLineToMegaPPLine(made);
  EXPECT_EQ(whole->lines[0].points[0].x, 3) << "2.5 + 0.5";
  EXPECT_EQ(whole->lines[0].points[0].y, -2) << "-2.5 + 0.5, toward zero";
  EXPECT_EQ(whole->lines[0].points[1].y, 0);
  tagFMEGAPPLINE_RT* back = MegaPPLineToFMegaPPLine(whole);
  EXPECT_FLOAT_EQ(back->lines[0].points[0].x, 3);
  // The largest change is 0.6, from −0.6 to 0, and the halves moved by 0.5: 0.7 covers both, 0.55
  // only the halves.
  EXPECT_EQ(ComparePPLines(back, made, 0.7f), 1);
  EXPECT_EQ(ComparePPLines(back, made, 0.55f), 0) << "-0.6 became 0";
  EXPECT_EQ(ComparePPLines(back, made, 0.0f), 0);
  const POINT points[5] = {{0, 0}, {5, 0}, {0, 0}, {1, 1}, {2, 2}};
  // The counts cut the array into (0,0), (5,0), (0,0), which returns to its start and is closed,
  // and (1,1), (2,2), which is open.
  const int32_t counts[2] = {3, 2};
  tagFMEGAPPLINE_RT* two = CreateFMegaPPLineFromPointCounts(points, counts, 2);
  ASSERT_EQ(two->count, 2);
  EXPECT_EQ(two->lines[0].flags, 1u);
  EXPECT_EQ(two->lines[1].flags, 0u);
  EXPECT_FLOAT_EQ(two->lines[1].points[1].x, 2);
  tagFMEGAPPLINE_RT* single = CreateFMegaPPLineFromPoints(points, 2);
  EXPECT_EQ(single->lines[0].flags, 0u);
  // Each conversion made arrays of its own, so every result is deleted separately.
  for (tagFMEGAPPLINE_RT* mppl : {made, back, two, single}) Delete(mppl);
  Delete(whole);
  EXPECT_EQ(MegaPPLineToFMegaPPLine(nullptr), nullptr);
}

}  // namespace
