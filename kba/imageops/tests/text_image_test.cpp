// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/text_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <array>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_transparency.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

// Draws short texts with KimCreateTextImage and its relatives and checks the result by pixels,
// picture heights and glyph spacing. Font and Text build the common arguments, so a test names
// just what it varies: anti-aliasing, underline, strike-out or line breaks. The spacing test takes
// its expected numbers from hb-shape, and the height test works them out from the device context's
// own text metrics.
LOGFONTW Font(LONG height, BYTE underline = 0, BYTE strike_out = 0) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = 400;
  font.lfUnderline = underline;
  font.lfStrikeOut = strike_out;
  std::wcscpy(font.lfFaceName, L"Arial");
  return font;
}

HIMAGE Text(const wchar_t* text, int anti_alias, LOGFONTW font = Font(-40), int kerning = 0) {
  return KimCreateTextImage(text, &font, 0, 0, kerning, anti_alias, 0x0000FF, 0, 0, 1.0f, nullptr, nullptr);
}

TEST(KimCreateTextImage, InkPaletteAndCoverage) {
  for (const int anti_alias : {0, 1}) {
    const KimImageRef image(Text(L"Agx", anti_alias));
    ASSERT_TRUE(image);
    EXPECT_EQ(KIMbpp(image.Get()), 8);
    // The colour table starts right behind the info header, so adding one to the header pointer
    // reaches entry 0.
    const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(KIMGetBitmapInfoHeader(image.Get()) + 1);
    EXPECT_EQ(table[0].rgbRed, 255);
    EXPECT_EQ(table[0].rgbBlue, 255);
    EXPECT_EQ(table[1].rgbRed, 255);  // the colour 0x0000FF is red
    EXPECT_EQ(table[1].rgbBlue, 0);
    const HIMAGE coverage = KIMGetImageTransparentImageEx(image.Get());
    ASSERT_TRUE(coverage);
    int ink = 0, partial = 0;
    for (int y = 0; y < KIMHeight(image.Get()); ++y) {
      for (int x = 0; x < KIMWidth(image.Get()); ++x) {
        const int v = Row(image.Get(), y)[x], c = Row(coverage, y)[x];
        // Index 1 and nonzero coverage must mark the same pixels, whether or not the edges are
        // smoothed.
        ASSERT_EQ(v == 1, c > 0) << x << "," << y;
        ink += v;
        if (c > 0 && c < 255) {
          ++partial;
          EXPECT_NE(anti_alias, 0) << "a one-bit text has no partial ink";
          // Partial coverage comes in steps of 4, as a 65-level glyph bitmap scaled up gives:
          // level 32 becomes 128. Full ink at 255 is no multiple of 4, which is why the range test
          // above leaves it out.
          EXPECT_EQ(c % 4, 0) << c;
        }
      }
    }
    EXPECT_GT(ink, 200);
    if (anti_alias) {
      EXPECT_GT(partial, 20);
    }
  }
  EXPECT_EQ(Text(nullptr, 1), 0u);
  EXPECT_EQ(KimCreateTextImage(L"x", nullptr, 0, 0, 0, 1, 0, 0, 0, 1.0f, nullptr, nullptr), 0u);
  // A progress routine that answers negative stops the drawing: no picture.
  LOGFONTW font = Font(-20);
  // The routine lets a call with done at 0 pass and answers -1 from 1 on, so the stop comes after
  // drawing has begun.
  EXPECT_EQ(KimCreateTextImage(L"abc", &font, 0, 0, 0, 1, 0, 0, 0, 1.0f,
                               [](int done, int, void*) { return done >= 1 ? -1 : 0; }, nullptr),
            0u);
}

TEST(KimCreateTextImage, LinesAndUnderline) {
  const KimImageRef one(Text(L"Ag", 1)), two(Text(L"Ag\r\nAg", 1)), trailing(Text(L"Ag\r\n", 1)),
      three(Text(L"Ag\r\n\r\nAg", 1));
  // Subtracting the one-line height cancels whatever margin both pictures share and leaves the
  // distance from line to line.
  const int step = KIMHeight(two.Get()) - KIMHeight(one.Get());
  EXPECT_GT(step, 30);
  // A line break at the end opens no further line, while the empty line in the middle of `three`
  // takes a full step of its own.
  EXPECT_EQ(KIMHeight(trailing.Get()), KIMHeight(one.Get()));
  EXPECT_EQ(KIMHeight(three.Get()), KIMHeight(one.Get()) + 2 * step);
  // Underlined text has ink rows under the baseline across the line, struck-out text across the
  // middle of the letters: "mmm" has no full row of its own.
  struct RuleCase {
    BYTE underline, strike_out;
    int full_rows;
  };
  for (const RuleCase& c : {RuleCase{0, 0, 0}, {1, 0, 2}, {0, 1, 2}, {1, 1, 4}}) {
    // Drawn without anti-aliasing and read as palette indices, so the sum over a row is its count
    // of ink pixels.
    const KimImageRef lined(Text(L"mmm", 0, Font(-40, c.underline, c.strike_out)));
    const int baseline = KIMHeight(lined.Get()) - 12;  // the descent and the margin lie below it
    int full_rows = 0, above_baseline = 0;
    for (int y = 0; y < KIMHeight(lined.Get()); ++y) {
      int ink = 0;
      for (int x = 0; x < KIMWidth(lined.Get()); ++x) ink += Row(lined.Get(), y)[x];
      // A row counts as a rule when more than three quarters of it is ink. At a width of 100 that
      // takes 76 pixels, which leaves room for blank margins at both ends.
      if (ink <= KIMWidth(lined.Get()) * 3 / 4) continue;
      ++full_rows;
      if (y < baseline) ++above_baseline;
    }
    EXPECT_EQ(full_rows, c.full_rows) << int{c.underline} << int{c.strike_out};  // (ascent + descent) / 20 each
    EXPECT_EQ(above_baseline, c.strike_out ? 2 : 0) << int{c.underline} << int{c.strike_out};
  }
}

// The layout's pen positions follow the advances and bearings of HarfBuzz's shaper, with and
// without kerning.
TEST(KimRenderTextGlyphs, AdvancesAgreeWithHbShape) {
  // Asks fontconfig which file stands for Arial, so that hb-shape measures a real font file under
  // the same name.
  const auto font_file = kelvo::test::RunProgram("/usr/bin/env", {"fc-match", "-f", "%{file}", "Arial"}).out;
  // A negative height asks for an em of 40 pixels, which matches the --font-size=40 given to
  // hb-shape below.
  const LOGFONTW font = Font(-40);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HFONT handle = CreateFontIndirectW(&font);
  const HGDIOBJ old = SelectObject(dc, handle);
  for (const std::wstring text : {L"Wave", L"AVATAR To", L"Kerning pairs"}) {
    for (const int kerning : {0, 1}) {
      const uint64_t size = KimRenderTextGlyphs(dc, 0, 0, 0, text.c_str(), 0, 0, GGO_GRAY8_BITMAP, kerning, 0, 0,
                                                1.0f, nullptr, nullptr);
      const int pen_span = static_cast<int>(size & 0xFFFFFFFF) - 8;  // largest pen less the first column
      const auto shaped = kelvo::test::RunProgram(
          "/usr/bin/env", {"hb-shape", "--font-size=40", "--output-format=json", "--show-extents",
                           kerning ? "--features=kern" : "--features=-kern", font_file,
                           std::string(text.begin(), text.end())});
      ASSERT_EQ(shaped.exit_code, 0) << shaped.err;
      // Each glyph's advance (ax), left bearing (xb) and ink width (w) from the JSON.
      std::vector<std::array<int, 3>> glyphs;
      // Returns the integer after the first `name` at or behind `from`, with its position, or 0
      // and npos when the name is absent.
      const auto field = [&](const char* name, size_t from) {
        const size_t at = shaped.out.find(name, from);
        return at == std::string::npos ? std::pair{0, at} : std::pair{std::stoi(shaped.out.substr(at + std::strlen(name))), at};
      };
      // Each "ax" marks one glyph. Its "xb" and "w" are searched from there on, so they must
      // follow "ax" within the same glyph's object.
      for (size_t at = shaped.out.find("\"ax\":"); at != std::string::npos; at = shaped.out.find("\"ax\":", at + 1)) {
        glyphs.push_back({field("\"ax\":", at).first, field("\"xb\":", at).first, field("\"w\":", at).first});
      }
      ASSERT_EQ(glyphs.size(), text.size()) << shaped.out;
      // Measures from the left ink edge of the first glyph to the right ink edge of the last. With
      // {38, 1, 36} and {22, 2, 20} that is -1 + 38 + 2 + 20 = 59; the last advance does not
      // count.
      int span = -glyphs.front()[1];
      for (size_t i = 0; i + 1 < glyphs.size(); ++i) span += glyphs[i][0];
      span += glyphs.back()[1] + glyphs.back()[2];
      // Allows one pixel of rounding per character, so 4 pixels for "Wave".
      EXPECT_NEAR(pen_span, span, static_cast<double>(text.size())) << std::string(text.begin(), text.end())
                                                                     << " kerning " << kerning;
    }
  }
  // The old font goes back in first, because a font must not be deleted while it is selected into
  // a device context.
  SelectObject(dc, old);
  DeleteObject(handle);
  DeleteDC(dc);
}

TEST(KimGetTextHeight, FillsTheTargetHeight) {
  const LOGFONTW font = Font(-40);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HFONT handle = CreateFontIndirectW(&font);
  const HGDIOBJ old = SelectObject(dc, handle);
  TEXTMETRICW m{};
  ASSERT_TRUE(GetTextMetricsW(dc, &m));
  SelectObject(dc, old);
  DeleteObject(handle);
  DeleteDC(dc);
  // Equal reference and target heights keep the font's own height for the metrics.
  EXPECT_EQ(KimGetTextHeight(L"Ag", &font, 1.0f, 100, 100), 100 - (m.tmHeight / 10 + 2) / 2 - 4 - m.tmInternalLeading);
  // Two lines share the same room: 93 / 2 = 46.5 is rounded to 47, and the leading is taken off
  // after the division.
  EXPECT_EQ(KimGetTextHeight(L"Ag\r\nAg", &font, 1.0f, 100, 100),
            static_cast<int>((100 - (m.tmHeight / 10 + 2) / 2 - 4) / 2.0 + 0.5) - m.tmInternalLeading);
  EXPECT_EQ(KimGetTextHeight(L"Ag", &font, 1.0f, 0, 100), 0);
}

}  // namespace
