// SPDX-License-Identifier: GPL-3.0-or-later
// The narrow text calls on real memory DCs: bytes measured and drawn as the characters of the
// selected font's code page, held against the wide calls given those characters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gdi/tests/text_test_support.h"

namespace kelvo::test {
namespace {

OwnedGdiObject<HFONT> MakeCharsetFont(LONG height, BYTE charset) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = charset;
  std::wcsncpy(font.lfFaceName, L"Arial", LF_FACESIZE - 1);
  return OwnedGdiObject<HFONT>(CreateFontIndirectW(&font));
}

bool SameABC(const ABC& a, const ABC& b) { return a.abcA == b.abcA && a.abcB == b.abcB && a.abcC == b.abcC; }

struct ByteCase {
  BYTE charset;
  UINT code;         // the narrow code
  wchar_t expected;  // the character it stands for
};

TEST(NarrowText, ABCWidthsAreThoseOfTheCodePagesCharacter) {
  const ByteCase cases[] = {
      {ANSI_CHARSET, 0xB9, L'\u00B9'},        // superscript one
      {EASTEUROPE_CHARSET, 0xB9, L'\u0105'},  // a with ogonek
      {RUSSIAN_CHARSET, 0xDE, L'\u042E'},     // Cyrillic YU
      {GREEK_CHARSET, 0xE1, L'\u03B1'},       // alpha
      {ANSI_CHARSET, 0x80, L'\u20AC'},        // euro sign
      {ANSI_CHARSET, 0x81, L'\u0081'},        // undefined in the page: its own code
      {SYMBOL_CHARSET, 0xB9, L'\u00B9'},      // symbol bytes are their own codes
      {SHIFTJIS_CHARSET, 0x82A0, L'\u3042'},  // a double-byte code, lead byte high
  };
  for (const ByteCase& c : cases) {
    SCOPED_TRACE(c.code);
    const auto font = MakeCharsetFont(-40, c.charset);
    TextCanvas text = MakeTextCanvas(4, 4, font.get());
    ABC narrow{}, wide{};
    ASSERT_TRUE(GetCharABCWidthsA(text.dc(), c.code, c.code, &narrow));
    ASSERT_TRUE(GetCharABCWidthsW(text.dc(), c.expected, c.expected, &wide));
    EXPECT_TRUE(SameABC(narrow, wide));
    // The character is one whose widths differ from the byte's own code's where they are apart.
    ABC own{};
    GetCharABCWidthsW(text.dc(), c.code & 0xFF, c.code & 0xFF, &own);
    if (c.expected != static_cast<wchar_t>(c.code) && c.expected != L'\u0081') EXPECT_FALSE(SameABC(narrow, own));
  }
}

TEST(NarrowText, DefaultCharsetFollowsTheLocalesAnsiCodePage) {
  const char* saved = std::getenv("LC_ALL");
  const std::string kept = saved ? saved : "";
  setenv("LC_ALL", "ru_RU.UTF-8", 1);
  const auto font = MakeCharsetFont(-40, DEFAULT_CHARSET);
  TextCanvas text = MakeTextCanvas(4, 4, font.get());
  ABC narrow{}, cyrillic{};
  GetCharABCWidthsA(text.dc(), 0xDE, 0xDE, &narrow);
  GetCharABCWidthsW(text.dc(), L'\u042E', L'\u042E', &cyrillic);
  if (saved) {
    setenv("LC_ALL", kept.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  EXPECT_TRUE(SameABC(narrow, cyrillic));
}

TEST(NarrowText, TextMetricsGiveTheByteRange) {
  const auto font = MakeCharsetFont(-30, ANSI_CHARSET);
  TextCanvas text = MakeTextCanvas(4, 4, font.get());
  TEXTMETRICW wide{};
  TEXTMETRICA narrow{};
  ASSERT_TRUE(GetTextMetricsW(text.dc(), &wide));
  ASSERT_TRUE(GetTextMetricsA(text.dc(), &narrow));
  EXPECT_EQ(narrow.tmHeight, wide.tmHeight);
  EXPECT_EQ(narrow.tmAscent, wide.tmAscent);
  EXPECT_EQ(narrow.tmDescent, wide.tmDescent);
  EXPECT_EQ(narrow.tmAveCharWidth, wide.tmAveCharWidth);
  EXPECT_EQ(narrow.tmFirstChar, wide.tmFirstChar);  // the face starts at the blank
  EXPECT_EQ(narrow.tmLastChar, 0xFF);
  EXPECT_EQ(narrow.tmBreakChar, ' ');
  EXPECT_EQ(narrow.tmPitchAndFamily, wide.tmPitchAndFamily);
  EXPECT_EQ(narrow.tmCharSet, ANSI_CHARSET);
  EXPECT_FALSE(GetTextMetricsA(text.dc(), nullptr));
}

// Draws narrow text and the wide text it stands for on two canvases: the pixels must match.
void ExpectSameDrawing(BYTE charset, const std::string& bytes, const std::vector<INT>& byte_dx,
                       const std::wstring& wide, const std::vector<INT>& wide_dx) {
  SCOPED_TRACE(bytes);
  const auto font = MakeCharsetFont(-28, charset);
  TextCanvas a = MakeTextCanvas(220, 50, font.get());
  TextCanvas b = MakeTextCanvas(220, 50, font.get());
  SetTextAlign(a.dc(), TA_BASELINE);
  SetTextAlign(b.dc(), TA_BASELINE);
  ASSERT_TRUE(ExtTextOutA(a.dc(), 5, 36, 0, nullptr, bytes.data(), static_cast<UINT>(bytes.size()),
                          byte_dx.empty() ? nullptr : byte_dx.data()));
  ASSERT_TRUE(ExtTextOutW(b.dc(), 5, 36, 0, nullptr, wide.data(), static_cast<UINT>(wide.size()),
                          wide_dx.empty() ? nullptr : wide_dx.data()));
  ASSERT_NE(InkBox(a).right, 0);
  for (LONG y = 0; y < a.height; ++y) {
    for (LONG x = 0; x < a.width; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
  }
}

TEST(NarrowText, ExtTextOutDrawsTheCodePagesCharactersAtTheGivenPositions) {
  // Central European bytes with their own advances.
  ExpectSameDrawing(EASTEUROPE_CHARSET, "\x8A\xB9z", {30, 40, 25}, L"\u0160\u0105z", {30, 40, 25});
  // Without advances the widened text is laid out as the wide call lays it.
  ExpectSameDrawing(RUSSIAN_CHARSET, "\xC0\xC1\xC2", {}, L"\u0410\u0411\u0412", {});
  // A double-byte character moves by the advances of both its bytes.
  ExpectSameDrawing(SHIFTJIS_CHARSET, "\x82\xA0" "AB", {20, 15, 30, 10}, L"\u3042AB", {35, 30, 10});
}

TEST(NarrowText, RefusesTextWithoutBytes) {
  const auto font = MakeCharsetFont(-20, ANSI_CHARSET);
  TextCanvas text = MakeTextCanvas(4, 4, font.get());
  EXPECT_FALSE(ExtTextOutA(text.dc(), 0, 0, 0, nullptr, nullptr, 3, nullptr));
  ABC abc{};
  EXPECT_FALSE(GetCharABCWidthsA(text.dc(), 'b', 'a', &abc));
}

}  // namespace
}  // namespace kelvo::test
