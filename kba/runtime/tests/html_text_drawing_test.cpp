// SPDX-License-Identifier: GPL-3.0-or-later
// HTML text drawn into a real memory DC with a real font: where ink lands, in which
// colour, how tall the lines are, and what the DC looks like afterwards. Positions are
// checked against the widths that the same DC measures, with a small tolerance for glyphs
// that reach a pixel beyond their advance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kba/html_text.h"
#include "tests/support/text_canvas.h"

namespace {

// Slack in pixels. It widens horizontal bounds only; tops, bottoms and heights are compared
// without it.
constexpr int kTolerance = 2;
using kelvo::test::Canvas;
using kelvo::test::kRed;
using kelvo::test::kWhite;

}  // namespace

TEST(HtmlTextDrawing, DrawsStyledRunsOnOneLineAndRestoresDc) {
  Canvas canvas(400, 60);
  ASSERT_NE(canvas.font(), nullptr);
  int height = 0;
  // A limit of -1 sets no maximum width, so the text stays on one line and the height is a single
  // line spacing.
  ASSERT_EQ(Kba::HtmlTextOut(canvas.dc(), 10, 10, L"plain <b>bold</b> plain", -1, &height, nullptr), 1);
  EXPECT_EQ(height, canvas.LineSpacing());

  const RECT ink = canvas.Ink();
  // The same words without the tags, measured in the regular font, give the lower bound for the
  // right edge.
  const int regular = canvas.Width(L"plain bold plain");
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.left, 10 + kTolerance);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 10 + height);
  // The bold word makes the line wider than the same text in the regular font.
  EXPECT_GT(ink.right, 10 + regular - kTolerance);

  // The bold run needs another font, so the caller's own font object must be selected again
  // afterwards, with text colour and alignment as before.
  EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), canvas.font());
  EXPECT_EQ(GetTextColor(canvas.dc()), RGB(0, 0, 0));
  EXPECT_EQ(GetTextAlign(canvas.dc()), TA_LEFT | TA_TOP);
}

TEST(HtmlTextDrawing, HighlightedTextIsPureRed) {
  Canvas canvas(300, 40);
  // Both output pointers may be null when the caller needs neither height nor hit testing.
  ASSERT_EQ(Kba::HtmlTextOut(canvas.dc(), 5, 5, L"<h>red</h> black", -1, nullptr, nullptr), 1);
  const RECT red = canvas.RedInk();
  EXPECT_GE(red.left, 5);
  EXPECT_LE(red.right, 5 + canvas.Width(L"red") + kTolerance);
  // Only fully black pixels count, which keeps the red word and blended glyph edges out of the
  // box.
  const RECT black = canvas.InkBox([](uint32_t pixel) { return pixel == 0; });
  EXPECT_GE(black.left, 5 + canvas.Width(L"red ") - kTolerance);
  EXPECT_EQ(GetTextColor(canvas.dc()), RGB(0, 0, 0));
}

TEST(HtmlTextDrawing, LineBreaksStackLines) {
  // The third text starts with its break: the empty first line still takes a full line spacing.
  for (const wchar_t* text : {L"one<br />two", L"one\ntwo", L"\ntwo"}) {
    Canvas canvas(200, 80);
    int height = 0;
    ASSERT_EQ(Kba::HtmlTextOut(canvas.dc(), 0, 0, text, -1, &height, nullptr), 1) << text;
    EXPECT_EQ(height, 2 * canvas.LineSpacing()) << text;
    const RECT second = canvas.Ink();
    // Only the bottom edge is checked, because in the first two texts the ink box spans both
    // lines.
    EXPECT_GE(second.bottom, canvas.LineSpacing()) << text;
    EXPECT_LE(second.bottom, height) << text;
  }
}

TEST(HtmlTextDrawing, OverlongLineEndsWithinLimit) {
  Canvas canvas(400, 80);
  const int limit = 80;
  int height = 0;
  ASSERT_EQ(Kba::HtmlTextOut(canvas.dc(), 10, 0, L"a line far too long for its limit\nnext", limit, &height, nullptr),
            1);
  // Two lines in all: the overlong text is not wrapped onto further lines, and "next" takes the
  // second.
  EXPECT_EQ(height, 2 * canvas.LineSpacing());
  const RECT ink = canvas.Ink();
  // The limit counts from x, so ink may reach 10 + 80 = 90; passing 50 shows that the line was
  // shortened rather than dropped.
  EXPECT_LE(ink.right, 10 + limit + kTolerance);
  EXPECT_GT(ink.right, 10 + limit / 2);
}

TEST(HtmlTextDrawing, RightAndCentreAlignmentPlaceLinesAroundX) {
  for (const UINT align : {TA_RIGHT, TA_CENTER}) {
    Canvas canvas(400, 40);
    SetTextAlign(canvas.dc(), align);
    ASSERT_EQ(Kba::HtmlTextOut(canvas.dc(), 200, 5, L"aligned <h>text</h>", -1, nullptr, nullptr), 1);
    EXPECT_EQ(GetTextAlign(canvas.dc()), align);
    const int width = canvas.Width(L"aligned text");
    // Alignment applies to the whole line, not to each run. A width of 60 would start at 140 when
    // right-aligned and at 170 when centred.
    const int start = align == TA_RIGHT ? 200 - width : 200 - width / 2;
    const RECT ink = canvas.Ink();
    EXPECT_GE(ink.left, start) << align;
    EXPECT_LE(ink.left, start + kTolerance) << align;
    EXPECT_LE(ink.right, start + width + kTolerance) << align;
    EXPECT_GE(canvas.RedInk().left, start + canvas.Width(L"aligned ") - kTolerance) << align;
  }
}

TEST(HtmlTextDrawing, HitTestFindsDrawnLink) {
  Canvas canvas(300, 40);
  void* hit_test = nullptr;
  ASSERT_EQ(Kba::HtmlTextOut(canvas.dc(), 10, 10, L"go <a href=\"http://example.org/\">there</a> now", -1, nullptr,
                             &hit_test),
            1);
  ASSERT_NE(hit_test, nullptr);
  const int link_left = 10 + canvas.Width(L"go ");
  // Lookups use the DC's coordinates. The line starts at y = 10, so 12 is inside it and 9 just
  // above; two pixels left of the link is the space before it.
  EXPECT_STREQ(Kba::HtmlHitTestUrl(hit_test, POINT{link_left + 2, 12}), L"http://example.org/");
  EXPECT_EQ(Kba::HtmlHitTestUrl(hit_test, POINT{link_left - 2, 12}), nullptr);
  EXPECT_EQ(Kba::HtmlHitTestUrl(hit_test, POINT{link_left + 2, 9}), nullptr);
  // The caller owns the handle and frees it after the last lookup.
  Kba::HtmlFreeHitTestHandle(hit_test);
}

TEST(HtmlTextDrawing, EmptyTextDrawsNothingAndSucceeds) {
  Canvas canvas(50, 20);
  int height = 5;
  // Both outputs start with values that are neither zero nor null, so the checks below prove that
  // the call resets them.
  void* hit_test = &height;
  EXPECT_EQ(Kba::HtmlTextOut(canvas.dc(), 0, 0, L"", -1, &height, &hit_test), 1);
  EXPECT_EQ(height, 0);
  EXPECT_EQ(hit_test, nullptr);
  EXPECT_EQ(canvas.Ink().right, 0);
  // Null text and a limit below -1 are refused with 0, whereas empty text succeeds with 1.
  EXPECT_EQ(Kba::HtmlTextOut(canvas.dc(), 0, 0, nullptr, -1, nullptr, nullptr), 0);
  EXPECT_EQ(Kba::HtmlTextOut(canvas.dc(), 0, 0, L"x", -2, nullptr, nullptr), 0);
}

TEST(HtmlTextDrawing, ThreadsWithTheirOwnDcsDrawTheSame) {
  const wchar_t* text = L"<alb>some <b>bold</b>, <i>italic</i> and <h>red</h> words <a href=\"ab\">linked</a></alb>";
  auto draw = [text](Canvas& canvas) { Kba::HtmlTextOut(canvas.dc(), 2, 2, text, 120, nullptr, nullptr); };
  Canvas reference(160, 120);
  draw(reference);
  std::vector<std::unique_ptr<Canvas>> canvases;
  // All canvases exist before the first thread starts, since each thread keeps a reference to its
  // vector element and growth would invalidate it.
  for (int i = 0; i < 4; ++i) canvases.push_back(std::make_unique<Canvas>(160, 120));
  std::vector<std::thread> threads;
  for (auto& canvas : canvases) threads.emplace_back([&draw, &canvas] { draw(*canvas); });
  for (auto& thread : threads) thread.join();
  // Pixels must match exactly, without tolerance: state shared between concurrent calls could show
  // up as a difference from the single-threaded drawing.
  for (const auto& canvas : canvases) EXPECT_EQ(canvas->Pixels(), reference.Pixels());
}
