// SPDX-License-Identifier: GPL-3.0-or-later
// Pages of a real document rendered into bitmaps and onto plain device contexts: the master
// page's layers under the page's, the layer and object options, objects that need compositing
// found and copied from the off-screen image, the object mask, and the refusals.
#include "kba/vector/render/page_render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/support/page_bitmap.h"
#include "kba/vector/document/tests/page_fixture.h"
#include "kba/vector/model/color.h"
#include "kba/vector/objects/device_type.h"
#include "kba/orv_selection.h"
#include "kba/vector/objects/object_holder.h"

namespace kelvo::test {
namespace {

// 1 pixel per millimetre of the A4 page.
constexpr int kWidth = 210, kHeight = 297;

// Builds the page requests and reads the results back as pixels. Output fills in a request and
// Render maps the whole page onto the client, so bitmap.At(x, y) reads the point x mm across and y
// mm down. Boxes are given in millimetres, while page_ and the engine's rectangles count
// thousandths of one. Blend and SetLayerFlags change the document itself, so they must run before
// the Render they are meant to affect.
class PageRender : public PageDocumentTest {
 protected:
  // Mask, paper, decoration and resolution keep their defaults; a test that needs one sets it on
  // the returned copy. All layers are asked for by default, so a test need not care about print
  // flags.
  static PageOutput Output(HDC dc, HBITMAP bitmap, uint32_t quality = 5, uint32_t options = kPageAllLayers) {
    PageOutput output;
    output.dc = dc;
    output.bitmap = bitmap;
    output.device = {24, kOutputBitmap, 1, quality, 0, 0};
    output.options = options;
    return output;
  }
  HRESULT Render(const PageOutput& output, int page = 1) {
    const RECT client{0, 0, kWidth - 1, kHeight - 1};
    return data_->RenderPageArea(output, &client, page, &page_, nullptr);
  }
  // A red square at 10-30 mm blended into a blue one at 110-130 mm; the blend's object.
  IOrvObject* Blend(int32_t steps, float turn) {
    tagOBJECTDATA start = Box(1, 0, {10, 10, 30, 30}, RGB(200, 0, 0));
    tagOBJECTDATA end = Box(1, 0, {110, 10, 130, 30}, RGB(0, 0, 200));
    IOrvSelection* selection = nullptr;
    EXPECT_EQ(document_->GetSelection(&selection), S_OK);
    // The order of selection decides the direction: the first object selected becomes the start of
    // the blend, the second its end.
    EXPECT_EQ(selection->Select(&start), S_OK);
    EXPECT_EQ(selection->Select(&end), S_OK);
    EXPECT_EQ(selection->CreateBlend(steps, turn, 0), S_OK);
    selection->DeselectAll();
    selection->Release();
    // The blend is expected as the first object of the page's layer 0, so call this on a page that
    // holds nothing else. The caller releases the object returned.
    CStdNode* first = CKWDoc::PageOf(data_->GetPage(1))->Layer(0)->Objects()->GetFirst();
    return CKWDoc::HolderOf(first)->GetObject();
  }
  void SetLayerFlags(int layer, uint32_t flags) {
    // The walk starts at the master page and follows the chain of pages, so the layer changes on
    // the master as well as on the pages after it.
    for (CStdNode* p = data_->GetMasterPage(); p; p = data_->GetNextPage(p)) CKWDoc::PageOf(p)->Layer(layer)->flags = flags;
  }
};

// The boxes overlap from 40 to 60 mm, so the point at 50 shows which one lies on top: blue, the
// page's. Page 0 is the master page itself, rendered without the blue box.
TEST_F(PageRender, TheMasterPageLayerLiesUnderThePageLayerAtEachPosition) {
  Box(0, 0, {10, 10, 60, 60}, RGB(200, 0, 0));
  Box(1, 0, {40, 40, 90, 90}, RGB(0, 0, 200));
  struct Case {
    int page;
    uint32_t options;
    uint32_t at_20, at_50, at_80;
  };
  for (const Case& c : std::vector<Case>{{1, kPageAllLayers, RGB(200, 0, 0), RGB(0, 0, 200), RGB(0, 0, 200)},
                                         {1, kPageAllLayers | kPageWithoutMaster, kWhite, RGB(0, 0, 200), RGB(0, 0, 200)},
                                         {0, kPageAllLayers, RGB(200, 0, 0), RGB(200, 0, 0), kWhite}}) {
    PageBitmap bitmap(kWidth, kHeight);
    EXPECT_EQ(Render(Output(bitmap.dc(), bitmap.bitmap(), 5, c.options), c.page), S_OK);
    EXPECT_EQ(bitmap.At(20, 20), c.at_20) << c.page << ' ' << c.options;
    EXPECT_EQ(bitmap.At(50, 50), c.at_50) << c.page << ' ' << c.options;
    EXPECT_EQ(bitmap.At(80, 80), c.at_80) << c.page << ' ' << c.options;
    EXPECT_EQ(bitmap.At(150, 200), kWhite);
  }
}

// A red square blended into a blue one in three steps: the steps stand evenly between them,
// each coloured at its share of the way (each channel moved by the truncated share), and the
// path between the centres is not drawn.
TEST_F(PageRender, ABlendDrawsItsStartItsStepsAndItsEndButNotItsPath) {
  // Only the drawing matters here, so the reference is given back at once; the document keeps the
  // blend.
  Blend(3, 0.0f)->Release();
  PageBitmap bitmap(kWidth, kHeight);
  ASSERT_EQ(Render(Output(bitmap.dc(), bitmap.bitmap())), S_OK);
  struct Spot {
    int x;
    uint32_t colour;
  };
  // The centres are 100 mm apart and three steps make four gaps of 25 mm: 20, 45, 70, 95, 120,
  // with red falling and blue rising by 50 each time. The squares are 20 mm wide, which leaves 5
  // mm of white between them, such as 30 to 35, where 32 would show a drawn path.
  for (const Spot& s : {Spot{20, RGB(200, 0, 0)}, Spot{45, RGB(150, 0, 50)}, Spot{70, RGB(100, 0, 100)},
                        Spot{95, RGB(50, 0, 150)}, Spot{120, RGB(0, 0, 200)}, Spot{32, kWhite}, Spot{57, kWhite},
                        Spot{82, kWhite}, Spot{107, kWhite}}) {
    EXPECT_EQ(bitmap.At(s.x, 20), s.colour) << "at " << s.x << " mm";
  }
}

// The exact bounds of a turning blend are the box of what it paints.
TEST_F(PageRender, ABlendsExactBoundsHoldWhatItPaints) {
  IOrvObject* blend = Blend(3, 1.5f);
  PageBitmap bitmap(kWidth, kHeight);
  ASSERT_EQ(Render(Output(bitmap.dc(), bitmap.bitmap())), S_OK);
  // Starts inside out so that the first painted pixel sets all four sides. Right and bottom are
  // excluded: a single pixel at 10 gives 10 to 11.
  RECT painted{kWidth, kHeight, -1, -1};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (bitmap.At(x, y) == kWhite) continue;
      painted = RECT{std::min(painted.left, LONG{x}), std::min(painted.top, LONG{y}), std::max(painted.right, LONG{x + 1}),
                     std::max(painted.bottom, LONG{y + 1})};
    }
  }
  RECT exact{};
  ASSERT_EQ(blend->GetBounds(&exact, kBoundsExact), S_OK);
  blend->Release();
  // Thousandths of a millimetre from the page's corner become whole millimetres, which are also
  // pixels here. The division drops the fraction, hence the tolerance of 1 below.
  const RECT mm{(exact.left - page_.left) / 1000, (exact.top - page_.top) / 1000, (exact.right - page_.left) / 1000,
                (exact.bottom - page_.top) / 1000};
  EXPECT_NEAR(mm.left, painted.left, 1);
  EXPECT_NEAR(mm.top, painted.top, 1);
  EXPECT_NEAR(mm.right, painted.right, 1);
  EXPECT_NEAR(mm.bottom, painted.bottom, 1);
  // Shows that the turn took effect; an unturned blend would have its top at 10 and could pass the
  // four checks above.
  EXPECT_LT(mm.top, 10) << "a turned step reaches above the boxes";
}

TEST_F(PageRender, LayersAreDrawnByTheirPrintAndVisibleFlagsAsTheOptionsSay) {
  Box(1, 0, {40, 40, 90, 90}, RGB(0, 120, 0));
  struct Case {
    uint32_t flags, options;
    bool drawn;
  };
  // The two options act independently. Without kPageAllLayers a layer must be printable; with it
  // that flag is ignored. kPageVisibleLayers adds the demand that the layer be visible, which is
  // otherwise not looked at.
  const std::vector<Case> cases{
      {kLayerBitVisible | kLayerBitPrintable, 0, true},
      {kLayerBitVisible, 0, false},
      {kLayerBitVisible, kPageAllLayers, true},
      {kLayerBitPrintable, 0, true},
      {kLayerBitPrintable, kPageVisibleLayers, false},
      {kLayerBitPrintable, kPageAllLayers | kPageVisibleLayers, false},
      {kLayerBitVisible, kPageAllLayers | kPageVisibleLayers, true},
  };
  for (const Case& c : cases) {
    SetLayerFlags(0, c.flags);
    PageBitmap bitmap(kWidth, kHeight);
    EXPECT_EQ(Render(Output(bitmap.dc(), bitmap.bitmap(), 5, c.options)), S_OK);
    EXPECT_EQ(bitmap.At(60, 60), c.drawn ? RGB(0, 120, 0) : kWhite) << c.flags << ' ' << c.options;
  }
}

TEST_F(PageRender, OnlyMarkedObjectsWhenAsked) {
  const tagOBJECTDATA marked = Box(1, 0, {10, 10, 30, 30}, RGB(0, 0, 200));
  Box(1, 0, {50, 50, 70, 70}, RGB(0, 0, 200));
  // The mark is set straight on the object's holder, without going through a selection.
  marked.holder->selection_mark = 1;
  PageBitmap bitmap(kWidth, kHeight);
  EXPECT_EQ(Render(Output(bitmap.dc(), bitmap.bitmap(), 5, kPageAllLayers | kPageMarkedOnly)), S_OK);
  EXPECT_EQ(bitmap.At(20, 20), RGB(0, 0, 200));
  EXPECT_EQ(bitmap.At(60, 60), kWhite);
}

TEST_F(PageRender, ObjectsThatNeedCompositingAreFoundWithTheirRectangles) {
  Box(1, 0, {10, 10, 60, 60}, RGB(200, 0, 0));
  // The answer has three forms: 1 for yes, 0 for no and an error code for a missing page. Compare
  // with 1, because a plain truth test would take the error for a yes.
  EXPECT_EQ(data_->CanDrawDirect(1, 0), 1);
  KBALIST list{};
  EXPECT_EQ(data_->GetRasterObjectRects(1, 0, &list), S_FALSE);
  EXPECT_EQ(list.head, nullptr);
  Box(0, 0, {100, 100, 120, 130}, RGB(0, 200, 0), Fill(RGB(128, 128, 128), kRecordTransparency));
  Box(1, 0, {30, 30, 80, 70}, RGB(0, 0, 200), Fill(RGB(96, 96, 96), kRecordTransparency));
  EXPECT_EQ(data_->CanDrawDirect(1, 0), 0);
  // The page's own transparent box is enough to require compositing, even with the master page
  // left out.
  EXPECT_EQ(data_->CanDrawDirect(1, kPageWithoutMaster), 0);
  EXPECT_EQ(data_->GetRasterObjectRects(1, 0, &list), S_OK);
  std::vector<RECT> rects;
  // The rectangles are copied out because the records are gone once the list is freed.
  for (void* at = list.head; at; at = KbaListNext(at)) rects.push_back(static_cast<RasterObjectRecord*>(at)->rect);
  KbaListFreeAll(&list);
  // Pushed at the front: the page's object (the later one) first.
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].left, page_.left + 30000);
  EXPECT_EQ(rects[0].bottom, page_.top + 70000);
  EXPECT_EQ(rects[1].left, page_.left + 100000);
  EXPECT_EQ(data_->CanDrawDirect(7, 0), E_INVALIDARG);
}

TEST_F(PageRender, ACompositedObjectOnAPlainContextEqualsTheBitmapRendering) {
  Box(1, 0, {10, 10, 60, 60}, RGB(200, 0, 0));
  Box(1, 0, {30, 30, 80, 70}, RGB(0, 0, 200), Fill(RGB(96, 96, 96), kRecordTransparency));
  Box(1, 0, {100, 100, 140, 140}, RGB(0, 150, 0));
  PageBitmap direct(kWidth, kHeight);
  EXPECT_EQ(Render(Output(direct.dc(), direct.bitmap())), S_OK);
  // The same page on the device context alone: the objects are drawn vector, the transparent one
  // through the off-screen image.
  PageBitmap plain(kWidth, kHeight);
  // Without a bitmap the renderer has only the device context to draw on.
  EXPECT_EQ(Render(Output(plain.dc(), nullptr)), S_OK);
  int differing = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) differing += direct.At(x, y) != plain.At(x, y);
  // The transparent box measures 50 by 40 pixels, so 180 of the 62370 pixels may differ.
  EXPECT_LE(differing, 2 * (50 + 40));  // at most the composited rectangle's edges
  // Blended, not painted over: 159/255 of blue over red inside the overlap.
  const uint32_t blend = plain.At(45, 45);
  // The fill's grey of 96 keeps 96/255 of the red below, 200 * 96 / 255 = 75, and lets through
  // 159/255 of the blue, 124. Red is the lowest byte of the colour.
  EXPECT_NEAR(static_cast<int>(blend & 0xFF), 200 * 96 / 255, 3);
  EXPECT_NEAR(static_cast<int>(blend >> 16 & 0xFF), 200 * 159 / 255, 3);
  EXPECT_EQ(plain.At(20, 20), RGB(200, 0, 0));
  EXPECT_EQ(plain.At(120, 120), RGB(0, 150, 0));
}

TEST_F(PageRender, TheMaskShowsEveryObjectWhiteOnBlack) {
  Box(1, 0, {10, 10, 60, 60}, RGB(200, 0, 0));
  // Black on purpose: the mask must follow what an object covers, not its colour.
  Box(1, 0, {100, 100, 140, 140}, RGB(0, 0, 0));
  // The mask starts white, so black between the boxes and near the far corner proves that
  // rendering clears it.
  PageBitmap bitmap(kWidth, kHeight), mask(kWidth, kHeight, WHITENESS);
  PageOutput output = Output(bitmap.dc(), bitmap.bitmap());
  output.mask_dc = mask.dc();
  output.mask_bitmap = mask.bitmap();
  EXPECT_EQ(Render(output), S_OK);
  EXPECT_EQ(mask.At(20, 20), kWhite);
  EXPECT_EQ(mask.At(120, 120), kWhite);
  EXPECT_EQ(mask.At(80, 80), 0u);
  EXPECT_EQ(mask.At(200, 290), 0u);
  EXPECT_EQ(bitmap.At(120, 120), 0u);
}

TEST_F(PageRender, RefusalsLeaveTheOutputUntouched) {
  Box(1, 0, {10, 10, 60, 60}, RGB(200, 0, 0));
  PageBitmap bitmap(kWidth, kHeight);
  PageOutput output = Output(bitmap.dc(), bitmap.bitmap(), 6);
  output.resolution = 96;
  // A paper colour unlike white would show at (0, 0), outside the box, if a refused call had
  // already begun to fill. The output holds only a pointer, so the colour must outlive the call.
  const CColor paper(RGB(1, 2, 3));
  output.paper = &paper;
  EXPECT_EQ(Render(output), E_INVALIDARG);
  // This request is valid apart from its page number, which the document does not have.
  EXPECT_EQ(Render(Output(bitmap.dc(), bitmap.bitmap()), 9), E_INVALIDARG);
  EXPECT_EQ(bitmap.At(20, 20), kWhite);
  EXPECT_EQ(bitmap.At(0, 0), kWhite);
}

TEST_F(PageRender, ThePaperFillsTheClientAndThePageFrameIsDrawnOnIt) {
  const CColor paper(RGB(250, 240, 230));
  for (uint32_t decoration : {0u, 0x10u}) {
    // Starts black so that the paper colour can only come from the rendering.
    PageBitmap bitmap(kWidth, kHeight, BLACKNESS);
    PageOutput output = Output(bitmap.dc(), bitmap.bitmap());
    output.paper = &paper;
    output.decoration = decoration;
    EXPECT_EQ(Render(output), S_OK);
    // The frame brings the document's own white paper and a black border round it.
    EXPECT_EQ(bitmap.At(100, 150), decoration ? kWhite : RGB(250, 240, 230)) << decoration;
    // Column 0 is the page's left edge, where the frame's border runs; without the frame the paper
    // reaches it.
    EXPECT_EQ(bitmap.At(0, 150), decoration ? 0u : RGB(250, 240, 230)) << decoration;
  }
}

}  // namespace
}  // namespace kelvo::test
