// SPDX-License-Identifier: GPL-3.0-or-later
// Characters measured from their style's font at the reference height and scaled by the size:
// the widths against the drawing layer's own narrow widths of the font, the special codes, and
// the scale through points, the reference height and 87/77.
#include <gtest/gtest.h>

#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"
#include "vexport/text/tests/text_fixture.h"
#include "vexport/text/text_metrics.h"
#include "vexport/view/font_checks.h"

namespace vexport::test {
namespace {

// The narrow ABC widths of a code in the style's font at the reference height, read here.
ABC ReferenceABC(const CTextStyle& style, UINT code) {
  LOGFONTA font = style.LogFont();
  font.lfHeight = kTextStyleMeasureHeight;
  const HDC dc = GetDC(nullptr);
  const HFONT made = view::CreateFontNarrow(font);
  const HGDIOBJ old = SelectObject(dc, made);
  ABC abc{};
  GetCharABCWidthsA(dc, code, code, &abc);
  SelectObject(dc, old);
  DeleteObject(made);
  ReleaseDC(nullptr, dc);
  return abc;
}

// Points to document units (25400 / 72 each), then over 432, then by 87/77.
int32_t Scaled(int32_t reference, float size) {
  const int32_t units = static_cast<int32_t>(static_cast<double>(static_cast<float>(reference) * size) * 25400 / 72);
  return units / 432 * 87 / 77;
}

TEST(TextMetrics, ScaleGoesThroughPointsTheReferenceHeightAnd87Over77) {
  TextFixture f;
  struct Case {
    int32_t reference;
    float size;
    int32_t expected;
  };
  // 432 at 12 pt: 5184 pt = 1,828,800 units, / 432 = 4233, * 87 / 77 = 4782.
  const Case cases[] = {{432, 12.0f, 4782}, {432, 36.0f, 14349}, {100, 10.0f, 921}, {-95, 12.0f, -1050}, {1, 1.0f, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleReferenceMetric(c.reference, c.size, true, *f.mapper, f.text->PointUnit()), c.expected)
        << c.reference << " at " << c.size;
    EXPECT_EQ(ScaleReferenceMetric(c.reference, c.size, false, *f.mapper, f.text->PointUnit()), c.expected);
  }
}

TEST(TextMetrics, CharactersTakeTheirFontsNarrowWidthsScaled) {
  TextFixture f;
  const uint32_t west = f.AddStyle(12.0f);
  const uint32_t central = f.AddStyle(12.0f, kRight, "Arial", 238);
  const CTextStyle& w = *f.store->GetStyle(west);
  const CTextStyle& ce = *f.store->GetStyle(central);
  struct Case {
    uint32_t style;
    uint8_t character;
    UINT code;  // whose widths it takes
    int32_t times;  // of that code's advance
  };
  const Case cases[] = {
      {west, 'W', 'W', 1},   {west, 'i', 'i', 1},       {west, 0xB9, 0xB9, 1},   // superscript one
      {central, 0xB9, 0xB9, 1},                                                  // a with ogonek
      {west, 13, 0xB6, 1},   {west, 9, ' ', 6},         {west, 10, ' ', 0},      // return, tab, line feed
      {west, 0xA0, ' ', 1},  {west, 3, ' ', 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.character));
    const CTextStyle& style = c.style == west ? w : ce;
    TextChar record;
    record.character = c.character;
    record.style = static_cast<int32_t>(c.style);
    f.text->MeasureChar(record, nullptr, f.store);
    const ABC abc = ReferenceABC(style, c.code);
    const int32_t advance = abc.abcA + static_cast<int32_t>(abc.abcB) + abc.abcC;
    EXPECT_EQ(record.advance, Scaled(advance * c.times, 12.0f));
    EXPECT_EQ(record.a_width, Scaled(abc.abcA, 12.0f));
    EXPECT_EQ(record.c_width, Scaled(abc.abcC, 12.0f));
    EXPECT_EQ(record.height, Scaled(style.Metrics().cell_height, 12.0f));
    EXPECT_LT(record.descent, 0);
    EXPECT_EQ(record.descent, -Scaled(std::abs(style.Metrics().descent), 12.0f));
    EXPECT_EQ(record.character, c.character);
  }
  // The code page decides: the same byte is another letter in Central European text.
  TextChar a, b;
  a.character = b.character = 0xB9;
  a.style = static_cast<int32_t>(west);
  b.style = static_cast<int32_t>(central);
  f.text->MeasureChar(a, nullptr, f.store);
  f.text->MeasureChar(b, nullptr, f.store);
  EXPECT_NE(a.advance, b.advance);
}

TEST(TextMetrics, AccessorsAnswerForMissingCharacters) {
  TextFixture f;
  EXPECT_EQ(f.text->GetHeightAt(0), 1000);
  EXPECT_EQ(f.text->GetAdvanceAt(3), 100);
  EXPECT_EQ(f.text->GetCharRecord(0), nullptr);
  EXPECT_TRUE(IsBlankChar(f.text->GetCharNode(0))) << "no character counts as a blank";
  EXPECT_FALSE(f.text->IsParagraphEndAt(0));
  const uint32_t style = f.AddStyle(12.0f);
  f.Type(style, "a\tb\r");
  const TextChar* last = &f.text->Chars().At(3);
  EXPECT_EQ(f.text->GetCharRecord(99), last) << "a record past the end is the last";
  EXPECT_EQ(f.text->GetCharRecord(-5), &f.text->Chars().At(0));
  EXPECT_EQ(f.text->GetCharNode(99), nullptr) << "a node past the end is none";
  EXPECT_EQ(f.text->GetCharNode(-5), &f.text->Chars().At(0)) << "a negative index counts as 0";
  EXPECT_EQ(f.text->GetHeightAt(99), last->height);
  EXPECT_FALSE(IsBlankChar(f.text->GetCharNode(0)));
  EXPECT_TRUE(IsBlankChar(f.text->GetCharNode(1)));
  EXPECT_TRUE(f.text->IsParagraphEndAt(3));
  EXPECT_FALSE(IsParagraphEnd(f.text->GetCharNode(2)));
  EXPECT_EQ(f.text->GetAdvanceAt(1), f.text->Chars().At(1).advance);
  EXPECT_EQ(f.text->GetAdvanceAt(4), 100);
  // The style of a record in the store given, or in the document's.
  TextChar other = *last;
  other.style = static_cast<int32_t>(style);
  EXPECT_EQ(f.text->GetCharStyle(other, nullptr), f.store->GetStyle(style));
  CTextStyleManager elsewhere;
  elsewhere.Init();
  EXPECT_EQ(f.text->GetCharStyle(other, &elsewhere), nullptr);
}

}  // namespace
}  // namespace vexport::test
