// SPDX-License-Identifier: GPL-3.0-or-later
// Draft drawing of a drawing object on a real memory device context: filled in the fill's colour
// (grey for a gradient) and lined one pixel wide in the pen's, nothing where there is no fill or
// no pen, only a black line in outline mode, and an open outline drawn as a line alone; and the
// handles of an edit, squares that a second drawing takes away.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "vexport/objects/kw_object_2p.h"
#include "vexport/objects/kw_object_4p.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;

// Tests draw on a Canvas and read its pixels back: At looks at one place, while Colours and
// CountOf scan the whole bitmap and so catch stray drawing elsewhere. At 1000 document units a
// pixel, the document point (20000, 10000) is the pixel (20, 10), which lets the expected places
// be read straight off the coordinates. This grey differs from the colours the draft tests draw
// with, so an untouched pixel can be told from a drawn one. The handle test takes a white canvas
// instead, because it looks for black squares that vanish again.
constexpr COLORREF kBackground = RGB(90, 90, 90);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A 200 x 120 memory bitmap cleared to a colour, under a mapper of 1000 document units a pixel.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  // The bitmap the device context had at first, kept so that it can be put back before ours is
  // deleted.
  HGDIOBJ previous = nullptr;
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};  // one unit an inch
  view::CScrMapper* mapper = new view::CScrMapper;
  explicit Canvas(COLORREF background = kBackground) {
    BITMAPINFO info{};
    // The negative height makes row 0 the top one. With 32 bits a pixel, colours come back from
    // GetPixel exactly as drawn, so they can be compared for equality.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 200, -120, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A new memory device context holds a bitmap of one pixel, so drawing has to wait until this
    // one is selected.
    previous = SelectObject(dc, bitmap);
    const HBRUSH brush = CreateSolidBrush(background);
    // FillRect leaves out the right and bottom edges, so 200 and 120 cover the bitmap exactly.
    const RECT all{0, 0, 200, 120};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    const RECT client{0, 0, 200, 120};
    // The mapper gets its sheet, unit and window before the zoom is set; the scale that the test
    // coordinates count on comes from both calls.
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
  }
  ~Canvas() {
    mapper->Release();
    // GDI does not delete a bitmap that is still selected, so the old one goes back first, then
    // the bitmap and the device context are deleted.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(POINT document) const {
    const POINT p = mapper->DocToScreen(&document);
    return GetPixel(dc, p.x, p.y);
  }
  int CountOf(COLORREF colour) const {
    int count = 0;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) count += GetPixel(dc, x, y) == colour ? 1 : 0;
    return count;
  }
  std::set<COLORREF> Colours() const {
    // A set drops repeats, so a test compares which colours occur and not how often.
    std::set<COLORREF> colours;
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 200; ++x) colours.insert(GetPixel(dc, x, y));
    return colours;
  }
};

void Style(CKWObject* object, int32_t fill_type, int32_t pen_kind) {
  CFillStyle fill;
  fill.SetType(fill_type);
  // Set for gradients too, so the grey expected there cannot have come from this colour.
  const CColor red(kRed);
  fill.SetColor(&red);
  object->SetFillStyle(&fill, nullptr);
  CPenStyle pen;
  pen.SetKind(pen_kind);
  pen.SetParamA(5000);  // drafts line one pixel wide whatever the pen
  pen.SetColor(CColor(kBlue));
  object->SetPenStyle(&pen, nullptr);
}

TEST(KWObjectDraftTest, FillAndPenInPlainColours) {
  struct Case {
    const char* what;
    int32_t fill, pen, mode;
    // Looked up at (70, 45), the middle of the box, and at (20, 45) on its left edge.
    COLORREF inside, edge;
    std::set<COLORREF> colours;
  };
  constexpr COLORREF kGrey = RGB(0xC0, 0xC0, 0xC0);
  constexpr COLORREF kBlack = RGB(0, 0, 0);
  // Without a pen the fill reaches the edge, so the edge is red. In outline mode neither the red
  // nor the blue appears, although both styles are set.
  const Case cases[] = {
      {"solid fill and pen", CFillStyle::kSolid, CPenStyle::kSolid, 0, kRed, kBlue, {kBackground, kRed, kBlue}},
      {"gradient fill", CFillStyle::kLinear, CPenStyle::kSolid, 0, kGrey, kBlue, {kBackground, kGrey, kBlue}},
      {"no fill", CFillStyle::kNone, CPenStyle::kSolid, 0, kBackground, kBlue, {kBackground, kBlue}},
      {"no pen", CFillStyle::kSolid, CPenStyle::kNoLine, 0, kRed, kRed, {kBackground, kRed}},
      {"outline mode", CFillStyle::kSolid, CPenStyle::kSolid, 1, kBackground, kBlack, {kBackground, kBlack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new canvas for each case, because Colours would also find what an earlier case had drawn.
    Canvas canvas;
    CKWObject4P box;
    const POINT corners[4] = {{20000, 10000}, {120000, 10000}, {120000, 80000}, {20000, 80000}};
    box.SetCorners(corners, nullptr);
    Style(&box, c.fill, c.pen);
    box.DrawDraft(canvas.dc, canvas.mapper, nullptr, 0, c.mode);
    EXPECT_EQ(canvas.At({70000, 45000}), c.inside);
    EXPECT_EQ(canvas.At({20000, 45000}), c.edge);
    EXPECT_EQ(canvas.At({10000, 45000}), kBackground);
    // One pixel in from the edge at 20. The pen of 5000 units would be 5 pixels wide at this scale
    // and would colour this pixel blue.
    EXPECT_EQ(canvas.At({21000, 45000}), c.inside) << "the line is one pixel wide";
    EXPECT_EQ(canvas.Colours(), c.colours);
  }
}

// A shape whose outline is an open corner: from its anchor to its second point, then as far down.
struct Stroke : CKWObject2P {
  void ComputeOutline() override {
    FreeOutline();
    // The last point differs from the first, which leaves the outline open. With the anchor at
    // (20000, 50000) and the second point at (60000, 50000), the third is 50000 + 60000 - 20000 =
    // 90000 down, at (60000, 90000).
    SetOutline({Anchor(), Second(), {Second().x, Second().y + Second().x - Anchor().x}});
  }
};

TEST(KWObjectDraftTest, AnOpenOutlineIsALineAlone) {
  Canvas canvas;
  Stroke stroke;
  // SetPoints takes the second point first and the anchor after it.
  stroke.SetPoints({60000, 50000}, {20000, 50000}, nullptr);
  Style(&stroke, CFillStyle::kSolid, CPenStyle::kSolid);
  stroke.DrawDraft(canvas.dc, canvas.mapper, nullptr, 0, 0);
  EXPECT_EQ(canvas.At({50000, 50000}), kBlue);
  EXPECT_EQ(canvas.At({60000, 70000}), kBlue);
  // A closed figure would fill this pixel: at x = 50 the slanting side would run at y = 80, and 55
  // lies between it and the top line at 50.
  EXPECT_EQ(canvas.At({50000, 55000}), kBackground) << "inside the corner";
  EXPECT_EQ(canvas.Colours(), (std::set<COLORREF>{kBackground, kBlue})) << "no fill for an open outline";

  // A second canvas, as the first one already has blue on it.
  Canvas empty;
  CKWObject4P invalid;
  invalid.DrawDraft(empty.dc, empty.mapper, nullptr, 0, 0);
  EXPECT_EQ(empty.Colours(), std::set<COLORREF>{kBackground}) << "nothing without an outline";
}

TEST(KWObjectHandlesTest, SquaresAtTheHandlesGoAwayWhenDrawnAgain) {
  constexpr COLORREF kWhite = RGB(255, 255, 255);
  constexpr COLORREF kBlack = RGB(0, 0, 0);
  struct Case {
    const char* what;
    std::function<void(HDC, view::CMapper*)> draw;
    std::vector<POINT> handles;  // on screen
  };
  CKWObject4P box;
  const POINT corners[4] = {{20000, 10000}, {120000, 10000}, {120000, 80000}, {20000, 80000}};
  box.SetCorners(corners, nullptr);
  CKWObject2P star;
  star.SetPoints({150000, 30000}, {100000, 60000}, nullptr);
  // The box has its corners, the middles of its sides and its centre: (20 + 120) / 2 = 70 and (10
  // + 80) / 2 = 45. The other object has its anchor and its second point.
  const Case cases[] = {
      {"four corners", [&](HDC dc, view::CMapper* m) { box.DrawHandles(dc, m, 0); },
       {{20, 10}, {70, 10}, {120, 10}, {120, 45}, {120, 80}, {70, 80}, {20, 80}, {20, 45}, {70, 45}}},
      {"two points", [&](HDC dc, view::CMapper* m) { star.DrawHandles(dc, m, 0); }, {{100, 60}, {150, 30}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Canvas canvas(kWhite);
    // With a NOT-XOR mix, black on white gives black, and black on that black gives white again,
    // so a second drawing restores the canvas.
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc, GetStockObject(BLACK_BRUSH));
    c.draw(canvas.dc, canvas.mapper);
    // SetROP2 returns the mode in force before the call, so this reads what DrawHandles left
    // behind. R2_COPYPEN is the mode a new device context starts with.
    EXPECT_EQ(SetROP2(canvas.dc, R2_COPYPEN), R2_COPYPEN) << "the mix mode is given back";
    // A handle is 7 x 7 = 49 pixels, so nine give 441 and two give 98. The sum holds because no
    // two squares overlap.
    EXPECT_EQ(canvas.CountOf(kBlack), static_cast<int>(49 * c.handles.size()));
    for (const POINT& h : c.handles) {
      EXPECT_EQ(GetPixel(canvas.dc, h.x - 3, h.y - 3), kBlack) << h.x << "," << h.y;
      EXPECT_EQ(GetPixel(canvas.dc, h.x + 3, h.y + 3), kBlack) << h.x << "," << h.y;
      // Black at 3 pixels from the centre and white at 4 pins the width to 7.
      EXPECT_EQ(GetPixel(canvas.dc, h.x + 4, h.y), kWhite) << h.x << "," << h.y;
      EXPECT_EQ(GetPixel(canvas.dc, h.x - 4, h.y), kWhite) << h.x << "," << h.y;
    }
    c.draw(canvas.dc, canvas.mapper);
    EXPECT_EQ(canvas.Colours(), std::set<COLORREF>{kWhite}) << "drawn twice, nothing is left";
  }
}

}  // namespace
