// SPDX-License-Identifier: GPL-3.0-or-later
// A paragraph text edited in a window: the window's caret after entering edit mode, and key,
// character, command and mouse scripts, each ending with the saved text compared with the one saved
// from a text that holds the expected characters from the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/ui/caret.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "vexport/view/paint.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/progress.h"
#include "vexport/objects/document_identity.h"
#include "vexport/plugins/module_controls.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/model/tests/progress_sink.h"
#include "vexport/text/tests/text_fixture.h"
#include "vexport/view/tests/test_window.h"

namespace vexport::test {
namespace {

constexpr int kWidth = 400, kHeight = 300;

// A text in a 60 x 40 mm frame 5 mm from the sheet's corner, holding `content` in one style.
struct EditFixture : TextFixture {
  uint32_t style;
  explicit EditFixture(const std::string& content, uint32_t alignment = kLeft)
      : TextFixture({5000, 5000, 65000, 45000}), style(AddStyle(14.0f, alignment)) {
    document->SetTextStyles(style, {});
    if (!content.empty()) Type(style, content);
    text->caret = 0;
    Layout();
    text->SetMapper(nullptr);
  }
};

std::vector<uint8_t> Saved(CParText* text) {
  MemStream s;
  EXPECT_EQ(StreamSaveObject(s.stream, text, 0, 0), 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(s.stream->GetPos()));
  s.stream->Rewind();
  s.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// One input of a script: a key, a character, or a press, drag and release between two
// document points.
struct Step {
  enum Kind { kKey, kShiftKey, kChar, kDrag, kCommand, kDoubleClick } kind;
  UINT code = 0;
  POINT from{}, to{};
};

struct EditCase {
  const char* name;
  const char* before;
  int32_t caret;
  std::vector<Step> script;
  const char* after;
};

void Play(CParText& text, HWND window, const view::CScrMapper* mapper, const Step& step) {
  switch (step.kind) {
    case Step::kKey:
      text.OnKeyDown(step.code, 1, 0);
      text.OnKeyUp(step.code);
      break;
    case Step::kShiftKey:
      text.OnKeyDown(VK_SHIFT, 1, 0);
      text.OnKeyDown(step.code, 1, 0);
      text.OnKeyUp(step.code);
      text.OnKeyUp(VK_SHIFT);
      break;
    case Step::kChar: text.OnChar(step.code, 1, 0); break;
    case Step::kCommand: text.OnCommand(static_cast<int32_t>(step.code)); break;
    case Step::kDoubleClick: text.OnLButtonDblClk(MK_LBUTTON, step.from); break;
    case Step::kDrag:
      text.OnLButtonDown(MK_LBUTTON, step.from, window, mapper);
      text.OnMouseMove(MK_LBUTTON, step.to, window, mapper);
      text.OnLButtonUp(0, step.to, window, mapper);
      break;
  }
}

Step Key(UINT code) { return {Step::kKey, code}; }
Step ShiftKey(UINT code) { return {Step::kShiftKey, code}; }
Step Char(char c) { return {Step::kChar, static_cast<UINT>(static_cast<uint8_t>(c))}; }

TEST(ParTextEdit, ScriptsLeaveTheExpectedText) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  // The first line's band lies 5 to about 10 mm down; x from the frame's left edge at 5 mm.
  const std::vector<EditCase> cases = {
      {"typing at the caret", "abc", 1, {Char('x'), Char('y')}, "axybc"},
      {"typing at the end", "abc", 3, {Char('d')}, "abcd"},
      {"typing into an empty text", "", 0, {Char('q')}, "q"},
      {"cursor keys move where typing goes", "abcd", 0, {Key(VK_END), Key(VK_LEFT), Char('x'), Key(VK_HOME), Char('y')},
       "yabcxd"},
      {"Backspace deletes before the caret", "abcd", 2, {Key(VK_BACK)}, "acd"},
      {"Delete deletes at the caret", "abcd", 2, {Key(VK_DELETE)}, "abd"},
      {"Backspace at the start changes nothing", "abcd", 0, {Key(VK_BACK)}, "abcd"},
      {"Delete at the end changes nothing", "abcd", 4, {Key(VK_DELETE)}, "abcd"},
      {"a Shift selection is replaced by the typed character", "abcdef", 1,
       {ShiftKey(VK_RIGHT), ShiftKey(VK_RIGHT), Char('z')}, "azdef"},
      {"a Shift selection goes with Delete", "abcdef", 4, {ShiftKey(VK_LEFT), ShiftKey(VK_LEFT), Key(VK_DELETE)},
       "abef"},
      {"a selection dragged with the mouse is replaced by typing", "aaaa bbbb cccc", 0,
       {{Step::kDrag, 0, {4000, 7000}, {70000, 7000}}, Char('x')}, "x"},
      {"select all, then typing replaces the whole text", "abcdef", 2, {{Step::kCommand, 34}, Char('n')}, "n"},
      {"a no-break space by its command", "ab", 1, {{Step::kCommand, 50}}, "a\xa0" "b"},
      {"a double click selects the word under it with its blank", "abcd efgh ijkl", 0,
       {{Step::kDoubleClick, 0, {20000, 7000}}, Char('X')}, "abcd Xijkl"},
      {"a double click on the first word selects it", "abcd efgh", 8, {{Step::kDoubleClick, 0, {6000, 7000}}, Key(VK_DELETE)},
       "efgh"},
      {"a double click on a line of one word selects the line with its paragraph end", "abcdef\rgh", 0,
       {{Step::kDoubleClick, 0, {8000, 7000}}, Char('Z')}, "Zgh"},
      {"a click places the caret before typing", "abcdef", 0, {{Step::kDrag, 0, {70000, 7000}, {70000, 7000}}, Char('!')},
       "abcdef!"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditFixture f(c.before);
    f.text->caret = f.text->anchor = c.caret;
    f.text->BeginEdit(window, f.mapper, nullptr);
    ASSERT_EQ(f.text->IsEditing(), 1);
    for (const Step& step : c.script) Play(*f.text, window, f.mapper, step);
    f.text->EndEdit();
    EXPECT_EQ(f.text->IsEditing(), 0);
    std::string typed;
    for (int32_t i = 0; i < f.text->CharCount(); ++i) typed += static_cast<char>(f.text->Chars().At(i).character);
    EXPECT_EQ(typed, c.after);

    EditFixture expected(c.after);
    CParText& e = *expected.text;
    const CParText& t = *f.text;
    e.caret = t.caret;
    e.anchor = t.anchor;
    e.selection_start = t.selection_start;
    e.selection_end = t.selection_end;
    e.last_highlight = t.last_highlight;
    e.current_style = t.current_style;
    EXPECT_EQ(Saved(f.text), Saved(expected.text));
  }
  DestroyWindow(window);
}

// The pixels of a window's band of rows.
std::vector<COLORREF> Band(HWND window, int top, int bottom) {
  std::vector<COLORREF> pixels;
  const HDC dc = GetDC(window);
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels.push_back(GetPixel(dc, x, y));
  }
  ReleaseDC(window, dc);
  return pixels;
}

// A character typed inside a line moves the pixels after the caret over by its width (a mark
// painted there travels with them), leaves those before it as they were, and draws the new
// character in the gap.
TEST(ParTextEdit, TypingInsideALineScrollsThePixelsAfterTheCaret) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  EditFixture f("abcd efgh");
  f.text->caret = 2;
  f.text->BeginEdit(window, f.mapper, nullptr);
  f.text->SuspendCaret();
  const CTextLine& line = *f.text->GetLine(0);
  const int top = f.mapper->DBtoVWy(f.text->FrameTop() + line.top);
  const int bottom = f.mapper->DBtoVWy(f.text->FrameTop() + line.top + line.Height()) + 1;
  const int y = (top + bottom) / 2;
  const std::vector<int32_t> x = line.WindowPositions();
  const int mark_x = x[7] + 1;
  const HDC dc = GetDC(window);
  SetPixel(dc, mark_x, y, RGB(255, 0, 0));
  ReleaseDC(window, dc);
  const std::vector<COLORREF> before = Band(window, top, bottom);

  f.text->OnChar('x', 1, 0);
  f.text->SuspendCaret();
  const std::vector<int32_t> after_x = f.text->GetLine(0)->WindowPositions();
  const int width = after_x[3] - after_x[2];
  ASSERT_GT(width, 0);
  const std::vector<COLORREF> after = Band(window, top, bottom);
  const auto at = [](const std::vector<COLORREF>& band, int px, int row) { return band[static_cast<size_t>(row * kWidth + px)]; };
  EXPECT_EQ(at(after, mark_x + width, y - top), RGB(255, 0, 0)) << "the mark moved with the text";
  int ink = 0;
  for (int row = 0; row < bottom - top; ++row) {
    for (int px = 0; px < x[1]; ++px) ASSERT_EQ(at(after, px, row), at(before, px, row)) << px << "," << row;
    for (int px = after_x[5]; px < x[9] + width && px < kWidth; ++px) {
      ASSERT_EQ(at(after, px, row), at(before, px - width, row)) << px << "," << row;
    }
    for (int px = after_x[2]; px < after_x[3]; ++px) ink += at(after, px, row) != RGB(255, 255, 255);
  }
  EXPECT_GT(ink, 0) << "the new character is drawn";
  f.text->EndEdit();
  DestroyWindow(window);
}

// A character typed at a line's end is drawn at once, in its cell after the line's old end,
// with no repaint of the window.
TEST(ParTextEdit, TypingAtALinesEndDrawsTheCharacter) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  EditFixture f("abcd efgh");
  f.text->caret = 9;
  f.text->BeginEdit(window, f.mapper, nullptr);
  f.text->OnChar('w', 1, 0);
  f.text->SuspendCaret();
  const CTextLine& line = *f.text->GetLine(0);
  ASSERT_EQ(line.Count(), 10);
  const int top = f.mapper->DBtoVWy(f.text->FrameTop() + line.top);
  const int bottom = f.mapper->DBtoVWy(f.text->FrameTop() + line.top + line.Height());
  const std::vector<int32_t>& x = line.WindowPositions();
  const std::vector<COLORREF> band = Band(window, top, bottom);
  int ink = 0;
  for (int row = 0; row < bottom - top; ++row) {
    for (int px = x[9]; px < x[10]; ++px) ink += band[static_cast<size_t>(row * kWidth + px)] != RGB(255, 255, 255);
  }
  EXPECT_GT(ink, 0) << "the typed character is drawn";
  f.text->EndEdit();
  DestroyWindow(window);
}

// Drawn again on its window while it is edited, the text takes its caret off before it erases
// the frame and puts it back after, so that the caret is shown once where it stands and
// leaves nothing behind when it goes; a selection is shown inverted over the new drawing.
TEST(ParTextEdit, DrawingTheEditedTextKeepsItsCaretAndSelection) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  SetCaretBlinkTime(0x7FFFFFFF);
  EditFixture f("abcd efgh");
  f.text->caret = 4;
  f.text->BeginEdit(window, f.mapper, nullptr);
  POINT at{};
  ASSERT_TRUE(GetCaretPos(&at));
  const int y = at.y + f.mapper->absDBtoVWy(f.text->GetHeightAt(3)) / 2;
  const HDC dc = GetDC(window);
  f.text->Draw(dc, f.mapper, nullptr, nullptr);
  EXPECT_EQ(GetPixel(dc, at.x, y), RGB(0, 0, 0)) << "the caret is shown after the drawing";
  f.text->SuspendCaret();
  EXPECT_EQ(GetPixel(dc, at.x, y), RGB(255, 255, 255)) << "and leaves the white frame when it goes";

  f.text->OnKeyDown(VK_SHIFT, 1, 0);
  f.text->OnKeyDown(VK_RIGHT, 1, 0);
  f.text->OnKeyUp(VK_RIGHT);
  f.text->OnKeyUp(VK_SHIFT);
  ASSERT_NE(f.text->selection_start, f.text->selection_end);
  f.text->Draw(dc, f.mapper, nullptr, nullptr);
  f.text->SetMapper(f.mapper);
  const CTextLine& line = *f.text->GetLine(0);
  EXPECT_EQ(GetPixel(dc, (line.WindowPositions()[4] + line.WindowPositions()[5]) / 2, y), RGB(0, 0, 0))
      << "the selected blank is inverted";
  ReleaseDC(window, dc);
  f.text->EndEdit();
  DestroyWindow(window);
}

// An empty text being edited shows a white frame to type into, without the placeholder box
// and its diagonals that it shows outside edit mode.
TEST(ParTextEdit, AnEmptyTextInEditModeShowsAWhiteFrame) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  EditFixture f("");
  f.text->BeginEdit(window, f.mapper, nullptr);
  f.text->SuspendCaret();
  const POINT* p = f.text->Corners();
  const int x0 = f.mapper->DBtoVWx(p[0].x), y0 = f.mapper->DBtoVWy(p[0].y);
  const int x2 = f.mapper->DBtoVWx(p[2].x), y2 = f.mapper->DBtoVWy(p[2].y);
  const HDC dc = GetDC(window);
  for (const POINT at : {POINT{(x0 + x2) / 2, (y0 + y2) / 2}, POINT{x0 + 2, (y0 + y2) / 2}}) {
    EXPECT_EQ(GetPixel(dc, at.x, at.y), RGB(255, 255, 255)) << at.x << "," << at.y;
  }
  ReleaseDC(window, dc);
  f.text->EndEdit();
  DestroyWindow(window);
}

// A key that moves the caret and a typed character each show the caret's line and column.
TEST(ParTextEdit, KeysAndTypingShowTheCaretsLineAndColumn) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  test::RecordingStatusSink sink;
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  {
    EditFixture f("abcd");
    f.document->SetOwner(owner);
    f.text->BeginEdit(window, f.mapper, nullptr);
    sink.texts.clear();
    f.text->OnKeyDown(VK_END, 1, 0);
    f.text->OnChar('x', 1, 0);
    f.text->OnKeyDown(VK_LEFT, 1, 0);
    EXPECT_EQ(sink.Pane(2), (std::vector<std::string>{"Line 1, column 5", "Line 1, column 6", "Line 1, column 5"}));
    f.text->EndEdit();
  }
  owner->Release();
  DestroyWindow(window);
}

// Leaving edit mode in a view of millimetres shows no distance in the unit's short name.
TEST(ParTextEdit, LeavingEditModeShowsNoDistance) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  test::RecordingStatusSink sink;
  auto* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  {
    EditFixture f("abcd");
    f.document->SetOwner(owner);
    char short_name[] = "mm";
    f.unit.short_name = short_name;
    f.text->BeginEdit(window, f.mapper, nullptr);
    sink.texts.clear();
    f.text->EndEdit();
    EXPECT_EQ(sink.Pane(2), std::vector<std::string>{"dx: ---.-- mm dy: ---.-- mm"});
    f.unit.short_name = nullptr;
  }
  owner->Release();
  DestroyWindow(window);
}

// A text destroyed in edit mode after the view let its mapper go leaves the mapper's
// notifications safely: the mapper is there until the text has left it.
TEST(ParTextEdit, ATextOutlivingItsViewsMapperLeavesItSafely) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  auto* own = new view::CScrMapper();
  {
    EditFixture f("abcd");
    const RECT client{0, 0, kWidth, kHeight};
    own->OInit(f.document->GetAttachedData(), &f.unit, &client);
    own->ZoomSet(96, 1, 0);
    f.text->BeginEdit(window, own, nullptr);
    own->Release();
    own->ZoomSet(192, 1, 1);
    f.text->OnChar('x', 1, 0);
  }
  DestroyWindow(window);
}

// The caret after entering edit mode: 2 pixels wide, as high as the character before it, at
// the line's caret point; drawn by inverting the white frame there.
TEST(ParTextEdit, CaretIsTwoPixelsWideAtTheCaretPoint) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  SetCaretBlinkTime(0x7FFFFFFF);
  EditFixture f("ab  ");
  f.text->caret = 4;
  f.text->BeginEdit(window, f.mapper, nullptr);
  f.text->SetMapper(f.mapper);
  const POINT expected = f.text->GetLine(0)->GetCaretPoint(1);
  POINT at{};
  ASSERT_TRUE(GetCaretPos(&at));
  EXPECT_EQ(at.x, expected.x);
  EXPECT_EQ(at.y, expected.y);
  const int height = f.mapper->absDBtoVWy(f.text->GetHeightAt(3));
  const HDC dc = GetDC(window);
  const int y = at.y + height / 2;
  EXPECT_EQ(GetPixel(dc, at.x, y), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, at.x + 1, y), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, at.x + 2, y), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, at.x, at.y + height - 1), RGB(0, 0, 0)) << "as high as the character";
  EXPECT_EQ(GetPixel(dc, at.x, at.y + height + 1), RGB(255, 255, 255));
  ReleaseDC(window, dc);
  f.text->EndEdit();
  EXPECT_FALSE(GetCaretPos(&at)) << "leaving edit mode takes the caret away";
  DestroyWindow(window);
}

COLORREF PixelAt(HWND window, int x, int y) {
  const HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

// Whether a red mark lies within a pixel of x on row y.
bool RedNear(HWND window, int x, int y) {
  for (int dx = -1; dx <= 1; ++dx) {
    if (PixelAt(window, x + dx, y) == RGB(255, 0, 0)) return true;
  }
  return false;
}

// A character typed inside a line of each alignment moves the pixels where the layout moves the
// text: after the caret on a left-aligned line, before it on a right-aligned one, both apart on a
// centred one. Marks painted into the text on both sides travel with it, which a redraw would
// have wiped out, and the new character is drawn in the gap.
TEST(ParTextEdit, TypingMovesThePixelsAsTheAlignmentPlacesTheText) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* name;
    uint32_t alignment;
    int before_sign, after_sign;  // -1 left, 0 still, 1 right
  };
  const std::vector<Case> cases = {
      {"left", kLeft, 0, 1}, {"right", kRight, -1, 0}, {"centred", kCentred, -1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditFixture f("abcd efgh", c.alignment);
    f.text->caret = 2;
    f.text->BeginEdit(window, f.mapper, nullptr);
    f.text->SuspendCaret();
    const CTextLine& line = *f.text->GetLine(0);
    const int top = f.mapper->DBtoVWy(f.text->FrameTop() + line.top);
    const int bottom = f.mapper->DBtoVWy(f.text->FrameTop() + line.top + line.Height()) + 1;
    const int y = (top + bottom) / 2;
    const std::vector<int32_t> x = line.WindowPositions();
    const int early = x[0] + 1, late = x[7] + 1;
    const HDC dc = GetDC(window);
    SetPixel(dc, early, y, RGB(255, 0, 0));
    SetPixel(dc, late, y, RGB(255, 0, 0));
    ReleaseDC(window, dc);

    f.text->OnChar('x', 1, 0);
    f.text->SuspendCaret();
    const std::vector<int32_t> after = f.text->GetLine(0)->WindowPositions();
    const int moved_before = after[0] - x[0], moved_after = after[8] - x[7];
    EXPECT_EQ((moved_before > 1) - (moved_before < -1), c.before_sign) << moved_before;
    EXPECT_EQ((moved_after > 1) - (moved_after < -1), c.after_sign) << moved_after;
    EXPECT_TRUE(RedNear(window, early + moved_before, y)) << "the text before the caret kept its pixels";
    EXPECT_TRUE(RedNear(window, late + moved_after, y)) << "the text after the caret kept its pixels";
    int ink = 0;
    for (int row = top; row < bottom; ++row) {
      for (int px = after[2]; px < after[3]; ++px) ink += PixelAt(window, px, row) != RGB(255, 255, 255);
    }
    EXPECT_GT(ink, 0) << "the new character is drawn";
    f.text->EndEdit();
  }
  DestroyWindow(window);
}

// A view of the fixture's document on the window through the fixture's mapper, which shows
// `client` of the window; drawn without a worker.
struct ViewOnWindow {
  view::CPaint* view;
  ViewOnWindow(HWND window, EditFixture& f, RECT client) : view(new view::CPaint(window)) {
    f.mapper->SetClient(&client);
    EXPECT_EQ(view->Setup(0, &client, f.document, 0, f.mapper, 0, nullptr, 0), 1);
  }
  ~ViewOnWindow() { view->Release(); }
  ViewOnWindow(const ViewOnWindow&) = delete;
  ViewOnWindow& operator=(const ViewOnWindow&) = delete;
};

// The caret that leaves the visible part of the view scrolls the view by a page less one
// character (to the right, and down less one character's height), and the caret stands inside
// it at its character after the scroll.
TEST(ParTextEdit, TheViewScrollsToKeepTheCaretVisible) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  struct Case {
    const char* name;
    const char* text;
    RECT client;
    std::vector<UINT> keys;  // one of them takes the caret out of the view
    bool horizontal;
  };
  const std::vector<Case> cases = {
      {"End on a line wider than the view", "aaaa bbbb cccc", {0, 0, 120, 300}, {VK_END}, true},
      {"Down below the view's bottom", "a\rb\rc\rd\re\rf\rg\rh\ri\rj", {0, 0, 400, 70}, {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditFixture f(c.text);
    ViewOnWindow shown(window, f, c.client);
    f.text->BeginEdit(window, f.mapper, shown.view);
    // The frame's window corner before and after the first key that scrolled.
    POINT frame_before{}, frame_after{};
    for (UINT key : c.keys) {
      const POINT was = f.mapper->DocToScreen(&f.text->Corners()[0]);
      f.text->OnKeyDown(key, 1, 0);
      f.text->OnKeyUp(key);
      const POINT is = f.mapper->DocToScreen(&f.text->Corners()[0]);
      if (is.x == was.x && is.y == was.y) continue;
      frame_before = was;
      frame_after = is;
      break;
    }
    const int32_t at = std::clamp(f.text->caret, 0, f.text->CharCount() - 1);
    if (c.horizontal) {
      const int w = f.mapper->absDBtoVWx(f.text->GetAdvanceAt(at));
      EXPECT_NEAR(frame_before.x - frame_after.x, c.client.right - w, 1) << "scrolled by a page less a character";
      EXPECT_EQ(frame_after.y, frame_before.y);
    } else {
      const int h = f.mapper->absDBtoVWy(f.text->GetHeightAt(at));
      EXPECT_NEAR(frame_before.y - frame_after.y, c.client.bottom - h, 1) << "scrolled by a page less a line";
      EXPECT_EQ(frame_after.x, frame_before.x);
    }
    POINT caret{};
    ASSERT_TRUE(GetCaretPos(&caret));
    f.text->SetMapper(f.mapper);
    const POINT expected = f.text->GetLine(f.text->current_line)->GetCaretPoint(1);
    EXPECT_EQ(caret.x, expected.x);
    EXPECT_EQ(caret.y, expected.y);
    EXPECT_GE(caret.x, c.client.left);
    EXPECT_LT(caret.x, c.client.right);
    EXPECT_GE(caret.y, c.client.top);
    EXPECT_LT(caret.y, c.client.bottom);
    f.text->EndEdit();
  }
  DestroyWindow(window);
}

// Zooming the edited view in makes the caret as high as its character at the new scale and
// places it at the character's new place; after the edit the mapper tells the text nothing.
TEST(ParTextEdit, TheCaretFollowsTheViewsZoom) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  SetCaretBlinkTime(0x7FFFFFFF);
  EditFixture f("abcd");
  f.text->caret = 3;
  f.text->BeginEdit(window, f.mapper, nullptr);
  POINT before{};
  ASSERT_TRUE(GetCaretPos(&before));
  f.mapper->ZoomSet(192, 1, 1);
  POINT after{};
  ASSERT_TRUE(GetCaretPos(&after));
  EXPECT_EQ(after.x, f.mapper->DBtoVWx(f.text->FrameLeft() + f.text->GetLine(0)->DocPositions()[3]));
  EXPECT_GT(after.x, before.x);
  const int height = f.mapper->absDBtoVWy(f.text->GetHeightAt(2));
  const HDC dc = GetDC(window);
  EXPECT_EQ(GetPixel(dc, after.x, after.y + height - 1), RGB(0, 0, 0)) << "as high as the character at the new scale";
  EXPECT_EQ(GetPixel(dc, after.x, after.y + height + 1), RGB(255, 255, 255));
  ReleaseDC(window, dc);
  f.text->EndEdit();
  EXPECT_EQ(f.mapper->GetMapperNotify(), nullptr);
  DestroyWindow(window);
}

// A text handed another mapper for its window keeps editing at that mapper's scale: the caret
// goes to the line's end as the new mapper places it.
TEST(ParTextEdit, AnAttachedMapperPlacesTheCaret) {
  const HWND window = MakeTestWindow(kWidth, kHeight);
  ASSERT_NE(window, nullptr);
  EditFixture f("abcd");
  f.text->BeginEdit(window, f.mapper, nullptr);
  view::CScrMapper* larger = new view::CScrMapper();
  const RECT client{0, 0, kWidth, kHeight};
  larger->OInit(f.document->GetAttachedData(), &f.unit, &client);
  larger->ZoomSet(192, 1, 0);
  f.text->AttachWindow(window, larger);
  f.text->OnKeyDown(VK_END, 1, 0);
  f.text->OnKeyUp(VK_END);
  POINT caret{};
  ASSERT_TRUE(GetCaretPos(&caret));
  EXPECT_EQ(caret.x, larger->DBtoVWx(f.text->FrameLeft() + f.text->GetLine(0)->DocPositions()[4]));
  f.text->EndEdit();
  larger->Release();
  DestroyWindow(window);
}

}  // namespace
}  // namespace vexport::test
