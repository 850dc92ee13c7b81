// SPDX-License-Identifier: GPL-3.0-or-later
// The text of an edit control with its selection and its one-step undo, free of windows so
// that editing rules stay in one place. Positions are character indexes; the selection runs
// from the anchor (where it started) to the caret (where it grows).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace kp::ui {

class EditText {
 public:
  const std::wstring& text() const { return text_; }
  size_t length() const { return text_.size(); }
  size_t anchor() const { return anchor_; }
  size_t caret() const { return caret_; }
  size_t selection_start() const { return anchor_ < caret_ ? anchor_ : caret_; }
  size_t selection_end() const { return anchor_ < caret_ ? caret_ : anchor_; }
  bool has_selection() const { return anchor_ != caret_; }
  std::wstring selected_text() const;

  // Replaces everything, puts the caret at the start and forgets the undo step.
  void Assign(std::wstring text);
  // Both ends are clamped to the text; a move ends a run of typing for undo.
  void Select(size_t anchor, size_t caret);

  // Why the text changes: runs of the same user edit at the caret make one undo step.
  enum class EditKind { kOther, kTyping, kErasing };
  struct ReplaceResult {
    bool changed = false;
    bool truncated = false;  // the limit cut the inserted text
  };
  // Replaces the selection with `insert`, cut so that the text stays within `limit`
  // characters (a text already longer only loses what is selected), and leaves the caret
  // after it. With can_undo the state before becomes the undo step.
  ReplaceResult ReplaceSelection(std::wstring_view insert, size_t limit, bool can_undo,
                                 EditKind kind = EditKind::kOther);
  // The same for the range [first, last) (clamped), whatever is selected.
  ReplaceResult ReplaceRange(size_t first, size_t last, std::wstring_view insert, size_t limit, bool can_undo,
                             EditKind kind);

  bool can_undo() const { return has_undo_; }
  void EmptyUndo();
  // Swaps the text with the undo step, so a second undo redoes, and selects the part of the
  // restored text that differs. False when there is nothing to undo.
  bool Undo();

  // Word boundaries, with blanks (space, tab, line breaks) between words.
  size_t PreviousWordStart(size_t pos) const;
  size_t NextWordStart(size_t pos) const;
  // The word (or the run of blanks) at pos, as [first, second).
  std::pair<size_t, size_t> WordAt(size_t pos) const;

 private:
  std::wstring text_;
  size_t anchor_ = 0;
  size_t caret_ = 0;
  bool has_undo_ = false;
  std::wstring undo_text_;
  EditKind run_kind_ = EditKind::kOther;
  size_t run_caret_ = 0;
};

}  // namespace kp::ui
