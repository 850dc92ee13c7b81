// SPDX-License-Identifier: GPL-3.0-or-later
// The caret inside the current line of an edited paragraph text: positions from x, the caret's
// window point, the cursor keys with the line moves they leave for the text, the start of
// deletions, the selection and its highlight by inversion.
#include <algorithm>
#include <mutex>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/keys.h"
#include "vexport/text/par_text.h"
#include "vexport/text/text_line.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Keeps three caret values in step: the line's column, the text's store position and the index of
// the current word. Key handling changes them directly while the target lies on this line;
// otherwise it leaves a code in the text's pending_code, which MoveCaretByLines turns into a line
// and a column there. The selection runs from the anchor, saved before a key acts, to the caret
// after it. Highlighting inverts pixels, so inverting the same range twice restores it, and
// last_highlight remembers how far it has been drawn. Typing goes the other way, from the caret
// into the store and then to a new layout.
constexpr int32_t kBackspaceCode = 8;
// The low four bits choose the line and the higher bits where the caret lands on it: 0x10 its
// start, 0x20 its end, 0x40 its last word. So 0x21 is one line up, at the end; a code without high
// bits keeps the caret's x.
constexpr int32_t kMoveUp = 1, kMoveDown = 2, kNextLineStart = 0x12, kPreviousLineEnd = 0x21,
                  kPreviousLastWord = 0x41;

}  // namespace

// With positions 0, 100, 300 the middles are 50 and 200: x 50 gives column 0, 51 gives 1, and 201
// still gives 1. The result is never the column after the last character; callers that want it
// test for it first.
int32_t CTextLine::ColumnByMidpoints(int32_t x) const {
  for (int32_t i = 0; i < count_; ++i) {
    const int32_t middle = (doc_positions_[static_cast<size_t>(i)] + doc_positions_[static_cast<size_t>(i) + 1]) / 2;
    if (x <= middle) return i;
  }
  return std::max(count_ - 1, 0);
}

bool CTextLine::EndsWithReturn() const {
  return count_ > 0 && store_->At(first_char_ + count_ - 1).character == kCarriageReturn;
}

int32_t CTextLine::IndexAtX(int32_t x, int32_t allow_end) const {
  // One before the line's first character is a position on the preceding line. SetCaretToPosition
  // clamps it back to column 0 when the caret must stay on this line.
  if (x < left_) return std::max(first_char_ - 1, 0);
  int32_t column = 0;
  if (allow_end && x > doc_positions_[static_cast<size_t>(count_)] && !EndsWithReturn()) {
    column = count_;
  } else {
    column = ColumnByMidpoints(x);
  }
  return std::max(first_char_ + column, 0);
}

// The current word is the last one starting at or before the caret.
void CTextLine::FollowCaretWord() {
  current_word_ = 0;
  // The entry at word_start_count_ is read too, so the index can reach the count itself. With
  // starts 0, 4, 9 and a count of 2, caret column 5 gives word 1 and column 9 gives word 2.
  while (current_word_ < word_start_count_ && word_starts_[static_cast<size_t>(current_word_) + 1] <= caret_column) {
    ++current_word_;
  }
}

// Moves column, store position and word index together. The column is not checked here, so callers
// pass one in 0..count_.
void CTextLine::PlaceCaret(int32_t column) {
  caret_column = column;
  text_->caret = first_char_ + column;
  FollowCaretWord();
}

void CTextLine::SetCaretAtX(int32_t x) {
  const bool last_line = GetEndIndex() >= store_->Count();
  if (x < left_) return PlaceCaret(0);
  // Only the text's last line lets the caret stand after its last character; on another line that
  // store position is the next line's first character.
  if (last_line && x > doc_positions_[static_cast<size_t>(count_)]) return PlaceCaret(count_);
  PlaceCaret(std::min(ColumnByMidpoints(x), std::max(count_ - 1, 0)));
}

void CTextLine::SetCaretBeforeX(int32_t x) {
  const bool last_line = GetEndIndex() >= store_->Count();
  if (x < left_) return PlaceCaret(0);
  if (last_line && x > doc_positions_[static_cast<size_t>(count_)]) return PlaceCaret(count_);
  // Compares starts, not middles: with starts 0, 100, 300 and x 120 this gives column 2, where
  // SetCaretAtX gives 1. The scan stops at the last character.
  int32_t column = 0;
  while (column < count_ - 1 && doc_positions_[static_cast<size_t>(column)] < x) ++column;
  PlaceCaret(column);
}

POINT CTextLine::GetCaretPoint(int32_t from_document) {
  const view::CScrMapper* mapper = text_->MapperInUse();
  // Cached window positions are kept only for a document-based request with nothing dirty and no
  // redraw pending; otherwise they are recomputed before use.
  if (!(from_document == 1 && !positions_dirty && !text_->redraw)) UpdatePixelPositions();
  // The column may date from a longer line, and it indexes the position arrays below.
  caret_column = std::clamp(caret_column, 0, count_);
  const size_t column = static_cast<size_t>(caret_column);
  const int32_t x = from_document == 1 ? mapper->DBtoVWx(text_->FrameLeft() + doc_positions_[column])
                                       : window_positions_[column];
  const TextChar* c = store_->Find(first_char_ + caret_column);
  int32_t y = text_->FrameTop() + top;
  // A character smaller than the line is moved down from the line's top; one with the line's own
  // height and descent gets no offset. Past the store's end there is no character and the line's
  // top is used.
  if (c != nullptr && !caret_at_top) y += height_ + descent_ - c->descent - c->height;
  // The request holds for one call only.
  caret_at_top = 0;
  return {x, mapper->DBtoVWy(y)};
}

int32_t CTextLine::CaretHome() {
  PlaceCaret(0);
  return 1;
}

int32_t CTextLine::CaretEnd() {
  if (count_ == 0) return 1;
  // Where text follows on another line, or a carriage return ends this one, the caret stops before
  // the last character, since the column after it belongs to the next line. An open last line
  // takes the caret after it.
  const bool before_last = (word_start_count_ > 0 && !EndsTextOpen()) || EndsWithReturn();
  caret_column = before_last ? count_ - 1 : count_;
  text_->caret = first_char_ + caret_column;
  // One past the last word's index, so that a word move to the left lands on the start of the last
  // word.
  current_word_ = word_start_count_;
  return 1;
}

int32_t CTextLine::CaretLastWord() {
  current_word_ = std::max(word_start_count_ - 1, 0);
  caret_column = word_starts_[static_cast<size_t>(current_word_)];
  text_->caret = first_char_ + caret_column;
  return 1;
}

void CTextLine::KeyLeft() {
  CParText& t = *text_;
  if (word_mode_) {
    const int32_t last = EndsTextOpen() ? word_start_count_ + 1 : word_start_count_;
    // Steps by word index, not by column: with starts 0, 4, 9 and the caret at column 6, the index
    // goes from 1 to 0 and the caret to column 0.
    current_word_ = std::min(current_word_, last) - 1;
    if (current_word_ >= 0) {
      caret_column = word_starts_[static_cast<size_t>(current_word_)];
      t.caret = first_char_ + caret_column;
    } else {
      current_word_ = 0;
      if (first_char_ == 0) {
        t.caret = caret_column = 0;
      } else {
        // The caret stays put here; the code takes it to the last word of the line above.
        t.pending_code = kPreviousLastWord;
      }
    }
    return;
  }
  if (t.caret - 1 >= first_char_) {
    --t.caret;
    caret_column = t.caret - first_char_;
    while (current_word_ > 0 && word_starts_[static_cast<size_t>(current_word_)] > caret_column) --current_word_;
  } else {
    caret_column = current_word_ = 0;
    if (first_char_ == 0) {
      t.caret = 0;
    } else {
      t.pending_code = kPreviousLineEnd;
    }
  }
}

void CTextLine::KeyRight() {
  CParText& t = *text_;
  if (word_mode_) {
    ++current_word_;
    if (current_word_ < word_start_count_ || EndsTextOpen()) {
      // On an open last line the index may equal the word count, whose entry is still valid; one
      // step further falls back to the line's end, and the index is then brought back to the
      // count.
      const int32_t column = current_word_ <= word_start_count_ ? word_starts_[static_cast<size_t>(current_word_)] : count_;
      caret_column = std::min(column, count_);
      t.caret = first_char_ + caret_column;
      current_word_ = std::min(current_word_, word_start_count_);
    } else {
      current_word_ = word_start_count_;
      t.pending_code = kNextLineStart;
    }
    return;
  }
  const int32_t old_column = caret_column;
  const int32_t column = t.caret + 1 - first_char_;
  // First column the caret may not take. Ten characters with a line following give 10, so Right
  // from column 9 leaves a move code; on an open last line the limit is 11 and column 10 is
  // allowed.
  const int32_t limit = count_ == 0 ? 1 : (word_start_count_ == 0 || EndsTextOpen()) ? count_ + 1 : count_;
  if (column < limit) {
    t.caret = first_char_ + column;
    caret_column = column;
    while (current_word_ < word_start_count_ && word_starts_[static_cast<size_t>(current_word_)] < old_column) ++current_word_;
    return;
  }
  current_word_ = word_start_count_;
  if (EndsTextOpen()) {
    t.caret = store_->Count() - (t.IsParagraphEndAt(store_->Count() - 1) ? 1 : 0);
    caret_column = t.caret - first_char_;
  } else {
    t.pending_code = kNextLineStart;
  }
}

int32_t CTextLine::KeyDelete() {
  CParText& t = *text_;
  const bool selected = t.selection_start != t.selection_end;
  if ((t.caret >= store_->Count() && !selected) || store_->Count() == 0 || (count_ == 0 && !selected)) return 1;
  if (!selected) {
    // Deletes through a one-character selection with its start above its end: caret 5 selects 6 to
    // 5, the character at 5. KeyBack selects 5 to 4 for the character before the caret.
    t.selection_start = t.caret + 1;
    t.selection_end = t.caret;
  }
  t.DeleteSelection();
  return 2;
}

int32_t CTextLine::KeyBack() {
  CParText& t = *text_;
  const bool selected = t.selection_start != t.selection_end;
  if (store_->Count() == 0 || (t.caret == 0 && !selected)) return 1;
  if (!selected) {
    t.selection_start = t.caret;
    t.selection_end = t.caret - 1;
  }
  t.DeleteSelection();
  return 2;
}

int32_t CTextLine::OnKey(int32_t key, bool shift) {
  CParText& t = *text_;
  if (positions_dirty) UpdatePixelPositions();
  // Must be taken before the key moves the caret, as a selection begun by this key starts here.
  t.anchor = t.caret;
  switch (key) {
    case VK_HOME: PlaceCaret(0); break;
    case VK_END: CaretEnd(); break;
    case VK_LEFT: KeyLeft(); break;
    case VK_RIGHT: KeyRight(); break;
    case VK_UP: t.pending_code = kMoveUp; break;
    case VK_DOWN: t.pending_code = kMoveDown; break;
    case VK_DELETE: return KeyDelete();
    case VK_BACK: return KeyBack();
    default: return 0;
  }
  const bool moves_lines = key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
  // With shift held the line move runs at once, because the selection below needs the caret's
  // final position. Without shift the code stays pending for the text.
  if (shift && moves_lines && t.pending_code != 0 && t.MoveCaretByLines(shift) == 0) return 3;
  if (store_->Count() == 0) return 4;
  UpdateSelection(std::clamp(t.caret, 0, store_->Count()), shift);
  return 1;
}

void CTextLine::UpdateSelection(int32_t position, bool shift) {
  CParText& t = *text_;
  if (shift) {
    // Only the first shifted move fixes the start; later ones move the end alone. Setting
    // last_highlight to the same place makes the first incremental highlight begin there.
    if (!t.selecting) {
      t.selecting = 1;
      t.selection_start = t.anchor;
      t.last_highlight = t.anchor;
    }
    t.selection_end = position;
    t.selection_active = 1;
    return;
  }
  t.selection_start = t.selection_end = t.last_highlight = 0;
  t.selection_active = 0;
  t.selecting = 0;
}

void CTextLine::InvertRange(HDC dc, int32_t from, int32_t to) {
  if (positions_dirty) UpdatePixelPositions();
  const view::CScrMapper* mapper = text_->MapperInUse();
  // One unit wide because only its top and bottom are used; the horizontal edges come from the
  // window positions.
  const RECT band{text_->FrameLeft(), text_->FrameTop() + top, text_->FrameLeft() + 1,
                  text_->FrameTop() + top + height_};
  const RECT screen = mapper->DocToScreenRect(&band);
  const int32_t left = window_positions_[static_cast<size_t>(std::clamp(from, 0, count_))];
  const int32_t right = window_positions_[static_cast<size_t>(std::clamp(to, 0, count_))];
  // The mapping may turn the band upside down, so top and bottom are ordered before clipping.
  RECT area{std::max(left, clip_.left), std::max(std::min(screen.top, screen.bottom), clip_.top),
            std::min(right, clip_.right), std::min(std::max(screen.top, screen.bottom), clip_.bottom)};
  if (area.right <= area.left || area.bottom <= area.top) return;
  const int old_mode = SetROP2(dc, R2_XORPEN);
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // Rectangle leaves out its right and bottom edges, and the null pen shrinks the fill by one more
  // pixel; adding 1 makes it cover exactly left to right - 1 and top to bottom - 1.
  Rectangle(dc, area.left, area.top, area.right + 1, area.bottom + 1);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  SetROP2(dc, old_mode);
}

int32_t CTextLine::TypeChar(int32_t character) {
  CParText& t = *text_;
  if (character == kBackspaceCode) return 1;
  // A caret at the line's start finds no previous character here, so the text's current style
  // applies.
  const TextChar* previous = t.caret > first_char_ ? store_->Find(t.caret - 1) : nullptr;
  if (store_->Count() == 0) pending_style = 1;
  TextChar typed;
  typed.character = static_cast<uint8_t>(character);
  typed.style = pending_style || previous == nullptr ? t.current_style : previous->style;
  // Comes before any change to the store, so a refused style leaves the text as it was.
  if (!t.TakeStyleUse(typed.style)) return 1;
  t.MeasureChar(typed, nullptr, nullptr);
  t.SaveLineState();
  {
    // The exclusive lock covers the insertion alone and is released before paragraphs are split
    // and lines laid out.
    const std::unique_lock lock(store_->Lock());
    store_->Insert(std::clamp(t.caret, 0, store_->Count()), typed);
  }
  pending_style = 0;
  const int32_t at = t.caret;
  t.caret = at + 1;
  t.length_delta = 1;
  // The new paragraph starts after the carriage return: typed at 5, it splits at 6. This precedes
  // the layout.
  if (typed.character == kCarriageReturn) t.SplitParagraph(paragraph_index, at + 1);
  t.RelayoutFrom(at, at + 1);
  return 1;
}

// ---- the paragraph text's side ----

int32_t CParText::MoveCaretByLines(bool shift) {
  const int32_t code = pending_code;
  // Cleared before anything else so that one key's move cannot run twice.
  pending_code = 0;
  const int32_t before = current_line;
  CTextLine* from = GetLine(before);
  if (from == nullptr) return 1;
  // The x is read from the old line before current_line changes, so that a vertical move keeps it.
  const int32_t x = from->DocPositions()[static_cast<size_t>(std::clamp(caret - from->FirstChar(), 0, from->Count()))];
  int32_t index = before;
  switch (code & 0x0F) {
    case 1: index -= 1; break;
    case 2: index += 1; break;
    case 3: index -= 8; break;
    case 4: index += 8; break;
    case 5: index = 0; break;
    case 6: index = LineCount() - 1; break;
    default: break;
  }
  if (index > LineCount() - 1) {
    index = LineCount() - 1;
    // Shift with a move below the last line extends the selection to the end of the text's last
    // line.
    if (shift && (code & 0x0F) == 2) {
      current_line = index;
      GetLine(index)->CaretEnd();
      return 1;
    }
  }
  index = std::max(index, 0);
  const bool changed = index != before;
  CTextLine* line = GetLine(index);
  if (changed) {
    current_line = index;
    current_paragraph_ = line->paragraph_index;
  }
  if (code & 0x10) {
    line->CaretHome();
  } else if (code & 0x20) {
    line->CaretEnd();
  } else if (code & 0x40) {
    line->CaretLastWord();
  } else if (changed) {
    // Without a change of line a plain vertical move leaves the caret alone, as with Up on the
    // first line.
    line->SetCaretToPosition(line->IndexAtX(x, 1));
  }
  return 1;
}

// Accepts the ends in either order and splits the range by line. With lines of ten characters, 4
// to 23 inverts columns 4..10, 0..10 and 0..3.
void CParText::HighlightRange(HDC dc, int32_t from, int32_t to) {
  if (suppress_highlight || dc == nullptr) return;
  int32_t position = std::min(from, to);
  const int32_t end = std::max(from, to);
  while (position < end) {
    CTextLine* line = FindLine(position);
    if (line == nullptr) return;
    line->InvertRange(dc, position - line->FirstChar(), std::min(end - line->FirstChar(), line->Count()));
    const int32_t next = line->GetEndIndex();
    // An empty line ends where it starts; stepping by one keeps the loop from standing still.
    if (next <= position) {
      ++position;
    } else {
      position = next;
    }
    if (line == GetLine(LineCount() - 1)) return;
  }
}

void CParText::UpdateSelectionHighlight(HDC dc, int32_t incremental) {
  // An incremental update inverts only what changed: with the highlight drawn from 5 to 8 and the
  // end now at 7, inverting 7 to 8 turns that character off again.
  const int32_t from = incremental ? last_highlight : selection_start;
  if (from == selection_end) return;
  HighlightRange(dc, from, selection_end);
  last_highlight = selection_end;
}

// Inverts the whole selection and leaves last_highlight unchanged; a second call undoes the first.
void CParText::InvertSelection(HDC dc) { HighlightRange(dc, selection_start, selection_end); }

}  // namespace vexport
