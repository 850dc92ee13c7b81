// SPDX-License-Identifier: GPL-3.0-or-later
// A paragraph text edited in place in a view's window: the window's caret, the keys and
// characters handed to the line holding the caret, and the mouse placing the caret and
// selecting. Every operation takes the window's device context for itself and gives it back.
#include <algorithm>
#include <cstdlib>

#include "platform/ui/caret.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/text/par_text.h"

namespace vexport {
namespace {

constexpr UINT kShiftKey = 16, kCtrlKey = 17, kSpaceKey = 0x20, kRelayoutKey = 0xC0;
constexpr UINT kBackspaceChar = 8, kCtrlH = 0x48;

// The window's device context for one operation.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDC() { ReleaseDC(window_, dc_); }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

}  // namespace

void CParText::BeginEdit(HWND window, const view::CScrMapper* mapper, view::CPaint* view) {
  editing_ = 1;
  modified_in_edit_ = 0;
  edit_window_ = window;
  edit_mapper_ = mapper;
  view_ = view;
  mapper->GetClient(&visible_);
  if (CKWDoc* document = Document()) current_style = static_cast<int32_t>(document->GetCurrentTextStyleIndex());
  if (needs_relayout) layout_valid = 0;
  last_highlight = selection_end;
  RedrawInEdit();
  current_line = std::clamp(FindLineIndex(caret), 0, std::max(LineCount() - 1, 0));
  if (CTextLine* line = GetLine(current_line)) line->SetCaretToPosition(caret);
  // Listening first: a scroll that brings the caret into view already moves the lines.
  ListenToMapper(mapper);
  UpdateCaret();
}

void CParText::EndEdit() {
  if (!editing_) return;
  DestroyCaret();
  editing_ = 0;
  mapper_notify_.reset();
  if (modified_in_edit_) {
    layout_valid = 0;
    mapper_ = edit_mapper_;
    Relayout();
    modified_in_edit_ = 0;
  }
  // The distance pane shows no value once the text is left.
  if (CKWDoc* document = Document()) document->ShowDistance(0, 0, edit_mapper_, 1);
  mapper_ = nullptr;
  edit_window_ = nullptr;
  edit_mapper_ = nullptr;
  view_ = nullptr;
}

void CParText::SuspendCaret() {
  if (editing_) HideCaret(edit_window_);
}

// The frame erased and every line drawn again, the selection inverted over it.
void CParText::RedrawInEdit() {
  const WindowDC dc(edit_window_);
  Draw(dc.get(), edit_mapper_, nullptr, nullptr);
  last_highlight = selection_end;
}

int32_t CParText::CaretHeight() const {
  const CTextLine* line = GetLine(current_line);
  if (CharCount() == 0 || line == nullptr || line->Count() == 0) {
    return line ? edit_mapper_->absDBtoVWy(line->Height()) : edit_mapper_->absDBtoVWy(GetHeightAt(0));
  }
  return edit_mapper_->absDBtoVWy(GetHeightAt(caret - 1));
}

void CParText::UpdateCaret() {
  if (!editing_) return;
  HideCaret(edit_window_);
  mapper_ = edit_mapper_;
  if (GetLine(current_line) == nullptr || FindLineIndex(caret) != current_line) {
    current_line = std::max(FindLineIndex(caret), 0);
  }
  CTextLine* line = GetLine(current_line);
  const int32_t height = CaretHeight();
  CreateCaret(edit_window_, nullptr, kCaretWidth, height);
  if (line == nullptr) return;
  line->SetCaretToPosition(caret);
  const POINT at = line->GetCaretPoint(1);
  if (CharCount() > 0 && line->Count() > 0) ScrollCaretIntoView(at, height);
  // A scroll to the caret has placed it already, where the scroll moved it.
  const bool scrolled = caret_scrolled_ != 0;
  caret_scrolled_ = 0;
  if (selection_start != selection_end) return;
  if (!scrolled) SetCaretPos(at.x, at.y);
  ShowCaret(edit_window_);
}

void CParText::OnKeyUp(UINT key) { KeyUp(key); }

void CParText::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/) {
  KeyDown(key);
  if (!editing_ || key == kShiftKey || key == kCtrlKey) return;
  mapper_ = edit_mapper_;
  if (needs_relayout) {
    layout_valid = 0;
    Relayout();
  }
  HideCaret(edit_window_);
  pending_code = 0;
  CTextLine* line = GetLine(current_line);
  if (line == nullptr) return;
  line->SetWordMode(CtrlDown() ? 1 : 0);
  if (CtrlDown() && key == kSpaceKey) {
    anchor = caret;
    return UpdateCaret();
  }
  if (CtrlDown() && key == kRelayoutKey) {
    modified_in_edit_ = 1;
    layout_valid = 0;
    Relayout();
    RedrawInEdit();
    UpdateCaret();
    return UpdateStatus();
  }
  const bool had_selection = selection_start != selection_end;
  const int32_t answer = line->OnKey(static_cast<int32_t>(key), ShiftDown());
  if (answer == 1 && !selecting && pending_code != 0) MoveCaretByLines(ShiftDown());
  if (answer == 2) {
    modified_in_edit_ = 1;
    selection_start = selection_end = last_highlight = caret;
    selecting = selection_active = 0;
  }
  current_line = std::max(FindLineIndex(caret), 0);
  if (answer == 2 || had_selection || selection_start != selection_end) RedrawInEdit();
  UpdateCaret();
  UpdateStatus();
}

void CParText::OnChar(UINT character, UINT /*repeat*/, UINT /*flags*/) {
  if (!editing_ || character == kBackspaceChar) return;
  if (CtrlDown() && character != kCtrlH) return;
  mapper_ = edit_mapper_;
  if (needs_relayout) {
    layout_valid = 0;
    Relayout();
  }
  HideCaret(edit_window_);
  modified_in_edit_ = 1;
  if (selection_start != selection_end) DeleteSelection();
  selection_start = selection_end = last_highlight = caret;
  selecting = selection_active = 0;
  if (CharCount() == 0) {
    TypeIntoEmpty(static_cast<char>(character & 0xFF));
  } else {
    current_line = std::max(FindLineIndex(caret), 0);
    CTextLine* line = GetLine(current_line);
    if (line == nullptr) return;
    line->SetCaretToPosition(caret);
    const LineSpan before = SpanOf(current_line);
    line->TypeChar(static_cast<int32_t>(character & 0xFF));
    mapper_ = edit_mapper_;
    TypedShift shift{};
    if (character != kCarriageReturn && TypedWithinLine(before, &shift)) {
      ScrollInTyped(before, shift);
      return UpdateStatus();
    }
  }
  mapper_ = edit_mapper_;
  current_line = std::max(FindLineIndex(caret), 0);
  RedrawInEdit();
  anchor = caret;
  UpdateCaret();
  UpdateStatus();
}

// An empty text has no lines to type into: the character comes in a copy of the document's
// current text style and the text is laid out afresh.
void CParText::TypeIntoEmpty(char character) {
  const char typed[2] = {character, '\0'};
  if (InsertText(edit_mapper_, typed, nullptr, 0) != 0) return;
  caret = 1;
  layout_valid = 0;
  Relayout();
}

CParText::LineSpan CParText::SpanOf(int32_t index) {
  CTextLine* line = GetLine(index);
  line->UpdatePixelPositions();
  LineSpan span{index, LineCount(), caret - line->FirstChar(), line->Count(), line->top, line->Height(),
                index + 1 < LineCount() ? GetLine(index + 1)->FirstChar() : -1, {}};
  const std::vector<int32_t>& x = line->WindowPositions();
  span.x.assign(x.begin(), x.begin() + std::min<ptrdiff_t>(static_cast<ptrdiff_t>(x.size()), span.count + 1));
  return span;
}

bool CParText::TypedWithinLine(const LineSpan& before, TypedShift* shift) {
  if (LineCount() != before.line_count || current_line != before.index) return false;
  CTextLine* line = GetLine(before.index);
  const int32_t next_first = before.index + 1 < LineCount() ? GetLine(before.index + 1)->FirstChar() : -1;
  const int32_t column = before.column;
  if (line->Count() != before.count + 1 || line->top != before.top || line->Height() != before.height ||
      (before.next_first >= 0 && next_first != before.next_first + 1) || caret != line->FirstChar() + column + 1 ||
      static_cast<int32_t>(before.x.size()) != before.count + 1 || column < 0 || column > before.count) {
    return false;
  }
  line->UpdatePixelPositions();
  const std::vector<int32_t>& x = line->WindowPositions();
  shift->before = x[static_cast<size_t>(column)] - before.x[static_cast<size_t>(column)];
  shift->after = x[static_cast<size_t>(column) + 1] - before.x[static_cast<size_t>(column)];
  // Each position is rounded to pixels on its own, so a moved one may land a pixel off.
  const auto near = [](int32_t moved, int32_t by) { return std::abs(moved - by) <= 1; };
  for (int32_t i = 0; i <= column; ++i) {
    if (!near(x[static_cast<size_t>(i)] - before.x[static_cast<size_t>(i)], shift->before)) return false;
  }
  for (int32_t i = column + 1; i <= before.count + 1; ++i) {
    if (!near(x[static_cast<size_t>(i)] - before.x[static_cast<size_t>(i) - 1], shift->after)) return false;
  }
  return true;
}

namespace {

// The window's pixels from..to of a band moved over by dx.
void ScrollBand(HWND window, int32_t from, int32_t to, int32_t top, int32_t bottom, int32_t dx) {
  if (dx == 0 || to <= from) return;
  const RECT moved{from, top, to, bottom};
  const RECT clip{std::min(from, from + dx), top, std::max(to, to + dx), bottom};
  ScrollWindowEx(window, dx, 0, &moved, &clip, nullptr, nullptr, 0);
}

}  // namespace

// The text before the caret and the text after it move over as the layout moved them (after
// it, on a left-aligned line; before it on a right-aligned one; both apart on a centred one);
// only the new character and its two neighbours are drawn again.
void CParText::ScrollInTyped(const LineSpan& before, TypedShift shift) {
  CTextLine* line = GetLine(before.index);
  const std::vector<int32_t>& x = line->WindowPositions();
  // Positions beyond the line's end are not the line's: the columns stop at its end.
  const int32_t count = line->Count();
  const auto at = [&x, count](int32_t column) { return x[static_cast<size_t>(std::clamp(column, 0, count))]; };
  const int32_t top = edit_mapper_->DBtoVWy(FrameTop() + line->top);
  const int32_t bottom = edit_mapper_->DBtoVWy(FrameTop() + line->top + line->Height()) + 1;
  const int32_t start = before.x.front(), caret_x = before.x[static_cast<size_t>(before.column)], end = before.x.back();
  // The part moving right goes first, so that neither lands on the other before it moves.
  if (shift.after >= 0) {
    ScrollBand(edit_window_, caret_x, end, top, bottom, shift.after);
    ScrollBand(edit_window_, start, caret_x, top, bottom, shift.before);
  } else {
    ScrollBand(edit_window_, start, caret_x, top, bottom, shift.before);
    ScrollBand(edit_window_, caret_x, end, top, bottom, shift.after);
  }
  {
    const WindowDC dc(edit_window_);
    const int saved = SaveDC(dc.get());
    IntersectClipRect(dc.get(), at(before.column - 1), top, at(before.column + 3), bottom);
    LineDrawParams params;
    params.dc = dc.get();
    const HGDIOBJ old_brush = SelectObject(dc.get(), GetStockObject(WHITE_BRUSH));
    const HGDIOBJ old_pen = SelectObject(dc.get(), GetStockObject(WHITE_PEN));
    Rectangle(dc.get(), at(before.column - 1), top, at(before.column + 3) + 1, bottom + 1);
    SelectObject(dc.get(), old_pen);
    SelectObject(dc.get(), old_brush);
    line->Draw(params);
    RestoreDC(dc.get(), saved);
  }
  last_highlight = selection_end;
  anchor = caret;
  UpdateCaret();
}

int32_t CParText::LineFromY(int32_t offset) const {
  if (LineCount() == 0 || offset <= LineTop(0)) return 0;
  int32_t index = 0;
  while (index + 1 < LineCount() && LineTop(index + 1) < offset) ++index;
  return index;
}

void CParText::SelectionEndFromPoint(POINT point) {
  const CTextLine* line = GetLine(LineFromY(point.y - FrameTop()));
  if (line) selection_end = line->IndexAtX(point.x - FrameLeft(), 1);
}

void CParText::PlaceCaretAt(POINT point) {
  if (CharCount() == 0) return;
  current_line = LineFromY(point.y - FrameTop());
  if (CTextLine* line = GetLine(current_line)) line->SetCaretAtX(point.x - FrameLeft());
}

void CParText::OnLButtonDown(UINT /*keys*/, POINT point, HWND window, const view::CScrMapper* mapper) {
  if (!editing_) return;
  edit_window_ = window;
  edit_mapper_ = mapper;
  mapper_ = mapper;
  if (needs_relayout) {
    layout_valid = 0;
    Relayout();
  }
  if (CharCount() == 0) return;
  HideCaret(edit_window_);
  const bool had_selection = selection_start != selection_end;
  SelectionEndFromPoint(point);
  selection_start = last_highlight = selection_end;
  selecting = selection_active = 0;
  dragging_ = 1;
  SetCapture(window);
  PlaceCaretAt(point);
  if (had_selection) RedrawInEdit();
  UpdateCaret();
}

void CParText::OnMouseMove(UINT /*keys*/, POINT point, HWND window, const view::CScrMapper* mapper) {
  if (!editing_ || !dragging_) return;
  edit_window_ = window;
  edit_mapper_ = mapper;
  mapper_ = mapper;
  SelectionEndFromPoint(point);
  {
    const WindowDC dc(edit_window_);
    UpdateSelectionHighlight(dc.get(), 1);
  }
  if (selection_start != selection_end) selecting = selection_active = 1;
  PlaceCaretAt(point);
}

void CParText::OnLButtonUp(UINT keys, POINT point, HWND window, const view::CScrMapper* mapper) {
  if (!editing_ || !dragging_) return;
  OnMouseMove(keys, point, window, mapper);
  ReleaseCapture();
  dragging_ = 0;
  if (const TextChar* before = GetCharRecord(caret - 1)) current_style = before->style;
  UpdateCaret();
}

// Word k of a line runs from its start to the next word's; the last entry of the starts may be
// the line's end (or its paragraph end), which starts no word.
std::pair<int32_t, int32_t> CParText::CaretWord() const {
  const CTextLine* line = GetLine(current_line);
  const int32_t first = line->FirstChar(), count = line->Count(), entries = line->WordStartCount();
  const std::vector<int32_t>& starts = line->WordStarts();
  const int32_t last = starts[static_cast<size_t>(entries)];
  const bool last_is_end = entries > 0 && (last == count || (last == count - 1 && IsParagraphEndAt(first + last)));
  const int32_t words = entries + (last_is_end ? 0 : 1);
  if (words < 2) return {first, first + count};
  const int32_t word = std::min(line->CurrentWord(), words - 1);
  const int32_t end = word + 1 <= entries ? starts[static_cast<size_t>(word) + 1] : count;
  return {first + starts[static_cast<size_t>(word)], first + end};
}

void CParText::OnLButtonDblClk(UINT keys, POINT point) {
  UpdateKeys(keys);
  if (!editing_ || CharCount() == 0) return;
  mapper_ = edit_mapper_;
  HideCaret(edit_window_);
  current_line = LineFromY(point.y - FrameTop());
  CTextLine* line = GetLine(current_line);
  if (line == nullptr) return;
  line->SetCaretBeforeX(point.x - FrameLeft());
  {
    const WindowDC dc(edit_window_);
    HighlightRange(dc.get(), selection_start, last_highlight);
    const auto [start, end] = CaretWord();
    selection_start = start;
    selection_end = caret = last_highlight = end;
    selecting = selection_active = 1;
    line->SetCaretToPosition(caret);
    line->pending_style = 0;
    InvertSelection(dc.get());
  }
  UpdateCaret();
  UpdateStatus();
}

}  // namespace vexport
