// SPDX-License-Identifier: GPL-3.0-or-later
// The caret in the lines of an edited text of characters 10 units wide in a frame 100 wide
// ("aaa bbb " / "ccc ddd " / "eee"): positions from x, the cursor keys and the line moves they
// leave, Delete and Backspace, the Shift selection and its highlight by inversion.
#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/tests/dc_test_support.h"
#include "platform/ui/keys.h"
#include "vexport/text/tests/text_fixture.h"

namespace vexport::test {
namespace {

// Ten characters fill a line, so the 19 characters break after the blanks at 7 and 15: the lines
// hold 0-7, 8-15 and 16-18.
struct CaretFixture : TextFixture {
  CaretFixture() : TextFixture({0, 0, 100, 100000}) {
    Type(AddStyle(12.0f), "aaa bbb ccc ddd eee");
    Relayout();
  }
  // Typing and restyling measure real font widths, so the advances are set back to 10 before the
  // lines are filled. Call it after an edit, or the line breaks the cases count on will move.
  void Relayout() {
    for (int32_t i = 0; i < text->CharCount(); ++i) text->Chars().At(i).advance = 10;
    Layout();
  }
  // A key on the line holding the caret, then the line move it left, as the editing does.
  int32_t Key(int key, bool shift = false) {
    CTextLine* line = text->GetLine(text->current_line);
    // OnKey returns 2 when it removed a character, which is why the lines are then filled again.
    // Up and Down instead leave a pending code for MoveCaretByLines.
    const int32_t result = line->OnKey(key, shift);
    if (text->pending_code != 0) text->MoveCaretByLines(shift);
    if (result == 2) Relayout();
    // Looked up last, because both the line move and the new layout can put the caret in another
    // line.
    text->current_line = text->FindLineIndex(text->caret);
    return result;
  }
  // Sets the text's position and current line as well as the line's own caret; a key goes to the
  // line named by current_line.
  void CaretAt(int32_t position) {
    text->caret = position;
    text->current_line = text->FindLineIndex(position);
    CTextLine* line = text->GetLine(text->current_line);
    line->SetCaretToPosition(position);
  }
};

TEST(TextCaret, PositionsFromX) {
  CaretFixture f;
  ASSERT_EQ(f.text->LineCount(), 3);
  const CTextLine& second = *f.text->GetLine(1);
  struct Case {
    int32_t x, allow_end, position;
  };
  // The second line starts at character 8 and ends at x = 80. The half of a cell decides: 14 is
  // nearer to 10 and gives 9, 16 is nearer to 20 and gives 10. Beyond the end, allow_end chooses
  // between 16, after the last character, and 15, on it; a negative x falls back to the previous
  // line's 7.
  const Case cases[] = {{-1, 0, 7}, {0, 0, 8}, {14, 0, 9}, {16, 0, 10}, {95, 1, 16}, {95, 0, 15}};
  for (const Case& c : cases) EXPECT_EQ(second.IndexAtX(c.x, c.allow_end), c.position) << c.x;
  // The first line has no previous line to fall back to, so the position stays 0.
  EXPECT_EQ(f.text->GetLine(0)->IndexAtX(-5, 0), 0);
}

TEST(TextCaret, KeysMoveTheCaretAndLeaveLineMoves) {
  struct Case {
    const char* name;
    int32_t from;
    int key;
    bool word_mode;
    bool shift;
    int32_t caret;
  };
  // Vertical moves keep the column here because the cells are equally wide: 13 is column 5 of the
  // second line, so Up gives 5, and Down from column 2 of the first line gives 8 + 2 = 10.
  const Case cases[] = {
      {"End on a wrapped line stops before its trailing blank", 2, VK_END, false, false, 7},
      {"End on the last line goes after its last character", 17, VK_END, false, false, 19},
      {"Home", 13, VK_HOME, false, false, 8},
      {"Right at a wrapped line's end starts the next line", 7, VK_RIGHT, false, false, 8},
      {"Left at a line's start ends the previous line", 8, VK_LEFT, false, false, 7},
      {"Ctrl+Left there goes to the previous line's last word", 8, VK_LEFT, true, false, 4},
      {"Ctrl+Right goes to the next word", 1, VK_RIGHT, true, false, 4},
      {"Up keeps the same x", 13, VK_UP, false, false, 5},
      {"Down keeps the same x", 2, VK_DOWN, false, false, 10},
      {"Up from the first line stays on it", 2, VK_UP, false, false, 2},
      {"Down from the last line stays on it", 17, VK_DOWN, false, false, 17},
      {"Shift+Down on the last line goes to its end", 17, VK_DOWN, false, true, 19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so no caret, selection or word mode carries over.
    CaretFixture f;
    f.CaretAt(c.from);
    // Word mode belongs to the line, so it is set on the line CaretAt has just made current.
    f.text->GetLine(f.text->current_line)->SetWordMode(c.word_mode ? 1 : 0);
    f.Key(c.key, c.shift);
    EXPECT_EQ(f.text->caret, c.caret);
  }
}

TEST(TextCaret, DeleteAndBackspaceRemoveOneCharacter) {
  CaretFixture f;
  f.CaretAt(0);
  EXPECT_EQ(f.Key(VK_BACK), 1);  // nothing before the caret
  EXPECT_EQ(f.text->CharCount(), 19);
  f.CaretAt(2);
  EXPECT_EQ(f.Key(VK_DELETE), 2);
  EXPECT_EQ(f.text->CharCount(), 18);
  EXPECT_EQ(f.text->caret, 2);
  // The third "a" went and the blank moved into its place; Backspace then takes the second "a",
  // which moves the blank on to 1.
  EXPECT_EQ(f.text->Chars().At(2).character, ' ');
  EXPECT_EQ(f.Key(VK_BACK), 2);
  EXPECT_EQ(f.text->caret, 1);
  EXPECT_EQ(f.text->Chars().At(1).character, ' ');
}

TEST(TextCaret, ShiftSelectsAndTheHighlightInverts) {
  CaretFixture f;
  f.CaretAt(0);
  for (int i = 0; i < 3; ++i) f.Key(VK_RIGHT, true);
  EXPECT_EQ(f.text->selection_start, 0);
  EXPECT_EQ(f.text->selection_end, 3);
  EXPECT_EQ(f.text->selection_active, 1);
  // On a white bitmap the selected cells turn black, and inverting again gives white back.
  f.mapper->ZoomSet(96 * 40, 1, 0);  // 10 units wide cells become about 15 pixels
  f.text->SetMapper(f.mapper);
  kelvo::test::DibCanvas canvas = kelvo::test::MakeCanvas32(200, 120, 0xFFFFFF);
  const CTextLine& line = *f.text->GetLine(0);
  // The zoom changed after the layout, so the pixel positions read below have to be computed
  // again.
  f.text->GetLine(0)->UpdatePixelPositions();
  f.text->InvertSelection(canvas.dc.get());
  const int32_t y = f.mapper->DBtoVWy(line.top) + 2;
  // The mask drops the top byte, leaving the three colour bytes to compare.
  const auto at = [&](int32_t x) { return canvas.Pixels32()[y * 200 + x] & 0xFFFFFF; };
  EXPECT_EQ(at(line.WindowPositions()[1]), 0u);
  // The selection's end is exclusive: the cell before position 3 is inverted and the one starting
  // there stays white.
  EXPECT_EQ(at(line.WindowPositions()[3] - 2), 0u);
  EXPECT_EQ(at(line.WindowPositions()[3] + 4), 0xFFFFFFu);
  f.text->InvertSelection(canvas.dc.get());
  EXPECT_EQ(at(line.WindowPositions()[1]), 0xFFFFFFu);
  // A cursor key without Shift drops the selection.
  f.Key(VK_RIGHT);
  EXPECT_EQ(f.text->selection_active, 0);
  EXPECT_EQ(f.text->selection_end, 0);
}

TEST(TextCaret, TheCaretStandsOnItsCharactersCellTop) {
  CaretFixture f;
  f.text->EditRestyle(10, 11, f.AddStyle(30.0f));  // a taller neighbour makes the line taller
  f.Relayout();
  f.CaretAt(9);
  CTextLine& line = *f.text->GetLine(1);
  ASSERT_GT(line.Height(), f.text->Chars().At(9).height);
  // The argument is a column in the line: character 9 is column 1 of the line that starts at 8.
  const POINT p = line.GetCaretPoint(1);
  EXPECT_EQ(p.x, f.mapper->DBtoVWx(line.DocPositions()[1]));
  const TextChar& c = f.text->Chars().At(9);
  EXPECT_EQ(p.y, f.mapper->DBtoVWy(line.top + line.Height() + line.Descent() - c.descent - c.height));
}

TEST(TextCaret, TypedCharactersTakeTheStyleBeforeTheCaret) {
  CaretFixture f;
  const uint32_t plain = static_cast<uint32_t>(f.text->Chars().At(0).style);
  const uint32_t large = f.AddStyle(20.0f);
  f.text->EditRestyle(4, 7, large);  // "bbb"
  f.Relayout();  // every character 10 wide again, after each edit
  // Position 4 lies between the plain blank and the large "b", so the two styles can be told
  // apart.
  f.CaretAt(4);
  EXPECT_EQ(f.text->GetLine(f.text->current_line)->TypeChar('X'), 1);
  EXPECT_EQ(f.text->Chars().At(4).character, 'X');
  EXPECT_EQ(static_cast<uint32_t>(f.text->Chars().At(4).style), plain);  // the blank's style before it
  EXPECT_EQ(f.text->caret, 5);
  f.Relayout();
  f.CaretAt(5);
  f.text->GetLine(f.text->current_line)->TypeChar('Y');
  f.Relayout();
  EXPECT_EQ(static_cast<uint32_t>(f.text->Chars().At(5).style), plain);
  // The text is now "aaa XYbbb ...", with the large letters at 6 to 8, so the character before the
  // caret is large.
  f.CaretAt(8);  // inside "bbb"
  f.text->GetLine(f.text->current_line)->TypeChar('Z');
  EXPECT_EQ(static_cast<uint32_t>(f.text->Chars().At(8).style), large);
  f.Relayout();
  // A line with a pending style types in the text's current style.
  f.text->current_style = static_cast<int32_t>(large);
  f.CaretAt(1);
  CTextLine* line = f.text->GetLine(f.text->current_line);
  // Set after CaretAt has chosen the line that will take the character; its left neighbour is
  // plain, so a large W can't come from there.
  line->pending_style = 1;
  line->TypeChar('W');
  EXPECT_EQ(static_cast<uint32_t>(f.text->Chars().At(1).style), large);
  EXPECT_EQ(f.text->GetLine(f.text->FindLineIndex(2))->TypeChar(8), 1);  // backspace types nothing
  // The 19 characters of the fixture and the typed X, Y, Z and W.
  EXPECT_EQ(f.text->CharCount(), 23);
}

TEST(TextCaret, ATypedParagraphEndKeepsTheFollowingParagraphsStyles) {
  // The frame is wide enough for each paragraph to take one line, so lines and paragraphs share
  // their indices below.
  TextFixture f({0, 0, 200000, 200000});
  const uint32_t left = f.AddStyle(12.0f);
  const uint32_t centred = f.AddStyle(12.0f, kCentred);
  f.Type(left, "first second\rthird");
  f.Layout();
  // The second paragraph is centred.
  CParText& t = *f.text;
  t.Paragraphs()[1].paragraph_style = static_cast<int32_t>(centred);
  t.Paragraphs()[1].second_style = static_cast<int32_t>(centred);
  // The indices were written directly, so the references are moved by hand: two added and two
  // released, one for each of the two style fields.
  f.store->AddRefItem(centred);
  f.store->AddRefItem(centred);
  f.store->ReleaseItem(left);
  f.store->ReleaseItem(left);
  f.Layout();
  t.caret = 5;
  t.current_line = 0;
  t.GetLine(0)->SetCaretToPosition(5);
  t.GetLine(0)->TypeChar(13);
  ASSERT_EQ(t.ParagraphCount(), 3);
  EXPECT_EQ(t.Paragraphs()[1].paragraph_style, static_cast<int32_t>(left));
  EXPECT_EQ(t.Paragraphs()[1].first_char, 6);
  EXPECT_EQ(t.Paragraphs()[2].paragraph_style, static_cast<int32_t>(centred));
  // "third" began at 13, after "first second" and its carriage return; the typed return moves it
  // to 14.
  EXPECT_EQ(t.Paragraphs()[2].first_char, 14);
  // Read without a call to Layout: typing the return has to renew the lines itself.
  ASSERT_EQ(t.LineCount(), 3);
  EXPECT_GT(t.GetLine(2)->DocPositions()[0], 0);  // "third" still centred
  EXPECT_EQ(t.GetLine(1)->DocPositions()[0], 0);
  EXPECT_EQ(t.caret, 6);
}

}  // namespace
}  // namespace vexport::test
