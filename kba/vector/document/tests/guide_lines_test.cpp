// SPDX-License-Identifier: GPL-3.0-or-later
// Guide lines: snapping, the nearest line, enumeration, their edits with their tool events,
// their dotted drawing on a bitmap, the records of pages, guide lines and layers, and the
// activation of pages.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "kba/orv_transport.h"
#include "kba/orv_unknown.h"
#include "kba/vector/document/guide_line.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/tests/scaled_mapper.h"

namespace kelvo::test {
namespace {

TEST(GuideLine, SnapsWithinItsToleranceToTheNearestLine) {
  struct Case {
    int32_t y;
    int best_before;
    int snapped;   // 1 when moved onto the line
    int best_after;
  };
  const Case cases[] = {{104, 99, 1, 4}, {105, 99, 0, 99}, {96, 99, 1, 4}, {103, 2, 0, 2}, {100, 99, 1, 0}};
  for (const Case& c : cases) {
    CGuideLine line(100, 0, 50, 1);  // limited lines snap too
    const POINT point{7, c.y};
    POINT snapped = point;
    int best_x = 99, best_y = c.best_before;
    EXPECT_EQ(line.Snap(&point, &snapped, &best_x, &best_y, 5), c.snapped) << c.y;
    EXPECT_EQ(best_y, c.best_after) << c.y;
    EXPECT_EQ(snapped.y, c.snapped ? 100 : c.y);
    EXPECT_EQ(snapped.x, 7);
    EXPECT_EQ(best_x, 99);
  }
  CGuideLine vertical(20, 0);
  const POINT point{23, 500};
  POINT snapped = point;
  int best_x = 99, best_y = 99;
  EXPECT_EQ(vertical.Snap(&point, &snapped, &best_x, &best_y, 5), 1);
  EXPECT_EQ(snapped.x, 20);
  EXPECT_EQ(vertical.GetDistance(&point), 3u);
  EXPECT_EQ(CGuideLine(20, 0, 9, 0).GetDistance(&point), kGuideNoDistance);
}

// A horizontal line is drawn dotted between the visible area's sides, in blue (purple when
// limited or highlighted), and not at all on the area's edge.
TEST(GuideLine, DrawsDottedInsideTheVisibleAreaOnly) {
  ScaledMapper mapper(1.0);
  const RECT visible{0, 0, 40, 30};
  struct Case {
    CGuideLine line;
    int highlighted;
    COLORREF colour;  // 0 for nothing drawn
  };
  Case cases[] = {
      {CGuideLine(10, 1), 0, 0xFF0000}, {CGuideLine(10, 1), 1, 0xC000C0}, {CGuideLine(10, 5, 20, 1), 0, 0xC000C0},
      {CGuideLine(0, 1), 0, 0},         {CGuideLine(30, 1), 0, 0},        {CGuideLine(12, 0), 0, 0xFF0000},
  };
  for (Case& c : cases) {
    DibCanvas canvas(40, 30);
    c.line.Draw(canvas.dc(), mapper.get(), &visible, c.highlighted);
    const RECT painted = canvas.Painted();
    if (!c.colour) {
      EXPECT_EQ(painted.right, -1) << c.line.Position();
      continue;
    }
    tagGUIDELINEDATA data;
    c.line.GetData(&data);
    const bool across = data.flags & kGuideHorizontal;
    EXPECT_EQ(across ? painted.top : painted.left, 10 + (across ? 0 : 2));
    EXPECT_EQ(across ? painted.bottom : painted.right, across ? 10 : 12);
    int dots = 0, gaps = 0;
    for (int i = 0; i < (across ? 40 : 30); ++i) {
      const uint32_t pixel = across ? canvas.At(i, 10) : canvas.At(12, i);
      if (pixel) {
        ++dots;
        EXPECT_EQ(pixel, c.colour);
      } else {
        ++gaps;
      }
    }
    EXPECT_GT(dots, 0);
    EXPECT_GT(gaps, 0);  // dotted
    if (data.flags & kGuideLimited) {
      EXPECT_GE(painted.left, 5);
      EXPECT_LE(painted.right, 20);
    }
  }
}

TEST_F(DocumentTest, GuideLinesAreEnumeratedEditedAndReported) {
  IOrvGuideLines* guides = nullptr;
  ASSERT_EQ(document_->GetGuideLines(&guides), S_OK);
  tagORVGUIDEENUM* master = nullptr;
  ASSERT_EQ(guides->BeginEnum(0, &master), S_OK);
  EXPECT_EQ(guides->Next(master, nullptr, nullptr, nullptr), S_FALSE);  // only limited margin lines
  tagORVGUIDEENUM* none = nullptr;
  EXPECT_EQ(guides->BeginEnum(5, &none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
  tagORVGUIDEENUM* page = nullptr;
  ASSERT_EQ(guides->BeginEnum(1, &page), S_OK);
  CStdNode *first = nullptr, *second = nullptr;
  observer_.reports.clear();
  ASSERT_EQ(guides->Add(page, 1, 1000, &first), S_OK);
  ASSERT_EQ(guides->Add(page, 1, 1006, &second), S_OK);
  ASSERT_EQ(guides->Move(page, second, 0, 2000), S_OK);
  // Two lines 3 units away: the first in the list wins; a tolerance of 2 finds none.
  CStdNode* found = nullptr;
  const POINT between{1997, 1003};
  ASSERT_EQ(guides->Move(page, second, 1, 1006), S_OK);
  EXPECT_EQ(guides->HitTest(page, &between, 3, &found), S_OK);
  EXPECT_EQ(found, first);
  EXPECT_EQ(guides->HitTest(page, &between, 2, &found), S_FALSE);
  // The handle passes over a removed current node.
  int32_t horizontal = -1, position = -1;
  ASSERT_EQ(guides->Reset(page), S_OK);
  ASSERT_EQ(guides->Remove(page, first), S_OK);
  ASSERT_EQ(guides->Next(page, &found, &horizontal, &position), S_OK);
  EXPECT_EQ(found, second);
  EXPECT_EQ(position, 1006);
  EXPECT_EQ(guides->Next(page, &found, nullptr, nullptr), S_FALSE);
  CStdNode* margin = CKWDoc::PageOf(data_->GetMasterPage())->GuideLines()->GetFirst();
  EXPECT_EQ(guides->Remove(page, margin), E_INVALIDARG);  // a line of another page
  EXPECT_EQ(observer_.reports, (std::vector<Report>{Event(437, {1}), Event(437, {1}), Event(439, {1}), Event(440, {1}),
                                                    Event(439, {1}), Event(440, {1}), Event(438, {1})}));
  EXPECT_EQ(guides->EndEnum(page), S_OK);
  EXPECT_EQ(guides->EndEnum(master), S_OK);
  EXPECT_EQ(guides->EndEnum(nullptr), E_INVALIDARG);
  guides->Release();
}

// A transport side that keeps the records it receives.
class RecordKeeper final : public COrvUnknown<IOrvTransportSide, IID_IOrvTransportSide> {
 public:
  HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void* context) override {
    const auto* bytes = reinterpret_cast<const uint8_t*>(record);
    records.emplace_back(bytes, bytes + record->size);
    last_flags = flags;
    last_context = context;
    return S_OK;
  }
  HRESULT Begin(void**, intptr_t) override { return S_OK; }
  HRESULT End(void*, intptr_t) override { return S_OK; }
  HRESULT SetOption(void*, uint32_t, intptr_t) override { return S_OK; }
  std::vector<std::vector<uint8_t>> records;
  uint32_t last_flags = 99;
  void* last_context = nullptr;
};

uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

TEST_F(DocumentTest, PagesGuideLinesAndLayersTravelAsRecordsAndLoadBack) {
  RecordKeeper keeper;
  keeper.AddRef();  // the test holds it: the records are handed over through its interface
  int context = 0;
  CStdNode* master = data_->GetMasterPage();
  CStdNode* page = data_->GetFirstPage();
  EXPECT_EQ(data_->WriteGuideLinesRecord(page, &keeper, &context), S_FALSE);  // no lines: no record
  ASSERT_EQ(data_->WriteGuideLinesRecord(master, &keeper, &context), S_OK);
  ASSERT_EQ(data_->WritePageRecord(page, &keeper, &context), S_OK);
  ASSERT_EQ(data_->WriteLayerRecord(CKWDoc::PageOf(page)->LayerNode(0), 7, &keeper, &context), S_OK);
  EXPECT_EQ(keeper.last_flags, 0u);
  EXPECT_EQ(keeper.last_context, &context);
  ASSERT_EQ(keeper.records.size(), 3u);
  const std::vector<uint8_t>& lines = keeper.records[0];
  const std::vector<uint8_t>& page_record = keeper.records[1];
  const std::vector<uint8_t>& layer = keeper.records[2];
  // size, type, flag, style count, style arrays, id; then the payload.
  struct Field {
    const std::vector<uint8_t>* record;
    size_t at;
    uint32_t value;
  };
  const Field table[] = {
      {&lines, 0, 48 + 4 * 16}, {&lines, 4, 34}, {&lines, 8, 0}, {&lines, 12, 0}, {&lines, 32, 0xFFFFFFFF},
      {&lines, 36, 4},          {&lines, 40, 12}, {&lines, 44, 0}, {&lines, 48, 3},
      {&page_record, 0, 56},    {&page_record, 4, 33}, {&page_record, 32, 0xFFFFFFFF}, {&page_record, 36, 0},
      {&layer, 0, 53 + 13},     {&layer, 4, 36}, {&layer, 36, 5}, {&layer, 40, 16}, {&layer, 48, 7},
  };
  for (const Field& f : table) EXPECT_EQ(Word(*f.record, f.at), f.value) << f.at;
  EXPECT_STREQ(reinterpret_cast<const char*>(layer.data() + 52), "@#!BASE_LAYER");

  // The guide lines load onto another page as they were.
  ASSERT_EQ(document_->LoadGuideLines(1, reinterpret_cast<const tagORVGUIDELINES_RT*>(lines.data())), S_OK);
  CStdServer* loaded = CKWDoc::PageOf(page)->GuideLines();
  ASSERT_EQ(loaded->GetCount(), 4u);
  CStdNode* a = CKWDoc::PageOf(master)->GuideLines()->GetFirst();
  for (CStdNode* b = loaded->GetFirst(); b; b = loaded->GetNext(b), a = a->Server()->GetNext(a)) {
    tagGUIDELINEDATA x, y;
    CKWDoc::GuideOf(a)->GetData(&x);
    CKWDoc::GuideOf(b)->GetData(&y);
    EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0);
  }
  // A record whose items reach past its end is refused.
  std::vector<uint8_t> cut(lines.begin(), lines.end() - 1);
  reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(cut.data())->size = static_cast<uint32_t>(cut.size());
  EXPECT_EQ(document_->LoadGuideLines(1, reinterpret_cast<const tagORVGUIDELINES_RT*>(cut.data())), E_INVALIDARG);
  EXPECT_EQ(document_->LoadGuideLines(9, reinterpret_cast<const tagORVGUIDELINES_RT*>(lines.data())), E_INVALIDARG);
}

// A page's lines snap a point within the range the mapper turns into document units, the
// nearest line winning; all of them are drawn.
TEST_F(DocumentTest, APagesGuideLinesSnapAPointAndDrawThemselves) {
  CStdNode* page = data_->GetFirstPage();
  data_->AddGuideLine(page, 100, 1);
  data_->AddGuideLine(page, 96, 1);
  data_->AddGuideLine(page, 200, 0);
  ScaledMapper half(0.5);  // 2 view units are 4 document units
  struct Case {
    POINT point;
    int range;
    int moved;
    POINT snapped;
  };
  const Case cases[] = {
      {{203, 99}, 2, 1, {200, 100}}, {{203, 98}, 1, 0, {203, 98}}, {{190, 97}, 2, 1, {190, 96}},
      {{210, 110}, 2, 0, {210, 110}},
  };
  for (const Case& c : cases) {
    POINT snapped = c.point;
    int best_x = 1 << 30, best_y = 1 << 30;
    EXPECT_EQ(data_->SnapToGuideLines(page, half.get(), c.range, c.point, &snapped, &best_x, &best_y), c.moved)
        << c.point.x << ',' << c.point.y << " range " << c.range;
    EXPECT_EQ(snapped.x, c.snapped.x);
    EXPECT_EQ(snapped.y, c.snapped.y);
  }
  ScaledMapper one(1.0);
  DibCanvas canvas(300, 300);
  const RECT visible{0, 0, 300, 300};
  data_->DrawGuideLines(page, canvas.dc(), one.get(), &visible, 0);
  int rows = 0;
  for (int y : {96, 100}) rows += canvas.At(0, y) || canvas.At(1, y) ? 1 : 0;
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(canvas.At(200, 0) || canvas.At(200, 1));
}

TEST_F(DocumentTest, PagesAreActivatedByCount) {
  IOrvPages* pages = nullptr;
  ASSERT_EQ(document_->GetPages(&pages), S_OK);
  EXPECT_EQ(pages->ActivatePage(0), S_OK);
  EXPECT_EQ(CKWDoc::PageOf(data_->GetMasterPage())->activations, 0);
  EXPECT_EQ(pages->ActivatePage(1), S_OK);
  EXPECT_EQ(pages->ActivatePage(1), S_OK);
  EXPECT_EQ(pages->DeactivatePage(1), S_OK);
  EXPECT_EQ(CKWDoc::PageOf(data_->GetFirstPage())->activations, 1);  // still active
  EXPECT_EQ(pages->ActivatePage(2), E_INVALIDARG);
  EXPECT_EQ(pages->Reserved1(), E_NOTIMPL);
  pages->Release();
}

}  // namespace
}  // namespace kelvo::test
