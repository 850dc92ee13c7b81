// SPDX-License-Identifier: GPL-3.0-or-later
// The text editor: editing scripts (typing, deleting, selecting, pasting text, formatting)
// against the engine's rich-text export, the moves at line and paragraph ends, and the caret and
// selection on a canvas: a drag inverts only what changed, hiding removes every mark.
#include <functional>

#include "kba/font_manager.h"
#include "kba/text_data.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/styles/truetype_font_description.h"
#include "tests/support/dib_canvas.h"
#include "kba/vector/text/tests/picking_tool.h"
#include "kba/vector/text/tests/text_fixture.h"
#include "kba/vector/text/text_editor.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

namespace {

using kelvo::test::TextFixture;

// Each test gets one canvas, mapper and draw context from SetUp, and makes its engine and editor
// through Edit or by hand. Both are counted pointers held in members, and TearDown releases
// whichever is not null, so a test that releases them itself must also reset the members.
class TextEditor : public TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    mapper_->AddRef();
    // One pixel is 100 document units, so the 600 by 100 canvas shows 60000 by 10000 units. The
    // pixel arithmetic of the drag test relies on this same factor.
    mapper_->Apply(0.01, POINT{0, 0}, POINT{0, 0}, 0);
    const tagDEVICETYPE device{kOutputBitmap, 1, 6, 0x20004};
    ASSERT_EQ(KvdCreateDrawContext(&context_, 0, canvas_.dc(), mapper_, document_, nullptr, &device, 0, 0, 0, nullptr),
              S_OK);
    font_ = Font("DejaVu Sans", 12, kelvo::test::kWhiteFill);
  }
  void TearDown() override {
    // The editor goes before its engine, and both before the context and mapper. The base TearDown
    // comes last because it releases the document and shuts the library down.
    if (editor_) editor_->Release();
    if (engine_) engine_->Release();
    context_->Release();
    mapper_->Release();
    TextFixture::TearDown();
  }
  // An engine of the paragraphs in a frame of the width, drawn, with its editor's caret shown.
  IOrvTextEditor* Edit(const std::vector<std::wstring>& paragraphs, int32_t width = 100000) {
    // The members are overwritten without a release, so a second Edit within one test needs the
    // earlier editor and engine released first, as the script loop does.
    engine_ = Engine();
    // The order matters from here: Draw answers S_FALSE without an output, and Layout needs the
    // characters that Load adds and succeeds once per placement.
    EXPECT_EQ(engine_->AttachOutput(context_, IID_IOrvDrawContext), S_OK);
    Load(engine_, Frame(width, 30000), Paragraph(0, 1.0f, font_), font_, paragraphs);
    EXPECT_EQ(engine_->Layout(), S_OK);
    EXPECT_EQ(engine_->Draw(), S_OK);
    EXPECT_EQ(engine_->GetEditor(&editor_), S_OK);
    EXPECT_EQ(editor_->ShowCaret(TRUE), S_OK);
    return editor_;
  }
  // The exported text, a string per paragraph.
  std::vector<std::u16string> Exported() {
    uint32_t id = kNoStyle;
    EXPECT_EQ(engine_->ExportRichText(&id), S_OK);
    IOrvStyle* style = nullptr;
    std::vector<std::u16string> out;
    // A failed lookup gives an empty result, so the caller's comparison fails and no null style is
    // read.
    if (FAILED(Styles()->GetStyle(id, reinterpret_cast<void**>(&style), IID_IOrvStyle))) return out;
    void* data = nullptr;
    style->GetData(&data);
    const auto* block = static_cast<const tagTEXTDATA_RT*>(data);
    // Runs of one paragraph are joined, so the result does not depend on how styles split the
    // text. The characters are copied by count, while the style that holds them is still
    // referenced.
    for (uint32_t p = 0; p < block->paragraphs; ++p) {
      out.emplace_back();
      for (uint32_t r = 0; r < block->table[p].runs; ++r) {
        const tagTEXTRUN_RT& run = block->table[p].first_run[r];
        out.back().append(run.chars, run.count);
      }
    }
    style->Release();
    Styles()->ReleaseUse(id);
    return out;
  }
  // Pixels go out row by row, so the one at (x, y) has index y * 600 + x. Tests get the column
  // back as index % 600.
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> out;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 600; ++x) out.push_back(canvas_.At(x, y));
    }
    return out;
  }
  // Counts from 0 over the whole text, paragraph marks included: in "Hello world\r" the mark is
  // number 11. The result is the engine's own element, so it can be compared with the caret's
  // character by address; n must be below the character count.
  TextChar* CharNo(size_t n) { return &*std::next(engine_->Chars().begin(), static_cast<long>(n)); }

  DibCanvas canvas_{600, 100};
  COrvMapper* mapper_ = new COrvMapper;
  IOrvDrawContext* context_ = nullptr;
  uint32_t font_ = 0;
  COrvTextEngine* engine_ = nullptr;
  IOrvTextEditor* editor_ = nullptr;
};

HRESULT Type(IOrvTextEditor* e, const wchar_t* text) {
  // InsertText takes a BSTR, so the text is copied into one that lives just for the call.
  BSTR b = SysAllocString(text);
  const HRESULT result = e->InsertText(b);
  SysFreeString(b);
  return result;
}

TEST_F(TextEditor, RunsEditingScriptsToTheExpectedText) {
  using Script = std::function<void(IOrvTextEditor*)>;
  struct Case {
    const char* what;
    Script script;
    std::vector<std::u16string> expected;
  };
  const Case cases[] = {
      {"typing at the text end stands before its last character",
       [](IOrvTextEditor* e) {
         // The end position is before the final "e", not after it, which is why the X lands inside
         // "line".
         EXPECT_EQ(e->TextEnd(FALSE), S_OK);
         EXPECT_EQ(e->InsertChar(L'X'), S_OK);
       },
       {u"Hello world\r", u"second linXe"}},
      {"backspace at the text start changes nothing",
       [](IOrvTextEditor* e) { EXPECT_EQ(e->Backspace(1), S_FALSE); },
       {u"Hello world\r", u"second line"}},
      {"a selected word is replaced by typing",
       [](IOrvTextEditor* e) {
         // The step covers "Hello " with its blank, so the typed text has to bring its own blank
         // to keep the words apart.
         EXPECT_EQ(e->WordRight(TRUE), S_OK);
         EXPECT_EQ(Type(e, L"Bye "), S_OK);
       },
       {u"Bye world\r", u"second line"}},
      {"deleting a paragraph mark merges the paragraphs",
       [](IOrvTextEditor* e) {
         // The line's end is before the paragraph mark, so deleting one character forward takes
         // the mark itself.
         EXPECT_EQ(e->LineEnd(FALSE), S_OK);
         EXPECT_EQ(e->DeleteForward(1), S_OK);
       },
       {u"Hello worldsecond line"}},
      {"pasted line ends make paragraphs and tabs are dropped",
       [](IOrvTextEditor* e) { EXPECT_EQ(Type(e, L"a\r\nb\tc"), S_OK); },
       {u"a\r", u"bcHello world\r", u"second line"}},
      {"the text's last character is never deleted",
       [](IOrvTextEditor* e) {
         // The caret is before the final "e" and nothing else follows, so a count of 3 finds
         // nothing it may delete.
         EXPECT_EQ(e->TextEnd(FALSE), S_OK);
         EXPECT_EQ(e->DeleteForward(3), S_FALSE);
       },
       {u"Hello world\r", u"second line"}},
      {"a selection with count 1 deletes only the selection",
       [](IOrvTextEditor* e) {
         // The caret passes "H", then two extending steps select "el". Had the count been applied
         // on top of the selection, "H" would be gone too.
         EXPECT_EQ(e->CharRight(FALSE), S_OK);
         EXPECT_EQ(e->CharRight(TRUE), S_OK);
         EXPECT_EQ(e->CharRight(TRUE), S_OK);
         EXPECT_EQ(e->Backspace(1), S_OK);
       },
       {u"Hlo world\r", u"second line"}},
      {"backspace removes the characters before the caret",
       [](IOrvTextEditor* e) {
         // The caret goes to the start of "second line", then past "second ". Three characters
         // back are "n", "d" and the blank, which leaves "seco" before "line".
         EXPECT_EQ(e->ParagraphDown(FALSE), S_OK);
         EXPECT_EQ(e->WordRight(FALSE), S_OK);
         EXPECT_EQ(e->Backspace(3), S_OK);
       },
       {u"Hello world\r", u"secoline"}},
      {"a paragraph break splits the caret's paragraph",
       [](IOrvTextEditor* e) {
         EXPECT_EQ(e->WordRight(FALSE), S_OK);
         EXPECT_EQ(e->InsertChar(13), S_OK);
         // A single tab is refused with an error, whereas InsertText drops a tab inside a longer
         // text and still succeeds. Neither changes the text by it.
         EXPECT_EQ(e->InsertChar(9), E_UNEXPECTED);
       },
       {u"Hello \r", u"world\r", u"second line"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Edit({L"Hello world\r", L"second line"});
    c.script(editor_);
    EXPECT_EQ(Exported(), c.expected);
    // Every case starts from a fresh engine with the caret at the text's start. The resets keep
    // TearDown from releasing the last pair a second time.
    editor_->Release();
    editor_ = nullptr;
    engine_->Release();
    engine_ = nullptr;
  }
}

TEST_F(TextEditor, MovesToTheVisibleEndOfAWrappedLine) {
  // "aaaa bbbb cccc" wraps after "aaaa bbbb " in this width.
  Edit({L"aaaa bbbb cccc"}, 25000);
  ASSERT_GE(engine_->Lines().size(), 2u);
  // A reference to the live state, so each check below reads the position after the latest move.
  const TextCaretState& s = engine_->CaretState();
  // The end of a wrapped line and the start of the next lie between the same two characters. The
  // caret names the next line's first character in both cases, and "after" set to 1 puts it at the
  // end of the line above.
  ASSERT_EQ(editor_->LineEnd(FALSE), S_OK);
  EXPECT_EQ(s.caret.line, 1);
  EXPECT_EQ(s.caret.index, 0);
  EXPECT_EQ(s.caret.after, 1);
  EXPECT_EQ(editor_->LineEnd(FALSE), S_FALSE);  // already there
  EXPECT_EQ(editor_->LineStart(FALSE), S_OK);
  EXPECT_EQ(s.caret.line, 0);
  EXPECT_EQ(s.caret.index, 0);
  ASSERT_EQ(editor_->LineEnd(FALSE), S_OK);
  TextChar* before = s.caret.character;
  // This step passes no character: it clears "after" and so takes the caret from the end of the
  // first line to the start of the second.
  ASSERT_EQ(editor_->CharRight(FALSE), S_OK);
  EXPECT_EQ(s.caret.character, before);
  EXPECT_EQ(s.caret.after, 0);
  // Down from the first line's start lands on the second line's start; up comes back.
  ASSERT_EQ(editor_->TextStart(FALSE), S_OK);
  ASSERT_EQ(editor_->LineDown(FALSE), S_OK);
  EXPECT_EQ(s.caret.line, 1);
  EXPECT_EQ(s.caret.index, 0);
  ASSERT_EQ(editor_->LineUp(FALSE), S_OK);
  EXPECT_EQ(s.caret.line, 0);
  EXPECT_EQ(editor_->LineUp(FALSE), S_FALSE);
  // Word steps: to the next word's start and back.
  ASSERT_EQ(editor_->WordRight(FALSE), S_OK);
  // "aaaa " is five characters, so the second word starts at index 5.
  EXPECT_EQ(s.caret.index, 5);
  ASSERT_EQ(editor_->WordLeft(FALSE), S_OK);
  EXPECT_EQ(s.caret.index, 0);
}

TEST_F(TextEditor, DrawsOnlyWhatADragChangesAndRemovesItWhenHidden) {
  // The reference view has the text drawn but no caret. Edit shows the caret once, so a single
  // hide is enough here.
  const std::vector<uint32_t> blank = [&] {
    Edit({L"Select some of this"});
    EXPECT_EQ(editor_->ShowCaret(FALSE), S_OK);
    return Pixels();
  }();
  ASSERT_EQ(editor_->ShowCaret(TRUE), S_OK);
  const std::vector<uint32_t> with_caret = Pixels();
  EXPECT_NE(with_caret, blank);
  // The selection runs from the text's start up to, but not including, character 7. Moving back to
  // 3 must restore characters 3 to 6 and leave 0 to 2 inverted.
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(7), TRUE), S_OK);
  const std::vector<uint32_t> wide = Pixels();
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(3), TRUE), S_OK);
  const std::vector<uint32_t> narrow = Pixels();
  // The same position again changes nothing.
  EXPECT_EQ(editor_->SetCaretToChar(CharNo(3), TRUE), S_FALSE);
  EXPECT_EQ(Pixels(), narrow);
  // The narrow band differs from the blank view only left of character 3, the wide one further.
  const int x3 = static_cast<int>(engine_->Lines()[0].positions[3].x * 0.01 + 0.5);
  int beyond = 0, within = 0;
  // Index 1210, for example, is column 10 of row 2. Differences more than one pixel right of
  // character 3 count as leftovers of the wide band; the spare pixel allows for rounding.
  for (size_t i = 0; i < blank.size(); ++i) {
    if (narrow[i] == blank[i]) continue;
    (static_cast<int>(i % 600) > x3 + 1 ? beyond : within)++;
  }
  EXPECT_EQ(beyond, 0);
  EXPECT_GT(within, 100);
  EXPECT_NE(wide, narrow);
  // Two hides need two shows; hidden, the caret's character is not handed out.
  ASSERT_EQ(editor_->ShowCaret(FALSE), S_OK);
  EXPECT_EQ(Pixels(), blank);
  ASSERT_EQ(editor_->ShowCaret(FALSE), S_OK);
  ASSERT_EQ(editor_->ShowCaret(TRUE), S_OK);
  void* character = nullptr;
  EXPECT_EQ(editor_->GetCaretChar(&character), S_OK);
  EXPECT_EQ(character, nullptr);
  EXPECT_EQ(Pixels(), blank);
  // The second show balances the second hide. The selection was kept while hidden, so the narrow
  // band returns exactly as it was.
  ASSERT_EQ(editor_->ShowCaret(TRUE), S_OK);
  EXPECT_EQ(editor_->GetCaretChar(&character), S_OK);
  EXPECT_EQ(character, CharNo(3));
  EXPECT_EQ(Pixels(), narrow);
}

TEST_F(TextEditor, CopiesAndPastesTheSelectionThroughTheClipboard) {
  Edit({L"Hello world\r", L"second line"});
  // Nothing selected: nothing to copy or cut.
  EXPECT_EQ(editor_->Copy(TRUE), S_FALSE);
  EXPECT_EQ(editor_->Cut(FALSE), S_FALSE);
  // "world" and its paragraph mark and "se" go out with a CR LF line end.
  ASSERT_EQ(editor_->WordRight(FALSE), S_OK);
  // Five letters, one paragraph mark and two letters make eight steps; the mark is one step
  // although it is copied out as two characters.
  for (int i = 0; i < 8; ++i) ASSERT_EQ(editor_->CharRight(TRUE), S_OK);
  EXPECT_EQ(editor_->Copy(TRUE), S_OK);
  ASSERT_EQ(editor_->Cut(FALSE), S_OK);
  EXPECT_EQ(Exported(), (std::vector<std::u16string>{u"Hello cond line"}));
  // The clipboard owns the handles it gives out, so they are unlocked but not freed. It must be
  // closed again before the editor pastes from it.
  ASSERT_EQ(OpenClipboard(nullptr), TRUE);
  const HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(GlobalLock(wide))), L"world\r\nse");
  GlobalUnlock(wide);
  const HANDLE narrow = GetClipboardData(CF_TEXT);
  ASSERT_NE(narrow, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(narrow))), "world\r\nse");
  GlobalUnlock(narrow);
  CloseClipboard();
  // Pasted back at the text's end (before its last character) as two paragraphs.
  EXPECT_EQ(editor_->Paste(TRUE), S_OK);
  ASSERT_EQ(editor_->TextEnd(FALSE), S_OK);
  // The text checked below holds one insertion, at the end, so the earlier call with TRUE only
  // asked whether pasting is possible. The final "e" follows the pasted "se", giving "see".
  ASSERT_EQ(editor_->Paste(FALSE), S_OK);
  EXPECT_EQ(Exported(), (std::vector<std::u16string>{u"Hello cond linworld\r", u"see"}));
}

TEST_F(TextEditor, ChangesTheFontOfTheSelectedCharactersOnly) {
  Edit({L"Hello world"});
  // The "o" lies outside the coming selection. Its style and height are copied now, as the measure
  // for what changes and what does not.
  const TextChar* o = CharNo(4);
  const uint32_t before = o->style;
  const int32_t height = o->height;
  EXPECT_EQ(editor_->SetFontSize(24), S_FALSE);  // nothing selected
  ASSERT_EQ(editor_->CharRight(FALSE), S_OK);
  ASSERT_EQ(editor_->CharRight(TRUE), S_OK);
  ASSERT_EQ(editor_->CharRight(TRUE), S_OK);
  ASSERT_EQ(editor_->SetFontSize(24), S_OK);
  // "el" twice as high in a style of its own; the rest as it was.
  EXPECT_NEAR(CharNo(1)->height, 2 * height, 2);
  EXPECT_EQ(CharNo(1)->style, CharNo(2)->style);
  EXPECT_NE(CharNo(1)->style, before);
  EXPECT_EQ(CharNo(0)->style, before);
  EXPECT_EQ(CharNo(3)->style, before);
  EXPECT_EQ(CharNo(3)->height, height);
  // The flags are set on top of the new size: the checks below find both bold and 24 points in the
  // same style.
  ASSERT_EQ(editor_->SetFontFlags(1), S_OK);  // bold
  IOrvStyle* style = nullptr;
  ASSERT_EQ(Styles()->GetStyle(CharNo(1)->style, reinterpret_cast<void**>(&style), IID_IOrvStyle), S_OK);
  void* data = nullptr;
  ASSERT_EQ(style->GetData(&data), S_OK);
  EXPECT_EQ(static_cast<const uint32_t*>(data)[0] & 1, 1u);
  EXPECT_FLOAT_EQ(static_cast<const float*>(data)[1], 24.0f);
  style->Release();
  // The line grew with its tallest characters.
  EXPECT_GT(engine_->Lines()[0].height, height);
}

TEST_F(TextEditor, GivesTheSelectedCharactersTheFontManagersFace) {
  Edit({L"Hello world"});
  auto* fonts = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
  ASSERT_NE(fonts, nullptr);
  int serif = -1;
  ASSERT_EQ(fonts->FindFont("DejaVu Serif", &serif), S_OK);
  const char* name = nullptr;
  ASSERT_EQ(fonts->GetFontName(serif, &name), S_OK);
  // The name is copied because the manager is released before the comparison.
  const std::string face = name;
  fonts->Release();
  const uint32_t before = CharNo(0)->style;
  EXPECT_EQ(editor_->SetFontFace(serif), S_FALSE);  // nothing selected
  ASSERT_EQ(editor_->WordRight(TRUE), S_OK);       // "Hello "
  // A font the manager does not know is refused and changes nothing.
  EXPECT_TRUE(FAILED(editor_->SetFontFace(0x7FFFFFFF)));
  EXPECT_EQ(CharNo(0)->style, before);
  ASSERT_EQ(editor_->SetFontFace(serif), S_OK);
  IOrvStyle* style = nullptr;
  ASSERT_EQ(Styles()->GetStyle(CharNo(0)->style, reinterpret_cast<void**>(&style), IID_IOrvStyle), S_OK);
  void* data = nullptr;
  ASSERT_EQ(style->GetData(&data), S_OK);
  const auto* description = static_cast<const KvdFontDescription*>(data);
  EXPECT_EQ(std::string(description->face), face);
  EXPECT_EQ(description->flags & kFontFaceGiven, 0u);
  style->Release();
  // Character 5 is the blank after "Hello", which the word step selected along with the word.
  EXPECT_EQ(CharNo(5)->style, CharNo(0)->style);
  EXPECT_EQ(CharNo(6)->style, before);  // "world" keeps its face
}

// The tool host's current fill and pen reach the typing style and the selected characters'
// styles through their linked slots; the rest of the text keeps its styles.
TEST_F(TextEditor, PutsTheToolHostsFillAndPenOnTheSelection) {
  // This test needs a document that answers for the tool host, so it uses its own and not the
  // fixture's. Its styles must come from that document's manager, which rules out the fixture's
  // Font and Paragraph helpers.
  IOrvStyleManager* styles = nullptr;
  IOrvDocument* document = kelvo::test::PageDocument(&styles);
  ASSERT_NE(document, nullptr);
  uint32_t font = 0, paragraph = 0;
  ASSERT_EQ(styleCreateFont(&font, styles, "DejaVu Sans", 0, 12, 0, kelvo::test::kBlackFill, kNoStyle, kNoStyle),
            S_OK);
  ASSERT_EQ(styleCreateParagraph(&paragraph, styles, 0, 1.0f, font, kNoStyle), S_OK);
  engine_ = new COrvTextEngine;
  engine_->AddRef();
  ASSERT_EQ(engine_->SetDocument(document), S_OK);
  Load(engine_, Frame(100000, 30000), paragraph, font, {L"Hello world"});
  ASSERT_EQ(engine_->Layout(), S_OK);
  ASSERT_EQ(engine_->GetEditor(&editor_), S_OK);
  IOrvToolHost* host = nullptr;
  ASSERT_EQ(document->QueryInterface(IID_IOrvToolHost, reinterpret_cast<void**>(&host)), S_OK);
  // Gives the style id linked in a slot of the style, or 0 if the style cannot be had. The checks
  // below find the fill in slot 1 and the pen in slot 2.
  const auto linked = [&](uint32_t id, uint32_t slot) {
    IOrvStyle* style = nullptr;
    EXPECT_EQ(styles->GetStyle(id, reinterpret_cast<void**>(&style), IID_IOrvStyle), S_OK);
    uint32_t ref = 0;
    if (style) style->GetRef(slot, &ref), style->Release();
    return ref;
  };
  constexpr uint32_t kPicked = 4;  // a stock style standing in for the host's current fill and pen
  kelvo::test::PickingTool tool(styles, kPicked);
  ASSERT_EQ(host->AddTool(&tool, nullptr, nullptr, nullptr, 1, nullptr), S_OK);
  EXPECT_EQ(editor_->ApplyToolFill(), S_FALSE);  // nothing selected
  // With only a caret, the typing style alone takes the fill.
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(1), FALSE), S_OK);
  // S_FALSE says that no characters changed; the typing style has taken the fill all the same.
  EXPECT_EQ(editor_->ApplyToolFill(), S_FALSE);
  EXPECT_EQ(linked(static_cast<COrvTextEditor*>(editor_)->TypingStyle(), 1), kPicked);
  EXPECT_EQ(linked(CharNo(0)->style, 1), kelvo::test::kBlackFill);
  ASSERT_EQ(editor_->SetCaretToChar(CharNo(2), TRUE), S_OK);  // "e"
  ASSERT_EQ(editor_->ApplyToolFill(), S_OK);
  EXPECT_EQ(linked(CharNo(1)->style, 1), kPicked);
  EXPECT_EQ(linked(CharNo(0)->style, 1), kelvo::test::kBlackFill);
  ASSERT_EQ(editor_->ApplyToolPen(), S_OK);
  EXPECT_EQ(linked(CharNo(1)->style, 2), kPicked);
  EXPECT_EQ(linked(CharNo(1)->style, 1), kPicked);
  EXPECT_EQ(linked(CharNo(2)->style, 2), kNoStyle);
  // Three fill calls and one pen call, in order. The two fill calls that changed no characters
  // asked the tool as well.
  EXPECT_EQ(tool.kinds, (std::vector<uint32_t>{10, 10, 10, 12}));
  ASSERT_EQ(host->RemoveTool(&tool), S_OK);
  host->Release();
  // The editor and engine work on this test's own document, so they are released before it and not
  // left to TearDown.
  editor_->Release();
  editor_ = nullptr;
  engine_->Release();
  engine_ = nullptr;
  styles->Release();
  document->Release();
}

TEST_F(TextEditor, SetsTheAlignmentOfTheCaretsParagraph) {
  Edit({L"one\r", L"two"});
  ASSERT_EQ(editor_->ParagraphDown(FALSE), S_OK);
  // The value 3 centres the paragraph. In a frame 100000 units wide the short word then starts far
  // beyond the 10000 units checked below.
  ASSERT_EQ(editor_->SetAlignment(3), S_OK);
  TEXTPARINFO info{};
  info.size = sizeof info;
  ASSERT_EQ(engine_->GetParagraphInfo(0, &info), S_OK);
  // The low four bits hold the alignment. The first paragraph must keep 0, though both were loaded
  // with the same paragraph style.
  EXPECT_EQ(info.flags & 0xF, 0u);
  ASSERT_EQ(engine_->GetParagraphInfo(1, &info), S_OK);
  EXPECT_EQ(info.flags & 0xF, 3u);
  // The second line now stands centred.
  EXPECT_GT(engine_->Lines()[1].positions[0].x, engine_->Lines()[0].positions[0].x + 10000);
}

}  // namespace
