// SPDX-License-Identifier: GPL-3.0-or-later
// A whole text laid out into lines: tops by spacing and paragraph spacing, the extra line of a
// final paragraph mark, indents, the empty line's metrics and the overflow of a full frame.
#include <gtest/gtest.h>

#include <string>

#include "vexport/text/tests/text_fixture.h"
#include "vexport/text/text_metrics.h"

namespace vexport::test {
namespace {

// Types text into a TextFixture, has Layout break it into lines, and compares those lines with
// positions worked out from the style's spacing and the frame. Style and frame changes come before
// Layout, because the line values are read from its result; the last test instead refreshes the
// lines through Relayout and RecalcFrame. The constants are the slots SetSpacing takes, with
// values in document units.
constexpr int32_t kFirstIndent = 0, kLeftIndent = 1, kRightIndent = 2, kBefore = 3, kAfter = 4;

// A line is read as a first index and a count into the text's characters, so an empty line gives
// an empty string.
std::string LineText(CParText& text, const CTextLine& line) {
  std::string s;
  for (int32_t i = 0; i < line.Count(); ++i) s += static_cast<char>(text.Chars().At(line.FirstChar() + i).character);
  return s;
}

TEST(ParTextLayout, LinesStackByLineSpacingAndParagraphSpacing) {
  TextFixture f;
  const uint32_t style = f.AddStyle(12.0f);
  CTextStyle& s = *f.store->GetStyle(style);
  s.SetSpacing(kBefore, 500);
  s.SetSpacing(kAfter, 300);
  s.SetLineSpacing(150.0f);
  f.Type(style, "first paragraph that wraps in the frame\rsecond");
  f.SetFrame({0, 0, 40000, 100000});
  f.Layout();
  CParText& t = *f.text;
  // Three lines for two paragraphs mean that at least one wraps, so the loop meets both a plain
  // step and one across a paragraph end.
  ASSERT_GE(t.LineCount(), 3);
  EXPECT_EQ(t.LineTop(0), 500);
  for (int32_t i = 1; i < t.LineCount(); ++i) {
    const CTextLine& previous = *t.GetLine(i - 1);
    // The product is cut to a whole number, not rounded: a height of 4233 at 150 per cent is
    // 6349.5 and gives a step of 6349. Across a paragraph end the 300 after and 500 before are
    // added unscaled, 800 in all.
    int32_t expected = t.LineTop(i - 1) + static_cast<int32_t>(static_cast<float>(previous.Height()) * 150.0f / 100.0f);
    if (previous.ends_paragraph) expected += 300 + 500;
    EXPECT_EQ(t.LineTop(i), expected) << i;
    EXPECT_EQ(t.GetLine(i)->top, t.LineTop(i));
    EXPECT_EQ(t.GetLine(i)->first_of_paragraph, previous.ends_paragraph);
  }
  EXPECT_EQ(t.ParagraphCount(), 2);
  // The first paragraph has 39 characters and its mark at index 39, so the second begins at 40.
  EXPECT_EQ(t.Paragraphs()[1].first_char, 40);
  EXPECT_EQ(LineText(t, *t.GetLine(t.LineCount() - 1)), "second");
}

TEST(ParTextLayout, AFinalParagraphMarkGetsAnEmptyLine) {
  struct Case {
    std::string text;
    int32_t lines;
  };
  for (const Case& c : {Case{"one", 1}, Case{"one\r", 2}, Case{"one\r\r", 3}}) {
    SCOPED_TRACE(c.text);
    TextFixture f;
    const uint32_t style = f.AddStyle(12.0f);
    f.Type(style, c.text);
    f.Layout();
    ASSERT_EQ(f.text->LineCount(), c.lines);
    const CTextLine& last = *f.text->GetLine(c.lines - 1);
    // The end index is one past the last character, so the empty last line of "one\r" both starts
    // and ends at 4.
    EXPECT_EQ(last.GetEndIndex(), f.text->CharCount());
    if (c.lines > 1) {
      // The empty line takes its paragraph style's metrics at the current size, its descent positive.
      EXPECT_EQ(last.Count(), 0);
      const CTextStyle& s = *f.store->GetStyle(style);
      EXPECT_EQ(last.Height(), ScaleReferenceMetric(s.Metrics().cell_height, 12.0f, true, *f.mapper, f.text->PointUnit()));
      EXPECT_GT(last.Descent(), 0);
      EXPECT_EQ(last.baseline, last.top + last.Height() + last.Descent());
    }
  }
}

TEST(ParTextLayout, WrapsInsideTheIndentsAndKeepsEveryCharacter) {
  TextFixture f({0, 0, 60000, 200000});
  const uint32_t style = f.AddStyle(12.0f);
  CTextStyle& s = *f.store->GetStyle(style);
  s.SetSpacing(kLeftIndent, 1000);
  s.SetSpacing(kFirstIndent, 2000);
  s.SetSpacing(kRightIndent, 3000);
  const std::string text = "The quick brown fox jumps over the lazy dog, and the dog sleeps on in the warm sun.";
  f.Type(style, text);
  f.Layout();
  CParText& t = *f.text;
  ASSERT_GT(t.LineCount(), 2);
  std::string joined;
  for (int32_t i = 0; i < t.LineCount(); ++i) {
    const CTextLine& line = *t.GetLine(i);
    // The first line adds both indents, 1000 + 2000 = 3000; later lines of the paragraph keep the
    // left indent alone.
    EXPECT_EQ(line.LeftEdge(), i == 0 ? 3000 : 1000) << i;
    EXPECT_EQ(line.RightEdge(), 60000 - 3000);
    EXPECT_EQ(line.DocPositions()[0], line.LeftEdge());
    EXPECT_LE(line.LeftEdge() + line.UsedWidth(), line.RightEdge()) << i;
    const std::string part = LineText(t, line);
    // A line breaks after a space and keeps it, which is why the joined lines give back the text
    // with nothing dropped or doubled.
    if (i + 1 < t.LineCount()) EXPECT_EQ(part.back(), ' ') << part;
    joined += part;
  }
  EXPECT_EQ(joined, text);
}

TEST(ParTextLayout, OverflowFollowsTheLastBaseline) {
  TextFixture f({0, 0, 30000, 6000});
  const uint32_t style = f.AddStyle(12.0f);
  f.Type(style, "several words that need more lines than fit");
  f.Layout();
  EXPECT_EQ(f.text->Overflow(), 1);
  // The width stays at 30000, so the taller frame alone clears the flag, and it does so after a
  // new layout.
  f.SetFrame({0, 0, 30000, 100000});
  f.Layout();
  EXPECT_EQ(f.text->Overflow(), 0);
}

TEST(ParTextLayout, FindsTheLineOfAPosition) {
  TextFixture f({0, 0, 30000, 100000});
  f.Type(f.AddStyle(12.0f), "aaa bbb ccc ddd eee fff ggg\rhhh");
  f.Layout();
  CParText& t = *f.text;
  // Index 27 is the paragraph mark, which must belong to the line it ends just like a visible
  // character.
  for (int32_t position = 0; position < t.CharCount(); ++position) {
    const CTextLine& line = *t.FindLine(position);
    EXPECT_GE(position, line.FirstChar());
    EXPECT_LT(position, line.GetEndIndex());
  }
  // The position after the last character lies in no line's half-open range and is given to the
  // last line.
  EXPECT_EQ(t.FindLineIndex(t.CharCount()), t.LineCount() - 1);
  EXPECT_EQ(t.GetLine(-1), t.GetLine(0));
  EXPECT_EQ(t.GetLine(t.LineCount()), t.GetLine(0));
}

TEST(ParTextLayout, TheFrameMovesAndScalesButNeverTurns) {
  TextFixture f({0, 0, 40000, 100000});
  f.Type(f.AddStyle(12.0f), "a text of several words that wraps in its frame");
  f.Layout();
  CParText& t = *f.text;
  const int32_t lines = t.LineCount();
  t.GetLine(0)->caret_column = 777;  // a mark that only a fresh layout takes away
  t.Move({5000, 7000}, nullptr);
  EXPECT_EQ(t.FrameLeft(), 5000);
  EXPECT_EQ(t.layout_valid, 1);
  t.Relayout();
  EXPECT_EQ(t.GetLine(0)->caret_column, 777);  // the lines stay, relative to the frame
  EXPECT_EQ(t.HitTest({6000, 8000}, f.mapper, 0), 1);
  EXPECT_EQ(t.HitTest({4000, 8000}, f.mapper, 0), 0);
  t.Rotate({20000, 20000}, 30.0f, nullptr);
  // Still the unturned top right corner: 5000 + 40000 across and 7000 down.
  EXPECT_EQ(t.Corners()[1].x, 45000);
  EXPECT_EQ(t.Corners()[1].y, 7000);
  t.Scale({5000, 7000, 45000, 107000}, {85000, 7000, 5000, 107000}, nullptr);  // twice as wide, given mirrored
  t.SetMapper(f.mapper);
  t.RecalcFrame();
  // The target runs from 85000 back to 5000; its edges are put in order, giving a width of 80000
  // from the left edge 5000.
  EXPECT_EQ(t.FrameWidth(), 80000);
  EXPECT_EQ(t.FrameLeft(), 5000);
  EXPECT_LT(t.LineCount(), lines);
}

}  // namespace
}  // namespace vexport::test
