// SPDX-License-Identifier: GPL-3.0-or-later
// Edits followed by the incremental relayout: over seeded random insertions, typed characters,
// deletions and format changes the lines (starts, counts, tops, heights, positions) and paragraph records
// equal those of a full layout of the same text; deleting everything leaves one empty line.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "vexport/text/tests/text_fixture.h"

namespace vexport::test {
namespace {

struct LineView {
  int32_t first, count, top, height, descent, baseline;
  std::vector<int32_t> positions;
  bool operator==(const LineView&) const = default;
};

void PrintTo(const LineView& l, std::ostream* out) {
  *out << "{first " << l.first << " count " << l.count << " top " << l.top << " height " << l.height << " at";
  for (const int32_t x : l.positions) *out << " " << x;
  *out << "}";
}

std::vector<LineView> Lines(CParText& t) {
  std::vector<LineView> lines;
  for (int32_t i = 0; i < t.LineCount(); ++i) {
    const CTextLine& l = *t.GetLine(i);
    lines.push_back({l.FirstChar(), l.Count(), t.LineTop(i), l.Height(), l.Descent(), l.baseline,
                     {l.DocPositions().begin(), l.DocPositions().begin() + l.Count() + 1}});
  }
  return lines;
}

std::vector<int32_t> Paragraphs(CParText& t) {
  std::vector<int32_t> firsts;
  for (int32_t p = 0; p < t.ParagraphCount(); ++p) firsts.push_back(t.Paragraphs()[p].first_char);
  return firsts;
}

TEST(ParTextRelayout, IncrementalRelayoutEqualsAFullLayoutOverRandomEdits) {
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    TextFixture f({0, 0, 50000, 400000});
    const uint32_t styles[3] = {f.AddStyle(12.0f), f.AddStyle(12.0f, kCentred, "Times New Roman"), f.AddStyle(16.0f)};
    f.Type(styles[0], "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt "
                      "ut labore et dolore magna aliqua.\rUt enim ad minim veniam, quis nostrud exercitation.");
    f.Layout();
    CParText& t = *f.text;
    const std::string letters = "abcdefghij      .,\r";
    for (int step = 0; step < 150; ++step) {
      const int32_t count = t.CharCount();
      const int32_t at = count ? static_cast<int32_t>(random() % static_cast<uint32_t>(count + 1)) : 0;
      const uint32_t kind = random() % 10;
      if (kind == 1 && count > 0) {
        // Typed at the caret into the line that holds it.
        t.caret = at;
        t.current_line = t.FindLineIndex(at);
        t.GetLine(t.current_line)->SetCaretToPosition(at);
        t.GetLine(t.current_line)->TypeChar(letters[random() % letters.size()]);
      } else if (kind < 5 || count < 5) {
        const std::string one(1, letters[random() % letters.size()]);
        const std::string several = one + letters[random() % letters.size()] + "xy";
        ASSERT_EQ(t.EditInsert(at, kind == 0 ? several.c_str() : one.c_str()), 0);
      } else if (kind < 9) {
        t.selection_start = std::min(at, count - 1);
        t.selection_end = t.selection_start + (kind == 8 ? 3 : 1);
        t.DeleteSelection();
      } else {
        t.EditRestyle(at, at + 4, styles[random() % 3]);
      }
      const std::vector<LineView> incremental = Lines(t);
      const std::vector<int32_t> paragraphs = Paragraphs(t);
      const int32_t overflow = t.Overflow();
      t.layout_valid = 0;
      t.Relayout();
      ASSERT_EQ(incremental, Lines(t)) << "step " << step;
      ASSERT_EQ(paragraphs, Paragraphs(t)) << "step " << step;
      ASSERT_EQ(overflow, t.Overflow()) << "step " << step;
    }
  }
}

TEST(ParTextRelayout, AnEditReflowsOnlyTheLinesWhoseStartsChange) {
  TextFixture f({0, 0, 50000, 400000});
  f.Type(f.AddStyle(12.0f), "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
                            "fifteen sixteen seventeen eighteen nineteen twenty");
  f.Layout();
  CParText& t = *f.text;
  ASSERT_GT(t.LineCount(), 3);
  // A mark on the third line that only a fresh layout, which makes new lines, takes away.
  t.GetLine(2)->caret_column = 777;
  const int32_t third_first = t.GetLine(2)->FirstChar();
  ASSERT_EQ(t.EditInsert(1, "n"), 0);  // "onne": the first line still breaks where it did
  EXPECT_EQ(t.GetLine(2)->caret_column, 777);  // the same line, moved by one character
  EXPECT_EQ(t.GetLine(2)->FirstChar(), third_first + 1);
  t.selection_start = 1;
  t.selection_end = 2;
  t.DeleteSelection();
  EXPECT_EQ(t.GetLine(2)->caret_column, 777);
  EXPECT_EQ(t.GetLine(2)->FirstChar(), third_first);
  EXPECT_EQ(t.caret, 1);
  ASSERT_EQ(t.EditInsert(3, "\r"), 0);  // a new paragraph: laid out whole
  EXPECT_NE(t.GetLine(2)->caret_column, 777);
}

TEST(ParTextRelayout, DeletingTheWholeTextLeavesOneEmptyLine) {
  TextFixture f;
  const uint32_t style = f.AddStyle(12.0f);
  f.Type(style, "two\rparagraphs");
  f.Layout();
  f.text->caret = 5;
  EXPECT_EQ(f.text->ClearText(f.mapper), 0);
  EXPECT_EQ(f.text->CharCount(), 0);
  EXPECT_EQ(f.text->caret, 0);
  EXPECT_EQ(f.text->ParagraphCount(), 1);
  // The current style is a copy of the document's current one.
  const CTextStyle* current = f.store->GetStyle(static_cast<uint32_t>(f.text->current_style));
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(CTextStyle::IsEqual(*current, *f.store->GetStyle(style)), 1);
}

}  // namespace
}  // namespace vexport::test
