// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring text and ExtTextOutW/TextOutW on real memory DCs: extents against the inked
// pixels, backgrounds, alignment, clipping, caller advances, glyph indexes, colours and
// right-to-left text.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/gdi/tests/text_test_support.h"

namespace kelvo::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

// The columns of a canvas row band that hold ink, as runs [first, second).
std::vector<std::pair<LONG, LONG>> InkColumns(const TextCanvas& text) {
  std::vector<std::pair<LONG, LONG>> runs;
  for (LONG x = 0; x < text.width; ++x) {
    bool inked = false;
    for (LONG y = 0; y < text.height && !inked; ++y) inked = text.At(x, y) != kWhite;
    if (!inked) continue;
    if (!runs.empty() && runs.back().second == x) {
      runs.back().second = x + 1;
    } else {
      runs.emplace_back(x, x + 1);
    }
  }
  return runs;
}

TEST(TextExtent, IsTheSumOfTheCharacterAdvances) {
  const auto font = MakeFont(-15, L"Times New Roman");
  TextCanvas text = MakeTextCanvas(4, 4, font.get());
  for (const std::wstring s : {L"Hello, world", L"Crème brûlée à Noël", L"0123456789", L"AVAWAY Ta", L" "}) {
    std::vector<INT> widths(s.size());
    for (size_t i = 0; i < s.size(); ++i) ASSERT_TRUE(GetCharWidth32W(text.dc(), s[i], s[i], &widths[i]));
    const SIZE size = Extent(text.dc(), s);
    EXPECT_EQ(size.cx, std::accumulate(widths.begin(), widths.end(), 0));
    TEXTMETRICW metrics{};
    GetTextMetricsW(text.dc(), &metrics);
    EXPECT_EQ(size.cy, metrics.tmHeight);
  }
  INT range[3] = {};
  ASSERT_TRUE(GetCharWidth32W(text.dc(), L'a', L'c', range));
  EXPECT_EQ(range[0] + range[1] + range[2], Extent(text.dc(), L"abc").cx);
  EXPECT_EQ(Extent(text.dc(), L"").cx, 0);
}

TEST(TextExtent, ExtentsPerCharacterAndFittingCount) {
  const auto font = MakeFont(-13);
  TextCanvas text = MakeTextCanvas(4, 4, font.get());
  for (const std::wstring s : {L"Fitting text", L"日本語テキスト", L"שלום עולם", L"مرحبا بالعالم", L"mixed עברית text"}) {
    std::vector<INT> dx(s.size());
    INT fit = -1;
    SIZE size{};
    ASSERT_TRUE(GetTextExtentExPointW(text.dc(), s.c_str(), static_cast<int>(s.size()), 0x7FFFFFFF, &fit, dx.data(), &size));
    EXPECT_EQ(fit, static_cast<INT>(s.size()));
    EXPECT_EQ(dx.back(), size.cx);
    EXPECT_EQ(size.cx, Extent(text.dc(), s).cx);
    EXPECT_TRUE(std::is_sorted(dx.begin(), dx.end()));
    const size_t middle = s.size() / 2;
    ASSERT_TRUE(GetTextExtentExPointW(text.dc(), s.c_str(), static_cast<int>(s.size()), dx[middle], &fit, nullptr, &size));
    EXPECT_GE(fit, static_cast<INT>(middle + 1));
    EXPECT_LE(dx[static_cast<size_t>(fit) - 1], dx[middle]);
  }
}

TEST(TextExtent, RejectsBadArguments) {
  const auto font = MakeFont(-13);
  TextCanvas text = MakeTextCanvas(4, 4, font.get());
  SIZE size{};
  EXPECT_FALSE(GetTextExtentPoint32W(text.dc(), nullptr, 3, &size));
  EXPECT_FALSE(GetTextExtentPoint32W(text.dc(), L"abc", -1, &size));
  EXPECT_FALSE(GetTextExtentPoint32W(text.dc(), L"abc", 3, nullptr));
  EXPECT_FALSE(GetTextExtentPoint32W(nullptr, L"abc", 3, &size));
  INT width = 0;
  EXPECT_FALSE(GetCharWidth32W(text.dc(), L'b', L'a', &width));
}

TEST(TextOutput, InkStaysInsideTheMeasuredCell) {
  const struct {
    const wchar_t* face;
    LONG height;
    const wchar_t* text;
  } cases[] = {
      {L"Arial", -12, L"Hello, world"}, {L"Arial", -30, L"Crème brûlée ÅÉÎ"}, {L"Times New Roman", 20, L"Typography"},
      {L"Courier New", -16, L"mono {x}"}, {L"Verdana", -11, L"Ångström"}, {L"Arial", -18, L"שלום עולם"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    const auto font = MakeFont(c.height, c.face);
    TextCanvas text = MakeTextCanvas(400, 80, font.get());
    const size_t length = std::wcslen(c.text);
    const SIZE size = Extent(text.dc(), c.text);
    // Glyphs may reach past their advance by their overhangs (negative A and C widths).
    ABC first{};
    ABC last{};
    ASSERT_TRUE(GetCharABCWidthsW(text.dc(), c.text[0], c.text[0], &first));
    ASSERT_TRUE(GetCharABCWidthsW(text.dc(), c.text[length - 1], c.text[length - 1], &last));
    const RECT cell{20 + std::min(0, first.abcA), 10, 20 + size.cx - std::min(0, last.abcC), 10 + size.cy};
    ASSERT_TRUE(TextOutW(text.dc(), 20, 10, c.text, static_cast<int>(length)));
    const RECT ink = InkBox(text);
    EXPECT_GT(ink.right, ink.left);
    EXPECT_TRUE(Inside(ink, cell))
        << ink.left << "," << ink.top << "," << ink.right << "," << ink.bottom << " in " << size.cx << "x" << size.cy;
  }
}

TEST(TextOutput, OpaqueModeFillsTheCellAndTransparentModeLeavesIt) {
  const auto font = MakeFont(-16);
  for (const int mode : {OPAQUE, TRANSPARENT}) {
    TextCanvas text = MakeTextCanvas(200, 40, font.get());
    SetBkMode(text.dc(), mode);
    SetBkColor(text.dc(), RGB(255, 0, 0));
    const SIZE size = Extent(text.dc(), L"Opaque");
    ASSERT_TRUE(TextOutW(text.dc(), 10, 5, L"Opaque", 6));
    int red = 0;
    int white_inside = 0;
    for (LONG y = 0; y < text.height; ++y) {
      for (LONG x = 0; x < text.width; ++x) {
        const bool inside = x >= 10 && x < 10 + size.cx && y >= 5 && y < 5 + size.cy;
        if (text.At(x, y) == 0xFF0000) {
          ++red;
          EXPECT_TRUE(inside) << x << "," << y;
        }
        if (inside && text.At(x, y) == kWhite) ++white_inside;
      }
    }
    if (mode == OPAQUE) {
      EXPECT_EQ(white_inside, 0);
      EXPECT_GT(red, size.cx * size.cy / 2);
    } else {
      EXPECT_EQ(red, 0);
    }
  }
}

TEST(TextOutput, EtoOpaqueFillsTheRectangleAndEtoClippedCutsTheText) {
  const auto font = MakeFont(-20);
  TextCanvas text = MakeTextCanvas(200, 60, font.get());
  SetBkColor(text.dc(), RGB(0, 0, 255));
  const RECT rect{10, 10, 60, 40};
  ASSERT_TRUE(ExtTextOutW(text.dc(), 12, 12, ETO_OPAQUE | ETO_CLIPPED, &rect, L"Clipped text", 12, nullptr));
  const RECT ink = InkBox(text);
  EXPECT_EQ(ink.left, rect.left);
  EXPECT_EQ(ink.top, rect.top);
  EXPECT_EQ(ink.right, rect.right);
  EXPECT_EQ(ink.bottom, rect.bottom);
  EXPECT_EQ(text.At(10, 10), 0x0000FFu);
  EXPECT_EQ(text.At(59, 39), 0x0000FFu);
  // Only the rectangle: nothing without text, the whole text without ETO_CLIPPED.
  TextCanvas unclipped = MakeTextCanvas(200, 60, font.get());
  ASSERT_TRUE(ExtTextOutW(unclipped.dc(), 12, 12, 0, &rect, L"Clipped text", 12, nullptr));
  EXPECT_GT(InkBox(unclipped).right, rect.right);
  TextCanvas empty = MakeTextCanvas(200, 60, font.get());
  SetBkColor(empty.dc(), RGB(0, 0, 255));
  ASSERT_TRUE(ExtTextOutW(empty.dc(), 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr));
  const RECT filled = InkBox(empty);
  EXPECT_TRUE(filled.left == rect.left && filled.top == rect.top && filled.right == rect.right &&
              filled.bottom == rect.bottom);
}

TEST(TextOutput, AlignmentMovesTheReferencePoint) {
  const auto font = MakeFont(-16);
  TEXTMETRICW metrics{};
  const struct {
    UINT align;
    LONG left_shift;  // in units of the text width: 0, -1 or -1/2
    bool baseline;
  } cases[] = {{TA_LEFT | TA_TOP, 0, false}, {TA_RIGHT | TA_TOP, 2, false}, {TA_CENTER | TA_TOP, 1, false},
               {TA_LEFT | TA_BASELINE, 0, true}, {TA_LEFT | TA_BOTTOM, 0, true}};
  TextCanvas reference = MakeTextCanvas(300, 80, font.get());
  GetTextMetricsW(reference.dc(), &metrics);
  const SIZE size = Extent(reference.dc(), L"Aligned");
  TextOutW(reference.dc(), 100, 30, L"Aligned", 7);
  const RECT at_top_left = InkBox(reference);
  for (const auto& c : cases) {
    TextCanvas text = MakeTextCanvas(300, 80, font.get());
    EXPECT_EQ(SetTextAlign(text.dc(), c.align), 0u);
    TextOutW(text.dc(), 100, 30, L"Aligned", 7);
    const RECT ink = InkBox(text);
    EXPECT_EQ(ink.left, at_top_left.left - c.left_shift * size.cx / 2) << c.align;
    const LONG rise = (c.align & TA_BASELINE) == TA_BASELINE ? metrics.tmAscent
                      : (c.align & TA_BOTTOM)                ? metrics.tmHeight
                                                             : 0;
    EXPECT_EQ(ink.top, at_top_left.top - rise) << c.align;
  }
}

TEST(TextOutput, UpdateCpDrawsAtAndMovesTheCurrentPosition) {
  const auto font = MakeFont(-16);
  TextCanvas text = MakeTextCanvas(300, 40, font.get());
  SetTextAlign(text.dc(), TA_UPDATECP);
  MoveToEx(text.dc(), 50, 5, nullptr);
  const SIZE first = Extent(text.dc(), L"One");
  ASSERT_TRUE(TextOutW(text.dc(), 0, 0, L"One", 3));
  POINT position{};
  GetCurrentPositionEx(text.dc(), &position);
  EXPECT_EQ(position.x, 50 + first.cx);
  EXPECT_EQ(position.y, 5);
  EXPECT_GE(InkBox(text).left, 50);
}

TEST(TextOutput, GlyphsHonourTheClipRegionAndTheOrigins) {
  const auto font = MakeFont(-24);
  TextCanvas text = MakeTextCanvas(300, 60, font.get());
  SetViewportOrgEx(text.dc(), 40, 10, nullptr);
  const SIZE size = Extent(text.dc(), L"Origin");
  TextOutW(text.dc(), 0, 0, L"Origin", 6);
  EXPECT_TRUE(Inside(InkBox(text), RECT{40 - 1, 10, 40 + size.cx + 1, 10 + size.cy}));

  TextCanvas clipped = MakeTextCanvas(300, 60, font.get());
  IntersectClipRect(clipped.dc(), 15, 0, 35, 60);
  TextOutW(clipped.dc(), 5, 5, L"WWWWWW", 6);
  const RECT ink = InkBox(clipped);
  EXPECT_EQ(ink.left, 15);
  EXPECT_EQ(ink.right, 35);
}

TEST(TextOutput, CallerAdvancesPlaceEachCharacter) {
  const auto font = MakeFont(-16);
  TextCanvas text = MakeTextCanvas(300, 40, font.get());
  const INT dx[] = {40, 40, 40};
  ASSERT_TRUE(ExtTextOutW(text.dc(), 10, 5, 0, nullptr, L"lll", 3, dx));
  const auto runs = InkColumns(text);
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].first - runs[0].first, 40);
  EXPECT_EQ(runs[2].first - runs[1].first, 40);
  // With ETO_PDY the advances come in (x, y) pairs.
  TextCanvas pairs = MakeTextCanvas(300, 40, font.get());
  const INT dxy[] = {25, 0, 25, 0, 25, 0};
  ASSERT_TRUE(ExtTextOutW(pairs.dc(), 10, 5, ETO_PDY, nullptr, L"lll", 3, dxy));
  const auto pair_runs = InkColumns(pairs);
  ASSERT_EQ(pair_runs.size(), 3u);
  EXPECT_EQ(pair_runs[1].first - pair_runs[0].first, 25);
}

TEST(TextOutput, GlyphIndexesDrawAsTheirText) {
  const auto font = MakeFont(-18, L"Times New Roman");
  TextCanvas by_text = MakeTextCanvas(200, 40, font.get());
  TextCanvas by_glyph = MakeTextCanvas(200, 40, font.get());
  const std::wstring s = L"Glyphs";
  std::vector<WORD> glyphs(s.size());
  GetGlyphIndicesW(by_glyph.dc(), s.c_str(), 6, glyphs.data(), 0);
  const std::wstring indexes(glyphs.begin(), glyphs.end());
  TextOutW(by_text.dc(), 5, 5, s.c_str(), 6);
  ExtTextOutW(by_glyph.dc(), 5, 5, ETO_GLYPH_INDEX, nullptr, indexes.c_str(), 6, nullptr);
  EXPECT_TRUE(std::equal(by_text.canvas.Pixels32(), by_text.canvas.Pixels32() + 200 * 40, by_glyph.canvas.Pixels32()));
}

TEST(TextOutput, ColourAndQualityDecideThePixels) {
  const auto smooth = MakeFont(-20);
  TextCanvas text = MakeTextCanvas(200, 40, smooth.get());
  SetTextColor(text.dc(), RGB(200, 0, 0));
  TextOutW(text.dc(), 5, 5, L"Sample", 6);
  bool grey_edge = false;
  bool full_ink = false;
  for (LONG y = 0; y < 40; ++y) {
    for (LONG x = 0; x < 200; ++x) {
      const uint32_t pixel = text.At(x, y);
      full_ink |= pixel == 0xC80000;
      grey_edge |= pixel != 0xC80000 && pixel != kWhite;
    }
  }
  EXPECT_TRUE(full_ink);
  EXPECT_TRUE(grey_edge);

  LOGFONTW logical{};
  logical.lfHeight = -20;
  logical.lfQuality = NONANTIALIASED_QUALITY;
  const OwnedGdiObject<HFONT> sharp(CreateFontIndirectW(&logical));
  TextCanvas bilevel = MakeTextCanvas(200, 40, sharp.get());
  TextOutW(bilevel.dc(), 5, 5, L"Sample", 6);
  for (LONG y = 0; y < 40; ++y) {
    for (LONG x = 0; x < 200; ++x) ASSERT_TRUE(bilevel.At(x, y) == 0 || bilevel.At(x, y) == kWhite) << x << "," << y;
  }
}

// Glyphs on 32-bit pixels are blended where they lie; on 24-bit pixels through a row of
// colours. Both give the same colours, and the pixels the glyphs cover lose their alpha.
TEST(TextOutput, GlyphsBlendAlikeOnEveryPixelFormat) {
  const auto font = MakeFont(-15);
  constexpr LONG kWidth = 120;
  constexpr LONG kHeight = 24;
  DibCanvas wide = MakeCanvas32(kWidth, kHeight, 0xFF3080C0);
  DibCanvas packed = MakeCanvas(PackedDib(InfoHeader(kWidth, -kHeight, 24)));
  const LONG stride = (kWidth * 3 + 3) & ~3;
  auto* bytes = static_cast<uint8_t*>(packed.bits);
  for (LONG y = 0; y < kHeight; ++y) {
    for (LONG x = 0; x < kWidth; ++x) {
      uint8_t* pixel = bytes + y * stride + 3 * x;
      pixel[0] = 0xC0, pixel[1] = 0x80, pixel[2] = 0x30;
    }
  }
  for (HDC dc : {wide.dc.get(), packed.dc.get()}) {
    SelectObject(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(250, 240, 10));
    ASSERT_TRUE(TextOutW(dc, 4, 3, L"Blend wg", 8));
  }
  int inked = 0;
  for (LONG y = 0; y < kHeight; ++y) {
    for (LONG x = 0; x < kWidth; ++x) {
      const uint32_t pixel = wide.Pixels32()[y * kWidth + x];
      const uint8_t* other = bytes + y * stride + 3 * x;
      const uint32_t colour = uint32_t{other[2]} << 16 | uint32_t{other[1]} << 8 | other[0];
      ASSERT_EQ(pixel & 0xFFFFFF, colour) << x << "," << y;
      if (colour != 0x3080C0) {
        ++inked;
        EXPECT_EQ(pixel >> 24, 0u) << x << "," << y;
      }
    }
  }
  EXPECT_GT(inked, 50);
}

TEST(TextOutput, UnderlineSpansTheTextBelowTheBaseline) {
  const auto plain = MakeFont(-20, L"Arial");
  const auto underlined = MakeFont(-20, L"Arial", FW_NORMAL, 0, 1);
  TextCanvas a = MakeTextCanvas(200, 40, plain.get());
  TextCanvas b = MakeTextCanvas(200, 40, underlined.get());
  TextOutW(a.dc(), 5, 5, L"under", 5);
  TextOutW(b.dc(), 5, 5, L"under", 5);
  TEXTMETRICW metrics{};
  GetTextMetricsW(b.dc(), &metrics);
  const SIZE size = Extent(b.dc(), L"under");
  const RECT ink = InkBox(b);
  EXPECT_GT(ink.bottom, InkBox(a).bottom);
  EXPECT_GT(ink.bottom, 5 + metrics.tmAscent);
  EXPECT_LE(ink.bottom, 5 + metrics.tmHeight);
  EXPECT_EQ(ink.left, 5);
  EXPECT_EQ(ink.right, 5 + size.cx);
}

// Right-to-left text is laid out from the right: the second letter of a Hebrew word
// stands left of the first.
TEST(TextOutput, RightToLeftTextRunsFromTheRight) {
  const auto font = MakeFont(-24);
  TextCanvas bet = MakeTextCanvas(200, 40, font.get());
  TextCanvas word = MakeTextCanvas(200, 40, font.get());
  TextOutW(bet.dc(), 10, 5, L"\u05D1", 1);
  TextOutW(word.dc(), 10, 5, L"\u05D0\u05D1", 2);
  const LONG bet_width = Extent(bet.dc(), L"\u05D1").cx;
  ASSERT_GT(bet_width, 4);
  for (LONG y = 0; y < 40; ++y) {
    for (LONG x = 10; x < 10 + bet_width - 2; ++x) ASSERT_EQ(word.At(x, y), bet.At(x, y)) << x << "," << y;
  }
}

TEST(TextOutput, CharactersTheFaceLacksComeFromAFallbackFace) {
  const auto font = MakeFont(-20, L"Arial");
  TextCanvas text = MakeTextCanvas(200, 40, font.get());
  const wchar_t arabic[] = L"\u0645\u0631\u062D\u0628\u0627";
  WORD glyphs[5] = {};
  GetGlyphIndicesW(text.dc(), arabic, 5, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
  EXPECT_EQ(glyphs[0], 0xFFFF) << "the primary face has no Arabic";
  TextOutW(text.dc(), 10, 5, arabic, 5);
  // Joined Arabic letters make one connected stroke, not five separate boxes.
  EXPECT_LT(InkColumns(text).size(), 5u);
}

// Glyphs too large to keep are rendered only where they may be drawn, and come out the
// same there as when drawn whole.
TEST(TextOutput, LargeGlyphsDrawTheSameThroughAClip) {
  const auto font = MakeFont(-400, L"Times New Roman");
  TextCanvas whole = MakeTextCanvas(400, 480, font.get());
  TextCanvas part = MakeTextCanvas(400, 480, font.get());
  const RECT clip{100, 150, 260, 330};
  IntersectClipRect(part.dc(), clip.left, clip.top, clip.right, clip.bottom);
  TextOutW(whole.dc(), 20, 10, L"g", 1);
  TextOutW(part.dc(), 20, 10, L"g", 1);
  const SIZE size = Extent(whole.dc(), L"g");
  const RECT ink = InkBox(whole);
  EXPECT_TRUE(Inside(ink, RECT{20, 10, 20 + size.cx, 10 + size.cy}));
  EXPECT_GT((ink.right - ink.left) * (ink.bottom - ink.top), 100 * 100);
  int inked = 0;
  for (LONG y = 0; y < 480; ++y) {
    for (LONG x = 0; x < 400; ++x) {
      const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      ASSERT_EQ(part.At(x, y), inside ? whole.At(x, y) : kWhite) << x << "," << y;
      inked += inside && part.At(x, y) != kWhite;
    }
  }
  EXPECT_GT(inked, 0);
}

// Each thread draws on its own DC; faces and glyphs are shared, and every picture comes
// out as the one drawn alone.
TEST(TextOutput, ThreadsDrawTheSameTextAtOnce) {
  const auto font = MakeFont(-17, L"Times New Roman");
  const std::wstring s = L"Threads שלום Crème";
  TextCanvas alone = MakeTextCanvas(240, 30, font.get());
  TextOutW(alone.dc(), 3, 3, s.c_str(), static_cast<int>(s.size()));
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      const auto own = MakeFont(-17 - t % 2 * 3, L"Times New Roman");
      for (int round = 0; round < 20; ++round) {
        TextCanvas text = MakeTextCanvas(240, 30, t % 2 ? own.get() : font.get());
        TextOutW(text.dc(), 3, 3, s.c_str(), static_cast<int>(s.size()));
        const bool same = std::equal(text.canvas.Pixels32(), text.canvas.Pixels32() + 240 * 30, alone.canvas.Pixels32());
        if (same == (t % 2 == 1)) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

TEST(TextOutput, DrawsOnMonochromeBitmaps) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  const OwnedGdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(dc.get(), 64, 24));
  SelectObject(dc.get(), bitmap.get());
  PatBlt(dc.get(), 0, 0, 64, 24, WHITENESS);
  const auto font = MakeFont(-16);
  SelectObject(dc.get(), font.get());
  SetBkMode(dc.get(), TRANSPARENT);
  ASSERT_TRUE(TextOutW(dc.get(), 2, 2, L"Ink", 3));
  std::vector<uint8_t> bits(8 * 24);  // rows of 64 bits
  ASSERT_EQ(GetBitmapBits(bitmap.get(), static_cast<LONG>(bits.size()), bits.data()), static_cast<LONG>(bits.size()));
  const auto black = std::count_if(bits.begin(), bits.end(), [](uint8_t b) { return b != 0xFF; });
  EXPECT_GT(black, 3);
  EXPECT_LT(black, static_cast<long>(bits.size()) / 2);
}

}  // namespace
}  // namespace kelvo::test
