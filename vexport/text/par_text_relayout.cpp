// SPDX-License-Identifier: GPL-3.0-or-later
// Edits of a paragraph text and the relayout after them: deleting the selection or the whole
// text, inserting and restyling characters, and re-flowing only the lines whose starts change
// (everything else keeps its lines, moved by the change of length); an edit that changes
// paragraphs, heights or more than one character at once lays the whole text out.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "vexport/model/document.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/text/par_text.h"

namespace vexport {
namespace {

// Edits the characters and brings the line layout up to date with as little work as possible. An
// edit first saves the old lines, then changes the text, sets length_delta and paragraph_changed_,
// and calls RelayoutFrom, which consumes all three. ReflowFrom compares refilled lines with the
// saved ones and stops where they agree again; if it gives up, the whole text is laid out. Style
// uses are moved along with the characters and paragraph records that hold them.
struct StoreHolder {
  CTextStyleManager* store;
  ~StoreHolder() {
    if (store) store->Release();
  }
};

}  // namespace

// Must run before the text changes: the saved starts, ends, tops and heights are what the re-flow
// measures the new lines against.
void CParText::SaveLineState() {
  snapshot_.clear();
  for (int32_t i = 0; i < LineCount(); ++i) {
    const CTextLine& line = *lines_[static_cast<size_t>(i)];
    snapshot_.push_back({line.FirstChar(), line.GetEndIndex(), LineTop(i), line.Height()});
  }
}

void CParText::FreeLineState() { snapshot_.clear(); }

void CParText::FullRelayout() {
  layout_valid = 0;
  Relayout();
}

void CParText::RelayoutFrom(int32_t edit_position, int32_t bound) {
  const int32_t delta = length_delta;
  length_delta = 0;
  // Typing one letter gives a delta of 1 and may re-flow a few lines; inserting five letters, or
  // an edit with no saved lines, takes the full layout.
  const bool whole = snapshot_.empty() || std::abs(delta) > 1 || paragraph_changed_ || CharCount() == 0;
  paragraph_changed_ = 0;
  // A failed re-flow may have refilled some lines already, which is harmless because the full
  // layout follows.
  if (whole || !ReflowFrom(edit_position, bound, delta)) FullRelayout();
  FreeLineState();
  caret = std::clamp(caret, 0, CharCount());
  current_line = FindLineIndex(caret);
  if (CTextLine* holding = GetLine(current_line)) {
    current_paragraph_ = holding->paragraph_index;
    holding->caret_column = caret - holding->FirstChar();
  }
  needs_relayout = 0;
}

bool CParText::ReflowFrom(int32_t edit_position, int32_t bound, int32_t delta) {
  const std::shared_lock lock(chars_.Lock());
  const int32_t lines = static_cast<int32_t>(snapshot_.size());
  // The line that held the edit, and the one before it, whose last word may now fit or not.
  int32_t edited = 0;
  while (edited + 1 < lines && snapshot_[static_cast<size_t>(edited)].end <= std::max(edit_position - 1, 0)) ++edited;
  int32_t i = std::max(edited - 1, 0);
  int32_t start = snapshot_[static_cast<size_t>(i)].first;
  for (;; ++i) {
    if (i >= lines) return false;  // the text grew by a line
    CTextLine& line = *lines_[static_cast<size_t>(i)];
    const LineState& before = snapshot_[static_cast<size_t>(i)];
    if (i > 0 && lines_[static_cast<size_t>(i) - 1]->ends_paragraph != line.first_of_paragraph) return false;
    current_paragraph_ = line.paragraph_index;
    // The old top can be reused because a line whose height changes ends the re-flow, so the lines
    // above have kept their heights.
    line.Fill(start, GetLineIndent(i), GetLineWidth(i), before.top);
    if (line.Height() != before.height) return false;
    const int32_t end = line.GetEndIndex();
    if (end >= CharCount()) return false;  // the text's last lines: laid out whole
    // The character at the old end, moved by the delta, is where the next line started before.
    const bool past_edit = before.end >= edit_position && before.end + delta >= edit_position;
    // With one letter inserted at 35 in a line that ended at 40, a new end of 41 means the next
    // line starts with the same character as before, and the re-flow stops. If a word wrapped and
    // the end is 36, the next line is refilled from there.
    if (past_edit && end >= bound && end == before.end + delta) break;
    start = end;
  }
  // The lines after the last one re-flowed keep their layout, moved by the change of length.
  for (int32_t k = i + 1; k < lines; ++k) lines_[static_cast<size_t>(k)]->ShiftFirstChar(delta);
  for (int32_t p = 0; p < paragraph_count_; ++p) {
    TextPara& record = paragraphs_[static_cast<size_t>(p)];
    if (record.first_char > edit_position) record.first_char += delta;
  }
  SetOverflow(lines_.back()->baseline > FrameHeight() ? 1 : 0);
  return true;
}

int32_t CParText::EditInsert(int32_t position, const char* text) {
  SaveLineState();
  const int32_t before = CharCount();
  const int32_t result = InsertText(nullptr, text, nullptr, position);
  if (result != 0) {
    // A snapshot left behind would be taken by a later relayout for the lines before its own edit.
    FreeLineState();
    return result;
  }
  length_delta = CharCount() - before;
  if (std::strchr(text, kCarriageReturn) != nullptr) paragraph_changed_ = 1;
  caret = position + length_delta;
  RelayoutFrom(position, caret);
  return 0;
}

void CParText::EditRestyle(int32_t from, int32_t to, uint32_t style) {
  CKWDoc* document = Document();
  StoreHolder holder{document ? document->GetTextStyleManager() : nullptr};
  if (holder.store == nullptr) return;
  SaveLineState();
  {
    const std::unique_lock lock(chars_.Lock());
    for (int32_t i = std::max(from, 0); i < std::min(to, CharCount()); ++i) {
      TextChar& c = chars_.At(i);
      // Taking the new use first keeps the style alive when the character already has it and holds
      // the last use.
      holder.store->AddRefItem(style);
      holder.store->ReleaseItem(static_cast<uint32_t>(c.style));
      c.style = static_cast<int32_t>(style);
      MeasureChar(c, nullptr, holder.store);
    }
  }
  length_delta = 0;
  RelayoutFrom(from, to);
}

void CParText::DeleteSelection() {
  const int32_t low = std::min(selection_start, selection_end);
  const int32_t high = std::max(selection_start, selection_end);
  if (low == high || low < 0) return;
  CKWDoc* document = Document();
  StoreHolder holder{document ? document->GetTextStyleManager() : nullptr};
  SaveLineState();
  int32_t removed = 0, returns = 0;
  {
    const std::unique_lock lock(chars_.Lock());
    for (int32_t k = low; k < high && chars_.Count() > 0; ++k) {
      // Later characters close up after each erase, so the index stays put: deleting 3 to 6 erases
      // at 3 three times, and k merely counts.
      const int32_t at = std::min(low, chars_.Count() - 1);
      const TextChar& c = chars_.At(at);
      if (holder.store) holder.store->ReleaseItem(static_cast<uint32_t>(c.style));
      if (c.character == kCarriageReturn) ++returns;
      chars_.Erase(at);
      ++removed;
    }
  }
  length_delta = -removed;
  caret = low;
  if (chars_.Count() > 0) {
    current_style = chars_.At(std::max(caret - 1, 0)).style;
  } else if (holder.store) {
    // With no characters left to inherit from, typing needs a style of its own; the use from
    // AddStyle stays with current_style.
    current_style = static_cast<int32_t>(CopyOfCurrentStyle(*holder.store));
  }
  if (returns > 0) RemoveParagraphsIn(low, high, holder.store);
  paragraph_changed_ = returns > 0 ? 1 : 0;
  selection_start = selection_end = last_highlight = 0;
  RelayoutFrom(low, low);
}

void CParText::RemoveParagraphsIn(int32_t low, int32_t high, CTextStyleManager* store) {
  // The records of paragraphs that began inside the removed characters go; later ones move.
  const int32_t removed = high - low;
  int32_t kept = 0;
  for (int32_t p = 0; p < paragraph_count_; ++p) {
    TextPara record = paragraphs_[static_cast<size_t>(p)];
    // Removing 5 to 12 drops a paragraph that began at 12, as the return before it is gone, keeps
    // one at 5 and moves one at 20 to 13. The first record stays whatever is removed.
    if (p > 0 && record.first_char > low && record.first_char <= high) {
      if (store && paragraph_refs_) {
        store->ReleaseItem(static_cast<uint32_t>(record.paragraph_style));
        store->ReleaseItem(static_cast<uint32_t>(record.second_style));
      }
      continue;
    }
    if (record.first_char > high) record.first_char -= removed;
    paragraphs_[static_cast<size_t>(kept++)] = record;
  }
  paragraph_count_ = std::max(kept, 1);
  current_paragraph_ = std::min(current_paragraph_, paragraph_count_ - 1);
}

bool CParText::TakeStyleUse(int32_t index) {
  CKWDoc* document = Document();
  StoreHolder holder{document ? document->GetTextStyleManager() : nullptr};
  if (holder.store == nullptr) return false;
  holder.store->AddRefItem(static_cast<uint32_t>(index));
  return true;
}

void CParText::SplitParagraph(int32_t paragraph, int32_t first) {
  current_paragraph_ = std::clamp(paragraph, 0, paragraph_count_ - 1);
  // Copied by value, since the resize below may move the records.
  const TextPara copy = paragraphs_[static_cast<size_t>(current_paragraph_)];
  if (static_cast<size_t>(paragraph_count_) >= paragraphs_.size()) paragraphs_.resize(paragraph_count_ + 1);
  // The ranges overlap, so the records are moved from the back to open a gap after the current
  // one.
  std::copy_backward(paragraphs_.begin() + current_paragraph_ + 1, paragraphs_.begin() + paragraph_count_,
                     paragraphs_.begin() + paragraph_count_ + 1);
  paragraphs_[static_cast<size_t>(current_paragraph_) + 1] = TextPara{copy.paragraph_style, copy.second_style, first};
  AddStyleRef(copy.paragraph_style);
  AddStyleRef(copy.second_style);
  ++paragraph_count_;
  paragraph_changed_ = 1;
}

// Returns the index with one use that the caller then owns. Without a current style a default one
// is stored.
uint32_t CParText::CopyOfCurrentStyle(CTextStyleManager& store) {
  CKWDoc* document = Document();
  const CTextStyle* current = document ? store.GetStyle(document->GetCurrentTextStyleIndex()) : nullptr;
  auto* copy = current ? new CTextStyle(CKString(" "), *current) : new CTextStyle();
  uint32_t index = 0;
  store.AddStyle(copy, &index);
  if (CTextStyle* stored = store.GetStyle(index)) stored->MeasureOnScreen();
  return index;
}

int32_t CParText::ClearText(const view::CScrMapper* mapper) {
  const view::CScrMapper* previous = mapper_;
  if (mapper) mapper_ = mapper;
  selection_start = 0;
  selection_end = CharCount();
  DeleteSelection();
  // DeleteSelection returns early on a text that is already empty, so the layout is forced here,
  // while the given mapper is still in place.
  layout_valid = 0;
  Relayout();
  caret = 0;
  mapper_ = previous;
  return 0;
}

}  // namespace vexport
