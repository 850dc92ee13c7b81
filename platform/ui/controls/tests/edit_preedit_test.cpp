// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/caret.h"
#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/controls/tests/edit_listbox_tooltip_support.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/ime.h"
#include "platform/ui/message_log.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"

namespace kp::ui {
namespace {

using testing::RecordingParent;

// Checks how an edit control shows text that an input method is still composing, and which
// messages and answers a composition produces. The fixture puts a focused edit above an unfocused
// reference edit holding the expected text, then compares caret positions and pixels between the
// two. Compositions are injected, and the queue is run afterwards so that the edit has caught up
// before anything is compared. Two further tests use a plain logging window to look at the
// messages and at the input context itself.
constexpr RECT kEditRect{10, 10, 210, 34};
// The same size and left edge as kEditRect, so that x positions and pixel rows of the two edits
// can be compared directly.
constexpr RECT kReferenceRect{10, 50, 210, 74};

std::wstring Text(HWND edit) {
  wchar_t text[64] = {};
  GetWindowTextW(edit, text, 64);
  return text;
}

// The selection as EM_GETSEL answers it for short texts: start and end in one value.
std::pair<DWORD, DWORD> Selection(HWND edit) {
  const auto both = static_cast<DWORD>(SendMessageW(edit, EM_GETSEL, 0, 0));
  return {LOWORD(both), HIWORD(both)};
}

// The cast keeps the sign, as a character scrolled out on the left has a negative x.
int XOfChar(HWND edit, size_t index) {
  return static_cast<SHORT>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, index, 0)));
}

POINT CaretPos() {
  POINT pos{};
  GetCaretPos(&pos);
  return pos;
}

// An edit with the focus and the caret at `caret`, and an unfocused one below it that holds
// `reference`: what the first should look like with its preedit.
class EditPreeditTest : public ::testing::Test {
 protected:
  // The order matters. The focus is set once both edits exist, the undo buffer is emptied so that
  // EM_CANUNDO speaks only of the test's own steps, and the records are cleared last because
  // taking the focus also notifies the parent.
  void Make(const wchar_t* text, size_t caret, const wchar_t* reference) {
    edit_ = testing::MakeSettledControl(parent_, WC_EDITW, text, ES_AUTOHSCROLL, kEditRect, 1);
    reference_ = testing::MakeSettledControl(parent_, WC_EDITW, reference, ES_AUTOHSCROLL, kReferenceRect, 2);
    SetFocus(edit_);
    SendMessageW(edit_, EM_SETSEL, caret, static_cast<LPARAM>(caret));
    SendMessageW(edit_, EM_EMPTYUNDOBUFFER, 0, 0);
    null_host::PumpMessages();
    parent_.records.clear();
  }

  void Compose(std::wstring_view preedit, int cursor) {
    InjectComposition(preedit, cursor);
    null_host::PumpMessages();
  }
  void Commit(std::wstring_view committed) {
    InjectCompositionEnd(committed);
    null_host::PumpMessages();
  }

  // The rows of an edit's client area as the parent's surface holds them, above `rows_cut`
  // rows at the bottom of the text line. The caret is taken off first.
  std::vector<uint32_t> Pixels(HWND edit, int rows_cut) {
    // The caret belongs to edit_ whichever edit is being read. Hiding adds up, so the ShowCaret at
    // the end has to match it.
    HideCaret(edit_);
    const SurfaceView surface = TopLevelSurface(parent_.hwnd());
    RECT window{};
    GetWindowRect(parent_.hwnd(), &window);
    POINT origin{0, 0};
    ClientToScreen(edit, &origin);
    RECT format{};
    SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    std::vector<uint32_t> pixels;
    for (int y = 0; y < format.bottom - rows_cut; ++y) {
      // Both points are in screen coordinates, so their difference is the place inside the
      // parent's surface. The stride counts pixels, not bytes, since it is added to a pixel
      // pointer.
      const uint32_t* row = surface.pixels + (origin.y - window.top + y) * surface.stride + (origin.x - window.left);
      // 196 pixels of each row are taken for either edit, so two results differ only in what was
      // drawn.
      pixels.insert(pixels.end(), row, row + (kEditRect.right - kEditRect.left - 4));
    }
    ShowCaret(edit_);
    return pixels;
  }

  RecordingParent parent_;
  HWND edit_ = nullptr;
  HWND reference_ = nullptr;
};

TEST_F(EditPreeditTest, ShowsThePreeditAtTheCaretWithoutChangingTheText) {
  Make(L"hello", 2, L"heXYZllo");
  Compose(L"XYZ", 1);

  EXPECT_EQ(Text(edit_), L"hello");
  EXPECT_EQ(Selection(edit_), std::make_pair(DWORD{2}, DWORD{2}));
  // A preedit is display only: it can't be undone, does not mark the text as modified and sends
  // the parent no command.
  EXPECT_EQ(SendMessageW(edit_, EM_CANUNDO, 0, 0), FALSE);
  EXPECT_EQ(SendMessageW(edit_, EM_GETMODIFY, 0, 0), FALSE);
  EXPECT_TRUE(parent_.Commands(edit_).empty());
  EXPECT_EQ(CaretPos().x, XOfChar(reference_, 3));  // after "heX"
  EXPECT_EQ(Pixels(edit_, 1), Pixels(reference_, 1));  // the same text, apart from the underline
  // With the bottom row included the two differ, and without it they match, which places the
  // underline in that one row.
  EXPECT_NE(Pixels(edit_, 0), Pixels(reference_, 0));
}

TEST_F(EditPreeditTest, MovesItsCaretWithThePreeditCursor) {
  Make(L"hello", 5, L"helloXYZ");
  // Cursor 0 puts the caret before the preedit, at character 5. Each Compose has to replace the
  // preedit before it, or the later positions would be off.
  for (const int cursor : {0, 2, 3}) {
    Compose(L"XYZ", cursor);
    EXPECT_EQ(CaretPos().x, XOfChar(reference_, 5 + static_cast<size_t>(cursor))) << cursor;
  }
}

TEST_F(EditPreeditTest, AnEmptyPreeditTheEndAndLosingFocusRemoveIt) {
  // Three ways for a preedit to end without text; each has to leave the edit looking as if nothing
  // had been composed.
  const std::pair<const char*, std::function<void()>> removals[] = {
      {"empty preedit", [this] { Compose(L"", 0); }},
      {"end without text", [this] { Commit(L""); }},
      {"focus elsewhere", [this] {
         SetFocus(reference_);
         null_host::PumpMessages();
       }},
  };
  for (const auto& [name, remove] : removals) {
    Make(L"hello", 2, L"hello");
    Compose(L"XYZ", 3);
    remove();
    // The last case has moved the focus away, and the edit has a caret to compare only while it is
    // focused.
    SetFocus(edit_);
    null_host::PumpMessages();
    EXPECT_EQ(CaretPos().x, XOfChar(reference_, 2)) << name;
    EXPECT_EQ(Pixels(edit_, 0), Pixels(reference_, 0)) << name;
    EXPECT_EQ(Text(edit_), L"hello") << name;
    // Both go, because Make places the next pair at the same spots.
    DestroyWindow(edit_);
    DestroyWindow(reference_);
  }
}

TEST_F(EditPreeditTest, CommittedTextIsTypedAtTheCaret) {
  // Five letters of preedit give way to two committed characters, so the caret ends at 2 + 2 = 4.
  Make(L"hello", 2, L"he\u65E5\u672Cllo");
  Compose(L"nihon", 5);
  Commit(L"\u65E5\u672C");

  EXPECT_EQ(Text(edit_), L"he\u65E5\u672Cllo");
  EXPECT_EQ(Selection(edit_), std::make_pair(DWORD{4}, DWORD{4}));
  EXPECT_EQ(SendMessageW(edit_, EM_CANUNDO, 0, 0), TRUE);
  // One EN_UPDATE and EN_CHANGE pair for each committed character, none for the preedit.
  EXPECT_EQ(parent_.Commands(edit_), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(CaretPos().x, XOfChar(reference_, 4));
  EXPECT_EQ(Pixels(edit_, 0), Pixels(reference_, 0));
}

TEST(InputMethodMessages, ACompositionStartsOnceAndEndsWithTheCommittedCharacters) {
  // Declared first, so the host outlives the log.
  null_host::Scope host;
  null_host::MessageLog log(L"PreeditLogWindow");
  const HWND window = CreateWindowExW(0, log.ClassName().c_str(), L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                      nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  SetFocus(window);
  null_host::PumpMessages();
  log.Clear();

  InjectComposition(L"", 0);  // nothing running: nothing to say
  InjectComposition(L"a", 1);
  InjectComposition(L"ab", 2);
  InjectCompositionEnd(L"AB");
  null_host::PumpMessages();

  // Only these messages are compared. The characters come before WM_IME_ENDCOMPOSITION, and the
  // second preedit brings no second start.
  const std::vector<UINT> only = {WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION, WM_CHAR};
  EXPECT_EQ(log.MessagesOf(window, only), (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION,
                                                             WM_IME_COMPOSITION, WM_CHAR, WM_CHAR,
                                                             WM_IME_ENDCOMPOSITION}));
  for (const auto& entry : log.Entries()) {
    if (entry.message == WM_IME_COMPOSITION) {
      EXPECT_EQ(entry.lParam, static_cast<LPARAM>(GCS_COMPSTR | GCS_CURSORPOS));
    }
  }
  DestroyWindow(window);
}

// The observer lambda captures nothing, so its records need a place it can reach without the
// fixture. They outlive a test and are cleared at the start of the one that uses them.
std::vector<std::pair<HWND, POINT>>& CaretsShown() {
  static std::vector<std::pair<HWND, POINT>> shown;
  return shown;
}

TEST_F(EditPreeditTest, TellsTheObserverWhereTheCaretShows) {
  CaretsShown().clear();
  const CaretObserver previous = SetCaretObserver([](HWND window, POINT client) {
    CaretsShown().push_back({window, client});
  });
  Make(L"hello", 5, L"helloXY");
  ASSERT_FALSE(CaretsShown().empty());
  EXPECT_EQ(CaretsShown().back().first, edit_);
  EXPECT_EQ(CaretsShown().back().second.x, XOfChar(reference_, 5));
  // One preedit has to bring exactly one more report, not one for each character.
  const size_t told = CaretsShown().size();
  Compose(L"XY", 2);
  ASSERT_EQ(CaretsShown().size(), told + 1);
  EXPECT_EQ(CaretsShown().back().second.x, XOfChar(reference_, 7));
  null_host::AdvanceClock(GetCaretBlinkTime() * 4);  // blinking is no news
  EXPECT_EQ(CaretsShown().size(), told + 1);
  // The observer is not tied to the fixture, so the earlier one is put back by hand.
  SetCaretObserver(previous);
}

TEST(InputMethodContext, AnswersTheCompositionInBytesOfWideCharacters) {
  null_host::Scope host;
  null_host::MessageLog log(L"ContextLogWindow");
  const HWND window = CreateWindowExW(0, log.ClassName().c_str(), L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                      nullptr, nullptr, nullptr);
  SetFocus(window);
  // A cursor of 7 in a text of 3 characters is held at 3, as the GCS_CURSORPOS case below checks.
  InjectComposition(L"abc", 7);  // the cursor is kept inside the text
  const HIMC context = ImmGetContext(window);
  ASSERT_NE(context, nullptr);
  wchar_t buffer[8] = {};
  constexpr LONG kChar = sizeof(wchar_t);
  struct Case {
    DWORD index;
    DWORD buffer_bytes;
    LONG answer;
  };
  // A size of 0 asks how many bytes are needed. Room for two characters and one odd byte yields
  // two whole characters. The cursor is answered in characters, not bytes. The short copy comes
  // after the full one and writes the same "ab", so the buffer still reads "abc" afterwards.
  const Case cases[] = {
      {GCS_COMPSTR, 0, 3 * kChar},        {GCS_COMPSTR, sizeof buffer, 3 * kChar},
      {GCS_COMPSTR, 2 * kChar + 1, 2 * kChar}, {GCS_CURSORPOS, 0, 3},
      {0x4000, 0, IMM_ERROR_GENERAL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImmGetCompositionStringW(context, c.index, buffer, c.buffer_bytes), c.answer) << c.index;
  }
  EXPECT_EQ(std::wstring(buffer, 3), L"abc");
  InjectCompositionEnd(L"xy");
  // Read before the queue is run: the result is there as soon as the composition ends, and the
  // composition string is empty by then.
  EXPECT_EQ(ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0), 2 * kChar);
  EXPECT_EQ(ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0), 0);
  EXPECT_TRUE(ImmReleaseContext(window, context));
  EXPECT_EQ(ImmGetCompositionStringW(nullptr, GCS_COMPSTR, nullptr, 0), IMM_ERROR_GENERAL);
  // A handle that names no window gets no context.
  EXPECT_EQ(ImmGetContext(reinterpret_cast<HWND>(uintptr_t{0x7FFFFFF0})), nullptr);
  null_host::PumpMessages();
  DestroyWindow(window);
}

}  // namespace
}  // namespace kp::ui
