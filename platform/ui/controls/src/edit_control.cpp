// SPDX-License-Identifier: GPL-3.0-or-later
// The edit control. The text model (EditText) holds the text, the selection and the undo
// step; this file turns messages into edits, keeps the caret in view and paints. A single
// line scrolls sideways by characters; with ES_MULTILINE the text is laid out in lines
// (EditLine) that scroll by lines, and sideways by pixels when they are not wrapped. An
// input method's preedit text shows at the caret, underlined, until it is committed (as
// typed characters) or removed; it is no part of the text, the selection or the undo step.
#include "platform/ui/controls/src/edit_control.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/text.h"
#include "platform/ui/caret.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/cursor.h"
#include "platform/ui/controls/src/control_classes_b.h"
#include "platform/ui/controls/src/control_paint.h"
#include "platform/ui/controls/src/edit_balloon.h"
#include "platform/ui/controls/src/edit_lines.h"
#include "platform/ui/controls/src/edit_text.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/ime.h"
#include "platform/ui/keys.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"
#include "platform/win/text.h"

namespace kp::ui {
namespace {

// Turns window messages into changes of one EditText and shows the result. Handle stores the
// window handle and dispatches; typed, pasted and deleted text meets in ReplaceSelection or
// EraseRange, which end in AfterTextChange for scrolling, notifying and repainting. Layout and
// painting work in display indexes, so positions pass through DisplayIndex on the way to the
// screen and TextIndex on the way back. Lines are laid out anew from the text when needed, and
// only the last measurement is kept. Style flags are read from the window at each use, so a
// changed style counts at once.
constexpr size_t kDefaultLimit = 30000;
constexpr size_t kMaximumLimit = 0x7FFFFFFE;
constexpr wchar_t kDefaultPasswordChar = L'*';
// Layout keeps this width free on the right, so that a caret after the last character still falls
// inside the format rectangle.
constexpr int kCaretWidth = 1;
constexpr int kWheelLines = 3;

// A DC of the control with its font selected, for measuring.
class MeasureDc {
 public:
  MeasureDc(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(GetDC(hwnd)), select_(dc_, font) {}
  ~MeasureDc() { ReleaseDC(hwnd_, dc_); }
  MeasureDc(const MeasureDc&) = delete;
  MeasureDc& operator=(const MeasureDc&) = delete;
  HDC dc() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  ScopedSelect select_;
};

// A failure at any step gives an empty string, which Paste takes as nothing to insert.
std::wstring TextFromClipboard(HWND owner) {
  if (!OpenClipboard(owner)) return {};
  std::wstring text;
  if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      const size_t count = GlobalSize(data) / sizeof(wchar_t);
      // The block may be larger than the string and need not hold a terminator, so the search for
      // the zero stops at the block's size.
      text.assign(chars, std::find(chars, chars + count, L'\0'));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void TextToClipboard(HWND owner, const std::wstring& text) {
  if (!OpenClipboard(owner)) return;
  EmptyClipboard();
  // The extra character is the terminator that CF_UNICODETEXT calls for; c_str() supplies it.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* chars = GlobalLock(block)) {
      std::memcpy(chars, text.c_str(), bytes);
      GlobalUnlock(block);
    }
    // Once SetClipboardData succeeds the clipboard owns the block and it must not be freed here;
    // when it is refused, the block still belongs to this function.
    if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
  }
  CloseClipboard();
}

// GetKeyState sets the high bit of its SHORT while the key is down, which makes the value
// negative. It tells the state as of the message being handled, not of this instant.
bool KeyDown(int key) { return GetKeyState(key) < 0; }

// Two scroll models share the class: a single line uses first_visible_, a multi-line control uses
// first_line_ and scroll_x_. Nothing observes the fields, so a method that changes the text, the
// selection or the preedit must itself bring the caret into view, redraw and place the caret.
class EditControl {
 public:
  LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void SetTextColour(COLORREF colour) { text_colour_ = colour; }

 private:
  DWORD style() const { return static_cast<DWORD>(GetWindowLongW(hwnd_, GWL_STYLE)); }
  bool HasStyle(DWORD flag) const { return (style() & flag) != 0; }
  bool multiline() const { return HasStyle(ES_MULTILINE); }
  bool focused() const { return GetFocus() == hwnd_; }
  HFONT font() const { return ControlFontOrDefault(font_); }

  // Text and selection.
  std::wstring CaseFiltered(std::wstring text) const;
  void SetText(LPCWSTR text);
  void ReplaceSelection(std::wstring_view insert, bool can_undo, EditText::EditKind kind);
  void EraseRange(size_t first, size_t last, EditText::EditKind kind);
  void Select(size_t anchor, size_t caret);
  void MoveCaret(size_t position, bool extend);
  void AfterTextChange(bool truncated);

  // Commands.
  void Type(wchar_t c);
  void Backspace();
  void DeleteForward();
  void Copy() const;
  void Cut();
  void Paste();
  void Clear();
  bool UndoEdit();
  LRESULT OnKeyDown(WPARAM key);
  bool OnLineKey(int key, bool shift, bool control);
  LRESULT OnChar(wchar_t c);
  void TypeLineBreak();

  // The input method's preedit.
  void OnComposition(LPARAM changed);
  void SetPreedit(std::wstring text, size_t cursor);

  // Layout. Display indexes count the characters shown: the text with the preedit.
  std::wstring DisplayText() const;
  size_t DisplayIndex(size_t index) const;
  size_t DisplayCaret() const;
  size_t TextIndex(size_t display_index) const;
  std::vector<int> Offsets(std::wstring_view shown) const;
  RECT FormatRect() const;
  int LineHeight() const;
  int TextOriginX(const std::vector<int>& offsets) const;
  int XOfDisplayIndex(size_t display_index) const;
  size_t CharFromX(int x) const;
  bool FitsWidth(std::wstring_view text) const;
  size_t FittingInsertLength(std::wstring_view insert) const;
  void ScrollCaretIntoView();
  void UpdateCaret();

  // Lines of a multi-line control (one line for a single line).
  std::vector<EditLine> Lines() const;
  int VisibleLines() const;
  POINT PointOfDisplayIndex(size_t display_index) const;
  size_t CharFromPoint(POINT point) const;
  size_t CharOnLine(size_t line, int x) const;
  size_t CaretLine() const;
  void ScrollLinesIntoView();
  bool ScrollLinesTo(size_t first_line, int scroll_x);
  LRESULT ScrollByCode(int code);
  void UpdateScrollBar();
  void PaintLines(HDC dc, const RECT& format);
  LRESULT LineMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void Redraw();

  // Messages.
  void OnCreate(const CREATESTRUCTW& create);
  void MakeCaret();
  void OnSetFocus();
  void OnKillFocus();
  void OnButtonDown(WPARAM keys, LPARAM lParam, bool double_click);
  void OnMouseMove(LPARAM lParam);
  void EndTracking();
  void Paint();
  void PaintText(HDC dc, const RECT& format);
  LRESULT GetLine(LPARAM lParam) const;
  LRESULT HandleOther(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT GetSel(WPARAM wParam, LPARAM lParam) const;
  void SetSel(WPARAM wParam, LPARAM lParam);
  void SetMargins(WPARAM which, LPARAM lParam);
  void SetPasswordChar(wchar_t c);
  void SetReadOnly(bool read_only);
  LRESULT ShowBalloon(const EDITBALLOONTIP* tip);

  HWND hwnd_ = nullptr;
  EditText text_;
  size_t limit_ = kDefaultLimit;
  bool modified_ = false;
  wchar_t password_char_ = kDefaultPasswordChar;
  HFONT font_ = nullptr;
  COLORREF text_colour_ = CLR_INVALID;  // CLR_INVALID: the colour the parent chooses
  int left_margin_ = 0;
  int right_margin_ = 0;
  // Single line: the display index of the first character shown, so it can also fall inside the
  // preedit.
  size_t first_visible_ = 0;
  size_t first_line_ = 0;  // multi-line: the line at the top
  int scroll_x_ = 0;       // multi-line: pixels scrolled to the left
  bool tracking_ = false;
  std::wstring preedit_;
  // Counted from the start of preedit_ and kept within its size; DisplayCaret adds it to the caret
  // of the text.
  size_t preedit_cursor_ = 0;
  // The text last measured, in the font it was measured in, with its offsets.
  struct Measured {
    HFONT font = nullptr;
    std::wstring text;
    std::vector<int> offsets;
  };
  // Mutable because the const layout methods refill it through Offsets.
  mutable Measured measured_;
  EditBalloon balloon_;
};

// ---- Text and selection ----

std::wstring EditControl::CaseFiltered(std::wstring text) const {
  if (HasStyle(ES_UPPERCASE)) return kp::ToUpperSimple(text);
  if (HasStyle(ES_LOWERCASE)) return kp::ToLowerSimple(text);
  return text;
}

// Replaces the whole text without consulting limit_. The scroll positions go back to the start
// before AfterTextChange looks for the caret. The parent still gets EN_UPDATE and EN_CHANGE, but
// modified_ ends up false, unlike after an edit.
void EditControl::SetText(LPCWSTR text) {
  text_.Assign(CaseFiltered(text ? std::wstring(text) : std::wstring()));
  modified_ = false;
  first_visible_ = 0;
  first_line_ = 0;
  scroll_x_ = 0;
  AfterTextChange(false);
}

// Three filters act in turn: the case, the width in FittingInsertLength, then limit_ inside
// EditText. The case comes first because upper and lower case letters differ in width, so the fit
// must be measured on the characters that will be stored.
void EditControl::ReplaceSelection(std::wstring_view insert, bool can_undo, EditText::EditKind kind) {
  const std::wstring filtered = CaseFiltered(std::wstring(insert));
  const std::wstring_view fitting(filtered.data(), FittingInsertLength(filtered));
  // The view `fitting` points into `filtered`, which therefore has to live until this call
  // returns.
  const auto result = text_.ReplaceSelection(fitting, limit_, can_undo, kind);
  const bool truncated = result.truncated || fitting.size() < filtered.size();
  // With nothing changed, EN_UPDATE and EN_CHANGE are not sent and modified_ is left alone, yet an
  // insertion that was refused for lack of room still reports EN_MAXTEXT.
  if (!result.changed) {
    if (truncated) NotifyParent(hwnd_, EN_MAXTEXT);
    ScrollCaretIntoView();
    UpdateCaret();
    return;
  }
  modified_ = true;
  AfterTextChange(truncated);
}

// Deletes by putting an empty string in place of the range, and can be undone. A range that
// changes nothing leaves modified_ and the parent alone.
void EditControl::EraseRange(size_t first, size_t last, EditText::EditKind kind) {
  if (text_.ReplaceRange(first, last, {}, limit_, true, kind).changed) {
    modified_ = true;
    AfterTextChange(false);
  }
}

// EN_UPDATE comes once the text is laid out and before it shows; EN_CHANGE after the
// control has been drawn anew.
void EditControl::AfterTextChange(bool truncated) {
  if (truncated) NotifyParent(hwnd_, EN_MAXTEXT);
  ScrollCaretIntoView();
  NotifyParent(hwnd_, EN_UPDATE);
  Redraw();
  // Invalidating alone would leave the drawing to a later WM_PAINT; this paints at once, so a
  // parent that reacts to EN_CHANGE finds the new text on the screen.
  UpdateWindow(hwnd_);
  UpdateCaret();
  UpdateScrollBar();
  NotifyParent(hwnd_, EN_CHANGE);
}

// Neither index is bounded here: OnKeyDown passes caret + 1 even at the end of the text, and
// SetSel passes on what it was sent.
void EditControl::Select(size_t anchor, size_t caret) {
  text_.Select(anchor, caret);
  ScrollCaretIntoView();
  Redraw();
  UpdateCaret();
}

void EditControl::MoveCaret(size_t position, bool extend) {
  // Extending keeps the anchor and moves the caret end alone; otherwise both land on the position
  // and the selection collapses.
  Select(extend ? text_.anchor() : position, position);
}

// ---- Commands ----

void EditControl::Type(wchar_t c) {
  if (HasStyle(ES_READONLY)) return;
  // Applies to typed characters only; text from Paste or EM_REPLACESEL does not pass through here.
  if (HasStyle(ES_NUMBER) && !std::iswdigit(c)) return;
  const wchar_t typed[] = {c};
  ReplaceSelection(std::wstring_view(typed, 1), true, EditText::EditKind::kTyping);
}

void EditControl::Backspace() {
  if (HasStyle(ES_READONLY)) return;
  if (text_.has_selection()) return Clear();
  if (text_.caret() == 0) return;
  const std::wstring& text = text_.text();
  const size_t caret = text_.caret();
  // A "\r\n" pair must go as one unit, or a lone '\r' would stay behind. With "ab\r\n" and the
  // caret at 4, the range 2 to 4 is erased; with "ab" and the caret at 2, it is 1 to 2.
  const bool pair = caret >= 2 && text[caret - 2] == L'\r' && text[caret - 1] == L'\n';
  EraseRange(caret - (pair ? 2 : 1), caret, EditText::EditKind::kErasing);
}

void EditControl::DeleteForward() {
  if (HasStyle(ES_READONLY)) return;
  if (text_.has_selection()) return Clear();
  const std::wstring& text = text_.text();
  const size_t caret = text_.caret();
  if (caret >= text.size()) return;
  // The size is tested before the second character is read, so a '\r' at the very end counts as a
  // single character.
  const bool pair = text[caret] == L'\r' && caret + 1 < text.size() && text[caret + 1] == L'\n';
  EraseRange(caret, caret + (pair ? 2 : 1), EditText::EditKind::kErasing);
}

// A password never leaves the control.
void EditControl::Copy() const {
  if (HasStyle(ES_PASSWORD) || !text_.has_selection()) return;
  TextToClipboard(hwnd_, text_.selected_text());
}

void EditControl::Cut() {
  if (HasStyle(ES_READONLY) || HasStyle(ES_PASSWORD)) return;
  // Copy has to run first, because Clear removes the selection that it reads. Without a selection
  // both return and nothing happens.
  Copy();
  Clear();
}

// A single line takes the clipboard's text up to its first line break.
void EditControl::Paste() {
  if (HasStyle(ES_READONLY)) return;
  std::wstring text = TextFromClipboard(hwnd_);
  // Without a line break find_first_of gives npos; std::min turns that into size(), a valid
  // position from which erase removes nothing. "one\r\ntwo" becomes "one".
  if (!multiline()) text.erase(std::min(text.find_first_of(L"\r\n"), text.size()));
  if (!text.empty()) ReplaceSelection(text, true, EditText::EditKind::kOther);
}

void EditControl::Clear() {
  if (HasStyle(ES_READONLY) || !text_.has_selection()) return;
  ReplaceSelection({}, true, EditText::EditKind::kOther);
}

bool EditControl::UndoEdit() {
  if (!text_.Undo()) return false;
  // An undo counts as a change of its own, so the flag is set even when the text is back to what
  // it was before.
  modified_ = true;
  AfterTextChange(false);
  return true;
}

LRESULT EditControl::OnKeyDown(WPARAM key) {
  const bool shift = KeyDown(VK_SHIFT);
  const bool control = KeyDown(VK_CONTROL);
  // What OnLineKey declines, such as Left inside a line, falls through to the handling of a single
  // line, where Up and Down act like Left and Right.
  if (multiline() && OnLineKey(static_cast<int>(key), shift, control)) return 0;
  switch (static_cast<int>(key)) {
    case VK_LEFT:
    case VK_UP:
      // A plain arrow key collapses the selection onto its near edge without a further step: with
      // 2 to 5 selected, Left goes to 2 and Right to 5. Shift and Ctrl skip this and move from the
      // caret.
      if (text_.has_selection() && !shift && !control) return MoveCaret(text_.selection_start(), false), 0;
      MoveCaret(control ? text_.PreviousWordStart(text_.caret()) : (text_.caret() > 0 ? text_.caret() - 1 : 0), shift);
      return 0;
    case VK_RIGHT:
    case VK_DOWN:
      if (text_.has_selection() && !shift && !control) return MoveCaret(text_.selection_end(), false), 0;
      MoveCaret(control ? text_.NextWordStart(text_.caret()) : text_.caret() + 1, shift);
      return 0;
    case VK_HOME:
      MoveCaret(0, shift);
      return 0;
    case VK_END:
      MoveCaret(text_.length(), shift);
      return 0;
    case VK_DELETE:
      // Shift+Delete without a selection does nothing, since Cut needs one; it does not fall back
      // to erasing a character.
      shift ? Cut() : DeleteForward();
      return 0;
    case VK_INSERT:
      if (control) Copy();
      if (shift) Paste();
      return 0;
    default:
      return 0;
  }
}

// The keys that move between lines, and Left / Right over a "\r\n" pair as one step; the
// lines are laid out only for the keys that move between them.
bool EditControl::OnLineKey(int key, bool shift, bool control) {
  const std::wstring& text = text_.text();
  const size_t caret = text_.caret();
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      const std::vector<EditLine> lines = Lines();
      const size_t line = EditLineOf(lines, DisplayCaret());
      // A page is one line short of the visible count, so that a line of context stays, and at
      // least one line, so that the keys still move in a very low control.
      const int step = (key == VK_PRIOR || key == VK_NEXT) ? std::max(1, VisibleLines() - 1) : 1;
      const bool up = key == VK_UP || key == VK_PRIOR;
      const size_t target = up ? (line > static_cast<size_t>(step) ? line - step : 0)
                               : std::min(lines.size() - 1, line + static_cast<size_t>(step));
      // The column is carried over as a pixel x and not as a count of characters, because
      // characters differ in width.
      MoveCaret(CharOnLine(target, PointOfDisplayIndex(DisplayCaret()).x), shift);
      return true;
    }
    case VK_HOME:
    case VK_END: {
      const std::vector<EditLine> lines = Lines();
      // The line's bounds are display indexes, so they pass through TextIndex below; a bound
      // inside the preedit lands on the caret.
      const EditLine& line = lines[EditLineOf(lines, DisplayCaret())];
      if (key == VK_HOME) {
        MoveCaret(control ? 0 : TextIndex(line.start), shift);
      } else {
        MoveCaret(control ? text_.length() : TextIndex(line.end), shift);
      }
      return true;
    }
    case VK_RIGHT:
      // Word moves and the collapse of a selection are left to OnKeyDown. The size test also keeps
      // both reads on the next line inside the text.
      if (control || (text_.has_selection() && !shift) || caret + 1 >= text.size()) return false;
      if (text[caret] != L'\r' || text[caret + 1] != L'\n') return false;
      MoveCaret(caret + 2, shift);
      return true;
    case VK_LEFT:
      // At least two characters must stand before the caret, or the reads below would run in front
      // of the text.
      if (control || (text_.has_selection() && !shift) || caret < 2) return false;
      if (text[caret - 2] != L'\r' || text[caret - 1] != L'\n') return false;
      MoveCaret(caret - 2, shift);
      return true;
    default:
      return false;
  }
}

void EditControl::TypeLineBreak() {
  if (HasStyle(ES_READONLY)) return;
  ReplaceSelection(L"\r\n", true, EditText::EditKind::kTyping);
}

LRESULT EditControl::OnChar(wchar_t c) {
  // Either character is stored as the pair "\r\n", which Backspace, DeleteForward and OnLineKey
  // treat as one step. In a single line both reach the default case below and are ignored as
  // control characters.
  if (multiline() && (c == L'\r' || c == L'\n')) return TypeLineBreak(), 0;
  if (multiline() && c == L'\t') return Type(c), 0;
  switch (c) {
    case L'\b':
      Backspace();
      return 0;
    case 0x01:  // Ctrl+A
      Select(0, text_.length());
      return 0;
    case 0x03:  // Ctrl+C
      Copy();
      return 0;
    case 0x16:  // Ctrl+V
      Paste();
      return 0;
    case 0x18:  // Ctrl+X
      Cut();
      return 0;
    case 0x1A:  // Ctrl+Z
      UndoEdit();
      return 0;
    default:
      // 0x7F, which Ctrl+Backspace sends, lies above the space and so has to be excluded
      // separately.
      if (c >= L' ' && c != 0x7F) Type(c);
      return 0;
  }
}

// ---- The input method's preedit ----

// The preedit comes from the window's input context; the result of a composition arrives
// as WM_CHAR messages, so it is typed like any other character.
void EditControl::OnComposition(LPARAM changed) {
  // Without GCS_COMPSTR the message brings no new preedit, so the present one stays until another
  // message replaces or clears it.
  if (!(changed & GCS_COMPSTR) || HasStyle(ES_READONLY)) return;
  const HIMC context = ImmGetContext(hwnd_);
  if (!context) return;
  // The first call asks for the size, in bytes, hence the divisions by sizeof(wchar_t). A failure
  // comes back as a negative value and is treated as an empty preedit.
  const LONG bytes = ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0);
  std::wstring text(bytes > 0 ? static_cast<size_t>(bytes) / sizeof(wchar_t) : 0, L'\0');
  if (!text.empty()) {
    const LONG read = ImmGetCompositionStringW(context, GCS_COMPSTR, text.data(), static_cast<DWORD>(bytes));
    text.resize(read > 0 ? static_cast<size_t>(read) / sizeof(wchar_t) : 0);
  }
  // When no cursor position is reported, the caret goes behind the preedit.
  const LONG cursor = (changed & GCS_CURSORPOS) ? ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0)
                                                 : static_cast<LONG>(text.size());
  ImmReleaseContext(hwnd_, context);
  SetPreedit(std::move(text), static_cast<size_t>(std::max<LONG>(cursor, 0)));
}

void EditControl::SetPreedit(std::wstring text, size_t cursor) {
  // The early return also makes the clearing calls, on focus loss and at the end of a composition,
  // cost nothing when there is no preedit.
  if (text == preedit_ && cursor == preedit_cursor_) return;
  preedit_ = std::move(text);
  // Must follow the assignment above, since the bound is the length of the new preedit.
  preedit_cursor_ = std::min(cursor, preedit_.size());
  ScrollCaretIntoView();
  Redraw();
  UpdateCaret();
}

// ---- Layout ----

// What the control shows: the text with the preedit spliced in at the caret, or as many
// password characters.
std::wstring EditControl::DisplayText() const {
  const size_t length = text_.length() + preedit_.size();
  // The preedit is masked as well, and the length is the same as without masking, so index
  // conversions hold for both kinds of control.
  if (HasStyle(ES_PASSWORD)) return std::wstring(length, password_char_);
  std::wstring shown = text_.text();
  shown.insert(text_.caret(), preedit_);
  return shown;
}

size_t EditControl::DisplayIndex(size_t index) const {
  // The caret itself maps to the place before the preedit. With the caret at 3 and a preedit of 2
  // characters, 3 stays 3 and 4 becomes 6.
  return index <= text_.caret() ? index : index + preedit_.size();
}

size_t EditControl::DisplayCaret() const { return text_.caret() + preedit_cursor_; }

// A position inside the preedit falls on the caret.
size_t EditControl::TextIndex(size_t display_index) const {
  // The reverse of DisplayIndex. With the caret at 3 and a preedit of 2 characters, 3, 4 and 5 all
  // give 3, and 6 gives 4.
  if (display_index <= text_.caret()) return display_index;
  return display_index < text_.caret() + preedit_.size() ? text_.caret() : display_index - preedit_.size();
}

// The x offset of every character boundary from the start of `shown`: size + 1 values.
// The last answer is kept: one change of a long text asks for the same offsets several
// times (scrolling, the caret, painting), and measuring is the costly part.
std::vector<int> EditControl::Offsets(std::wstring_view shown) const {
  // A hit needs the same font handle and the same characters, so an edit needs no explicit reset
  // of the cache. Empty text returns further down without replacing the stored answer.
  if (measured_.font == font() && measured_.text == shown) return measured_.offsets;
  // One value more than there are characters, so even empty text yields a single 0 and callers can
  // use back() without a test.
  std::vector<int> offsets(shown.size() + 1, 0);
  if (shown.empty()) return offsets;
  MeasureDc measure(hwnd_, font());
  std::vector<INT> extents(shown.size(), 0);
  INT fit = 0;
  SIZE size{};
  GetTextExtentExPointW(measure.dc(), shown.data(), static_cast<int>(shown.size()), 0, &fit, extents.data(), &size);
  // Shifted by one place: boundary 0 keeps its 0 and boundary n takes extents[n - 1].
  std::copy(extents.begin(), extents.end(), offsets.begin() + 1);
  measured_ = Measured{font(), std::wstring(shown), offsets};
  return offsets;
}

RECT EditControl::FormatRect() const {
  RECT client{};
  GetClientRect(hwnd_, &client);
  const int height = LineHeight();
  RECT format = client;
  format.left += left_margin_;
  // Margins wider than the client would turn the rectangle inside out; holding the right edge at
  // the left one gives width 0 instead.
  format.right = std::max(format.left, format.right - right_margin_);
  if (multiline()) {
    // At least one line high, so the rectangle used for clipping and for counting lines never
    // shrinks below a line.
    format.bottom = std::max(format.bottom, format.top + height);
    return format;
  }
  format.top = std::max<LONG>(0, (client.bottom - height) / 2);
  format.bottom = format.top + height;
  return format;
}

// The result is 0 if the metrics cannot be read, which is why VisibleLines and CharFromPoint raise
// it to 1 before dividing.
int EditControl::LineHeight() const {
  MeasureDc measure(hwnd_, font());
  TEXTMETRICW metrics{};
  GetTextMetricsW(measure.dc(), &metrics);
  return metrics.tmHeight;
}

// Centred and right-aligned text keep their alignment while the whole text fits; text
// that scrolls starts at the left edge.
int EditControl::TextOriginX(const std::vector<int>& offsets) const {
  const RECT format = FormatRect();
  const int width = format.right - format.left;
  const int total = offsets.back();
  // The strict comparison leaves a pixel for the caret. In a rectangle from 0 to 100, a text 40
  // wide starts at 59 when right-aligned and at 30 when centred; one 99 wide, right-aligned,
  // starts at 0.
  if (first_visible_ == 0 && total < width) {
    if (HasStyle(ES_RIGHT)) return format.right - total - kCaretWidth;
    if (HasStyle(ES_CENTER)) return format.left + (width - total) / 2;
  }
  // Moves the text left by the width of the hidden characters: with offsets 0, 8, 16 and
  // first_visible_ 2, the origin lies 16 pixels left of the rectangle. The index is bounded
  // because the text may have shrunk since it was set.
  return format.left - offsets[std::min(first_visible_, offsets.size() - 1)];
}

int EditControl::XOfDisplayIndex(size_t display_index) const {
  const std::vector<int> offsets = Offsets(DisplayText());
  return TextOriginX(offsets) + offsets[std::min(display_index, offsets.size() - 1)];
}

// The boundary nearest to x, beyond the visible part too, so that dragging past an edge
// reaches the text there.
size_t EditControl::CharFromX(int x) const {
  const std::vector<int> offsets = Offsets(DisplayText());
  const int relative = x - TextOriginX(offsets);
  // Finds the first boundary at or beyond x and compares it with the one before. With offsets 0,
  // 8, 16, an x of 11 is 3 from 8 and 5 from 16, so the answer is 1; at 12 the distances are equal
  // and the later boundary, 2, is taken.
  const auto after = std::lower_bound(offsets.begin(), offsets.end(), relative);
  if (after == offsets.begin()) return 0;
  if (after == offsets.end()) return TextIndex(offsets.size() - 1);
  const size_t index = static_cast<size_t>(after - offsets.begin());
  return TextIndex((relative - *(after - 1) < *after - relative) ? index - 1 : index);
}

// ---- Lines ----

// Lines wrap at the format width unless the control scrolls sideways.
std::vector<EditLine> EditControl::Lines() const {
  const std::wstring shown = DisplayText();
  // A single line answers with one entry for the whole text, so callers need no case of their own
  // and may rely on a line being there.
  if (!multiline()) return {EditLine{0, shown.size()}};
  const RECT format = FormatRect();
  const bool wraps = !HasStyle(ES_AUTOHSCROLL) && !HasStyle(WS_HSCROLL);
  // A width of 0 stands for no wrapping, so a very narrow control that does wrap must pass at
  // least 1. The caret's width is taken off so that it fits behind a full line.
  const int width = wraps ? std::max(1, static_cast<int>(format.right - format.left) - kCaretWidth) : 0;
  return LayOutEditLines(shown, Offsets(shown), width);
}

int EditControl::VisibleLines() const {
  const RECT format = FormatRect();
  // Counts whole lines: 100 pixels at 16 a line give 6, without the partly visible seventh. A
  // control lower than one line still counts 1.
  return std::max(1, static_cast<int>(format.bottom - format.top) / std::max(1, LineHeight()));
}

size_t EditControl::CaretLine() const { return EditLineOf(Lines(), DisplayCaret()); }

// Where a display index shows, in client coordinates (the top of its line).
POINT EditControl::PointOfDisplayIndex(size_t display_index) const {
  const RECT format = FormatRect();
  if (!multiline()) return POINT{XOfDisplayIndex(display_index), format.top};
  const std::vector<int> offsets = Offsets(DisplayText());
  const std::vector<EditLine> lines = Lines();
  const size_t index = std::min(display_index, offsets.size() - 1);
  const size_t line = EditLineOf(lines, index);
  const int x = format.left - scroll_x_ + offsets[index] - offsets[lines[line].start];
  // Both line numbers are made signed before the subtraction, so a line above the top gives a
  // negative y. Callers such as UpdateCaret and EM_POSFROMCHAR get that position as it is.
  const int y = format.top + (static_cast<int>(line) - static_cast<int>(first_line_)) * LineHeight();
  return POINT{x, y};
}

// The text index nearest to x on a line.
size_t EditControl::CharOnLine(size_t line, int x) const {
  const std::vector<int> offsets = Offsets(DisplayText());
  const std::vector<EditLine> lines = Lines();
  const EditLine& shown = lines[std::min(line, lines.size() - 1)];
  // Turns the client x into the scale of the offsets, which run through the whole text and do not
  // start anew on each line.
  const int relative = x - (FormatRect().left - scroll_x_) + offsets[shown.start];
  size_t best = shown.start;
  // The end is included because the place after the last character is a caret position too. The
  // strict comparison keeps the earlier boundary when two are equally near.
  for (size_t index = shown.start; index <= shown.end; ++index) {
    if (std::abs(offsets[index] - relative) < std::abs(offsets[best] - relative)) best = index;
  }
  return TextIndex(best);
}

size_t EditControl::CharFromPoint(POINT point) const {
  if (!multiline()) return CharFromX(point.x);
  const int height = std::max(1, LineHeight());
  const int row = point.y - FormatRect().top;
  // Rounds down for rows above the rectangle as well, where plain division would round towards
  // zero. With a height of 16, rows -1 and -16 give -1 and row -17 gives -2, so a drag above the
  // top reaches the line before it.
  const int lines_down = row >= 0 ? row / height : -((height - 1 - row) / height);
  // Signed 64-bit arithmetic lets a row above the first line clamp to 0 instead of wrapping round
  // as an unsigned value would.
  const int64_t line = std::clamp<int64_t>(static_cast<int64_t>(first_line_) + lines_down, 0,
                                           static_cast<int64_t>(Lines().size()) - 1);
  return CharOnLine(static_cast<size_t>(line), point.x);
}

// Scrolls so that the caret's line shows and, for lines that do not wrap, the caret itself.
void EditControl::ScrollLinesIntoView() {
  const std::vector<EditLine> lines = Lines();
  const size_t caret = DisplayCaret();
  const size_t line = EditLineOf(lines, caret);
  const auto visible = static_cast<size_t>(VisibleLines());
  size_t first = std::min(first_line_, lines.size() - 1);
  if (line < first) first = line;
  if (line >= first + visible) first = line - visible + 1;
  int scroll_x = scroll_x_;
  const RECT format = FormatRect();
  const std::vector<int> offsets = Offsets(DisplayText());
  // The caret's distance from the start of its own line, compared below with the stretch now in
  // view. With a width of 100 and no scrolling, a caret at 130 gives a scroll_x of 30.
  const int x = offsets[std::min(caret, offsets.size() - 1)] - offsets[lines[line].start];
  const int width = std::max(0, static_cast<int>(format.right - format.left) - kCaretWidth);
  if (x < scroll_x) scroll_x = x;
  if (x > scroll_x + width) scroll_x = x - width;
  ScrollLinesTo(first, scroll_x);
}

// Answers whether anything moved.
bool EditControl::ScrollLinesTo(size_t first_line, int scroll_x) {
  // The last line may come to the top, so the bound is the line count less one and not less a
  // page. Sideways there is a lower bound only.
  first_line = std::min(first_line, Lines().size() - 1);
  scroll_x = std::max(0, scroll_x);
  const bool vertical = first_line != first_line_;
  const bool horizontal = scroll_x != scroll_x_;
  // Without this return, callers that merely confirm the position would cause a repaint and notify
  // the parent on each call.
  if (!vertical && !horizontal) return false;
  // Both fields are stored before the notifications go out, so a parent that asks for the position
  // while handling one gets the new value.
  first_line_ = first_line;
  scroll_x_ = scroll_x;
  Redraw();
  UpdateCaret();
  UpdateScrollBar();
  if (vertical) NotifyParent(hwnd_, EN_VSCROLL);
  if (horizontal) NotifyParent(hwnd_, EN_HSCROLL);
  return true;
}

LRESULT EditControl::ScrollByCode(int code) {
  const size_t before = first_line_;
  const auto page = static_cast<size_t>(std::max(1, VisibleLines() - 1));
  switch (code) {
    case SB_LINEUP:
      ScrollLinesTo(first_line_ > 0 ? first_line_ - 1 : 0, scroll_x_);
      break;
    case SB_LINEDOWN:
      ScrollLinesTo(first_line_ + 1, scroll_x_);
      break;
    case SB_PAGEUP:
      ScrollLinesTo(first_line_ > page ? first_line_ - page : 0, scroll_x_);
      break;
    case SB_PAGEDOWN:
      ScrollLinesTo(first_line_ + page, scroll_x_);
      break;
    case SB_TOP:
      ScrollLinesTo(0, scroll_x_);
      break;
    case SB_BOTTOM:
      ScrollLinesTo(Lines().size() - 1, scroll_x_);
      break;
    default:
      // Other codes move nothing, thumb positions among them; WM_VSCROLL deals with the thumb
      // before it comes here.
      return FALSE;
  }
  return MAKELRESULT(static_cast<WORD>(static_cast<SHORT>(static_cast<int>(first_line_) - static_cast<int>(before))),
                     TRUE);
}

// A WS_VSCROLL bar shows the lines, a page of visible lines and the top line.
void EditControl::UpdateScrollBar() {
  if (!multiline() || !HasStyle(WS_VSCROLL)) return;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  // SIF_DISABLENOSCROLL greys the bar when all lines fit instead of removing it, so the client
  // width, and with it the wrapping, stays the same.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  // The range includes its upper end, so ten lines give 9.
  info.nMax = static_cast<int>(Lines().size()) - 1;
  info.nPage = static_cast<UINT>(VisibleLines());
  info.nPos = static_cast<int>(first_line_);
  SetScrollInfo(hwnd_, SB_VERT, &info, TRUE);
}

bool EditControl::FitsWidth(std::wstring_view text) const {
  const RECT format = FormatRect();
  return Offsets(text).back() + kCaretWidth <= format.right - format.left;
}

// Without ES_AUTOHSCROLL the text must fit the control: how much of `insert` fits in place
// of the selection.
size_t EditControl::FittingInsertLength(std::wstring_view insert) const {
  if (HasStyle(ES_AUTOHSCROLL) || multiline() || insert.empty()) return insert.size();
  const std::wstring& text = text_.text();
  // Builds the text as it would show after inserting `count` characters, masked for a password
  // since the mask's width is what counts, and tests it against the format width.
  const auto candidate = [&](size_t count) {
    std::wstring shown = text.substr(0, text_.selection_start());
    shown.append(insert.substr(0, count));
    shown.append(text.substr(text_.selection_end()));
    if (HasStyle(ES_PASSWORD)) shown.assign(shown.size(), password_char_);
    return FitsWidth(shown);
  };
  size_t low = 0;
  size_t high = insert.size();
  // Binary search for the longest prefix that fits, on the footing that a longer one is no
  // narrower. Rounding up makes `low = middle` advance, or the loop could stand still. For 5
  // characters of which 3 fit: middle 3 fits, middle 4 does not, and the answer is 3. If not even
  // one fits, it is 0.
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    candidate(middle) ? low = middle : high = middle - 1;
  }
  return low;
}

void EditControl::ScrollCaretIntoView() {
  if (multiline()) return ScrollLinesIntoView();
  const std::vector<int> offsets = Offsets(DisplayText());
  const RECT format = FormatRect();
  const int width = std::max<LONG>(0, format.right - format.left - kCaretWidth);
  const size_t caret = DisplayCaret();
  // The first loop below moves right until the caret fits; the second moves back while the whole
  // rest of the text still fits, so no room stays unused after a deletion. With 10 pixels a
  // character, width 50, 10 characters and the caret at 8, first goes from 0 to 3. Cut to 6
  // characters with the caret at 6, it returns to 1.
  size_t first = std::min(first_visible_, offsets.size() - 1);
  if (caret < first) first = caret;
  while (first < caret && offsets[caret] - offsets[first] > width) ++first;
  while (first > 0 && offsets.back() - offsets[first - 1] <= width) --first;
  if (first == first_visible_) return;
  first_visible_ = first;
  Redraw();
  NotifyParent(hwnd_, EN_HSCROLL);
}

void EditControl::UpdateCaret() {
  // The caret is shared by the windows of a thread, so only the control with the focus may move
  // it.
  if (!focused()) return;
  const RECT format = FormatRect();
  const POINT point = PointOfDisplayIndex(DisplayCaret());
  // Holds the caret inside the format rectangle even when its character is scrolled out or the
  // text fills the width. The inner std::max keeps the upper bound from falling below the lower
  // one, which std::clamp does not allow.
  const int x = std::clamp(static_cast<int>(point.x), static_cast<int>(format.left),
                           std::max(static_cast<int>(format.left), static_cast<int>(format.right) - kCaretWidth));
  SetCaretPos(x, point.y);
}

void EditControl::Redraw() { InvalidateRect(hwnd_, nullptr, TRUE); }

// ---- Messages ----

void EditControl::OnCreate(const CREATESTRUCTW& create) {
  // A window name may be a resource number in place of a pointer; it must not be read as a string
  // then. The first text is set without notifying the parent.
  const bool has_text = create.lpszName && !IS_INTRESOURCE(create.lpszName);
  text_.Assign(CaseFiltered(has_text ? std::wstring(create.lpszName) : std::wstring()));
}

void EditControl::MakeCaret() {
  // A caret's height is fixed when it is created, so a new font needs a new caret. It starts
  // hidden, and is placed before it is shown so that it does not flash at its old position.
  CreateCaret(hwnd_, nullptr, kCaretWidth, LineHeight());
  UpdateCaret();
  ShowCaret(hwnd_);
}

void EditControl::OnSetFocus() {
  MakeCaret();
  Redraw();
  NotifyParent(hwnd_, EN_SETFOCUS);
}

void EditControl::OnKillFocus() {
  EndTracking();
  // A preedit not yet committed is dropped with the focus. It was no part of the text, so the
  // parent gets no EN_CHANGE.
  SetPreedit({}, 0);
  DestroyCaret();
  Redraw();
  NotifyParent(hwnd_, EN_KILLFOCUS);
}

void EditControl::OnButtonDown(WPARAM keys, LPARAM lParam, bool double_click) {
  // SetFocus runs OnSetFocus, and with it the parent's handling of EN_SETFOCUS, before it returns.
  // The hit test comes afterwards and so uses the text and scroll position as they then stand.
  if (!focused()) SetFocus(hwnd_);
  const size_t position = CharFromPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  // Returns before tracking starts, so moving the mouse after a double click does not alter the
  // selected word.
  if (double_click) {
    const auto word = text_.WordAt(position);
    Select(word.first, word.second);
    return;
  }
  MoveCaret(position, (keys & MK_SHIFT) != 0);
  tracking_ = true;
  // With the capture, moves and the release of the button arrive from outside the window too, so a
  // drag can pass the edge and still end in EndTracking.
  SetCapture(hwnd_);
}

void EditControl::OnMouseMove(LPARAM lParam) {
  if (!tracking_) return;
  const size_t position = CharFromPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  // Skips moves that stay on the same character boundary, each of which would otherwise redraw the
  // control.
  if (position != text_.caret()) MoveCaret(position, true);
}

void EditControl::EndTracking() {
  if (!tracking_) return;
  // Cleared before the release, because ReleaseCapture sends WM_CAPTURECHANGED at once. The test
  // below leaves a capture alone that another window has taken meanwhile.
  tracking_ = false;
  if (GetCapture() == hwnd_) ReleaseCapture();
}

void EditControl::Paint() {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(hwnd_, &paint);
  if (!dc) return;
  const bool enabled = IsWindowEnabled(hwnd_) != FALSE;
  const bool gray = HasStyle(ES_READONLY) || !enabled;
  // Read-only and disabled controls ask the parent with the message for static controls, so they
  // get its colours for plain labels.
  const HBRUSH brush = ControlColorBrush(hwnd_, dc, gray ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  // The text colour is set after the parent has had the DC, or the parent's choice would replace
  // it. The gray of a disabled control goes before a colour set through SetTextColour.
  if (!enabled) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  } else if (text_colour_ != CLR_INVALID) {
    SetTextColor(dc, text_colour_);
  }
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, brush);
  if (multiline()) {
    PaintLines(dc, FormatRect());
  } else {
    PaintText(dc, FormatRect());
  }
  EndPaint(hwnd_, &paint);
}

// Only the characters that touch the format rectangle are drawn, so that a long text costs
// no more to paint than the part of it that shows.
void EditControl::PaintText(HDC dc, const RECT& format) {
  const std::wstring shown = DisplayText();
  const std::vector<int> offsets = Offsets(shown);
  const int origin = TextOriginX(offsets);
  const auto index_at = [&](int x) {
    const auto after = std::upper_bound(offsets.begin(), offsets.end(), x - origin);
    return static_cast<size_t>(after - offsets.begin());
  };
  // The helper gives the first boundary beyond x, so the character that x falls on is one before
  // it. With offsets 0, 10, 20, 30 and the text shifted 15 to the left, the left edge lies at 15
  // in the text: the boundary is 2 and drawing starts with character 1.
  const size_t visible_first = index_at(format.left) > 0 ? index_at(format.left) - 1 : 0;
  const size_t visible_last = std::min(index_at(format.right), shown.size());
  const auto draw = [&](size_t first, size_t last, UINT options, const RECT& clip) {
    // Cuts the range down to the visible characters; a selection that is wholly scrolled out
    // leaves nothing to draw.
    first = std::max(first, visible_first);
    last = std::min(last, visible_last);
    if (first >= last) return;
    ExtTextOutW(dc, origin + offsets[first], format.top, options, &clip, shown.c_str() + first,
                static_cast<UINT>(last - first), nullptr);
  };
  ScopedSelect select(dc, font());
  SetBkMode(dc, TRANSPARENT);
  draw(0, shown.size(), ETO_CLIPPED, format);
  if (!preedit_.empty()) {
    const size_t start = text_.caret();
    RECT underline{origin + offsets[start], format.bottom - 1, origin + offsets[start + preedit_.size()],
                   format.bottom};
    // A part outside the rectangle is cut off; with no overlap at all the result is empty and
    // nothing is filled.
    IntersectRect(&underline, &underline, &format);
    FillRect(dc, &underline, GetSysColorBrush(COLOR_WINDOWTEXT));
  }
  const bool show_selection = focused() || HasStyle(ES_NOHIDESEL);
  if (!show_selection || !text_.has_selection()) return;
  const size_t first = DisplayIndex(text_.selection_start());
  const size_t last = DisplayIndex(text_.selection_end());
  RECT highlight{origin + offsets[first], format.top, origin + offsets[last], format.bottom};
  IntersectRect(&highlight, &highlight, &format);
  // The selected characters are drawn a second time over the plain text. The opaque background
  // covers the first drawing, and clipping to the highlight leaves the neighbouring characters
  // untouched.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  draw(first, last, ETO_CLIPPED | ETO_OPAQUE, highlight);
}

// Each visible line with the part of the selection and of the preedit on it.
void EditControl::PaintLines(HDC dc, const RECT& format) {
  const std::wstring shown = DisplayText();
  const std::vector<int> offsets = Offsets(shown);
  const std::vector<EditLine> lines = Lines();
  const int height = LineHeight();
  const bool show_selection = (focused() || HasStyle(ES_NOHIDESEL)) && text_.has_selection();
  const size_t selected_first = DisplayIndex(text_.selection_start());
  const size_t selected_last = DisplayIndex(text_.selection_end());
  const size_t preedit_first = text_.caret();
  const size_t preedit_last = preedit_first + preedit_.size();
  // Drawing a selection changes the DC's text colour, so the colour chosen in Paint is kept here
  // and put back for each line.
  const COLORREF text_color = GetTextColor(dc);
  ScopedSelect select(dc, font());
  // One line more than VisibleLines counts, for the line that shows only in part at the bottom.
  const size_t last_line = std::min(lines.size(), first_line_ + static_cast<size_t>(VisibleLines()) + 1);
  for (size_t line = first_line_; line < last_line; ++line) {
    const EditLine& part = lines[line];
    const int y = format.top + static_cast<int>(line - first_line_) * height;
    // Subtracting the offset of the line's first character puts that character at the left edge
    // less the sideways scroll, while the other offsets can be used as they are.
    const int origin = format.left - scroll_x_ - offsets[part.start];
    const auto span = [&](size_t first, size_t last) {
      return RECT{origin + offsets[first], y, origin + offsets[last], y + height};
    };
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, text_color);
    ExtTextOutW(dc, origin + offsets[part.start], y, ETO_CLIPPED, &format, shown.c_str() + part.start,
                static_cast<UINT>(part.end - part.start), nullptr);
    const size_t under_first = std::max(preedit_first, part.start);
    const size_t under_last = std::min(preedit_last, part.end);
    if (!preedit_.empty() && under_first < under_last) {
      RECT underline = span(under_first, under_last);
      underline.top = underline.bottom - 1;
      IntersectRect(&underline, &underline, &format);
      FillRect(dc, &underline, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
    // Cuts the selection down to this line: 3 to 12 on a line from 5 to 9 gives 5 to 9. A line the
    // selection does not touch ends with first >= last and is skipped.
    const size_t first = std::max(selected_first, part.start);
    const size_t last = std::min(selected_last, part.end);
    if (!show_selection || first >= last) continue;
    RECT highlight = span(first, last);
    IntersectRect(&highlight, &highlight, &format);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    ExtTextOutW(dc, origin + offsets[first], y, ETO_CLIPPED | ETO_OPAQUE, &highlight, shown.c_str() + first,
                static_cast<UINT>(last - first), nullptr);
  }
}

// The messages about lines and vertical scrolling of a multi-line control.
LRESULT EditControl::LineMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const std::vector<EditLine> lines = Lines();
  const auto line_or_caret = [&](WPARAM line) {
    // A negative number, usually -1, asks for the line with the caret.
    return static_cast<INT>(line) < 0 ? CaretLine() : static_cast<size_t>(line);
  };
  switch (message) {
    case EM_GETLINECOUNT:
      return std::ssize(lines);
    case EM_LINEINDEX: {
      const size_t line = line_or_caret(wParam);
      return line < lines.size() ? static_cast<LRESULT>(TextIndex(lines[line].start)) : -1;
    }
    case EM_LINEFROMCHAR:
      // A negative index asks for the line on which the selection starts, which need not be the
      // caret's line.
      if (static_cast<INT>(wParam) < 0) return static_cast<LRESULT>(EditLineOf(lines, DisplayIndex(text_.selection_start())));
      return static_cast<LRESULT>(EditLineOf(lines, DisplayIndex(std::min<size_t>(wParam, text_.length()))));
    case EM_LINELENGTH: {
      // Here wParam is a character index and not a line number. The bounds are display indexes, so
      // a preedit on the line counts towards its length.
      const size_t line = EditLineOf(lines, DisplayIndex(static_cast<INT>(wParam) < 0 ? text_.caret() : wParam));
      return static_cast<LRESULT>(lines[line].end - lines[line].start);
    }
    case EM_GETLINE: {
      auto* buffer = reinterpret_cast<wchar_t*>(lParam);
      if (!buffer || wParam >= lines.size()) return 0;
      WORD capacity = 0;
      // The capacity stands in the space that the copy fills, so it has to be read first.
      std::memcpy(&capacity, buffer, sizeof(capacity));
      const std::wstring shown = DisplayText();
      const size_t count = std::min<size_t>(capacity, lines[wParam].end - lines[wParam].start);
      std::copy_n(shown.data() + lines[wParam].start, count, buffer);
      return static_cast<LRESULT>(count);
    }
    case EM_GETFIRSTVISIBLELINE:
      return static_cast<LRESULT>(first_line_);
    case EM_LINESCROLL: {
      MeasureDc measure(hwnd_, font());
      TEXTMETRICW metrics{};
      GetTextMetricsW(measure.dc(), &metrics);
      const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(first_line_) + static_cast<INT>(lParam));
      ScrollLinesTo(static_cast<size_t>(first), scroll_x_ + static_cast<INT>(wParam) * metrics.tmAveCharWidth);
      return TRUE;
    }
    case EM_SCROLL:
      return ScrollByCode(static_cast<int>(wParam));
    case WM_VSCROLL:
      if (LOWORD(wParam) == SB_THUMBTRACK || LOWORD(wParam) == SB_THUMBPOSITION) {
        ScrollLinesTo(HIWORD(wParam), scroll_x_);
      } else {
        ScrollByCode(LOWORD(wParam));
      }
      return 0;
    case WM_MOUSEWHEEL: {
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      const int64_t first = std::max<int64_t>(0, static_cast<int64_t>(first_line_) - notches * kWheelLines);
      ScrollLinesTo(static_cast<size_t>(first), scroll_x_);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

// The buffer's first word holds its size in characters; the line is copied without a
// terminator.
LRESULT EditControl::GetLine(LPARAM lParam) const {
  auto* buffer = reinterpret_cast<wchar_t*>(lParam);
  if (!buffer) return 0;
  WORD capacity = 0;
  std::memcpy(&capacity, buffer, sizeof(capacity));
  const size_t count = std::min<size_t>(capacity, text_.length());
  std::copy_n(text_.text().data(), count, buffer);
  return static_cast<LRESULT>(count);
}

LRESULT EditControl::GetSel(WPARAM wParam, LPARAM lParam) const {
  const size_t start = text_.selection_start();
  const size_t end = text_.selection_end();
  // Either pointer may be null. The full values are written before the check below, so a caller
  // with a long text still gets them when the packed answer is -1.
  if (auto* out = reinterpret_cast<DWORD*>(wParam)) *out = static_cast<DWORD>(start);
  if (auto* out = reinterpret_cast<DWORD*>(lParam)) *out = static_cast<DWORD>(end);
  if (start > 0xFFFF || end > 0xFFFF) return -1;
  return MAKELRESULT(static_cast<WORD>(start), static_cast<WORD>(end));
}

// A negative start removes the selection; a negative end means the end of the text.
void EditControl::SetSel(WPARAM wParam, LPARAM lParam) {
  const auto start = static_cast<INT>(wParam);
  const auto end = static_cast<INT>(lParam);
  if (start < 0) return Select(text_.caret(), text_.caret());
  // The start becomes the anchor and the end the caret, so 0 and -1 select the whole text with the
  // caret behind it.
  Select(static_cast<size_t>(start), end < 0 ? text_.length() : static_cast<size_t>(end));
}

void EditControl::SetMargins(WPARAM which, LPARAM lParam) {
  const auto margin = [&](WORD value) {
    // EC_USEFONTINFO asks for a margin taken from the font, here half the average character width.
    // It is worked out once, and a later WM_SETFONT leaves the margins as they are.
    if (value != EC_USEFONTINFO) return static_cast<int>(value);
    MeasureDc measure(hwnd_, font());
    TEXTMETRICW metrics{};
    GetTextMetricsW(measure.dc(), &metrics);
    return static_cast<int>(metrics.tmAveCharWidth / 2);
  };
  if (which & EC_LEFTMARGIN) left_margin_ = margin(LOWORD(lParam));
  if (which & EC_RIGHTMARGIN) right_margin_ = margin(HIWORD(lParam));
  ScrollCaretIntoView();
  Redraw();
  UpdateCaret();
}

void EditControl::SetPasswordChar(wchar_t c) {
  const DWORD old_style = style();
  const DWORD new_style = c ? (old_style | ES_PASSWORD) : (old_style & ~ES_PASSWORD);
  // A zero turns masking off by clearing the style but leaves the stored character, which shows
  // again if ES_PASSWORD is set by other means.
  if (c) password_char_ = c;
  if (new_style != old_style) SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(new_style));
  Redraw();
  UpdateCaret();
}

void EditControl::SetReadOnly(bool read_only) {
  const DWORD old_style = style();
  // The style bit is the only record of the read-only state, and the editing commands test it on
  // each use.
  SetWindowLongW(hwnd_, GWL_STYLE, static_cast<LONG>(read_only ? (old_style | ES_READONLY) : (old_style & ~ES_READONLY)));
  Redraw();
}

// The stem points at the bottom of the caret's place.
LRESULT EditControl::ShowBalloon(const EDITBALLOONTIP* tip) {
  // The size is checked before another field is read, so a caller with a smaller structure is
  // turned away.
  if (!tip || tip->cbStruct < sizeof(EDITBALLOONTIP)) return FALSE;
  POINT point = PointOfDisplayIndex(DisplayCaret());
  // The point found is the top of the caret's line; adding the line height puts the stem below the
  // text instead of over it.
  point.y += LineHeight();
  ClientToScreen(hwnd_, &point);
  return balloon_.Show(hwnd_, tip->pszTitle ? tip->pszTitle : L"", tip->pszText ? tip->pszText : L"", point) ? TRUE
                                                                                                             : FALSE;
}

LRESULT EditControl::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stored for each message because the other methods take the handle from here, and OnCreate
  // already needs it to read the style.
  hwnd_ = hwnd;
  switch (message) {
    case EM_SHOWBALLOONTIP:
      return ShowBalloon(reinterpret_cast<const EDITBALLOONTIP*>(lParam));
    case EM_HIDEBALLOONTIP:
      balloon_.Hide();
      return TRUE;
    case WM_DESTROY:
      balloon_.Destroy();
      return DefWindowProcW(hwnd_, message, wParam, lParam);
    case WM_CREATE:
      OnCreate(*reinterpret_cast<const CREATESTRUCTW*>(lParam));
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) != HTCLIENT) return DefWindowProcW(hwnd_, message, wParam, lParam);
      SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
      return TRUE;
    case WM_SETTEXT:
      // The default handler sets the window's own text; WM_GETTEXT below answers from text_, which
      // SetText fills after the case filter.
      DefWindowProcW(hwnd_, message, wParam, lParam);
      SetText(reinterpret_cast<LPCWSTR>(lParam));
      return TRUE;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      // The size includes the terminator, so 10 allows 9 characters. Zero must be turned away
      // first, as subtracting 1 from it would wrap round. The preedit is not part of the answer.
      if (!buffer || wParam == 0) return 0;
      const size_t count = std::min<size_t>(wParam - 1, text_.length());
      std::copy_n(text_.text().data(), count, buffer);
      buffer[count] = L'\0';
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text_.length());
    case WM_SETFONT:
      font_ = reinterpret_cast<HFONT>(wParam);
      // Must come before the next line, which measures again: a font handle with the same value
      // could otherwise bring back offsets of the former font.
      measured_ = Measured{};
      ScrollCaretIntoView();
      if (focused()) MakeCaret();
      if (LOWORD(lParam)) Redraw();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_);
    case WM_GETDLGCODE: {
      // Enter reaches a multi-line control in a dialog only with ES_WANTRETURN.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      const bool enter = msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN;
      const UINT wants_enter = multiline() && enter && HasStyle(ES_WANTRETURN) ? DLGC_WANTMESSAGE : 0;
      return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS | wants_enter;
    }
    case WM_SETFOCUS:
      OnSetFocus();
      return 0;
    case WM_KILLFOCUS:
      balloon_.Hide();
      OnKillFocus();
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing beforehand would only add flicker.
      return 1;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      ScrollCaretIntoView();
      Redraw();
      UpdateCaret();
      UpdateScrollBar();
      return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
      Redraw();
      return 0;
    case WM_KEYDOWN:
      return OnKeyDown(wParam);
    case WM_CHAR:
      balloon_.Hide();
      return OnChar(static_cast<wchar_t>(wParam));
    case WM_IME_STARTCOMPOSITION:
      // Not passing this on keeps the input method from opening its own composition window, as the
      // preedit is drawn in the control.
      return 0;
    case WM_IME_COMPOSITION:
      OnComposition(lParam);
      return 0;
    case WM_IME_ENDCOMPOSITION:
      SetPreedit({}, 0);
      return 0;
    case WM_LBUTTONDOWN:
      OnButtonDown(wParam, lParam, false);
      return 0;
    case WM_LBUTTONDBLCLK:
      OnButtonDown(wParam, lParam, true);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(lParam);
      return 0;
    case WM_LBUTTONUP:
      EndTracking();
      return 0;
    case WM_CAPTURECHANGED:
      // The capture has already gone, so only the flag is cleared and nothing is released.
      tracking_ = false;
      return 0;
    case WM_CUT:
      Cut();
      return 0;
    case WM_COPY:
      Copy();
      return 0;
    case WM_PASTE:
      Paste();
      return 0;
    case WM_CLEAR:
      Clear();
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      return UndoEdit() ? TRUE : FALSE;
    case EM_CANUNDO:
      return text_.can_undo() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
      text_.EmptyUndo();
      return 0;
    case EM_GETSEL:
      return GetSel(wParam, lParam);
    case EM_SETSEL:
      SetSel(wParam, lParam);
      return 0;
    case EM_REPLACESEL: {
      const auto* insert = reinterpret_cast<LPCWSTR>(lParam);
      // Unlike Paste this works on a read-only control as well. A null string deletes the
      // selection, and wParam decides whether the change can be undone.
      ReplaceSelection(insert ? std::wstring_view(insert) : std::wstring_view(), wParam != 0,
                       EditText::EditKind::kOther);
      return 0;
    }
    case EM_LIMITTEXT:
      // Zero asks for the largest limit, and greater values are brought down to it. Text that is
      // already longer stays; the limit counts for later insertions.
      limit_ = (wParam == 0 || wParam > kMaximumLimit) ? kMaximumLimit : wParam;
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(limit_);
    case EM_GETMODIFY:
      return modified_ ? TRUE : FALSE;
    case EM_SETMODIFY:
      modified_ = wParam != 0;
      return 0;
    case EM_SETREADONLY:
      SetReadOnly(wParam != 0);
      return TRUE;
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINEFROMCHAR:
    case EM_LINESCROLL:
    case EM_SCROLL:
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
      // A single line goes on to HandleOther, which answers the questions about lines as for one
      // line and leaves the scrolling messages to DefWindowProcW.
      if (multiline()) return LineMessage(message, wParam, lParam);
      break;
    default:
      break;
  }
  return HandleOther(message, wParam, lParam);
}

LRESULT EditControl::HandleOther(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case EM_GETLINE:
      return multiline() ? LineMessage(message, wParam, lParam) : GetLine(lParam);
    case EM_LINELENGTH:
      if (multiline()) return LineMessage(message, wParam, lParam);
      // For -1 the answer is the number of characters not selected: 10 characters with 4 selected
      // give 6.
      if (static_cast<INT>(wParam) == -1) {
        return static_cast<LRESULT>(text_.length() - (text_.selection_end() - text_.selection_start()));
      }
      return static_cast<LRESULT>(text_.length());
    case EM_GETLINECOUNT:
      return 1;
    case EM_LINEINDEX:
      // The only line is number 0 and starts at 0; a negative number means the caret's line, which
      // is the same one. Higher numbers do not exist.
      return (static_cast<INT>(wParam) <= 0) ? 0 : -1;
    case EM_LINEFROMCHAR:
      return 0;
    case EM_GETFIRSTVISIBLELINE:
      // For a single line the answer is the first visible character, as there is no line to tell.
      return static_cast<LRESULT>(multiline() ? first_line_ : first_visible_);
    case EM_SETMARGINS:
      SetMargins(wParam, lParam);
      return 0;
    case EM_GETMARGINS:
      return MAKELRESULT(static_cast<WORD>(left_margin_), static_cast<WORD>(right_margin_));
    case EM_GETRECT:
      if (auto* rect = reinterpret_cast<RECT*>(lParam)) *rect = FormatRect();
      return 0;
    case EM_POSFROMCHAR: {
      const POINT point = PointOfDisplayIndex(DisplayIndex(wParam));
      // Text scrolled out to the left or the top has negative coordinates; the cast through SHORT
      // keeps the sign within each 16-bit half.
      return MAKELRESULT(static_cast<WORD>(static_cast<SHORT>(point.x)), static_cast<WORD>(static_cast<SHORT>(point.y)));
    }
    case EM_CHARFROMPOS: {
      const size_t index = CharFromPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      const size_t line = EditLineOf(Lines(), DisplayIndex(index));
      // Each half of the answer holds 16 bits, so larger values are held at 0xFFFF instead of
      // being cut to their low bits.
      return MAKELRESULT(static_cast<WORD>(std::min<size_t>(index, 0xFFFF)), static_cast<WORD>(std::min<size_t>(line, 0xFFFF)));
    }
    case EM_SCROLLCARET:
      ScrollCaretIntoView();
      UpdateCaret();
      return TRUE;
    case EM_SETPASSWORDCHAR:
      SetPasswordChar(static_cast<wchar_t>(wParam));
      return 0;
    case EM_GETPASSWORDCHAR:
      // The stored character outlives the style, so it is reported only while masking is on.
      return HasStyle(ES_PASSWORD) ? static_cast<LRESULT>(password_char_) : 0;
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

}  // namespace

void SetEditTextColour(HWND hwnd, COLORREF colour) {
  // A window with no EditControl behind it keeps its state and is merely asked to repaint.
  // CLR_INVALID hands the choice of colour back to the parent.
  if (ControlHolder<EditControl>* holder = ControlHolderOf<EditControl>(hwnd)) holder->state.SetTextColour(colour);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Being noexcept, an exception that got this far would end the program instead of unwinding into
// the code that dispatches messages.
LRESULT EditWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  return ControlWindowProc<EditControl, &HandleControlMessage<EditControl>>(hwnd, message, wParam, lParam);
}

}  // namespace kp::ui
