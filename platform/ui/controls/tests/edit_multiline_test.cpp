// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/controls/src/edit_lines.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/user.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// Every character 10 pixels wide.
std::vector<int> EvenOffsets(size_t length) {
  // There is one offset more than there are characters: entry i is the left edge of character i,
  // and the last is the width of the whole text. A length of 3 gives 0, 10, 20, 30.
  std::vector<int> offsets(length + 1);
  for (size_t i = 0; i <= length; ++i) offsets[i] = static_cast<int>(i) * 10;
  return offsets;
}

TEST(EditLinesTest, BreaksAndWraps) {
  // `lines` holds the start and the end of each line, the end being one past its last character
  // with the line break left out. A width of 0 means no wrapping.
  struct Case {
    const wchar_t* text;
    int width;
    std::vector<std::pair<size_t, size_t>> lines;
  };
  // At 75 pixels seven characters fit: "one two" fills them and its blank hangs over, giving {0,
  // 8}. At 35 pixels three fit, so a longer word is cut every three characters. A lone "\n" or
  // "\r" breaks a line too, and a break at the very end leaves an empty last line, {6, 6}.
  const Case cases[] = {
      {L"", 0, {{0, 0}}},
      {L"ab\r\ncd", 0, {{0, 2}, {4, 6}}},
      {L"ab\ncd\r", 0, {{0, 2}, {3, 5}, {6, 6}}},
      {L"one two three", 0, {{0, 13}}},
      {L"one two three", 75, {{0, 8}, {8, 13}}},  // the blank stays at the end of its line
      {L"abcdefghij", 35, {{0, 3}, {3, 6}, {6, 9}, {9, 10}}},
      {L"ab cdefghij", 35, {{0, 3}, {3, 6}, {6, 9}, {9, 11}}},
      {L"a\r\nbb bb", 25, {{0, 1}, {3, 6}, {6, 8}}},
      {L"x", 5, {{0, 1}}},  // at least one character a line
  };
  for (const Case& c : cases) {
    const std::wstring text = c.text;
    std::vector<std::pair<size_t, size_t>> got;
    for (const EditLine& line : LayOutEditLines(text, EvenOffsets(text.size()), c.width)) got.emplace_back(line.start, line.end);
    EXPECT_EQ(got, c.lines) << static_cast<const void*>(c.text) << " width " << c.width;
  }
  // Position 6 is both the end of the second line and the start of the third, and the later line
  // wins. A position past the text belongs to the last line.
  const std::vector<EditLine> lines{{0, 2}, {4, 6}, {6, 9}};
  EXPECT_EQ(EditLineOf(lines, 0), 0u);
  EXPECT_EQ(EditLineOf(lines, 3), 0u) << "inside the line break";
  EXPECT_EQ(EditLineOf(lines, 6), 2u) << "a wrap point starts the next line";
  EXPECT_EQ(EditLineOf(lines, 99), 2u);
}

std::wstring TextOf(HWND hwnd) {
  // One extra character leaves room for the terminator. The text is then cut to the count really
  // copied, as the length asked for beforehand may be larger.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring Line(HWND edit, int line) {
  wchar_t buffer[64] = {};
  // EM_GETLINE reads the room in the buffer from its first element, so this has to be set before
  // the message is sent. The message adds no terminator, which is why the string is built from the
  // count.
  buffer[0] = 63;
  const LRESULT count = SendMessageW(edit, EM_GETLINE, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(buffer));
  return std::wstring(buffer, static_cast<size_t>(count));
}

struct LineCase {
  const char* what;
  UINT message;
  WPARAM wParam;
  LRESULT answer;
};

TEST(MultiLineEditTest, AnswersAboutItsLines) {
  RecordingParent parent;
  HWND edit = parent.Add(L"Edit", L"first\r\nsecond\r\nthird", ES_MULTILINE | ES_AUTOHSCROLL, RECT{10, 10, 210, 110}, 7);
  const LineCase cases[] = {
      {"three lines", EM_GETLINECOUNT, 0, 3},
      {"second line starts after the break", EM_LINEINDEX, 1, 7},
      {"no fourth line", EM_LINEINDEX, 3, -1},
      {"line of a character", EM_LINEFROMCHAR, 9, 1},
      {"length of that character's line", EM_LINELENGTH, 9, 6},
      {"the caret starts on the first line", EM_LINEINDEX, static_cast<WPARAM>(-1), 0},
  };
  for (const LineCase& c : cases) EXPECT_EQ(SendMessageW(edit, c.message, c.wParam, 0), c.answer) << c.what;
  EXPECT_EQ(Line(edit, 2), L"third");
  const LRESULT first = SendMessageW(edit, EM_POSFROMCHAR, 0, 0);
  const LRESULT second = SendMessageW(edit, EM_POSFROMCHAR, 7, 0);
  EXPECT_EQ(LOWORD(first), LOWORD(second)) << "both lines start at the left";
  EXPECT_GT(HIWORD(second), HIWORD(first));
  // One pixel right and two down from the corner of character 7 is inside it. The answer has the
  // character in its low word and the line in its high word.
  const LRESULT hit = SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(second) + 1, HIWORD(second) + 2));
  EXPECT_EQ(LOWORD(hit), 7);
  EXPECT_EQ(HIWORD(hit), 1);
}

TEST(MultiLineEditTest, TypingEnterAndMovingBetweenLines) {
  RecordingParent parent;
  HWND edit = parent.Add(L"Edit", L"", ES_MULTILINE | ES_AUTOHSCROLL, RECT{10, 10, 210, 110}, 7);
  SetFocus(edit);
  null_host::TypeText(L"abc");
  null_host::PressKey(VK_RETURN);
  null_host::TypeText(L"de");
  EXPECT_EQ(TextOf(edit), L"abc\r\nde");
  null_host::PressKey(VK_UP);  // from after "de" to after "ab"
  null_host::TypeText(L"X");
  EXPECT_EQ(TextOf(edit), L"abXc\r\nde");
  // End stops in front of the line break, so the Right that follows has both of its characters to
  // cross.
  null_host::PressKey(VK_END);
  null_host::PressKey(VK_RIGHT);  // over the line break in one step
  null_host::TypeText(L"Y");
  EXPECT_EQ(TextOf(edit), L"abXc\r\nYde");
  // Left goes back over the "Y" to the start of the second line, the place where Backspace joins
  // the two lines.
  null_host::PressKey(VK_LEFT);
  null_host::PressKey(VK_BACK);  // removes the whole line break
  EXPECT_EQ(TextOf(edit), L"abXcYde");
  null_host::PressKey(VK_HOME);
  null_host::TypeText(L"\t");
  EXPECT_EQ(TextOf(edit), L"\tabXcYde");
}

TEST(MultiLineEditTest, LongTextWrapsUnlessItScrollsSideways) {
  RecordingParent parent;
  const wchar_t* text = L"the quick brown fox jumps over the lazy dog and runs far away";
  HWND wrapped = parent.Add(L"Edit", text, ES_MULTILINE, RECT{10, 10, 110, 110}, 7);
  // The same text and size as above; ES_AUTOHSCROLL alone makes the difference.
  HWND long_lines = parent.Add(L"Edit", text, ES_MULTILINE | ES_AUTOHSCROLL, RECT{10, 120, 110, 220}, 8);
  EXPECT_GT(SendMessageW(wrapped, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageW(long_lines, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_EQ(TextOf(wrapped), text) << "wrapping adds nothing to the text";
}

TEST(MultiLineEditTest, ScrollsByLinesWithItsScrollBar) {
  RecordingParent parent;
  std::wstring text;
  // Each of the 30 lines ends in a break, so an empty line follows the last.
  for (int i = 0; i < 30; ++i) text += L"line " + std::to_wstring(i) + L"\r\n";
  HWND edit = parent.Add(L"Edit", text.c_str(), ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, RECT{10, 10, 210, 90}, 7);
  SetFocus(edit);
  null_host::PressKey(VK_END);
  // Puts the caret at the very end; EM_SCROLLCARET then brings its line into view.
  SendMessageW(edit, EM_SETSEL, text.size(), text.size());
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  const LRESULT top = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(top, 20) << "the caret's line came into view";
  EXPECT_EQ(GetScrollPos(edit, SB_VERT), top);
  const LRESULT moved = SendMessageW(edit, EM_SCROLL, SB_LINEUP, 0);
  // The low word is a signed count of lines. Without the cast one line up would read as 65535.
  EXPECT_EQ(static_cast<SHORT>(LOWORD(moved)), -1);
  EXPECT_EQ(HIWORD(moved), TRUE);
  SendMessageW(edit, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 4), 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
  EXPECT_TRUE(SendMessageW(edit, EM_LINESCROLL, 0, 3));
  EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 7);
  const std::vector<WORD> codes = parent.Commands(edit);
  EXPECT_NE(std::find(codes.begin(), codes.end(), EN_VSCROLL), codes.end());
}

TEST(MultiLineEditTest, EnterReachesItInADialogOnlyWithWantReturn) {
  RecordingParent parent;
  HWND plain = parent.Add(L"Edit", L"", ES_MULTILINE, RECT{10, 10, 110, 60}, 7);
  HWND wants = parent.Add(L"Edit", L"", ES_MULTILINE | ES_WANTRETURN, RECT{10, 70, 110, 120}, 8);
  // A dialog passes the pending message along with WM_GETDLGCODE. The test asks the same question
  // directly, so no dialog has to run.
  MSG enter{plain, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_FALSE(SendMessageW(plain, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE);
  enter.hwnd = wants;
  EXPECT_TRUE(SendMessageW(wants, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTMESSAGE);
}

}  // namespace
}  // namespace kp::ui
