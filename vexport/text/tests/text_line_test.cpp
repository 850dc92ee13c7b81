// SPDX-License-Identifier: GPL-3.0-or-later
// One line filled from characters of known advances: word breaks, the four alignments,
// trailing blanks, paragraph ends and words longer than the line, as tables of cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "vexport/text/tests/text_fixture.h"

namespace vexport::test {
namespace {

// Characters of advance 10 (a carriage return 7) in a paragraph of the given alignment.
struct LineFixture : TextFixture {
  uint32_t style;
  explicit LineFixture(uint32_t alignment, const std::string& s) {
    style = AddStyle(12.0f, alignment);
    Type(style, s);
    for (int32_t i = 0; i < text->CharCount(); ++i) {
      TextChar& c = text->Chars().At(i);
      c.advance = c.character == 13 ? 7 : 10;
    }
  }
  std::unique_ptr<CTextLine> Fill(int32_t first, int32_t left, int32_t right) {
    auto line = std::make_unique<CTextLine>(text);
    line->SetCharStore(&text->Chars());
    line->Fill(first, left, right, 0);
    return line;
  }
};

std::vector<int32_t> Positions(const CTextLine& line) {
  return {line.DocPositions().begin(), line.DocPositions().begin() + line.Count() + 1};
}

TEST(TextLine, PlacesCharactersByTheParagraphsAlignment) {
  struct Case {
    const char* name;
    uint32_t alignment;
    std::string text;
    int32_t left, right;
    std::vector<int32_t> positions;
  };
  const Case cases[] = {
      {"left", kLeft, "abcde", 0, 100, {0, 10, 20, 30, 40, 50}},
      {"right, the text ends open", kRight, "abcde", 0, 100, {50, 60, 70, 80, 90, 100}},
      {"right, the mark beyond the edge", kRight, "abc\r", 0, 100, {70, 80, 90, 100, 107}},
      {"centred", kCentred, "abcde", 0, 100, {25, 35, 45, 55, 65, 75}},
      {"centred between indents", kCentred, "abc", 20, 80, {35, 45, 55, 65}},
      {"justified last line stays flush left", kJustified, "a b c", 0, 100, {0, 10, 20, 30, 40, 50}},
      // Wrapped with used width 80 and 3 blanks: each blank 20 / 3 = 6 wider, the last word
      // ends at 98 and the trailing blank, widened too, lies beyond.
      {"justified wrapped", kJustified, "a b c dd eeee", 0, 100, {0, 10, 26, 36, 52, 62, 78, 88, 98, 114}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineFixture f(c.alignment, c.text);
    const auto held = f.Fill(0, c.left, c.right);
    const CTextLine& line = *held;
    EXPECT_EQ(Positions(line), c.positions);
  }
}

TEST(TextLine, BreaksOnWordBoundaries) {
  struct Case {
    const char* name;
    std::string text;
    int32_t first;
    int32_t count, used, blanks, wrapped, ends_paragraph;
  };
  const Case cases[] = {
      // The third word crosses the edge at 100: the line keeps "aaa bbb " with its blank,
      // which counts neither in the used width nor in the blanks.
      {"wrap keeps the trailing blank", "aaa bbb cccc", 0, 8, 70, 1, 1, 0},
      {"several trailing blanks", "aaa bbb  cccc", 0, 9, 70, 1, 1, 0},
      // Reaching the edge on a blank still gives the last word to the next line.
      {"the edge reached on a blank", "aaa bbb   cccc", 0, 4, 30, 0, 1, 0},
      {"a word longer than the line breaks after the crossing character", "abcdefghijklmn", 0, 10, 100, 0, 1, 0},
      {"a carriage return ends the line and is in it", "ab\rcd", 0, 3, 27, 0, 0, 1},
      {"the next line starts after it", "ab\rcd", 3, 2, 20, 0, 0, 1},
      {"the last line of the text", "aaa bbb cccc", 8, 4, 40, 0, 0, 1},
      {"exactly full", "aaaaaaaaaa", 0, 10, 100, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LineFixture f(kLeft, c.text);
    const auto held = f.Fill(c.first, 0, 100);
    const CTextLine& line = *held;
    EXPECT_EQ(line.Count(), c.count);
    EXPECT_EQ(line.UsedWidth(), c.used);
    EXPECT_EQ(line.BlankCount(), c.blanks);
    EXPECT_EQ(line.wrapped, c.wrapped);
    EXPECT_EQ(line.ends_paragraph, c.ends_paragraph);
  }
}

TEST(TextLine, KeepsTheColumnsWhereWordsStart) {
  struct Case {
    std::string text;
    std::vector<int32_t> starts;
  };
  const Case cases[] = {
      {"ab cd  ef", {0, 3, 7, 9}},   // the end of a text without a paragraph mark is one
      {"ab cd\rxy", {0, 3, 5}},      // the paragraph mark is one
      {" ab", {0, 1, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LineFixture f(kLeft, c.text);
    const auto held = f.Fill(0, 0, 1000);
    const CTextLine& line = *held;
    const std::vector<int32_t> starts(line.WordStarts().begin(), line.WordStarts().begin() + line.WordStartCount() + 1);
    EXPECT_EQ(starts, c.starts);
    for (int32_t column = 1; column < line.Count(); ++column) {
      const bool marked = f.text->Chars().At(column).word_start != 0;
      const bool listed = std::find(starts.begin(), starts.end(), column) != starts.end();
      EXPECT_EQ(marked, listed && f.text->Chars().At(column).character != 13) << column;
    }
  }
}

}  // namespace
}  // namespace vexport::test
