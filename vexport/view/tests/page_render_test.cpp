// SPDX-License-Identifier: GPL-3.0-or-later
// Pages rendered into bitmaps and metafiles: the shapes of a page and its master page against
// rsvg-convert's drawing of the same shapes, the layers each set of flags chooses, the output
// mode a printer kind is given, and transparent objects composited through a bitmap of their
// own landing where the target's own bitmap puts them.
#include "vexport/view/page_render.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "vexport/view/tests/page_fixture.h"

namespace {

using namespace vexport;
using namespace vexport::view;
using namespace vexport::view::test;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

const tagFCRECT kWholePage{0, 100, 0, 80};

int32_t Render(PageDocument& doc, Canvas& canvas, DeviceType* type, uint32_t layer_flags, uint32_t marks = 0) {
  CScrMapper* mapper = doc.Mapper();
  const RECT pixels{0, 0, canvas.width, canvas.height};
  const int32_t result = RenderPageToBitmaps(doc.document, nullptr, canvas.bitmap, nullptr, &pixels, 1, mapper,
                                             &kWholePage, nullptr, nullptr, type, marks, layer_flags, nullptr, nullptr);
  mapper->Release();
  return result;
}

TEST(PageRenderTest, APageAndItsMasterDrawAsRsvgDrawsTheSameShapes) {
  PageDocument doc({"A", "B"});
  doc.Add("A", {0, 60, 30, 80}, kGreen, true);
  doc.Add("A", {10, 10, 50, 40}, kRed);
  doc.Add<CCircle>("B", {40, 30, 90, 70}, kBlue);
  // The fitted view lies half a pixel (1/8 mm) right of and below the page's corner. Drawn plainly
  // (mode 4) an edge on a whole millimetre covers the pixels from a whole pixel further left and
  // up; smoothed (mode 6) the right and bottom edges mix by the half pixel.
  const struct {
    int32_t mode;
    double shift;
  } modes[] = {{4, 0.25}, {6, 0.125}};
  for (const auto [mode, shift] : modes) {
    SCOPED_TRACE(mode);
    Canvas canvas(400, 320);
    DeviceType type{2, 1, 1, 1, mode};
    ASSERT_EQ(Render(doc, canvas, &type, 0), 0);
    const std::string theirs = RenderSvg(doc.Svg(shift), 400, 320);
    ASSERT_EQ(theirs.size(), 3u * 400 * 320) << "rsvg-convert and convert draw the SVG";
    std::string where;
    // The device's own ellipse leaves out its box's right and bottom edge: edges within two pixels.
    EXPECT_TRUE(MatchesWithin(canvas.Rgb(), theirs, 400, 320, 2, 64, &where)) << "first mismatch at " << where;
    EXPECT_EQ(canvas.At(260, 200), kBlue) << "the upper layer over the lower one";
    EXPECT_EQ(canvas.At(20, 300), kGreen) << "the master page under the page";
  }
}

// One shape per layer of the page and of the master page, each in its own column; which
// columns a rendering fills.
struct LayerCase {
  uint32_t flags;
  std::set<int> columns;
};

TEST(PageRenderTest, TheFlagsChooseTheLayersAndObjectsDrawn) {
  PageDocument doc({"P", "H", "N"});
  doc.document->ModifyLayer("H", "H", 0, 0, 1, 0, 1, 1);
  doc.document->ModifyLayer("N", "N", 1, 0, 0, 0, 1, 1);
  doc.Add("P", {0, 0, 10, 10}, kRed);
  doc.Add("H", {10, 0, 20, 10}, kRed);
  doc.Add("N", {20, 0, 30, 10}, kRed);
  doc.Add("P", {30, 0, 40, 10}, kRed, true);
  CNode* marked = doc.Add("P", {40, 0, 50, 10}, kRed);
  nodeSetUserFlags(marked, 1);
  // A master layer beyond the page's layers is never drawn.
  auto* extra = static_cast<CKWLayer*>(CreateObjectByType(doc.document, kTypeLayer));
  CNode* extra_node = srvAddToEnd(PageOf(doc.master)->GetLayerList(), nodeCreate(extra, 0));
  doc.document->AddObject(doc.master, extra_node, new CRectangle, nullptr, 0);
  auto* late = static_cast<CRectangle*>(nodeGetObject(srvGetFirst(extra->GetObjectList())));
  const POINT corners[4] = {{50 * kMm, 0}, {60 * kMm, 0}, {60 * kMm, 10 * kMm}, {50 * kMm, 10 * kMm}};
  late->SetCorners(corners, nullptr);
  CFillStyle fill;
  fill.SetType(CFillStyle::kSolid);
  const CColor red(kRed);
  fill.SetColor(&red);
  late->SetFillStyle(&fill, nullptr);

  const LayerCase cases[] = {
      {0, {0, 1, 3, 4}},
      {kRenderAnyPrintable, {0, 1, 2, 3, 4}},
      {kRenderAnyPrintable | kRenderVisibleLayers, {0, 2, 3, 4}},
      {kRenderWithoutMaster, {0, 1, 4}},
      {kRenderShownObjectsOnly, {4}},
  };
  for (const LayerCase& c : cases) {
    SCOPED_TRACE(c.flags);
    Canvas canvas(400, 320);
    DeviceType type{2, 1, 1, 1, 4};
    ASSERT_EQ(Render(doc, canvas, &type, c.flags), 0);
    std::set<int> filled;
    for (int column = 0; column < 6; ++column)
      if (canvas.At(column * 40 + 20, 20) == kRed) filled.insert(column);
    EXPECT_EQ(filled, c.columns);
  }
}

struct ModeCase {
  int32_t kind, mode, adjusted;
};

TEST(PageRenderTest, PrintersGetTheOutputModeTheyCanTake) {
  const ModeCase cases[] = {{3, 6, 4}, {4, 6, 4}, {6, 6, 5}, {1, 6, 6}, {5, 5, 4}, {3, 5, 4}, {6, 5, 5}, {1, 5, 5}};
  PageDocument doc;
  doc.Add("A", {10, 10, 50, 40}, kRed);
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.mode);
    Canvas canvas(100, 80);
    DeviceType type{c.kind, 1, 1, 1, c.mode};
    ASSERT_EQ(Render(doc, canvas, &type, 0), 0);
    EXPECT_EQ(type.output_mode, c.adjusted);
  }
}

TEST(PageRenderTest, ModeSixWithTheFlagIsRefusedBeforeAnythingIsDrawn) {
  PageDocument doc;
  doc.Add("A", {0, 0, 100, 80}, kRed);
  Canvas canvas(100, 80);
  CScrMapper* mapper = doc.Mapper();
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, canvas.bitmap);
  const RECT pixels{0, 0, 100, 80};
  DeviceType type{1, 1, 1, 1, 6};
  EXPECT_EQ(RenderPageToDC(doc.document, nullptr, dc, nullptr, &pixels, 1, mapper, &kWholePage, nullptr, nullptr,
                           &type, kMarkPaperFrame, 0, 1, nullptr, nullptr),
            E_INVALIDARG);
  EXPECT_EQ(canvas.At(50, 40), kWhite);
  SelectObject(dc, old);
  DeleteDC(dc);
  mapper->Release();
}

// Red ellipses fading through their transparency ramps over a blue rectangle: rendered into a DC
// (through a bitmap of the transparent objects' extent) they land exactly where rendering into
// the target's own bitmap puts them.
TEST(PageRenderTest, ATransparentObjectCompositesThroughABitmapOfItsOwnExtent) {
  PageDocument doc;
  doc.Add("A", {5, 5, 95, 75}, kBlue);
  CNode* node = doc.Add<CCircle>("A", {20, 20, 70, 60}, kRed);
  CFillStyle ramp;
  ramp.SetType(CFillStyle::kLinear);
  ramp.AddColorStop(CColor(RGB(255, 255, 255)), 0, 1);
  ramp.AddColorStop(CColor(RGB(0, 0, 0)), 100, 1);
  ramp.SetParamB(255);
  static_cast<CKWObject*>(nodeGetObject(node))->SetTransparencyStyle(&ramp, nullptr);
  // A second one makes the bitmap larger than either object's extent.
  CNode* second = doc.Add<CCircle>("A", {75, 8, 92, 28}, kRed);
  static_cast<CKWObject*>(nodeGetObject(second))->SetTransparencyStyle(&ramp, nullptr);
  EXPECT_EQ(IsPageOpaque(doc.document, 1, 0), 0);

  Canvas direct(400, 320);
  DeviceType type{2, 1, 1, 1, 5};
  ASSERT_EQ(Render(doc, direct, &type, 0), 0);

  Canvas through_dc(400, 320);
  CScrMapper* mapper = doc.Mapper();
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, through_dc.bitmap);
  const RECT pixels{0, 0, 400, 320};
  DeviceType dc_type{2, 1, 1, 1, 5};
  ASSERT_EQ(RenderPageToDC(doc.document, nullptr, dc, nullptr, &pixels, 1, mapper, &kWholePage, nullptr, nullptr,
                           &dc_type, 0, 0, 0, nullptr, nullptr),
            0);
  SelectObject(dc, old);
  DeleteDC(dc);
  mapper->Release();

  EXPECT_TRUE(direct.Rgb() == through_dc.Rgb()) << "the same pixels";
  const COLORREF right = direct.At(250, 160);
  EXPECT_GT(GetRValue(right), 150) << "red where the ramp is dark";
  const COLORREF left = direct.At(90, 160);
  EXPECT_GT(GetBValue(left), 150) << "the blue under it where the ramp is light";
}

}  // namespace
