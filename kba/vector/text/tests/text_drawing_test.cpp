// SPDX-License-Identifier: GPL-3.0-or-later
// The passes over laid-out text and the draw context's text output: outlines or native text by
// what the text and the view allow, the hit test against every caret place, the caret and the
// selection band drawn by inversion (once they invert, twice they leave the canvas as it was),
// white boxes under the glyphs, and glyph runs on a device against cairo's rendering of the same
// glyphs from the same font file.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <functional>

#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/pdf/export_sink.h"
#include "kba/vector/render/glyph_output.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/text/tests/text_fixture.h"
#include "kba/vector/text/tests/text_sink.h"
#include "kba/vector/text/text_fonts.h"

namespace {

using kelvo::test::TextFixture;

// One pixel stands for 100 document units, so a frame of 30000 by 10000 covers 300 by 100 pixels.
// Font sizes convert at 25400 units to 72 points.
constexpr double kPixelsPerUnit = 0.01;

// Each test draws through a context that maps with mapper_ and ends either on a bitmap canvas,
// where pixels are read back, or in a sink, where the output calls are counted.
class TextDrawing : public TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    // This is the fixture's own reference; TearDown gives it back, after the tests have released
    // the contexts made with the mapper.
    mapper_->AddRef();
    // With both points at zero there is no offset, so the tests can predict a pixel as the
    // document coordinate times kPixelsPerUnit.
    mapper_->Apply(kPixelsPerUnit, POINT{0, 0}, POINT{0, 0}, 0);
  }
  void TearDown() override {
    mapper_->Release();
    TextFixture::TearDown();
  }
  // With a sink the device is an export and dc may be null; without one the context draws into dc
  // as a bitmap. The caller releases the context. The check is an EXPECT because ASSERT macros
  // only work in functions that return void.
  IOrvDrawContext* Context(HDC dc, CExportBase* sink = nullptr) {
    const tagDEVICETYPE device{sink ? kOutputExport : kOutputBitmap, 1, 6, 0x20004};
    IOrvDrawContext* context = nullptr;
    EXPECT_EQ(KvdCreateDrawContext(&context, 0, dc, mapper_, document_, nullptr, &device, 0, 0, 0, sink), S_OK);
    return context;
  }
  // An engine drawing into the context, loaded and laid out.
  COrvTextEngine* Laid(IOrvDrawContext* context, const tagTEXTPLACEMENT& placement, uint32_t font,
                       const std::vector<std::wstring>& paragraphs, uint32_t alignment = 0) {
    // The output is attached and the text loaded before Layout runs, so the tests can read Lines()
    // at once. The caller releases the engine, and does so before the context.
    COrvTextEngine* engine = Engine();
    EXPECT_EQ(engine->AttachOutput(context, IID_IOrvDrawContext), S_OK);
    Load(engine, placement, Paragraph(alignment, 1.0f, font), font, paragraphs);
    EXPECT_EQ(engine->Layout(), S_OK);
    return engine;
  }
  // Pixels are stored row by row, so entry i belongs to x = i % width and y = i / width; the
  // inversion test relies on this to locate a change.
  static std::vector<uint32_t> Pixels(const DibCanvas& canvas, int width, int height) {
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) out.push_back(canvas.At(x, y));
    }
    return out;
  }
  COrvMapper* mapper_ = new COrvMapper;
};

TEST_F(TextDrawing, DrawsNativeTextOnlyWhereTheTextAllowsIt) {
  uint32_t gradient = 0;
  const tagORVGRADIENTSTOP stops[2] = {{0, 0x0000FF, 0, 0.0f}, {0, 0xFF0000, 0, 1.0f}};
  ASSERT_EQ(styleCreateGradientFill(&gradient, Styles(), 2, 0.5f, 0.5f, 0, 64, 2, stops, kRecordFill, 0), S_OK);
  uint32_t pen = 0;
  ASSERT_EQ(styleCreateSimpleSolidPen(&pen, Styles(), 0, 0xFF, 0), S_OK);
  struct Case {
    const char* what;
    uint32_t fill, pen;
    uint32_t flags;
    bool native;
  };
  // The first case is the baseline, and each other case differs from it in one property only, so a
  // wrong result points to that property.
  const Case cases[] = {
      {"plain solid upright text", kelvo::test::kBlackFill, kNoStyle, kTextFrameText | kTextBelowTop, true},
      {"a pen", kelvo::test::kBlackFill, pen, kTextFrameText | kTextBelowTop, false},
      {"a gradient fill", gradient, kNoStyle, kTextFrameText | kTextBelowTop, false},
      {"outlines asked for", kelvo::test::kBlackFill, kNoStyle, kTextFrameText | kTextBelowTop | kTextOutlinesOnly, false},
      {"slanted glyphs", kelvo::test::kBlackFill, kNoStyle, kTextFrameText | kTextBelowTop | 0x200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new sink for each case starts its runs and paths from nothing. It is declared before the
    // context that writes to it and outlives it.
    TextSink sink;
    IOrvDrawContext* context = Context(nullptr, &sink);
    const uint32_t font = Font("DejaVu Sans", 12, c.fill, c.pen);
    COrvTextEngine* engine = Laid(context, Frame(200000, 50000, c.flags), font, {L"Ab c"});
    ASSERT_EQ(engine->Draw(), S_OK);
    if (c.native) {
      // This must stop the test on failure, since the lines below index the first run.
      ASSERT_EQ(sink.runs.size(), 1u);
      EXPECT_EQ(sink.runs[0].text, L"Ab c");
      EXPECT_EQ(sink.paths, 0);
      // Device positions, the negated pixel height of the 12-point em and the fill's colour.
      const TextLine& line = engine->Lines()[0];
      // Adding 0.5 before the cast rounds to the nearest pixel, as the cast alone would cut off
      // the fraction.
      EXPECT_EQ(sink.runs[0].positions[1].x, static_cast<LONG>(line.positions[1].x * kPixelsPerUnit + 0.5));
      // A negative lfHeight gives the em height instead of the cell height. Here 12 * 25400 / 72
      // is 4233 in integer arithmetic, which scales to 42.33 pixels, so -42 is expected.
      EXPECT_EQ(sink.runs[0].font.lfHeight, -static_cast<LONG>(12 * 25400 / 72 * kPixelsPerUnit + 0.5));
      EXPECT_EQ(sink.runs[0].colour, 0);
    } else {
      EXPECT_TRUE(sink.runs.empty());
      // Only the presence of paths is checked, as their number depends on how the outlines are
      // split up.
      EXPECT_GT(sink.paths, 0);
    }
    engine->Release();
    context->Release();
  }
}

TEST_F(TextDrawing, HitsEveryCaretPlaceAtItsCharacter) {
  DibCanvas canvas(400, 200);
  IOrvDrawContext* context = Context(canvas.dc());
  const uint32_t font = Font("DejaVu Sans", 12);
  COrvTextEngine* engine = Laid(context, Frame(30000, 40000), font, {L"Hit me there\r", L"and AV here"}, 3);
  TextFonts fonts;
  COrvSmartPtr<IOrvFontStyle> face = fonts.Get(Styles(), font);
  COrvSmartPtr<IOrvCharCache> cache;
  cache.Attach(static_cast<IOrvCharCache*>(KvdGetStockClassObject(CLSID_CharCache, IID_IOrvCharCache, 1)));
  int places = 0;
  for (size_t l = 0; l < engine->Lines().size(); ++l) {
    const TextLine& line = engine->Lines()[l];
    ASSERT_TRUE(line.Fits());
    CharIt c = line.first;
    std::vector<TextChar*> chars;
    // The addresses of the engine's own characters are kept, not copies, because hit.character is
    // compared with them by pointer below.
    for (uint32_t i = 0; i < line.count; ++i, ++c) chars.push_back(&*c);
    for (int j = 0; j < static_cast<int>(line.count); ++j) {
      // A visible character is hit in the left quarter of its box; a blank or mark that ends the
      // line (which never hits) through the right quarter of the character before it.
      const bool own = chars[j]->code > 32 || j + 1 < static_cast<int>(line.count);
      // j is the caret place expected and k the character whose box is aimed at. In a line of 13
      // characters that ends in a mark, place 12 is reached through character 11.
      const int k = own ? j : j - 1;
      ABC abc{};
      RECT box{};
      face->GetCharMetrics(wchar_t(chars[k]->code), &abc, &box, cache.get());
      // An empty box would make the quarter zero and put the point on an edge, where the hit no
      // longer tells left from right. This holds for blanks inside a line too.
      ASSERT_LT(box.left, box.right);
      // For a box from 0 to 400 the quarter is 100: the point lies at 100 for the character's own
      // place and at 300 for the place after it, clear of the middle where the answer changes.
      const int32_t quarter = (box.right - box.left) / 4;
      TextHit hit;
      // The box is relative to the character's position, so both are added to get a point in
      // document units; no pixel scale enters the hit test.
      hit.point = {line.positions[k].x + (own ? box.left + quarter : box.right - quarter),
                   line.positions[k].y + (box.top + box.bottom) / 2};
      ASSERT_EQ(engine->RunPass(kPassHit, &hit), S_OK);
      ASSERT_EQ(hit.found, 1) << "line " << l << " place " << j;
      EXPECT_EQ(hit.line, static_cast<int>(l));
      EXPECT_EQ(hit.index, j) << "line " << l;
      EXPECT_EQ(hit.character, chars[j]);
      ++places;
    }
  }
  // The two paragraphs hold 24 characters as written. Without this bound the loops would also pass
  // on a layout with no lines.
  EXPECT_GT(places, 20);
  // The right half of a line's last character keeps the caret before it.
  const TextLine& last = engine->Lines().back();
  const TextChar& end = *last.last;
  ABC abc{};
  RECT box{};
  face->GetCharMetrics(wchar_t(end.code), &abc, &box, cache.get());
  TextHit right;
  // Ten units are a tenth of a pixel, so the point lies just inside the right edge of the box.
  right.point = {last.positions.back().x + box.right - 10, last.positions.back().y + (box.top + box.bottom) / 2};
  ASSERT_EQ(engine->RunPass(kPassHit, &right), S_OK);
  // The place is count - 1 and not count: a hit on a line does not return a place behind its last
  // character.
  EXPECT_EQ(right.index, static_cast<int>(last.count) - 1);
  TextHit miss;
  miss.point = {-5000, -5000};
  // A miss is not an error: the pass still returns S_OK, and only found tells the two apart.
  EXPECT_EQ(engine->RunPass(kPassHit, &miss), S_OK);
  EXPECT_EQ(miss.found, 0);
  engine->Release();
  context->Release();
}

TEST_F(TextDrawing, InvertsCaretAndSelectionOnceAndRestoresThemTwice) {
  constexpr int kWidth = 320, kHeight = 120;
  DibCanvas canvas(kWidth, kHeight);
  // White text under the marks, so that an inversion is seen against more than black.
  IOrvDrawContext* context = Context(canvas.dc());
  const uint32_t font = Font("DejaVu Sans", 24, kelvo::test::kWhiteFill);
  COrvTextEngine* engine = Laid(context, Frame(30000, 10000), font, {L"Invert me"});
  ASSERT_EQ(engine->Draw(), S_OK);
  // The reference is taken after the text is drawn and before any mark, and serves both cases. The
  // selection case therefore depends on the caret case having restored the canvas.
  const std::vector<uint32_t> before = Pixels(canvas, kWidth, kHeight);
  const TextLine& line = engine->Lines()[0];
  TextCaretState& state = engine->CaretState();
  // The state is the engine's own, taken by reference, so this assignment moves the caret that
  // DrawCaret uses. The selection then runs from place 1 to this place 3.
  state.caret = {0, 3, &*COrvTextEngine::CharAt(line, 3), 0};
  TextPos anchor{0, 1, &*COrvTextEngine::CharAt(line, 1), 0};
  struct Case {
    const char* what;
    std::function<HRESULT()> draw;
    int min_changed;
  };
  const Case cases[] = {
      {"caret", [&] { return engine->DrawCaret(); }, 10},
      {"selection", [&] { return engine->DrawSelection(anchor, state.caret); }, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.draw(), S_OK);
    const std::vector<uint32_t> once = Pixels(canvas, kWidth, kHeight);
    int changed = 0;
    // The bounds start crossed over, so the first changed pixel sets both, and a mark that changes
    // nothing fails the position checks too.
    int min_x = kWidth, max_x = 0;
    for (int i = 0; i < kWidth * kHeight; ++i) {
      if (once[i] == before[i]) continue;
      ++changed;
      // The mask drops the top byte, which ~ would set although it holds no colour: 0x000000 must
      // become 0xFFFFFF, and 0x404040 must become 0xBFBFBF.
      EXPECT_EQ(once[i], ~before[i] & 0xFFFFFF) << "pixel " << i % kWidth << "," << i / kWidth;
      min_x = std::min(min_x, i % kWidth);
      max_x = std::max(max_x, i % kWidth);
    }
    EXPECT_GE(changed, c.min_changed);
    // The caret stands at the left edge of character 3; the band runs from character 1 up to it.
    const int caret_x = static_cast<int>(line.positions[3].x * kPixelsPerUnit + 0.5);
    const int band_x = static_cast<int>(line.positions[1].x * kPixelsPerUnit + 0.5);
    // Both marks end at the caret, so the right bound is the same for both cases; two pixels are
    // allowed for rounding and the width of the mark.
    EXPECT_NEAR(max_x, caret_x, 2);
    EXPECT_NEAR(min_x, std::string(c.what) == "caret" ? caret_x : band_x, 2);
    ASSERT_EQ(c.draw(), S_OK);
    EXPECT_EQ(Pixels(canvas, kWidth, kHeight), before);
  }
  engine->Release();
  context->Release();
}

TEST_F(TextDrawing, PaintsWhiteBoxesUnderTheGlyphs) {
  constexpr int kWidth = 320, kHeight = 100;
  DibCanvas canvas(kWidth, kHeight);
  IOrvDrawContext* context = Context(canvas.dc());
  const uint32_t font = Font("DejaVu Sans", 24);
  COrvTextEngine* engine =
      Laid(context, Frame(30000, 10000, kTextFrameText | kTextBelowTop | kTextWhiteBoxes | kTextOutlinesOnly), font,
           {L"Mo"});
  ASSERT_EQ(engine->Draw(), S_OK);
  // The glyphs are black on white cells over the black canvas: white shows around them.
  int white = 0, black_inside = 0;
  const TextLine& line = engine->Lines()[0];
  // The strip searched is the 20 pixel rows just above the baseline, from the origin of the first
  // character to that of the second.
  const int y = static_cast<int>(line.positions[0].y * kPixelsPerUnit);
  const int x0 = static_cast<int>(line.positions[0].x * kPixelsPerUnit);
  const int x1 = static_cast<int>(line.positions[1].x * kPixelsPerUnit);
  for (int x = x0; x < x1; ++x) {
    for (int dy = -20; dy < 0; ++dy) {
      const COLORREF p = canvas.At(x, y + dy);
      // Only pure white and pure black count; blended pixels on glyph edges go into neither sum.
      white += p == 0xFFFFFF;
      black_inside += p == 0;
    }
  }
  EXPECT_GT(white, 50);
  EXPECT_GT(black_inside, 50);
  engine->Release();
  context->Release();
}

TEST_F(TextDrawing, DrawsStringsAndRichTextsThroughAnEngine) {
  const uint32_t font = Font("DejaVu Sans", 12);
  const uint32_t paragraph = Paragraph(0, 1.0f, font);
  uint32_t text = 0;
  ASSERT_EQ(styleCreateText(&text, Styles(), L"first\rsecond", paragraph), S_OK);
  const tagTEXTPLACEMENT frame = Frame(200000, 50000);
  TextSink sink;
  IOrvDrawContext* context = Context(nullptr, &sink);
  BSTR one = SysAllocString(L"one run");
  ASSERT_EQ(context->DrawTextString(&frame, font, paragraph, one), S_OK);
  SysFreeString(one);
  ASSERT_EQ(context->DrawTextContent(&frame, text), S_OK);
  std::vector<std::wstring> runs;
  for (const TextSink::Run& r : sink.runs) runs.push_back(r.text);
  // The sink collects over both calls, in call order. The string comes out as it was passed, while
  // the last paragraph of the text style gains a closing mark that its source lacks.
  EXPECT_EQ(runs, (std::vector<std::wstring>{L"one run", L"first\r", L"second\r"}));
  // The second line of the content lies below the first.
  ASSERT_EQ(sink.runs.size(), 3u);
  EXPECT_GT(sink.runs[2].positions[0].y, sink.runs[1].positions[0].y);
  context->Release();
}

TEST_F(TextDrawing, MakesAFontAgainOnlyWhenTheAngleMoves) {
  DibCanvas canvas(100, 100);
  HDC dc = canvas.dc();
  LOGFONTA font{};
  font.lfHeight = -20;
  std::strcpy(font.lfFaceName, "DejaVu Sans");
  const POINT at[3] = {{10, 50}, {30, 50}, {50, 50}};
  struct Case {
    float angles[3];
    int fonts;
  };
  // Radians are compared with a small tolerance: in the second case 0.0005 still uses the font
  // made for 0, while 0.002 needs a new one, giving 2. Equal angles share one font even when they
  // are not zero.
  const Case cases[] = {{{0.3f, 0.3f, 0.3f}, 1}, {{0, 0.0005f, 0.002f}, 2}, {{0, 0.5f, 1.0f}, 3}};
  for (const Case& c : cases) {
    int made = 0;
    EXPECT_EQ(GdiGlyphOutput(dc, at, c.angles, L"abc", 3, font, 0xFFFFFF, &made), S_OK);
    EXPECT_EQ(made, c.fonts);
  }
  // A font of zero height has nothing to draw, which is reported as S_FALSE and not as a failure.
  font.lfHeight = 0;
  EXPECT_EQ(GdiGlyphOutput(dc, at, nullptr, L"abc", 3, font, 0xFFFFFF, nullptr), S_FALSE);
}

TEST_F(TextDrawing, DrawsGlyphRunsAsCairoDoes) {
  constexpr int kWidth = 400, kHeight = 100;
  DibCanvas canvas(kWidth, kHeight);
  IOrvDrawContext* context = Context(canvas.dc());
  const uint32_t font = Font("DejaVu Sans", 36);
  // A blank and a character the face has no glyph for draw nothing.
  const std::wstring text = L"Rg ax\x0378Wq";
  std::vector<POINT> positions;
  // The origins lie 40 pixels apart from x = 20, on a baseline at y = 70. The em is 127 pixels, so
  // neighbouring glyphs may overlap, in both renderings alike.
  for (size_t i = 0; i < text.size(); ++i) positions.push_back({static_cast<LONG>(2000 + 4000 * i), 7000});
  const tagCOLORDATALITE white{0, 0xFFFFFF, 0};
  ASSERT_EQ(context->DrawGlyphs(positions.data(), nullptr, text.c_str(), static_cast<uint32_t>(text.size()), font, 1.0f,
                                &white),
            S_OK);
  // cairo with FreeType on the same file, the em at the same pixel size.
  FT_Library library = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&library), 0);
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library, FontFile("DejaVu Sans").c_str(), 0, &face), 0);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_font_face_t* cairo_face = cairo_ft_font_face_create_for_ft_face(face, 0);
  cairo_set_font_face(cr, cairo_face);
  // 36 points are 12700 units, or 127 pixels. The size is rounded because a device font has a
  // whole pixel height.
  cairo_set_font_size(cr, std::round(36 * 25400 / 72 * kPixelsPerUnit));
  cairo_set_source_rgb(cr, 1, 1, 1);
  std::vector<cairo_glyph_t> glyphs;
  for (size_t i = 0; i < text.size(); ++i) {
    const FT_UInt index = FT_Get_Char_Index(face, text[i]);
    // cairo would draw the face's substitute box for glyph index 0, so such characters are left
    // out here. Positions are still taken by i, which keeps the gaps where the blank and the
    // missing glyph stand.
    if (text[i] <= 32 || index == 0) continue;
    glyphs.push_back({index, positions[i].x * kPixelsPerUnit, positions[i].y * kPixelsPerUnit});
  }
  cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
  // cairo may hold back drawing, so the surface must be flushed before its memory is read
  // directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  int ours = 0, theirs = 0, differ = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // White on black makes the colour channels equal, so one byte is enough as coverage; 128
      // counts a pixel as set from about half coverage.
      const bool a = (canvas.At(x, y) & 0xFF) >= 128;
      const bool b = data[y * stride + 4 * x + 1] >= 128;
      ours += a;
      theirs += b;
      differ += a != b;
    }
  }
  // This makes sure the reference itself drew something, so that the tolerances below are not
  // fractions of almost nothing.
  EXPECT_GT(theirs, 500);
  EXPECT_NEAR(ours, theirs, theirs / 10);
  // Equal totals could still hide glyphs in the wrong place, so pixels set on one side only are
  // limited as well: with 10000 set by cairo, fewer than 2000 may differ.
  EXPECT_LT(differ, theirs / 5);
  // cairo's font face uses the FT_Face without owning it, so cairo's objects are destroyed first,
  // then the face, then the library.
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  cairo_font_face_destroy(cairo_face);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  context->Release();
}

}  // namespace
