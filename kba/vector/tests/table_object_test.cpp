// SPDX-License-Identifier: GPL-3.0-or-later
// The table object made by its class identifier in a document with a real style manager: its
// record loaded and packed again byte for byte, the style uses of its block, the records it
// refuses (and keeps its table), its bounds, hit test, undo record and change report.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "kba/vector/tests/table_records.h"

namespace {

using kelvo::test::AsRecord;
using kelvo::test::TableBlock;
using kelvo::test::TableRecordBytes;
using StylePairs = std::vector<std::pair<uint32_t, uint32_t>>;

constexpr POINT kFrame[4] = {{1000, 2000}, {31000, 2000}, {31000, 22000}, {1000, 22000}};

class TableObject : public kelvo::test::TableDocumentTest {
 protected:
  void SetUp() override {
    TableDocumentTest::SetUp();
    IOrvStyleManager* styles = Styles();
    pen_ = Pen(200);
    ASSERT_EQ(styleCreateSolidFill(&fill_, styles, 0xFF, kRecordFill, 0), S_OK);
    ASSERT_EQ(styleCreateText(&text_, styles, L"cell", kNoStyle), S_OK);
  }
  // A 2 x 3 table with the pen on its outer left border and under its first row, the fill in two
  // cells and the text in one.
  std::vector<uint8_t> Record() const {
    TableBlock block({0.5f, 1.5f}, {1, 1, 1});
    block.Row(0).pen = block.Row(1).pen = pen_;
    for (uint32_t c = 0; c < 3; ++c) block.Cell(0, c).bottom = pen_;
    block.Cell(0, 0).fill = block.Cell(1, 2).fill = fill_;
    block.Cell(1, 1).text = text_;
    block.Cell(1, 1).flags = 0x10;
    return TableRecordBytes(kFrame, block.get(), StylePairs{{fill_, 1}, {pen_, 2}, {kNoStyle, 4}, {kNoStyle, 3}});
  }
  // The record with the block's three address fields zeroed: they name the place of the copy.
  static std::vector<uint8_t> WithoutAddresses(std::vector<uint8_t> record) {
    for (size_t at : {76 + 4, 76 + 20, 76 + 28}) std::memset(record.data() + at, 0, 8);
    return record;
  }

  uint32_t pen_ = kNoStyle, fill_ = kNoStyle, text_ = kNoStyle;
};

TEST_F(TableObject, AnswersItsClassTypeAndRecordType) {
  IOrvObject* table = NewTable();
  ASSERT_NE(table, nullptr);
  GUID id{};
  EXPECT_EQ(table->GetClassID(&id), S_OK);
  EXPECT_TRUE(IsEqualGUID(id, CLSID_TableObj));
  EXPECT_EQ(table->GetToolClassID(&id), S_OK);
  EXPECT_TRUE(IsEqualGUID(id, CLSID_TableShapeTool));
  EXPECT_EQ(table->GetClassID(nullptr), E_INVALIDARG);
  EXPECT_EQ(table->GetType(), kObjectTable);
  EXPECT_EQ(table->CanApplyRecord(59, 0xFFFF), S_OK);
  EXPECT_EQ(table->CanApplyRecord(59, 0x10000), S_FALSE);
  EXPECT_EQ(table->CanApplyRecord(50, 0), S_FALSE);
  // Before its first record it has no table to write or bounds to give.
  uint32_t size = 0;
  RECT bounds{1, 2, 3, 4};
  EXPECT_EQ(table->GetRecordSize(0, &size, 0), E_FAIL);
  EXPECT_EQ(table->GetBounds(&bounds, kBoundsGeometry), S_FALSE);
  EXPECT_EQ(bounds.left, 1);
  table->Release();
}

TEST_F(TableObject, PacksTheRecordItLoaded) {
  IOrvObject* table = NewTable();
  const std::vector<uint8_t> record = Record();
  ASSERT_EQ(table->ApplyRecord(AsRecord(record)), S_OK);
  uint32_t size = 0;
  EXPECT_EQ(table->GetRecordSize(59, &size, 0), S_OK);
  EXPECT_EQ(size, 76u + 216 + 32);
  EXPECT_EQ(table->GetRecordSize(0, &size, 1), S_OK);
  EXPECT_EQ(size, 76u + 216);
  EXPECT_EQ(table->GetRecordSize(54, &size, 0), E_NOTIMPL);
  EXPECT_EQ(table->GetRecordSize(0, nullptr, 0), E_INVALIDARG);

  const std::vector<uint8_t> packed = Packed(table, 0);
  ASSERT_EQ(packed.size(), record.size());
  EXPECT_EQ(WithoutAddresses(packed), WithoutAddresses(record));
  // The packed block's addresses name its place in the packed record.
  const auto address = [&](size_t at) {
    uint64_t value = 0;
    std::memcpy(&value, packed.data() + at, 8);
    return value;
  };
  const auto base = reinterpret_cast<uintptr_t>(packed.data());
  EXPECT_EQ(address(76 + 4), base + 76);
  EXPECT_EQ(address(76 + 20), base + 76 + 36);
  EXPECT_EQ(address(76 + 28), base + 76 + 36 + 120);

  const std::vector<uint8_t> plain = Packed(table, 0, 1);
  EXPECT_EQ(WithoutAddresses(plain), WithoutAddresses(
      TableRecordBytes(kFrame, reinterpret_cast<const tagTABLEDATA_RT*>(record.data() + 76))));
  std::vector<uint8_t> small(size - 1);
  EXPECT_EQ(table->PackRecord(0, size - 1, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(small.data()), 1), E_INVALIDARG);
  EXPECT_EQ(table->PackRecord(54, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(small.data()), 1), E_NOTIMPL);
  table->Release();
}

// Each index of the block holds one use while the object keeps it: a second load of the same
// record moves them and changes no count, the object's end gives them all back, and an index
// that names no style of the document is kept as -1.
TEST_F(TableObject, HoldsOneUseForEveryIndexOfItsBlock) {
  const unsigned long pen = Uses(pen_), fill = Uses(fill_), text = Uses(text_);
  IOrvObject* table = NewTable();
  const std::vector<uint8_t> record = Record();
  ASSERT_EQ(table->ApplyRecord(AsRecord(record)), S_OK);
  // Two row pens and three bottoms; two cells and the header's fill; one text.
  EXPECT_EQ(Uses(pen_), pen + 5 + 1);
  EXPECT_EQ(Uses(fill_), fill + 2 + 1);
  EXPECT_EQ(Uses(text_), text + 1);
  ASSERT_EQ(table->ApplyRecord(AsRecord(record)), S_OK);
  EXPECT_EQ(Uses(pen_), pen + 6);
  EXPECT_EQ(Uses(fill_), fill + 3);
  EXPECT_EQ(Uses(text_), text + 1);

  TableBlock missing({1}, {1});
  missing.Cell(0, 0).fill = 0x7777;
  missing.Cell(0, 0).right = pen_;
  ASSERT_EQ(table->ApplyRecord(AsRecord(TableRecordBytes(kFrame, missing.get()))), S_OK);
  // The record had no style pairs: the object keeps its own pen and fill.
  EXPECT_EQ(Uses(pen_), pen + 1 + 1);
  EXPECT_EQ(Uses(fill_), fill + 1);
  const std::vector<uint8_t> packed = Packed(table, 0, 1);
  uint32_t kept_fill = 0;
  std::memcpy(&kept_fill, packed.data() + 76 + 36 + 4, 4);
  EXPECT_EQ(kept_fill, kNoStyle);
  table->Release();
  EXPECT_EQ(Uses(pen_), pen);
  EXPECT_EQ(Uses(fill_), fill);
  EXPECT_EQ(Uses(text_), text);
}

TEST_F(TableObject, RefusesRecordsWhoseBlockIsNotOneAndKeepsItsTable) {
  IOrvObject* table = NewTable();
  ASSERT_EQ(table->ApplyRecord(AsRecord(Record())), S_OK);
  const std::vector<uint8_t> kept = WithoutAddresses(Packed(table, 0));
  const auto put = [](std::vector<uint8_t>& r, size_t at, uint32_t v) { std::memcpy(r.data() + at, &v, 4); };
  TableBlock one({1}, {1});
  const struct {
    const char* name;
    std::function<std::vector<uint8_t>()> record;
  } cases[] = {
      {"no rows", [&] {
         auto r = TableRecordBytes(kFrame, one.get());
         put(r, 76 + 12, 0);
         return r;
       }},
      {"size word beside the counts", [&] {
         auto r = TableRecordBytes(kFrame, one.get());
         put(r, 76 + 12, 2);
         return r;
       }},
      {"columns above the bound", [&] {
         auto r = TableRecordBytes(kFrame, one.get());
         put(r, 76 + 16, kTableMaxCount + 1);
         put(r, 76, 20 * (kTableMaxCount + 1) + 12 * (kTableMaxCount + 2) + 36);
         r.resize(76 + 20 * (kTableMaxCount + 1) + 12 * (kTableMaxCount + 2) + 36);
         put(r, 0, static_cast<uint32_t>(r.size()));
         return r;
       }},
      // 65536 x 65536 cells: their size wraps to 1572900 bytes in 32 bits, which the record holds.
      {"counts whose 32-bit size wraps", [&] {
         std::vector<uint8_t> r = TableRecordBytes(kFrame, one.get());
         r.resize(76 + 1572900);
         put(r, 0, static_cast<uint32_t>(r.size()));
         put(r, 76, 1572900);
         put(r, 76 + 12, 65536);
         put(r, 76 + 16, 65536);
         return r;
       }},
      {"block running into the style arrays", [&] {
         auto r = TableRecordBytes(kFrame, one.get(), StylePairs{{fill_, 1}});
         uint64_t ids = 76 + 40;
         std::memcpy(r.data() + 16, &ids, 8);
         return r;
       }},
      {"no room for the block's head", [&] {
         auto r = TableRecordBytes(kFrame, one.get());
         r.resize(76 + 20);
         put(r, 0, static_cast<uint32_t>(r.size()));
         return r;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(table->ApplyRecord(AsRecord(c.record())), E_INVALIDARG);
    EXPECT_EQ(WithoutAddresses(Packed(table, 0)), kept);
  }
  table->Release();
}

TEST_F(TableObject, BoundsTakeInTheOuterBorderLines) {
  IOrvObject* table = NewTable();
  TableBlock plain({1}, {1});
  ASSERT_EQ(table->ApplyRecord(AsRecord(TableRecordBytes(kFrame, plain.get()))), S_OK);
  RECT bounds{};
  EXPECT_EQ(table->GetBounds(&bounds, kBoundsGeometry), S_OK);
  EXPECT_EQ(bounds, (RECT{1000, 2000, 31000, 22000}));
  EXPECT_EQ(table->GetBounds(&bounds, kBoundsDrawn), S_OK);
  EXPECT_EQ(bounds, (RECT{0, 1000, 32000, 23000}));
  RECT joined{-5000, 3000, 2000, 4000};
  EXPECT_EQ(table->GetBounds(&joined, kBoundsGeometry | kBoundsMerge), S_OK);
  EXPECT_EQ(joined, (RECT{-5000, 2000, 31000, 22000}));

  // A left border of 4000 units, a top one of 6000, a right one of 2000: each reaches out by its
  // half, and the left and right ones up by half the top one's width, the top one left by half
  // the left one's and right by half the right one's.
  const uint32_t wide[3] = {Pen(2000), Pen(4000), Pen(6000)};
  TableBlock bordered({1}, {1});
  bordered.Row(0).pen = wide[1];
  bordered.Column(0).pen = wide[2];
  bordered.Cell(0, 0).right = wide[0];
  ASSERT_EQ(table->ApplyRecord(AsRecord(TableRecordBytes(kFrame, bordered.get()))), S_OK);
  EXPECT_EQ(table->GetBounds(&bounds, kBoundsDrawn), S_OK);
  EXPECT_EQ(bounds, (RECT{1000 - 2000 - 1000, 2000 - 3000 - 1000, 31000 + 1000 + 1000, 22000 + 1000}));
  EXPECT_EQ(table->GetBounds(&bounds, kBoundsExact), S_OK);
  EXPECT_EQ(bounds, (RECT{-2000, -2000, 33000, 23000}));

  // The bounds follow a new frame.
  const POINT moved[4] = {{0, 0}, {10000, 0}, {10000, 5000}, {0, 5000}};
  ASSERT_EQ(table->SetFramePoints(moved), S_OK);
  EXPECT_EQ(table->GetBounds(&bounds, kBoundsGeometry), S_OK);
  EXPECT_EQ(bounds, (RECT{0, 0, 10000, 5000}));
  table->Release();
}

TEST_F(TableObject, HitInsideItsFrame) {
  IOrvObject* table = NewTable();
  const POINT turned[4] = {{10000, 0}, {20000, 10000}, {10000, 20000}, {0, 10000}};
  TableBlock one({1}, {1});
  ASSERT_EQ(table->ApplyRecord(AsRecord(TableRecordBytes(turned, one.get()))), S_OK);
  const struct {
    POINT point;
    HRESULT hit;
  } cases[] = {{{10000, 10000}, S_OK}, {{1000, 1000}, S_FALSE}, {{19000, 10000}, S_OK}, {{30000, 10000}, S_FALSE}};
  for (const auto& c : cases) {
    int code = 0;
    EXPECT_EQ(table->HitTest(&c.point, 0, 0, &code), c.hit) << c.point.x << ", " << c.point.y;
    if (c.hit == S_OK) EXPECT_EQ(code, kHitFrame);
  }
  table->Release();
}

// Placed in a document, a load is recorded for undo with its styles first and reported to the
// tool host after.
TEST_F(TableObject, PlacedLoadIsRecordedAndReported) {
  kelvo::test::UndoLog undo;
  IOrvObject* table = NewTable();
  ASSERT_EQ(table->ApplyRecord(AsRecord(Record())), S_OK);
  EXPECT_EQ(undo.Kinds(), "");
  EXPECT_TRUE(document_->host.events.empty());
  const tagOBJECTDATA place{nullptr, nullptr, nullptr, reinterpret_cast<CAbsObject*>(this)};
  table->SetObjectData(&place);
  ASSERT_EQ(table->ApplyRecord(AsRecord(Record())), S_OK);
  ASSERT_EQ(undo.Kinds(), "d");
  EXPECT_EQ(undo.entries[0].no_styles, 0);
  ASSERT_EQ(document_->host.events.size(), 1u);
  EXPECT_EQ(document_->host.events[0].code, kToolEventObjectChanged);
  table->SetObjectData(nullptr);
  table->Release();
}

}  // namespace
