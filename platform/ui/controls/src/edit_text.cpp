// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/controls/src/edit_text.h"

#include <algorithm>

namespace kp::ui {
namespace {

bool IsEditBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

}  // namespace

std::wstring EditText::selected_text() const {
  return text_.substr(selection_start(), selection_end() - selection_start());
}

void EditText::Assign(std::wstring text) {
  text_ = std::move(text);
  anchor_ = caret_ = 0;
  EmptyUndo();
}

void EditText::Select(size_t anchor, size_t caret) {
  anchor_ = std::min(anchor, text_.size());
  caret_ = std::min(caret, text_.size());
  run_kind_ = EditKind::kOther;
}

EditText::ReplaceResult EditText::ReplaceSelection(std::wstring_view insert, size_t limit, bool can_undo,
                                                   EditKind kind) {
  return ReplaceRange(selection_start(), selection_end(), insert, limit, can_undo, kind);
}

EditText::ReplaceResult EditText::ReplaceRange(size_t first, size_t last, std::wstring_view insert, size_t limit,
                                               bool can_undo, EditKind kind) {
  last = std::min(last, text_.size());
  first = std::min(first, last);
  const size_t kept = text_.size() - (last - first);
  const size_t room = limit > kept ? limit - kept : 0;
  ReplaceResult result;
  if (insert.size() > room) {
    insert = insert.substr(0, room);
    result.truncated = true;
  }
  if (insert.empty() && first == last) return result;
  if (text_.compare(first, last - first, insert) == 0) {
    Select(first + insert.size(), first + insert.size());
    return result;
  }
  const bool continues_run = kind != EditKind::kOther && kind == run_kind_ &&
                             (first == run_caret_ || last == run_caret_) && has_undo_;
  if (can_undo && !continues_run) {
    undo_text_ = text_;
    has_undo_ = true;
  }
  text_.replace(first, last - first, insert);
  anchor_ = caret_ = first + insert.size();
  run_kind_ = can_undo ? kind : EditKind::kOther;
  run_caret_ = caret_;
  result.changed = true;
  return result;
}

void EditText::EmptyUndo() {
  has_undo_ = false;
  undo_text_.clear();
  run_kind_ = EditKind::kOther;
}

bool EditText::Undo() {
  if (!has_undo_) return false;
  std::swap(text_, undo_text_);
  const std::wstring& now = text_;
  const std::wstring& before = undo_text_;
  size_t prefix = 0;
  while (prefix < now.size() && prefix < before.size() && now[prefix] == before[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < now.size() - prefix && suffix < before.size() - prefix &&
         now[now.size() - 1 - suffix] == before[before.size() - 1 - suffix]) {
    ++suffix;
  }
  Select(prefix, now.size() - suffix);
  return true;
}

size_t EditText::PreviousWordStart(size_t pos) const {
  pos = std::min(pos, text_.size());
  while (pos > 0 && IsEditBlank(text_[pos - 1])) --pos;
  while (pos > 0 && !IsEditBlank(text_[pos - 1])) --pos;
  return pos;
}

size_t EditText::NextWordStart(size_t pos) const {
  while (pos < text_.size() && !IsEditBlank(text_[pos])) ++pos;
  while (pos < text_.size() && IsEditBlank(text_[pos])) ++pos;
  return pos;
}

std::pair<size_t, size_t> EditText::WordAt(size_t pos) const {
  if (text_.empty()) return {0, 0};
  pos = std::min(pos, text_.size() - 1);
  const bool blank = IsEditBlank(text_[pos]);
  size_t first = pos;
  while (first > 0 && IsEditBlank(text_[first - 1]) == blank) --first;
  size_t last = pos;
  while (last < text_.size() && IsEditBlank(text_[last]) == blank) ++last;
  return {first, last};
}

}  // namespace kp::ui
