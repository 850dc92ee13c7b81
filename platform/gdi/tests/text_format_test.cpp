// SPDX-License-Identifier: GPL-3.0-or-later
// DrawTextW and DrawTextExW: line and word breaks, ellipses, "&" prefixes, alignment,
// tabs, clipping and the measured rectangle of DT_CALCRECT against what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/tests/text_test_support.h"

namespace kelvo::test {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

LONG LineHeight(HDC dc) {
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  return metrics.tmHeight;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A rectangle of a width in the canvas, from (10, 10) down to the canvas's bottom less 10.
RECT Box(const TextCanvas& text, LONG width) { return RECT{10, 10, 10 + width, text.height - 10}; }

LONG WidestWord(HDC dc, const std::wstring& text) {
  LONG widest = 0;
  size_t begin = 0;
  while (begin <= text.size()) {
    const size_t end = std::min(text.find_first_of(L" \r\n", begin), text.size());
    widest = std::max(widest, Extent(dc, text.substr(begin, end - begin)).cx);
    begin = end + 1;
  }
  return widest;
}

struct BreakCase {
  const wchar_t* text;
  const wchar_t* width_of;  // the rectangle is as wide as this text plus one pixel
  UINT format;
  int lines;
};

TEST(DrawTextLayout, CalcRectMeasuresWhatIsDrawn) {
  const BreakCase cases[] = {
      {L"Hello world", L"Hello world and more", DT_SINGLELINE, 1},
      {L"Hello world", L"world", DT_WORDBREAK, 2},
      {L"Hello world", L"Hello", DT_SINGLELINE | DT_WORDBREAK, 1},
      {L"one two three four", L"three four", DT_WORDBREAK, 2},
      {L"Crème brûlée flambée", L"Crème brûlée", DT_WORDBREAK, 2},
      {L"first\nsecond\r\nthird\rfourth", L"fourth and more", 0, 4},
      {L"a  b\n\nc", L"a  b", DT_WORDBREAK, 3},
      {L"Averyveryverylongword next", L"Avery", DT_WORDBREAK, 2},
      {L"Averyveryverylongword", L"Averyvery", DT_WORDBREAK | DT_EDITCONTROL, 3},
      {L"日本語のテキスト", L"日本語", DT_WORDBREAK, 3},
      {L"日本語のテキスト", L"日本語", DT_WORDBREAK | DT_NOFULLWIDTHCHARBREAK, 1},
      {L"שלום עולם", L"שלום", DT_WORDBREAK, 2},
      {L"שלום עולם", L"שלום", DT_WORDBREAK | DT_RTLREADING, 2},
      {L"مرحبا بالعالم", L"بالعالم", DT_WORDBREAK, 2},
      {L"Stretched text that ends", L"Stretched text", DT_WORDBREAK | DT_CENTER, 2},
      {L"Stretched text that ends", L"Stretched text", DT_WORDBREAK | DT_RIGHT, 2},
  };
  // DejaVu Sans has Latin, Hebrew and Arabic letters, so no line needs a fallback face.
  const auto font = MakeFont(-14, L"Verdana");
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    TextCanvas text = MakeTextCanvas(400, 160, font.get());
    const LONG width = Extent(text.dc(), c.width_of).cx + 1;
    RECT measured = Box(text, width);
    const int height = DrawTextW(text.dc(), c.text, -1, &measured, c.format | DT_CALCRECT);
    EXPECT_EQ(height, c.lines * LineHeight(text.dc()));
    EXPECT_EQ(measured.bottom - measured.top, height);
    EXPECT_EQ(InkBox(text).right, 0) << "DT_CALCRECT draws nothing";
    if ((c.format & DT_SINGLELINE) == 0) {
      EXPECT_LE(measured.right - measured.left, std::max(width, WidestWord(text.dc(), c.text)));
    }

    RECT drawn = Box(text, width);
    EXPECT_EQ(DrawTextW(text.dc(), c.text, -1, &drawn, c.format), height);
    const RECT ink = InkBox(text);
    EXPECT_GT(ink.right, ink.left);
    EXPECT_GE(ink.top, measured.top);
    // A hinted mark below a letter may reach one pixel past the rounded descent.
    EXPECT_LE(ink.bottom, measured.bottom + 1);
    if ((c.format & (DT_CENTER | DT_RIGHT)) == 0) {
      EXPECT_GE(ink.left, measured.left - 1);
      EXPECT_LE(ink.right, measured.right + 1);
    }
  }
}

TEST(DrawTextLayout, LongWordsStayWholeUnlessBrokenOrShortened) {
  const auto font = MakeFont(-14);
  TextCanvas text = MakeTextCanvas(400, 100, font.get());
  const LONG width = Extent(text.dc(), L"Avery").cx;
  const std::wstring word = L"Averyveryverylongword";
  RECT whole = Box(text, width);
  DrawTextW(text.dc(), word.c_str(), -1, &whole, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(whole.right - whole.left, Extent(text.dc(), word).cx);
  RECT broken = Box(text, width);
  DrawTextW(text.dc(), word.c_str(), -1, &broken, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT);
  EXPECT_LE(broken.right - broken.left, width);
  RECT shortened = Box(text, width);
  std::wstring buffer = word + L"\n" + word;
  buffer.append(4, L'\0');
  EXPECT_EQ(DrawTextW(text.dc(), buffer.data(), static_cast<int>(word.size()) * 2 + 1, &shortened,
                      DT_WORDBREAK | DT_WORD_ELLIPSIS | DT_MODIFYSTRING),
            2 * LineHeight(text.dc()));
  const std::wstring shown = buffer.c_str();
  EXPECT_EQ(shown.substr(shown.size() - 3), L"...");
  EXPECT_LE(Extent(text.dc(), shown).cx, width);
  EXPECT_LE(InkBox(text).right, shortened.right);
}

TEST(DrawTextLayout, CalcRectHoldsTheWholeTextEvenWithEllipses) {
  const auto font = MakeFont(-14);
  TextCanvas text = MakeTextCanvas(40, 40, font.get());
  const wchar_t* caption = L"A caption to be measured";
  for (const UINT ellipsis : {DT_END_ELLIPSIS, DT_PATH_ELLIPSIS, DT_WORD_ELLIPSIS}) {
    RECT rect{0, 0, 0, 0};
    DrawTextW(text.dc(), caption, -1, &rect, DT_SINGLELINE | DT_CALCRECT | ellipsis);
    EXPECT_EQ(rect.right, Extent(text.dc(), caption).cx);
    EXPECT_EQ(rect.bottom, LineHeight(text.dc()));
  }
}

struct EllipsisCase {
  const wchar_t* text;
  LONG width;
  UINT format;
  const wchar_t* ends_with;  // what the shortened text ends with
};

TEST(DrawTextEllipsis, ShortensToTheWidthAndReportsTheShownText) {
  const EllipsisCase cases[] = {
      {L"A caption far too long for its box", 120, DT_END_ELLIPSIS, L"..."},
      {L"Crème brûlée à la française", 90, DT_END_ELLIPSIS, L"..."},
      {L"A caption far too long for its box", 120, DT_WORD_ELLIPSIS, L"..."},
      {L"/home/user/pictures/holiday/beach.jpg", 150, DT_PATH_ELLIPSIS, L"/beach.jpg"},
      {L"/home/user/pictures/holiday/a-very-long-file-name.jpg", 60, DT_PATH_ELLIPSIS | DT_END_ELLIPSIS, L"..."},
      {L"שלום עולם ומלואו", 70, DT_END_ELLIPSIS, L"..."},
      {L"日本語のテキストです", 50, DT_END_ELLIPSIS, L"..."},
  };
  const auto font = MakeFont(-14);
  for (const EllipsisCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    TextCanvas text = MakeTextCanvas(400, 60, font.get());
    std::wstring buffer = c.text;
    buffer.append(4, L'\0');
    RECT rect = Box(text, c.width);
    const UINT format = c.format | DT_SINGLELINE | DT_MODIFYSTRING;
    EXPECT_EQ(DrawTextW(text.dc(), buffer.data(), static_cast<int>(std::wcslen(c.text)), &rect, format),
              LineHeight(text.dc()));
    const std::wstring shown = buffer.c_str();
    EXPECT_NE(shown, c.text);
    EXPECT_NE(shown.find(L"..."), std::wstring::npos) << Narrow(shown);
    EXPECT_EQ(shown.substr(shown.size() - std::wcslen(c.ends_with)), c.ends_with);
    EXPECT_LE(Extent(text.dc(), shown).cx, c.width);
    EXPECT_TRUE(Inside(InkBox(text), rect));
    const size_t kept = shown.find(L"...");
    EXPECT_EQ(shown.substr(0, kept), std::wstring(c.text).substr(0, kept));
  }
}

TEST(DrawTextEllipsis, TextThatFitsStaysAsItIs) {
  const auto font = MakeFont(-14);
  TextCanvas text = MakeTextCanvas(400, 60, font.get());
  std::wstring buffer = L"Fits";
  buffer.append(4, L'\0');
  RECT rect = Box(text, 200);
  DrawTextW(text.dc(), buffer.data(), 4, &rect, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_STREQ(buffer.c_str(), L"Fits");
}

TEST(DrawTextEllipsis, LastLineThatFitsShowsThatMoreFollows) {
  const auto font = MakeFont(-14);
  TextCanvas text = MakeTextCanvas(400, 200, font.get());
  const LONG line = LineHeight(text.dc());
  RECT rect{10, 10, 10 + Extent(text.dc(), L"three words here").cx, 10 + 2 * line + line / 2};
  const wchar_t* words = L"three words here and three more and the end";
  EXPECT_EQ(DrawTextW(text.dc(), words, -1, &rect, DT_WORDBREAK | DT_END_ELLIPSIS), 2 * line);
  const RECT ink = InkBox(text);
  EXPECT_LE(ink.bottom, 10 + 2 * line);
  // DT_EDITCONTROL drops the partly visible line as well; without either flag it is drawn.
  TextCanvas edit = MakeTextCanvas(400, 200, font.get());
  EXPECT_EQ(DrawTextW(edit.dc(), words, -1, &rect, DT_WORDBREAK | DT_EDITCONTROL), 2 * line);
  TextCanvas plain = MakeTextCanvas(400, 200, font.get());
  RECT unclipped = rect;
  EXPECT_GT(DrawTextW(plain.dc(), words, -1, &unclipped, DT_WORDBREAK | DT_NOCLIP), 2 * line);
  EXPECT_GT(InkBox(plain).bottom, rect.bottom);
}

// Draws `text` with `format` on a fresh canvas and answers it.
TextCanvas Drawn(HFONT font, const wchar_t* text, UINT format) {
  TextCanvas canvas = MakeTextCanvas(200, 40, font);
  RECT rect{5, 5, 195, 35};
  DrawTextW(canvas.dc(), text, -1, &rect, format | DT_SINGLELINE);
  return canvas;
}

bool SamePixels(const TextCanvas& a, const TextCanvas& b) {
  return std::equal(a.canvas.Pixels32(), a.canvas.Pixels32() + a.width * a.height, b.canvas.Pixels32());
}

TEST(DrawTextPrefixes, AmpersandUnderlinesTheMnemonic) {
  const auto font = MakeFont(-16);
  const TextCanvas plain = Drawn(font.get(), L"File", 0);
  const TextCanvas marked = Drawn(font.get(), L"&File", 0);
  const TextCanvas hidden = Drawn(font.get(), L"&File", DT_HIDEPREFIX);
  const TextCanvas literal = Drawn(font.get(), L"&File", DT_NOPREFIX);
  const TextCanvas only = Drawn(font.get(), L"&File", DT_PREFIXONLY);
  EXPECT_TRUE(SamePixels(plain, hidden));
  EXPECT_FALSE(SamePixels(plain, marked));
  EXPECT_GT(InkBox(literal).right, InkBox(plain).right);
  // The underline lies below the baseline under the "F" only.
  const RECT line = InkBox(only);
  ASSERT_GT(line.right, line.left);
  TEXTMETRICW metrics{};
  GetTextMetricsW(plain.dc(), &metrics);
  EXPECT_GE(line.top, 5 + metrics.tmAscent);
  EXPECT_LT(line.bottom, 5 + metrics.tmHeight + 1);
  EXPECT_EQ(line.left, 5);
  EXPECT_EQ(line.right - line.left, Extent(plain.dc(), L"F").cx);
  for (LONG y = 0; y < marked.height; ++y) {
    for (LONG x = 0; x < marked.width; ++x) {
      const bool in_line = x >= line.left && x < line.right && y >= line.top && y < line.bottom;
      if (in_line) continue;
      ASSERT_EQ(marked.At(x, y), plain.At(x, y)) << x << "," << y;
    }
  }
  // "&&" is one ampersand; a lone "&" at the end goes.
  EXPECT_TRUE(SamePixels(Drawn(font.get(), L"a&&b&", 0), Drawn(font.get(), L"a&b", DT_NOPREFIX)));
}

TEST(DrawTextAlignment, PlacesTheLineInTheRectangle) {
  const auto font = MakeFont(-16);
  TextCanvas probe = MakeTextCanvas(10, 10, font.get());
  const LONG width = Extent(probe.dc(), L"Align").cx;
  const LONG line = LineHeight(probe.dc());
  const struct {
    UINT format;
    LONG left;
    LONG top;
    int answer;
  } cases[] = {
      {DT_LEFT | DT_TOP, 10, 10, line},
      {DT_RIGHT, 110 - width, 10, line},
      {DT_CENTER, 10 + (100 - width) / 2, 10, line},
      {DT_VCENTER, 10, 10 + (60 - line) / 2, (60 - line) / 2 + line},
      {DT_BOTTOM, 10, 70 - line, 60},
  };
  for (const auto& c : cases) {
    TextCanvas text = MakeTextCanvas(200, 100, font.get());
    SetBkMode(text.dc(), OPAQUE);
    SetBkColor(text.dc(), RGB(0, 255, 0));
    RECT rect{10, 10, 110, 70};
    EXPECT_EQ(DrawTextW(text.dc(), L"Align", -1, &rect, c.format | DT_SINGLELINE), c.answer) << c.format;
    const RECT cell = InkBox(text);
    EXPECT_EQ(cell.left, c.left) << c.format;
    EXPECT_EQ(cell.top, c.top) << c.format;
    EXPECT_EQ(cell.right - cell.left, width);
    EXPECT_EQ(cell.bottom - cell.top, line);
  }
}

TEST(DrawTextTabs, ExpandToStopsOfAverageCharacterWidths) {
  const auto font = MakeFont(-14);
  TextCanvas text = MakeTextCanvas(400, 40, font.get());
  TEXTMETRICW metrics{};
  GetTextMetricsW(text.dc(), &metrics);
  const LONG b = Extent(text.dc(), L"b").cx;
  RECT rect{0, 0, 0, 0};
  DrawTextW(text.dc(), L"a\tb", -1, &rect, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
  EXPECT_EQ(rect.right, 8 * metrics.tmAveCharWidth + b);
  DRAWTEXTPARAMS params{sizeof(params), 2, 3, 5, 0};
  rect = {0, 0, 0, 0};
  std::wstring buffer = L"a\tb";
  DrawTextExW(text.dc(), buffer.data(), -1, &rect, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT, &params);
  EXPECT_EQ(rect.right, 3 + 2 * metrics.tmAveCharWidth + b + 5);
  EXPECT_EQ(params.uiLengthDrawn, 3u);
  // DT_TABSTOP takes the tab length from the format's second byte (which DT_CALCRECT and
  // its neighbours then cannot use).
  TextCanvas by_format = MakeTextCanvas(400, 40, font.get());
  TextCanvas by_params = MakeTextCanvas(400, 40, font.get());
  RECT box{0, 0, 400, 40};
  DrawTextW(by_format.dc(), L"a\tb", -1, &box, DT_SINGLELINE | DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
  params = {sizeof(params), 4, 0, 0, 0};
  DrawTextExW(by_params.dc(), buffer.data(), -1, &box, DT_SINGLELINE | DT_EXPANDTABS, &params);
  EXPECT_TRUE(SamePixels(by_format, by_params));
}

TEST(DrawTextClipping, ClipsToTheRectangleUnlessNoClip) {
  const auto font = MakeFont(-20);
  const RECT rect{20, 10, 60, 40};
  TextCanvas clipped = MakeTextCanvas(300, 60, font.get());
  RECT first = rect;
  DrawTextW(clipped.dc(), L"Overflowing text", -1, &first, DT_SINGLELINE);
  const RECT ink = InkBox(clipped);
  EXPECT_TRUE(Inside(ink, rect));
  EXPECT_EQ(ink.right, rect.right);
  TextCanvas unclipped = MakeTextCanvas(300, 60, font.get());
  RECT second = rect;
  DrawTextW(unclipped.dc(), L"Overflowing text", -1, &second, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(InkBox(unclipped).right, rect.right);
}

TEST(DrawTextArguments, RejectsWhatCannotBeDrawn) {
  const auto font = MakeFont(-14);
  TextCanvas text = MakeTextCanvas(40, 40, font.get());
  RECT rect{0, 0, 40, 40};
  EXPECT_EQ(DrawTextW(text.dc(), L"x", -1, nullptr, 0), 0);
  EXPECT_EQ(DrawTextW(text.dc(), nullptr, 3, &rect, 0), 0);
  EXPECT_EQ(DrawTextW(nullptr, L"x", -1, &rect, 0), 0);
  DRAWTEXTPARAMS params{sizeof(params) + 1, 0, 0, 0, 0};
  std::wstring buffer = L"x";
  EXPECT_EQ(DrawTextExW(text.dc(), buffer.data(), -1, &rect, 0, &params), 0);
  EXPECT_EQ(InkBox(text).right, 0);
}

// Sizes, rectangles and margins at the ends of their ranges are drawn without overflow
// (the sanitizer build aborts on any).
TEST(DrawTextArguments, ExtremeValuesAreSafe) {
  constexpr LONG kMin = INT32_MIN;
  constexpr LONG kMax = INT32_MAX;
  const RECT rects[] = {{kMin, kMin, kMax, kMax}, {kMax, kMax, kMin, kMin}, {0, 0, kMax, 20}, {kMin, 0, 0, kMax}};
  const DRAWTEXTPARAMS margins[] = {{sizeof(DRAWTEXTPARAMS), kMax, kMax, kMax, 0},
                                    {sizeof(DRAWTEXTPARAMS), kMin, kMin, kMin, 0}};
  const UINT formats[] = {DT_WORDBREAK | DT_EXPANDTABS | DT_END_ELLIPSIS, DT_SINGLELINE | DT_VCENTER | DT_CENTER,
                          DT_SINGLELINE | DT_BOTTOM | DT_RIGHT | DT_PATH_ELLIPSIS, DT_CALCRECT | DT_WORDBREAK};
  for (const LONG height : {kMin, -100000, 0, 100000, kMax}) {
    const auto font = MakeFont(height);
    TextCanvas text = MakeTextCanvas(16, 16, font.get());
    SetBkMode(text.dc(), OPAQUE);
    for (const RECT& r : rects) {
      for (const DRAWTEXTPARAMS& m : margins) {
        for (const UINT format : formats) {
          RECT rect = r;
          DRAWTEXTPARAMS params = m;
          std::wstring buffer = L"a\tb c/d &e\nשלום";
          buffer.append(4, L'\0');
          DrawTextExW(text.dc(), buffer.data(), -1, &rect, format, &params);
        }
      }
      ExtTextOutW(text.dc(), r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, L"xy", 2, nullptr);
      const INT dx[] = {kMax, kMin};
      ExtTextOutW(text.dc(), r.right, r.bottom, 0, nullptr, L"xy", 2, dx);
    }
  }
}

}  // namespace
}  // namespace kelvo::test
