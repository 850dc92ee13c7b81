// SPDX-License-Identifier: GPL-3.0-or-later
// The paragraph and colour commands of a paragraph text edited in a window: alignment and
// paragraph styles reach exactly the caret's paragraph, the document's current face and size
// exactly the selection, colours come from the fill, the pen and the whole-text colouring, and
// a style chosen with nothing selected is the one typing takes next.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/caret.h"
#include "platform/ui/user.h"
#include "vexport/model/color.h"
#include "vexport/model/node.h"
#include "vexport/model/node_helpers.h"
#include "vexport/text/tests/text_fixture.h"
#include "vexport/view/tests/test_window.h"

namespace vexport::test {
namespace {

// Runs commands and colour setters on a small text and compares every character's style with what
// it was before. The command table names, per case, the caret, the selection, the characters that
// may change and the alignment the caret's paragraph must end with. Other tests check line
// positions after a new layout, the absence of undo records, and the style that typing picks up at
// the caret. Most expectations rest on the fixture's fixed character positions.
constexpr uint32_t kAlignment = 0xF000;
constexpr COLORREF kBlack = RGB(0, 0, 0), kRed = RGB(200, 0, 0);

// Three paragraphs "ab", "cd" and "ef" in a 12-point left-aligned style, in a 60 x 40 mm frame;
// the document's current style is that one.
struct CommandFixture : TextFixture {
  // The two styles differ in size, alignment and face, so taking over any one of these shows.
  uint32_t plain = AddStyle(12.0f);
  uint32_t big = AddStyle(20.0f, kCentred, "Liberation Mono");
  CommandFixture() : TextFixture({5000, 5000, 65000, 45000}) {
    // Paragraph ends count as characters, which gives 8: paragraph 0 holds 0 to 2, paragraph 1
    // holds 3 to 5 and paragraph 2 holds 6 and 7. The ranges 3 to 6 in the cases are therefore the
    // whole of paragraph 1 with its end.
    Type(plain, "ab\rcd\ref");
    document->SetCurrentTextStyle(plain);
    Layout();
    text->SetMapper(nullptr);
  }
  const CTextStyle& StyleOf(int32_t position) {
    return *store->GetStyle(static_cast<uint32_t>(text->Chars().At(position).style));
  }
  const CTextStyle& Paragraph(int32_t paragraph) { return *text->ParagraphStyle(paragraph); }
};

// What a command changes, read from a character's style.
using Attribute = std::function<std::string(const CTextStyle&)>;
// The readers return strings so that numbers and face names fit the same table column.
std::string Alignment(const CTextStyle& style) { return std::to_string(style.Flags() & kAlignment); }
std::string Face(const CTextStyle& style) { return static_cast<const char*>(style.FaceName()); }
std::string Size(const CTextStyle& style) { return std::to_string(style.Size()); }
std::string Colour(const CTextStyle& style) { return std::to_string(style.Color().GetRGB(1)); }

// Ranges include their start and exclude their end. A selection may be given backwards: 5 and 2
// must change characters 2 to 4.
struct CommandCase {
  const char* name;
  int32_t caret, selection_start, selection_end;
  std::function<void(CommandFixture&)> prepare;  // the host's choice before the command
  int32_t code;
  int32_t changed_from, changed_to;  // the characters that take the new value
  Attribute attribute;
  std::function<std::string(CommandFixture&)> value;  // of the characters changed; the others keep their style
  uint32_t paragraph_alignment;  // of the caret's paragraph (1) afterwards
};

// Wraps a fixed expected value in the form of those that must be read from the case's own fixture,
// as BigFace is.
std::function<std::string(CommandFixture&)> Is(const std::string& value) {
  return [value](CommandFixture&) { return value; };
}
std::string BigFace(CommandFixture& f) { return Face(*f.store->GetStyle(f.big)); }

TEST(ParTextCommands, EachReachesExactlyItsCharactersAndParagraph) {
  const HWND window = MakeTestWindow(400, 300);
  ASSERT_NE(window, nullptr);
  const auto none = [](CommandFixture&) {};
  // The face is set both as the style's name and inside its LOGFONTA, so the two agree when the
  // command takes the face over.
  const auto current_face = [](CommandFixture& f) {
    CTextStyle* current = f.document->GetCurrentTextStyle();
    const CTextStyle& big = *f.store->GetStyle(f.big);
    current->SetFaceName(big.FaceName());
    std::copy(std::begin(big.LogFont().lfFaceName), std::end(big.LogFont().lfFaceName), current->LogFont().lfFaceName);
  };
  const auto current_size = [](CommandFixture& f) { f.document->GetCurrentTextStyle()->SetSize(30.0f); };
  // The text is already left-aligned, so the "left" case makes the current style centred: the
  // result must come from the command, not from that style.
  const auto current_centred = [](CommandFixture& f) { f.document->GetCurrentTextStyle()->SetFlags(kCentred); };
  const auto selected_big = [](CommandFixture& f) { f.document->SetCurrentTextStyle(f.big); };
  const auto left = Is(std::to_string(kLeft));
  // The carets 3, 4 and 5 cover the start, the middle and the last place of paragraph 1. In the
  // case for 49 the characters keep their left flags while the paragraph becomes centred, so the
  // two are expected separately.
  const std::vector<CommandCase> cases = {
      {"left", 4, 4, 4, current_centred, 10, 3, 6, Alignment, left, kLeft},
      {"centred", 4, 4, 4, none, 11, 3, 6, Alignment, Is(std::to_string(kCentred)), kCentred},
      {"right", 4, 4, 4, none, 12, 3, 6, Alignment, Is(std::to_string(kRight)), kRight},
      {"justified", 4, 4, 4, none, 13, 3, 6, Alignment, Is(std::to_string(kJustified)), kJustified},
      {"alignment with a selection elsewhere", 4, 0, 1, none, 12, 3, 6, Alignment, Is(std::to_string(kRight)), kRight},
      {"current face on the selection", 4, 1, 4, current_face, 20, 1, 4, Face, BigFace, kLeft},
      {"current size on the selection", 4, 5, 2, current_size, 21, 2, 5, Size, Is(std::to_string(30.0f)), kLeft},
      {"paragraph style 22", 4, 4, 4, selected_big, 22, 3, 6, Size, Is(std::to_string(20.0f)), kCentred},
      {"paragraph style 40", 3, 4, 4, selected_big, 40, 3, 6, Face, BigFace, kCentred},
      {"paragraph style 49 keeps the characters' flags", 5, 4, 4, selected_big, 49, 3, 6, Alignment, left, kCentred},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps one command's styles and current style from reaching the
    // next.
    CommandFixture f;
    c.prepare(f);
    f.text->caret = f.text->anchor = c.caret;
    f.text->BeginEdit(window, f.mapper, 0);
    // Set after BeginEdit, so that nothing BeginEdit does to the selection can alter the case's
    // range.
    f.text->selection_start = c.selection_start;
    f.text->selection_end = c.selection_end;
    const std::string value = c.value(f);
    std::vector<int32_t> before;
    for (int32_t i = 0; i < f.text->CharCount(); ++i) before.push_back(f.text->Chars().At(i).style);
    ASSERT_EQ(f.text->OnCommand(c.code), 1);
    f.text->EndEdit();
    ASSERT_EQ(f.text->CharCount(), 8);
    for (int32_t i = 0; i < f.text->CharCount(); ++i) {
      if (i >= c.changed_from && i < c.changed_to) {
        EXPECT_EQ(c.attribute(f.StyleOf(i)), value) << i;
      } else {
        // Compares indices, not attributes: even an equal style under a new index would count as a
        // change outside the range.
        EXPECT_EQ(f.text->Chars().At(i).style, before[static_cast<size_t>(i)]) << i << " is outside";
      }
    }
    EXPECT_EQ(f.Paragraph(1).Flags() & kAlignment, c.paragraph_alignment);
    EXPECT_EQ(f.Paragraph(0).Flags() & kAlignment, kLeft) << "the paragraph before";
    EXPECT_EQ(f.Paragraph(2).Flags() & kAlignment, kLeft) << "the paragraph after";
    // All 8 characters start with this one index, so editing the stored style in place would alter
    // the neighbours too; a command has to give its characters another style.
    EXPECT_EQ(f.store->GetStyle(f.plain)->Flags(), kLeft) << "a stored style is never edited";
    EXPECT_EQ(f.store->GetStyle(f.plain)->Size(), 12.0f);
  }
  DestroyWindow(window);
}

TEST(ParTextCommands, RealignedLinesStandWhereTheirAlignmentPutsThem) {
  CommandFixture f;
  f.text->caret = 4;
  ASSERT_EQ(f.text->OnCommand(12), 1);
  // The command alone is not enough for the checks below, which read line positions and so need a
  // new layout.
  f.Layout();
  const CTextLine* first = f.text->GetLine(0);
  const CTextLine* right = f.text->GetLine(1);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->paragraph_index, 1);
  // Positions count from the frame's left edge. In this frame, 60000 units wide, the left line
  // must start before 15000 and the last character of the right one must lie beyond 45000.
  const int32_t first_start = first->DocPositions().front(), right_end = right->DocPositions()[right->Count() - 1];
  EXPECT_LT(first_start, f.text->FrameWidth() / 4) << "left stays left";
  EXPECT_GT(right_end, f.text->FrameWidth() * 3 / 4) << "the right-aligned line ends near the right edge";
}

TEST(ParTextCommands, ColoursFromTheFillThePenAndTheWholeTextRecordNoUndo) {
  const HWND window = MakeTestWindow(400, 300);
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* name;
    bool editing;
    std::function<void(CParText&, const UndoLocation*)> colour;
    int32_t coloured_from, coloured_to;  // the characters in red afterwards
  };
  const auto red_fill = [](CParText& t, const UndoLocation* where) {
    CFillStyle fill;
    fill.SetType(CFillStyle::kSolid);
    const CColor red(kRed);
    fill.SetColor(&red);
    t.SetFillStyle(&fill, where);
  };
  const std::vector<Case> cases = {
      {"fill in edit mode colours the selection", true, red_fill, 1, 4},
      {"pen in edit mode colours the selection", true,
       [](CParText& t, const UndoLocation* where) {
         CPenStyle pen;
         pen.SetKind(CPenStyle::kSolid);
         pen.SetColor(CColor(kRed));
         t.SetPenStyle(&pen, where);
       },
       1, 4},
      {"pen colour in edit mode colours the selection", true,
       [](CParText& t, const UndoLocation* where) {
         const CColor red(kRed);
         t.SetPenColor(&red, where);
       },
       1, 4},
      {"no pen colour changes nothing", true,
       [](CParText& t, const UndoLocation* where) { t.SetPenColor(nullptr, where); }, 0, 0},
      {"fill outside edit mode leaves the characters", false, red_fill, 0, 0},
      {"the whole text in or outside edit mode", false,
       [](CParText& t, const UndoLocation*) { EXPECT_EQ(t.SetColorAll(new CColor(kRed)), 0); }, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CommandFixture f;
    // Undo is initialised and a step is opened around the call, so finding no record afterwards is
    // not merely the result of undo never having been set up.
    f.document->InitUndo();
    if (c.editing) f.text->BeginEdit(window, f.mapper, 0);
    // Set in every case, also outside edit mode, where a fill must leave even selected characters
    // alone.
    f.text->selection_start = 1;
    f.text->selection_end = 4;
    // Gives the pen a known kind first, so that the case without a pen colour can show that the
    // pen was left as it was.
    f.text->GetPenStyle()->SetKind(CPenStyle::kSolid);
    const int32_t pen_kind = f.text->GetPenStyle()->GetType();
    // A place of the text's own: what any other object would record its old style against.
    f.document->AddPage(nullptr, 0);
    f.document->AddLayer("A", 1, 0, 1, 0, 1);
    CNode* layer = nullptr;
    ASSERT_EQ(f.document->FindLayer(f.document->GetMainListFirst(), "A", &layer), 0);
    // The node gets a reference of its own, so that letting it go below does not use up the
    // fixture's.
    f.text->AddRef();
    CNode* node = nodeCreate(f.text, 0);
    const UndoLocation where{f.document->GetMainListFirst(), layer, node};
    f.document->BeginUndoStep();
    c.colour(*f.text, &where);
    f.document->EndUndoStep();
    nodeRelease(node);
    f.text->EndEdit();
    EXPECT_EQ(f.document->UndoList()->OwnLast(), nullptr) << "no undo record";
    for (int32_t i = 0; i < f.text->CharCount(); ++i) {
      // An empty range of 0 to 0 makes every character expected black.
      const bool red = i >= c.coloured_from && i < c.coloured_to;
      EXPECT_EQ(f.StyleOf(i).Color().GetRGB(1), red ? kRed : kBlack) << i;
    }
    // Holds only for the null pen colour. The fill outside edit mode also colours no character,
    // but is kept out of this check by the editing flag.
    if (c.coloured_to == 0 && c.editing) EXPECT_EQ(f.text->GetPenStyle()->GetType(), pen_kind) << "nothing at all";
    if (c.coloured_to > 0) {
      EXPECT_EQ(f.document->GetCurrentTextStyle()->Color().GetRGB(1), kRed) << "the current style follows";
    }
    if (c.coloured_to == 8) EXPECT_EQ(f.StyleOf(0).Size(), 12.0f) << "only the colour";
  }
  DestroyWindow(window);
}

// A style chosen with nothing selected is what typing takes next, on a line with characters and
// on an empty one, where the caret also moves to the chosen alignment's start.
TEST(ParTextCommands, AStyleChosenAtTheCaretIsTheOneTypingTakes) {
  const HWND window = MakeTestWindow(400, 300);
  ASSERT_NE(window, nullptr);
  {
    CommandFixture f;
    // Position 8 is behind the last character, so the command has no character to change and its
    // style must wait for the typed one.
    f.text->caret = f.text->anchor = 8;
    f.text->BeginEdit(window, f.mapper, 0);
    ASSERT_EQ(f.text->OnCommand(1), 1);
    f.text->OnChar('x', 1, 0);
    f.text->EndEdit();
    ASSERT_EQ(f.text->CharCount(), 9);
    EXPECT_EQ(f.StyleOf(8).LogFont().lfWeight, 800) << "typed bold";
    // The "f" before the caret must keep its normal weight; bold applies to what is typed, not to
    // its neighbour.
    EXPECT_EQ(f.StyleOf(7).LogFont().lfWeight, 400);
  }
  {
    TextFixture f({5000, 5000, 65000, 45000});
    const uint32_t plain = f.AddStyle(12.0f);
    // The text ends with a paragraph end and the caret stands behind it, on a line with no
    // character that could carry the chosen alignment.
    f.Type(plain, "ab\r");
    f.document->SetCurrentTextStyle(plain);
    f.Layout();
    f.text->SetMapper(nullptr);
    f.text->caret = f.text->anchor = 3;
    f.text->BeginEdit(window, f.mapper, 0);
    ASSERT_EQ(f.text->LineCount(), 2) << "an empty last line";
    POINT left{};
    GetCaretPos(&left);
    ASSERT_EQ(f.text->OnCommand(11), 1);
    POINT centred{};
    GetCaretPos(&centred);
    // The frame's middle is 5000 + 30000 = 35000 in document units, converted to window pixels
    // because GetCaretPos answers in client coordinates. The caret must start more than 50 pixels
    // left of it, so that landing within 3 pixels proves a move.
    const int32_t middle = f.mapper->DBtoVWx(f.text->FrameLeft() + f.text->FrameWidth() / 2);
    EXPECT_LT(left.x, middle - 50);
    EXPECT_NEAR(centred.x, middle, 3) << "the empty line's start follows the alignment";
    EXPECT_EQ(f.text->ParagraphStyle(1)->Flags() & kAlignment, kCentred);
    EXPECT_EQ(f.text->ParagraphStyle(0)->Flags() & kAlignment, kLeft);
    f.text->OnChar('q', 1, 0);
    f.text->EndEdit();
    ASSERT_EQ(f.text->CharCount(), 4);
    EXPECT_EQ(f.text->GetLine(1)->paragraph_index, 1);
    // A centred "q" starts a little before 30000 of the 60000 units, a left-aligned one near 0;
    // the limit of 20000 tells them apart without depending on the glyph's exact width.
    EXPECT_GT(f.text->GetLine(1)->DocPositions().front(), f.text->FrameWidth() / 3) << "typed centred";
  }
  DestroyWindow(window);
}

}  // namespace
}  // namespace vexport::test
