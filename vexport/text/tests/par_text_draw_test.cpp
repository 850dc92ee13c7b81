// SPDX-License-Identifier: GPL-3.0-or-later
// A paragraph text drawn into a 32-bit bitmap: the ink of every glyph lies in the cell its
// line computed for it and every visible glyph has ink there; small text on screen shows grey
// bars, on a printer glyphs; an empty text shows the grey placeholder, an overfull frame a red
// bottom edge; the wire-frame and fast modes show only the placeholder, the smooth mode blends
// its glyphs into the draw context's bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/tests/dc_test_support.h"
#include "vexport/text/tests/text_fixture.h"
#include "vexport/view/shape_renderer.h"

namespace vexport::test {
namespace {

constexpr LONG kWidth = 800, kHeight = 600;
constexpr uint32_t kWhite = 0xFFFFFF, kLightGrey = 0xC0C0C0, kRed = 0xFF0000;

struct Canvas {
  kelvo::test::DibCanvas dib = kelvo::test::MakeCanvas32(kWidth, kHeight, kWhite);
  uint32_t At(LONG x, LONG y) const { return dib.Pixels32()[y * kWidth + x] & 0xFFFFFF; }
  bool Inked(LONG x, LONG y) const { return At(x, y) != kWhite; }
};

void Draw(TextFixture& f, Canvas& canvas, int32_t device_kind = 1, int32_t quality = view::kQualityFull) {
  view::ShapeContext context;
  context.device_kind = device_kind;
  context.quality = quality;
  ASSERT_EQ(f.text->Draw(canvas.dib.dc.get(), f.mapper, nullptr, &context), 1);
}

// Two paragraphs in two faces that wrap in their frame.
void TypeTwoParagraphs(TextFixture& f) {
  const uint32_t large = f.AddStyle(24.0f);
  const uint32_t serif = f.AddStyle(18.0f, kLeft, "Times New Roman");
  f.Type(large, "Wavy jugs hold 15 quaint fizz.\r");
  f.Type(serif, "A second paragraph in a serif face wraps in the frame.");
}

// Every glyph of the text has ink in the cell its line computed for it, and no ink lies outside
// every cell.
template <typename Inked>
void ExpectInkInCells(TextFixture& f, Inked inked) {
  const view::CScrMapper& m = *f.mapper;
  CParText& t = *f.text;
  std::vector<uint8_t> owned(static_cast<size_t>(kWidth) * kHeight, 0);
  for (int32_t l = 0; l < t.LineCount(); ++l) {
    const CTextLine& line = *t.GetLine(l);
    const LONG top = m.DBtoVWy(t.FrameTop() + line.top) - 1;
    const LONG bottom = m.DBtoVWy(t.FrameTop() + line.top + line.Height()) + 1;
    for (int32_t i = 0; i < line.Count(); ++i) {
      const TextChar& c = t.Chars().At(line.FirstChar() + i);
      // The cell: from the character's start to the next one's, widened by overhanging
      // bearings, and a pixel for the anti-aliased edge.
      const int32_t start = t.FrameLeft() + line.DocPositions()[i];
      const int32_t end = t.FrameLeft() + line.DocPositions()[i + 1];
      const LONG left = m.DBtoVWx(start + std::min(0, c.a_width)) - 1;
      const LONG right = m.DBtoVWx(end - std::min(0, c.c_width)) + 1;
      bool any = false;
      for (LONG y = std::max<LONG>(top, 0); y < std::min(bottom, kHeight); ++y) {
        for (LONG x = std::max<LONG>(left, 0); x < std::min(right, kWidth); ++x) {
          owned[static_cast<size_t>(y) * kWidth + x] = 1;
          any = any || inked(x, y);
        }
      }
      if (c.character > ' ') EXPECT_TRUE(any) << "no ink for '" << c.character << "' in line " << l;
    }
  }
  size_t ink = 0;
  for (LONG y = 0; y < kHeight; ++y) {
    for (LONG x = 0; x < kWidth; ++x) {
      if (!inked(x, y)) continue;
      ++ink;
      ASSERT_TRUE(owned[static_cast<size_t>(y) * kWidth + x]) << "ink outside every cell at " << x << "," << y;
    }
  }
  EXPECT_GT(ink, 0u);
}

TEST(ParTextDraw, TheInkOfEveryGlyphLiesInItsCell) {
  TextFixture f({20000, 10000, 150000, 120000});
  TypeTwoParagraphs(f);
  Canvas canvas;
  Draw(f, canvas);
  ExpectInkInCells(f, [&canvas](LONG x, LONG y) { return canvas.Inked(x, y); });
}

// A 24-bit bottom-up bitmap with its own origin on the device, as a smooth device holds it.
struct SmoothBuffer {
  static constexpr LONG kLeft = 30, kTop = 20;  // the device point of the buffer's first pixel
  BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  size_t stride = ((kWidth * 24 + 31) / 32) * 4;
  std::vector<uint8_t> bits = std::vector<uint8_t>(stride * kHeight, 0xFF);
  // The device pixel's blue, green and red; white outside the buffer.
  uint32_t At(LONG x, LONG y) const {
    x -= kLeft;
    y -= kTop;
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return kWhite;
    const uint8_t* p = bits.data() + static_cast<size_t>(kHeight - 1 - y) * stride + 3 * static_cast<size_t>(x);
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
  }
};

// In the smooth output mode the glyphs are blended into the draw context's bitmap at its
// origin, each in its cell, with partly covered edge pixels between the text's colour and the
// paper; the device context itself gets no glyph.
TEST(ParTextDraw, TheSmoothModeBlendsGlyphsIntoTheContextsBitmap) {
  TextFixture f({20000, 10000, 150000, 120000});
  TypeTwoParagraphs(f);
  SmoothBuffer buffer;
  Canvas canvas;
  view::ShapeContext context;
  context.quality = view::kQualitySmooth;
  context.bitmap = &buffer.header;
  context.bits = buffer.bits.data();
  context.bitmap_origin = {SmoothBuffer::kLeft, SmoothBuffer::kTop};
  ASSERT_EQ(f.text->Draw(canvas.dib.dc.get(), f.mapper, nullptr, &context), 1);
  ExpectInkInCells(f, [&buffer](LONG x, LONG y) { return buffer.At(x, y) != kWhite; });
  size_t partial = 0;
  for (LONG y = 0; y < kHeight; ++y) {
    for (LONG x = 0; x < kWidth; ++x) {
      const uint32_t pixel = buffer.At(x, y);
      partial += pixel != kWhite && pixel != 0;
      ASSERT_FALSE(canvas.Inked(x, y)) << x << "," << y;
    }
  }
  EXPECT_GT(partial, 0u) << "edges are blended by their coverage";
}

// Whether any pixel is darker than the light grey of the bars, and whether any is that grey.
struct Shades {
  bool dark = false;
  bool grey = false;
};
Shades ShadesOf(const Canvas& canvas) {
  Shades shades;
  for (LONG y = 0; y < kHeight; ++y) {
    for (LONG x = 0; x < kWidth; ++x) {
      const uint32_t p = canvas.At(x, y);
      shades.grey = shades.grey || p == kLightGrey;
      shades.dark = shades.dark || (p & 0xFF) < 0x80;
    }
  }
  return shades;
}

TEST(ParTextDraw, TextOfEightPixelsShowsGreyBarsOnScreenOnly) {
  struct Case {
    uint32_t zoom;     // 12-point text maps to 8 pixels at 42, to 9 at 48
    int32_t kind;      // 1 screen, else a printer
    bool bars;
  };
  for (const Case& c : {Case{42, 1, true}, Case{48, 1, false}, Case{42, 2, false}}) {
    SCOPED_TRACE(c.zoom * 10 + c.kind);
    TextFixture f;
    f.mapper->ZoomSet(c.zoom, 1, 0);
    f.Type(f.AddStyle(12.0f), "Small text");
    Canvas canvas;
    Draw(f, canvas, c.kind);
    EXPECT_EQ(f.mapper->absDBtoVWy(f.text->Chars().At(0).height), c.zoom == 42 ? 8 : 9);
    const Shades shades = ShadesOf(canvas);
    EXPECT_EQ(shades.grey, c.bars);
    EXPECT_EQ(shades.dark, !c.bars);
  }
}

TEST(ParTextDraw, EmptyTextShowsThePlaceholderAndAFullFrameTheRedEdge) {
  TextFixture empty({10000, 10000, 50000, 40000});
  Canvas blank;
  Draw(empty, blank);
  const view::CScrMapper& m = *empty.mapper;
  const LONG x0 = m.DBtoVWx(10000), y0 = m.DBtoVWy(10000), x2 = m.DBtoVWx(50000), y2 = m.DBtoVWy(40000);
  EXPECT_EQ(blank.At((x0 + x2) / 2 + 10, (y0 + y2) / 2 - 2), kLightGrey);
  EXPECT_NE(blank.At((x0 + x2) / 2, (y0 + y2) / 2), kLightGrey);  // the diagonals cross there
  EXPECT_NE(blank.At(x0, (y0 + y2) / 2), kLightGrey);             // the black outline

  TextFixture full({10000, 10000, 50000, 14000});
  full.Type(full.AddStyle(12.0f), "more words than the frame can hold");
  Canvas red;
  Draw(full, red);
  const LONG bottom = full.mapper->DBtoVWy(14000);
  EXPECT_EQ(red.At((x0 + x2) / 2, bottom), kRed);
  full.SetFrame({10000, 10000, 50000, 90000});
  full.text->needs_relayout = 1;
  Canvas roomy;
  Draw(full, roomy);
  EXPECT_NE(roomy.At((x0 + x2) / 2, full.mapper->DBtoVWy(90000)), kRed);
}

// The update rectangle, in document units as the mapper gives the view's visible part, draws
// the text when it meets the frame and nothing when it lies apart.
TEST(ParTextDraw, TheUpdateRectangleDecidesWhetherTheTextDraws) {
  TextFixture f({20000, 10000, 150000, 120000});
  TypeTwoParagraphs(f);
  const RECT client{0, 0, kWidth, kHeight};
  f.mapper->SetClient(&client);
  RECT view_area{};
  f.mapper->GetView(&view_area);
  const struct {
    const char* name;
    RECT update;
    int32_t drawn;
  } cases[] = {
      {"the view's visible part", view_area, 1},
      {"a corner of the frame", {140000, 110000, 160000, 130000}, 1},
      {"beside the frame", {160000, 10000, 200000, 120000}, 0},
  };
  for (const auto& c : cases) {
    Canvas canvas;
    view::ShapeContext context;
    EXPECT_EQ(f.text->Draw(canvas.dib.dc.get(), f.mapper, &c.update, &context), c.drawn) << c.name;
    bool inked = false;
    for (LONG y = 0; y < kHeight && !inked; ++y)
      for (LONG x = 0; x < kWidth && !inked; ++x) inked = canvas.Inked(x, y);
    EXPECT_EQ(inked, c.drawn == 1) << c.name;
  }
}

// In the wire-frame and fast output modes a text with characters shows exactly the placeholder
// box that an empty text shows, and none of its glyphs.
TEST(ParTextDraw, WireFrameAndFastModesShowOnlyThePlaceholderBox) {
  const RECT frame{10000, 10000, 90000, 50000};
  TextFixture empty(frame);
  Canvas box;
  Draw(empty, box);
  TextFixture f(frame);
  f.Type(f.AddStyle(24.0f), "Glyphs in a frame");
  Canvas full;
  Draw(f, full);
  for (int32_t mode : {view::kQualityWireFrame, view::kQualityFast}) {
    SCOPED_TRACE(mode);
    Canvas canvas;
    Draw(f, canvas, 1, mode);
    EXPECT_TRUE(std::equal(canvas.dib.Pixels32(), canvas.dib.Pixels32() + kWidth * kHeight, box.dib.Pixels32()))
        << "the placeholder box";
    EXPECT_FALSE(std::equal(canvas.dib.Pixels32(), canvas.dib.Pixels32() + kWidth * kHeight, full.dib.Pixels32()));
  }
}

}  // namespace
}  // namespace vexport::test
