// SPDX-License-Identifier: GPL-3.0-or-later
// The guide lines of a page drawn on a 100 x 80 pixel canvas at 1000 document units a pixel:
// every second pixel of a segment or of a whole line across the window, in the colour of its kind,
// nothing for a line on the area's edge; snapping to the nearest guide; and the guide-line base,
// stored as its three switches and without a part on the page.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <map>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "vexport/model/guide_line.h"
#include "vexport/model/medium.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/model/stream.h"
#include "vexport/objects/bound_rect.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;

struct GuideCanvas : ::testing::Test {
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper mapper;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  void SetUp() override {
    const RECT client{0, 0, 100, 80};
    mapper.OInit(&sheet, &unit, &client);
    mapper.ZoomSet(254, 10, 0);
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 100, -80, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    previous = SelectObject(dc, bitmap);
    const RECT all{0, 0, 100, 80};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  void TearDown() override {
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // The pixels that are not white, by colour.
  std::map<COLORREF, int> Colours() {
    std::map<COLORREF, int> colours;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x)
        if (const COLORREF c = GetPixel(dc, x, y); c != RGB(255, 255, 255)) ++colours[c];
    return colours;
  }
};

// A memory stream holding the values, read from its start.
CStream* StreamOf(std::initializer_list<int32_t> values) {
  auto* medium = new CMemMedium();
  auto* stream = new CStream(medium);
  medium->Release();
  for (int32_t value : values) stream->WriteInt(value);
  stream->Rewind();
  return stream;
}

// A whole line, as only a stored one can be.
CGLine* WholeLine(int32_t horizontal, int32_t position, int32_t highlighted) {
  CStream* stream = StreamOf({0, 0, highlighted, 0, horizontal, position, 0, 0});
  auto* line = new CGLine;
  LoadContext context{0};
  line->Load(stream, &context);
  stream->Release();
  return line;
}

TEST_F(GuideCanvas, GuidesDrawEverySecondPixelInTheirKindsColour) {
  CKWPage page;
  CNode* moved = page.AddHorizontalGuide(20000, 0, 1000, 0, 0);
  page.MoveGuide(moved, 1, 30000, 10000, 50000);  // a segment: x 10 to 50 at y 30
  page.AddHorizontalGuide(0, 0, 90000, 0, 0);          // on the area's top edge: not drawn
  srvAddToEnd(page.GetGuideList(), nodeCreate(WholeLine(0, 70000, 1), 0));
  srvAddToEnd(page.GetGuideList(), nodeCreate(WholeLine(1, 60000, 0), 0));
  const tagBOUNDRECT area{0, 0, 100000, 80000, 1};
  page.DrawGuides(dc, &mapper, &area, 0);
  // x 70 from the window's top to its bottom (y 80 lies outside the canvas); y 60 across it,
  // where at (70, 60) the blue line's pixel goes over the green one in NOT-XOR.
  EXPECT_EQ(Colours(), (std::map<COLORREF, int>{{RGB(192, 192, 192), 21},
                                                {RGB(0, 255, 0), 39},
                                                {RGB(0, 0, 255), 49},
                                                {RGB(255, 0, 0), 1}}));
  EXPECT_EQ(GetROP2(dc), R2_COPYPEN) << "the mix mode is given back";
}

TEST_F(GuideCanvas, TheNearestGuideOfEachAxisSnaps) {
  CKWPage page;
  page.AddHorizontalGuide(100000, 0, 1000, 0, 0);
  page.AddHorizontalGuide(200000, 0, 1000, 0, 0);
  page.AddHorizontalGuide(900000, 0, 1000, 0, 0);
  const POINT point{5000, 190000};
  POINT out = point;
  int32_t best_x = INT_MAX, best_y = INT_MAX;
  EXPECT_EQ(page.SnapToGuides(&mapper, &point, &out, &best_x, &best_y, 30), 1) << "30 pixels: 30000 units";
  EXPECT_EQ(out.y, 200000);
  EXPECT_EQ(out.x, 5000);
  EXPECT_EQ(best_y, 10000);
  EXPECT_EQ(best_x, INT_MAX);
  out = point;
  best_y = INT_MAX;
  EXPECT_EQ(page.SnapToGuides(&mapper, &point, &out, &best_x, &best_y, 5), 0) << "5 pixels reach no guide";
}

// The values a guide line saves.
std::vector<int32_t> Saved(CObjBase& line) {
  CStream* stream = StreamOf({});
  EXPECT_EQ(line.Save(stream, nullptr), 0);
  std::vector<int32_t> values(static_cast<size_t>(stream->GetPos()) / 4);
  stream->Rewind();
  for (int32_t& value : values) stream->ReadInt(value);
  stream->Release();
  return values;
}

TEST(GuideLineStore, TheBaseKeepsItsThreeSwitchesAndTheLineFiveMore) {
  CStream* stream = StreamOf({0, 1, 1, 7, 7, 7, 7, 7});
  auto* base = static_cast<CGuideLine*>(CreateObjectByType(nullptr, kTypeGuideLine));
  ASSERT_NE(base, nullptr);
  LoadContext load{0};
  EXPECT_EQ(base->Load(stream, &load), 0);
  EXPECT_EQ(stream->GetPos(), 12) << "hidden, locked, highlighted";
  EXPECT_EQ(Saved(*base), (std::vector<int32_t>{0, 1, 1}));
  stream->Rewind();
  CGLine line;
  line.Load(stream, &load);
  EXPECT_EQ(Saved(line), (std::vector<int32_t>{0, 1, 1, 7, 7, 7, 7, 7}));
  stream->Release();
  base->Release();
}

// A guide-line base among a page's guides draws nothing, pulls no point, is never hit and is
// never dragged.
TEST_F(GuideCanvas, TheBaseAmongAPagesGuidesTakesNoPart) {
  CKWPage page;
  CStream* stream = StreamOf({0, 0, 1});
  auto* base = new CGuideLine;
  LoadContext load{0};
  base->Load(stream, &load);
  stream->Release();
  srvAddToEnd(page.GetGuideList(), nodeCreate(base, 0));
  page.AddHorizontalGuide(30000, 10000, 50000, 0, 0);
  const tagBOUNDRECT area{0, 0, 100000, 80000, 1};
  page.DrawGuides(dc, &mapper, &area, 0);
  EXPECT_EQ(Colours(), (std::map<COLORREF, int>{{RGB(192, 192, 192), 21}})) << "the segment alone";
  const POINT point{5000, 31000};
  POINT out = point;
  int32_t best_x = INT_MAX, best_y = INT_MAX;
  EXPECT_EQ(page.SnapToGuides(&mapper, &point, &out, &best_x, &best_y, 30), 1);
  EXPECT_EQ(out.y, 30000);
  EXPECT_EQ(best_y, 1000) << "the segment's pull";
  EXPECT_EQ(base->HitDistance(&point, &mapper), -1);
  EXPECT_EQ(base->BeginDrag(nullptr, &mapper, &area), 0);
}

}  // namespace
