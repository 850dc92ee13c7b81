// SPDX-License-Identifier: GPL-3.0-or-later
// A calendar text style as descriptor attributes, and the colour and alignment texts read back:
// the font styles, colours with and without "no colour", the relative size and C's number forms.
#include "klu/publish/publisher/calendar_style_text.h"

#include <gtest/gtest.h>

#include <string>

#include "kba/xml_document.h"
#include "tests/support/started_library.h"

namespace {

// Checks a calendar style's text form in both directions. One test writes styles built in memory
// as attributes of a new XML element and compares the strings; the others give texts to the
// colour, alignment and face functions and compare the values. A colour holds red in its low byte,
// then green, then blue, so 0x0000FF is written as rgb(255,0,0). The top bit means no colour,
// whatever the lower bits hold.
CalendarTextStyle Style(int bold, int italic, int32_t colour, int32_t background, float size) {
  CalendarTextStyle style{};
  style.colour = colour;
  style.background = background;
  SetCalendarStyleFace(style, L"Liberation Serif");
  style.bold = bold;
  style.italic = italic;
  style.relSize = size;
  return style;
}

struct WrittenCase {
  const char* name;
  CalendarTextStyle style;
  const wchar_t* font_style;
  const wchar_t* color;
  const wchar_t* background;
  const wchar_t* relsize;
};

using CalendarStyleTextTest = StartedLibrary;

TEST_F(CalendarStyleTextTest, WritesTheStyleAttributesOnTheCurrentElement) {
  // The colour -1 has its top bit set as well and so is written as nocolor. In 0x00FF8000 the low
  // byte is 0, the next 0x80 and the third 0xFF, which gives rgb(0,128,255).
  const WrittenCase cases[] = {
      {"plain", Style(0, 0, 0x000000, 0x00FFFFFF, 1.0f), L"normal", L"rgb(0,0,0)", L"rgb(255,255,255)", L"1.000000"},
      {"italic only", Style(0, 1, 0x0000FF, static_cast<int32_t>(0x80000000), 1.25f), L"italic", L"rgb(255,0,0)",
       L"nocolor", L"1.250000"},
      {"bold only", Style(1, 0, -1, 0x00030201, 0.5f), L"bold", L"nocolor", L"rgb(1,2,3)", L"0.500000"},
      {"bold and italic", Style(1, 1, 0x00FF8000, static_cast<int32_t>(0x80123456), 2.0f), L"bold+italic",
       L"rgb(0,128,255)", L"nocolor", L"2.000000"},
  };
  for (const WrittenCase& c : cases) {
    SCOPED_TRACE(c.name);
    CEDOMW dom;
    dom.AddElem(L"day");
    EXPECT_EQ(0, WriteTextStyleAttributes(dom, c.style));
    EXPECT_EQ(L"Liberation Serif", dom.GetAttrib(L"font-facename"));
    EXPECT_EQ(c.font_style, dom.GetAttrib(L"font-style"));
    EXPECT_EQ(c.color, dom.GetAttrib(L"color"));
    EXPECT_EQ(c.background, dom.GetAttrib(L"background-color"));
    EXPECT_EQ(c.relsize, dom.GetAttrib(L"relsize"));
  }
}

TEST(CalendarStyleTextConversionTest, ReadsColours) {
  // Numbers follow C's prefixes and only the low byte counts: 0x10 is 16, 010 is 8, 300 leaves 44
  // (0x2C) and -1 leaves 0xFF. Missing parts are 0, while a text that does not begin with rgb(
  // gives the no-colour bit alone.
  const struct {
    const wchar_t* text;
    uint32_t colour;
  } cases[] = {
      {L"rgb(255,0,0)", 0x0000FF},      {L"RGB(1,2,3)", 0x030201},       {L"Rgb(0x10,010,7)", 0x070810},
      {L"rgb( 1, 2, 3)", 0x030201},     {L"rgb(300,-1,0)", 0x00FF2C},     {L"rgb(5)", 0x000005},
      {L"rgb(5,", 0x000005},            {L"rgb(5;6,7)", 0x000005},        {L"rgb()", 0},
      {L"nocolor", 0x80000000},         {L"NoColor", 0x80000000},         {L"", 0x80000000},
      {nullptr, 0x80000000},            {L"rgba(1,2,3,4)", 0x80000000},   {L"#ff0000", 0x80000000},
      {L"rg", 0x80000000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.text ? std::wstring(c.text) : L"(null)").c_str());
    EXPECT_EQ(c.colour, static_cast<uint32_t>(ParseColor(c.text)));
  }
}

TEST(CalendarStyleTextConversionTest, ReadsAlignments) {
  // 0 is both the centre and the answer to an unknown word; lefty shows that the whole word is
  // compared.
  const struct {
    const wchar_t* text;
    int alignment;
  } cases[] = {
      {L"left", 1}, {L"LEFT", 1}, {L"right", 2}, {L"Top", 3}, {L"bottom", 4}, {L"center", 0},
      {L"centre", 0}, {L"lefty", 0}, {L"", 0}, {nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.text ? std::wstring(c.text) : L"(null)").c_str());
    EXPECT_EQ(c.alignment, ParseAlignment(c.text));
  }
}

TEST(CalendarStyleTextConversionTest, KeepsThirtyOneCharactersOfAFace) {
  CalendarTextStyle style{};
  SetCalendarStyleFace(style, std::wstring(40, L'x'));
  EXPECT_EQ(std::wstring(31, L'x'), CalendarStyleFace(style));
  // A shorter name after the long one must not show the rest of it.
  SetCalendarStyleFace(style, L"Ab");
  EXPECT_EQ(L"Ab", CalendarStyleFace(style));
}

}  // namespace
