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
#include "vexport/model/object_stream.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/text/tests/text_fixture.h"

namespace vexport::test {
namespace {

constexpr int kWidth = 400, kHeight = 300;

HWND MakeWindow() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.lpszClassName = L"ParTextEditTestWindow";
  RegisterClassExW(&window_class);
  return CreateWindowExW(0, L"ParTextEditTestWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                         nullptr, nullptr, nullptr);
}

// A text in a 60 x 40 mm frame 5 mm from the sheet's corner, holding `content` in one style.
struct EditFixture : TextFixture {
  uint32_t style = AddStyle(14.0f);
  explicit EditFixture(const std::string& content) : TextFixture({5000, 5000, 65000, 45000}) {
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
  enum Kind { kKey, kShiftKey, kChar, kDrag, kCommand } kind;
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
  const HWND window = MakeWindow();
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
      {"a click places the caret before typing", "abcdef", 0, {{Step::kDrag, 0, {70000, 7000}, {70000, 7000}}, Char('!')},
       "abcdef!"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    EditFixture f(c.before);
    f.text->caret = f.text->anchor = c.caret;
    f.text->BeginEdit(window, f.mapper, 0);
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
  const HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  EditFixture f("abcd efgh");
  f.text->caret = 2;
  f.text->BeginEdit(window, f.mapper, 0);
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

// The caret after entering edit mode: 2 pixels wide, as high as the character before it, at
// the line's caret point; drawn by inverting the white frame there.
TEST(ParTextEdit, CaretIsTwoPixelsWideAtTheCaretPoint) {
  const HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  SetCaretBlinkTime(0x7FFFFFFF);
  EditFixture f("ab  ");
  f.text->caret = 4;
  f.text->BeginEdit(window, f.mapper, 0);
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

}  // namespace
}  // namespace vexport::test
