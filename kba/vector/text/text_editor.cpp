// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's caret, moves, editing and paragraph formatting over its engine's lines.
#include "kba/vector/text/text_editor.h"

#include <cmath>
#include <new>

#include "kba/engine_services.h"
#include "kba/font_manager.h"
#include "kba/text_data.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/objects/std_shape_obj.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/styles/truetype_font_description.h"
#include "kba/vector/text/text_engine.h"

namespace {

// One typed character before `at` (a paragraph mark with its paragraph entry after entry
// `paragraph`); false, and the text as it was, when either cannot be allocated.
bool InsertOne(COrvTextEngine& engine, CharIt at, char16_t code, uint32_t typing, int paragraph) {
  // The style use for this character is taken at the end, once nothing more can fail, so the two
  // failure exits have no use to give back.
  TextChar c;
  c.style = typing;
  c.code = code;
  CharList& chars = engine.Chars();
  CharIt made;
  try {
    // Inserting before `at` leaves `at` on the same character, so a caller that passes the same
    // `at` for "a" and then "b" gets "ab" in front of it.
    made = chars.insert(at, c);
  } catch (const std::bad_alloc&) {
    return false;
  }
  IOrvStyleManager* styles = engine.Styles();
  if (code == kParagraphMark) {
    // The new paragraph takes the style of the one it is split from.
    std::vector<uint32_t>& paragraphs = engine.Paragraphs();
    try {
      // The copy goes right after its source: with entries {A, B} and paragraph 0 the result is
      // {A, A, B}. The text before the mark keeps entry 0 and the text after it gets entry 1.
      paragraphs.insert(paragraphs.begin() + paragraph + 1, paragraphs[paragraph]);
    } catch (const std::bad_alloc&) {
      // A mark without its entry would shift the entry of each later paragraph by one, so the
      // character goes too.
      chars.erase(made);
      return false;
    }
    styles->AddUse(paragraphs[paragraph]);
  }
  styles->AddUse(typing);
  return true;
}

}  // namespace

COrvTextEditor::COrvTextEditor(COrvTextEngine* engine)
    : COrvUnknownExtern(static_cast<IOrvTextEngine*>(engine)), engine_(engine) {}

// Hiding nests: the marks are on screen only while the count is exactly zero.
bool COrvTextEditor::Shown() const { return engine_->CaretState().hide_count == 0; }

// Any line number may be passed, including -1 and one past the last line, so callers test `line -
// 1` and `line + 1` without a bounds check of their own.
bool COrvTextEditor::LineShown(int line) const {
  return line >= 0 && line < static_cast<int>(engine_->Lines().size()) && engine_->Lines()[line].Fits();
}

// Unlike LineShown, this checks nothing: the line must exist and the index must lie within it. The
// position stands before its character, with `after` clear.
TextPos COrvTextEditor::At(int line, int index) const {
  const TextLine& l = engine_->Lines()[line];
  return TextPos{line, index, &*COrvTextEngine::CharAt(l, index), 0};
}

// False at the first shown character, with `p` unchanged. A position with `after` set has index 0
// of the lower line, so a step left from it lands before the last character of the line above.
bool COrvTextEditor::StepLeft(TextPos& p) const {
  if (p.index == 0) {
    if (!LineShown(p.line - 1)) return false;
    p = At(p.line - 1, static_cast<int>(engine_->Lines()[p.line - 1].count) - 1);
    return true;
  }
  p = At(p.line, p.index - 1);
  return true;
}

bool COrvTextEditor::StepRight(TextPos& p) const {
  // With `after` set, the position is drawn at the end of the line above but already names the
  // first character of this line. The step therefore clears the flag and keeps line, index and
  // character.
  if (p.after) {
    p.after = 0;
    return true;
  }
  if (p.index + 1 >= static_cast<int>(engine_->Lines()[p.line].count)) {
    if (!LineShown(p.line + 1)) return false;
    p = At(p.line + 1, 0);
    return true;
  }
  p = At(p.line, p.index + 1);
  return true;
}

// The caret or the selection band, drawn (or, drawn again, removed) by inversion.
void COrvTextEditor::DrawMarks() {
  TextCaretState& s = engine_->CaretState();
  if (s.selection) {
    engine_->DrawSelection(s.anchor, s.caret);
  } else {
    engine_->DrawCaret();
  }
}

// The marks are inverted, so what is on screen must be inverted again before the state changes,
// and the new mark drawn after it. DrawCaret takes its place from the state: called too late, it
// would leave the old caret standing.
void COrvTextEditor::MoveCaret(const TextPos& target, BOOL extend) {
  TextCaretState& s = engine_->CaretState();
  const bool shown = Shown();
  if (extend && s.selection) {
    // Only the part between the old and the new caret changes.
    if (shown) engine_->DrawSelection(s.caret, target);
    // With the anchor at 2 and the caret at 5, a target of 8 inverts 5 to 8 and the band becomes 2
    // to 8; a target of 3 inverts 3 to 5 and leaves 2 to 3.
    s.caret = target;
  } else if (extend) {
    if (shown) engine_->DrawCaret();
    s.anchor = s.caret;
    s.caret = target;
    s.selection = 1;
    if (shown) engine_->DrawSelection(s.anchor, s.caret);
  } else if (s.selection) {
    if (shown) engine_->DrawSelection(s.anchor, s.caret);
    s.caret = target;
    s.anchor = TextPos{};
    s.selection = 0;
    if (shown) engine_->DrawCaret();
  } else {
    if (shown) engine_->DrawCaret();
    s.caret = target;
    if (shown) engine_->DrawCaret();
  }
  // The command group follows the caret on all four ways through, also while the marks are hidden.
  ShowPosition(s.caret);
}

HRESULT COrvTextEditor::Move(const TextPos& target, BOOL extend) {
  const TextCaretState& s = engine_->CaretState();
  // S_FALSE means that neither the caret nor the selection state would change. The same target
  // still counts as a move when it drops a selection, or when `extend` starts one, which is then
  // empty.
  if (target == s.caret && (extend != 0) == (s.selection != 0)) return S_FALSE;
  MoveCaret(target, extend);
  return S_OK;
}

HRESULT COrvTextEditor::ShowCaret(BOOL show) {
  TextCaretState& s = engine_->CaretState();
  if (!engine_->HasDrawContext()) return E_UNEXPECTED;
  if (show) {
    // After two hides the count is 2: the first show brings it to 1 and draws nothing, the second
    // reaches 0 and draws.
    if (--s.hide_count == 0) {
      // The caret needs a place before it is drawn; on the first show it may have none.
      EnsureCaret();
      DrawMarks();
    }
  } else if (++s.hide_count == 1) {
    // Only the first of several nested hides inverts the marks; a second inversion would bring
    // them back.
    DrawMarks();
  }
  return S_OK;
}

void COrvTextEditor::EnsureCaret() {
  TextCaretState& s = engine_->CaretState();
  // A negative line stands for a caret that has not been placed. If no line fits the frame it
  // stays so, and most of the moves and edits below answer without acting.
  if (s.caret.line >= 0 && s.caret.character) return;
  for (int l = 0; l < static_cast<int>(engine_->Lines().size()); ++l) {
    if (!LineShown(l)) continue;
    s.caret = At(l, 0);
    ShowPosition(s.caret);
    return;
  }
}

HRESULT COrvTextEditor::GetCaretChar(void** character) {
  if (!character) return E_INVALIDARG;
  // While the caret is hidden the output is left untouched and the answer is still S_OK, so
  // callers set their variable beforehand.
  if (Shown()) *character = engine_->CaretState().caret.character;
  return S_OK;
}

// The end is before the last character of the last shown line, not behind it, because a caret
// position has to name a character. With no line shown the result has a negative line, which
// TextEnd tests.
TextPos COrvTextEditor::TextEndPos() const {
  for (int l = static_cast<int>(engine_->Lines().size()) - 1; l >= 0; --l) {
    if (LineShown(l)) return At(l, static_cast<int>(engine_->Lines()[l].count) - 1);
  }
  return TextPos{};
}

// Finds the line and index of a character by its address, which is compared but not read through.
// A character outside the shown lines, for instance one pushed out of the frame by a new layout,
// resolves to the text end.
TextPos COrvTextEditor::ResolveChar(const void* character, bool beep) const {
  const std::vector<TextLine>& lines = engine_->Lines();
  for (int l = 0; l < static_cast<int>(lines.size()); ++l) {
    if (!LineShown(l)) continue;
    CharIt c = lines[l].first;
    for (int i = 0; i < static_cast<int>(lines[l].count); ++i, ++c) {
      if (&*c == character) return TextPos{l, i, &*c, 0};
    }
  }
  if (beep) KvdMessageBeep();
  return TextEndPos();
}

HRESULT COrvTextEditor::SetCaretToChar(void* character, BOOL extend) {
  if (!character) return S_FALSE;
  return Move(ResolveChar(character, true), extend);
}

HRESULT COrvTextEditor::SetCaretToPoint(POINT point, BOOL extend) {
  TextHit hit;
  hit.point = point;
  engine_->RunPass(kPassHit, &hit);
  if (hit.found) return Move(TextPos{hit.line, hit.index, hit.character, 0}, extend);
  const TextCaretState& s = engine_->CaretState();
  // A point that hits nothing leaves the caret where it is, but still starts or drops the
  // selection as `extend` asks.
  if ((extend != 0) == (s.selection != 0)) return S_FALSE;
  MoveCaret(s.caret, extend);
  return S_OK;
}

HRESULT COrvTextEditor::CharLeft(BOOL extend) {
  TextPos p = engine_->CaretState().caret;
  if (p.line < 0) return S_FALSE;
  // At the text start the caret cannot go further, yet Move still collapses a selection when
  // `extend` is off.
  if (!StepLeft(p)) return Move(engine_->CaretState().caret, extend);
  p.after = 0;
  return Move(p, extend);
}

HRESULT COrvTextEditor::CharRight(BOOL extend) {
  TextPos p = engine_->CaretState().caret;
  if (p.line < 0) return S_FALSE;
  StepRight(p);
  return Move(p, extend);
}

HRESULT COrvTextEditor::WordLeft(BOOL extend) {
  TextPos p = engine_->CaretState().caret;
  if (p.line < 0 || !StepLeft(p)) return Move(engine_->CaretState().caret, extend);
  p.after = 0;
  // Codes up to 32 count as blank, which includes the paragraph mark. In "one two x" with the
  // caret before "x", the first step reaches the blank at 7, the loop then passes "o", "w" and
  // "t", and the blank at 3 ends it with `p` at 4, the start of "two".
  bool inside = p.character && static_cast<TextChar*>(p.character)->code > 32;
  for (TextPos next = p; StepLeft(next); p = next) {
    const bool blank = next.character->code <= 32;
    if (blank && inside) break;  // p, one step right of the blank, starts the word
    inside = !blank;
  }
  return Move(p, extend);
}

HRESULT COrvTextEditor::WordRight(BOOL extend) {
  TextPos p = engine_->CaretState().caret;
  if (p.line < 0) return S_FALSE;
  // From the end of a wrapped line the word step goes no further than the start of the line below.
  if (p.after) {
    p.after = 0;
    return Move(p, extend);
  }
  bool after_blank = p.character->code <= 32;
  // Stops at the first non-blank after a blank: in "one  two" from index 0 it passes the blanks at
  // 3 and 4 and stops at 5. Without a further word, `p` ends on the last shown character.
  for (TextPos next = p; StepRight(next);) {
    p = next;
    if (after_blank && p.character->code > 32) break;
    after_blank = p.character->code <= 32;
  }
  return Move(p, extend);
}

HRESULT COrvTextEditor::LineStep(int direction, BOOL extend) {
  TextPos p = engine_->CaretState().caret;
  if (p.line < 0) return S_FALSE;
  // The caret is drawn on the line above the one it names, so the step must count from that upper
  // line.
  if (p.after) StepLeft(p);
  const int target = p.line + direction;
  if (!LineShown(target)) return Move(engine_->CaretState().caret, extend);
  const std::vector<int32_t> from = engine_->AlignedStarts(static_cast<size_t>(p.line));
  const std::vector<int32_t> to = engine_->AlignedStarts(static_cast<size_t>(target));
  const int32_t d = from[p.index];
  int index = 0;
  if (d > to.back()) {
    index = static_cast<int>(to.size()) - 1;
  } else if (d >= to.front()) {
    while (index < static_cast<int>(to.size()) && to[index] <= d) ++index;
    // When `d` equals the last start the loop runs one past the end, and the next line reads
    // `to[index]`.
    if (index >= static_cast<int>(to.size())) index = static_cast<int>(to.size()) - 1;
    // Takes the nearer of the two starts around `d`. With starts 0, 10 and 20, a `d` of 14 stops
    // the loop at index 2 and goes back to 1, since 4 is less than 6; a `d` of 15 is a tie and
    // stays at 2.
    if (index > 0 && d - to[index - 1] < to[index] - d) --index;
  }
  return Move(At(target, index), extend);
}

HRESULT COrvTextEditor::LineStart(BOOL extend) {
  TextPos p = engine_->CaretState().caret;
  if (p.line < 0) return S_FALSE;
  // With `after` set the caret is seen at the end of the line above, so that line's start is
  // meant.
  p = p.after ? At(p.line - 1, 0) : At(p.line, 0);
  return Move(p, extend);
}

HRESULT COrvTextEditor::LineEnd(BOOL extend) {
  TextPos p = engine_->CaretState().caret;
  if (p.line < 0 || p.after) return Move(engine_->CaretState().caret, extend);
  const TextLine& line = engine_->Lines()[p.line];
  if (line.EndsParagraph() || !LineShown(p.line + 1)) {
    // Before the paragraph mark, or before the text's last character.
    return Move(At(p.line, static_cast<int>(line.count) - 1), extend);
  }
  // A wrapped line has no character of its own to stand before at its end. The position names the
  // first character of the next line, and `after` tells it apart from that line's start.
  TextPos end = At(p.line + 1, 0);
  end.after = 1;
  return Move(end, extend);
}

HRESULT COrvTextEditor::TextStart(BOOL extend) {
  for (int l = 0; l < static_cast<int>(engine_->Lines().size()); ++l) {
    if (LineShown(l)) return Move(At(l, 0), extend);
  }
  return S_FALSE;
}

HRESULT COrvTextEditor::TextEnd(BOOL extend) {
  const TextPos end = TextEndPos();
  return end.line < 0 ? S_FALSE : Move(end, extend);
}

HRESULT COrvTextEditor::ParagraphUp(BOOL extend) {
  const TextPos& caret = engine_->CaretState().caret;
  if (caret.line < 0) return S_FALSE;
  const std::vector<TextLine>& lines = engine_->Lines();
  // The start of the caret's paragraph, or of the previous one when the caret stands there.
  int line = caret.line;
  // Standing at a paragraph's start, the first paragraph end found above is the caret's own
  // boundary and has to be passed over once.
  bool at_start = caret.index == 0 && !caret.after && (line == 0 || lines[line - 1].EndsParagraph());
  for (int l = line - 1;; --l) {
    if (l < 0 || !LineShown(l)) return TextStart(extend);
    if (lines[l].EndsParagraph()) {
      if (!at_start) return Move(At(l + 1, 0), extend);
      at_start = false;
    }
  }
}

HRESULT COrvTextEditor::ParagraphDown(BOOL extend) {
  const TextPos& caret = engine_->CaretState().caret;
  if (caret.line < 0) return S_FALSE;
  const std::vector<TextLine>& lines = engine_->Lines();
  for (int l = caret.line; LineShown(l + 1); ++l) {
    if (lines[l].EndsParagraph()) return Move(At(l + 1, 0), extend);
  }
  return TextEnd(extend);
}

HRESULT COrvTextEditor::Collapse() {
  // This bypasses Move, so the answer is S_OK even when there was no selection to drop.
  MoveCaret(engine_->CaretState().caret, FALSE);
  return S_OK;
}

HRESULT COrvTextEditor::SelectAll() {
  // Any old selection must go first: the extending move then anchors at the text start instead of
  // keeping the old anchor.
  TextStart(FALSE);
  TextEnd(TRUE);
  return S_OK;
}

HRESULT COrvTextEditor::SelectLine() {
  LineStart(FALSE);
  // On a wrapped line the caret ends on the next line's first character, so the whole line is
  // selected; on a line that ends its paragraph the mark stays outside.
  LineEnd(TRUE);
  return S_OK;
}

// ---- The typing style ----

uint32_t COrvTextEditor::TypingStyle() const { return engine_->Typing().Current(); }

void COrvTextEditor::ShowPosition(const TextPos& p) {
  if (p.line < 0) return;
  const int entry = ParagraphEntryOfLine(p.line);
  engine_->Typing().ShowPosition(p, entry < 0 ? kNoStyle : engine_->Paragraphs()[entry]);
}

// ---- Editing ----

int COrvTextEditor::ParagraphEntryOfLine(int line) const {
  const int count = static_cast<int>(engine_->Paragraphs().size());
  if (count == 0) return -1;
  int ends = 0;
  for (int l = 0; l < line; ++l) ends += engine_->Lines()[l].EndsParagraph() ? 1 : 0;
  return std::min(ends, count - 1);
}

void COrvTextEditor::Refind() {
  TextCaretState& s = engine_->CaretState();
  // Relayout makes line numbers and indices stale, while the characters keep their addresses.
  // Hence the characters are remembered here and looked up again afterwards. Callers must first
  // point the caret at a character that still exists.
  TextChar* caret = s.caret.character;
  TextChar* anchor = s.anchor.character;
  engine_->Relayout();
  s.caret = ResolveChar(caret, true);
  if (s.selection) s.anchor = ResolveChar(anchor, true);
  ShowPosition(s.caret);
}

void COrvTextEditor::RemoveChar(void* character) {
  CharList& chars = engine_->Chars();
  // The caret needs a character to stand before, so the text is not emptied.
  if (chars.empty() || &chars.back() == character) return;  // the last character stays
  size_t marks = 0;
  CharIt it = chars.begin();
  // The marks before the character give the entry of its paragraph.
  for (; it != chars.end() && &*it != character; ++it) marks += it->code == kParagraphMark ? 1 : 0;
  if (it == chars.end()) return;
  IOrvStyleManager* styles = engine_->Styles();
  // Removing the mark in "Hello world\rsecond" counts 0 marks before it and drops entry 1, so
  // "second" joins the first paragraph. A mark with no entry after it has nothing to merge.
  if (it->code == kParagraphMark && marks + 1 < engine_->Paragraphs().size()) {
    // The two paragraphs become one, in the first one's style.
    std::vector<uint32_t>& paragraphs = engine_->Paragraphs();
    if (paragraphs[marks + 1] != kNoStyle) styles->ReleaseUse(paragraphs[marks + 1]);
    paragraphs.erase(paragraphs.begin() + static_cast<long>(marks + 1));
  }
  if (it->style != kNoStyle) styles->ReleaseUse(it->style);
  const CharIt next = chars.erase(it);
  // The following character has a new neighbour and must be measured again. No layout happens
  // here; callers finish with Refind after their last removal.
  if (next != chars.end()) next->flags &= ~kCharMeasured;
}

bool COrvTextEditor::DeleteSelection() {
  TextCaretState& s = engine_->CaretState();
  if (!s.selection) return false;
  TextPos first = s.anchor, later = s.caret;
  engine_->OrderPositions(first, later);
  CharList& chars = engine_->Chars();
  CharIt it = chars.begin();
  while (it != chars.end() && &*it != first.character) ++it;
  // The characters are collected first because RemoveChar erases from the list, which would
  // invalidate the iterator walking it.
  std::vector<TextChar*> doomed;
  for (; it != chars.end() && &*it != later.character; ++it) doomed.push_back(&*it);
  for (TextChar* c : doomed) RemoveChar(c);
  // Refind looks up the anchor while a selection is set, and the anchor's character may just have
  // been erased.
  s.selection = 0;
  s.anchor = TextPos{};
  // The selection ends before the later character, so that one survives and can carry the caret.
  s.caret.character = later.character;
  Refind();
  return true;
}

// True means the caller returns `answer` at once. A deleted selection counts as one unit: a count
// of 1 is then used up, while a count of 3 leaves 2 characters to remove. Zero without a selection
// gives S_FALSE.
bool COrvTextEditor::EndsWithSelection(uint32_t& count, HRESULT& answer) {
  answer = E_UNEXPECTED;
  if (engine_->CaretState().caret.line < 0) return true;
  answer = S_OK;
  if (DeleteSelection()) {
    if (count <= 1) return true;
    --count;
  }
  answer = S_FALSE;
  return count == 0;
}

HRESULT COrvTextEditor::Backspace(uint32_t count) {
  HRESULT answer = S_OK;
  if (EndsWithSelection(count, answer)) return answer;
  TextCaretState& s = engine_->CaretState();
  CharList& chars = engine_->Chars();
  uint32_t removed = 0;
  for (; removed < count; ++removed) {
    CharIt it = chars.begin();
    while (it != chars.end() && &*it != s.caret.character) ++it;
    if (it == chars.begin() || it == chars.end()) break;
    // The caret's own character stays, so its pointer holds through the loop and one Refind at the
    // end is enough.
    RemoveChar(&*std::prev(it));
  }
  if (removed == 0) return S_FALSE;
  Refind();
  return S_OK;
}

HRESULT COrvTextEditor::DeleteForward(uint32_t count) {
  HRESULT answer = S_OK;
  if (EndsWithSelection(count, answer)) return answer;
  TextCaretState& s = engine_->CaretState();
  CharList& chars = engine_->Chars();
  CharIt it = chars.begin();
  while (it != chars.end() && &*it != s.caret.character) ++it;
  uint32_t removed = 0;
  // Stops short of the text's last character, which RemoveChar would refuse and which would
  // otherwise be counted as removed.
  for (; removed < count && it != chars.end() && std::next(it) != chars.end(); ++removed) {
    const CharIt next = std::next(it);
    RemoveChar(&*it);
    it = next;
  }
  if (removed == 0) return S_FALSE;
  // The character the caret stood before was the first to go, so the caret must take the next one
  // before Refind looks it up.
  s.caret.character = it == chars.end() ? &chars.back() : &*it;
  Refind();
  return S_OK;
}

HRESULT COrvTextEditor::InsertCodes(const std::u16string& codes) {
  TextCaretState& s = engine_->CaretState();
  if (s.caret.line < 0) return E_UNEXPECTED;
  DeleteSelection();
  // Asked for after the deletion, since Refind has by then set the typing style from the new caret
  // position.
  const uint32_t typing = engine_->Typing().Get();
  if (typing == kNoStyle) return E_OUTOFMEMORY;
  CharList& chars = engine_->Chars();
  CharIt at = chars.begin();
  while (at != chars.end() && &*at != s.caret.character) ++at;
  int paragraph = ParagraphEntryOfLine(s.caret.line);
  for (CharIt c = engine_->Lines()[s.caret.line].first; c != at; ++c) paragraph += c->code == kParagraphMark;
  std::vector<uint32_t>& paragraphs = engine_->Paragraphs();
  if (paragraph < 0 || paragraph >= static_cast<int>(paragraphs.size()) || paragraphs[paragraph] == kNoStyle) {
    return E_FAIL;
  }
  for (char16_t code : codes) {
    // Tabs within a longer text are dropped and the rest goes in, whereas InsertChar refuses a
    // single tab.
    if (code == u'\t') continue;
    // After a mark, the following codes belong to the new entry, and a further mark copies that
    // one. The entry moves on only if the mark really went in.
    if (InsertOne(*engine_, at, code, typing, paragraph) && code == kParagraphMark) ++paragraph;
  }
  if (at != chars.end()) at->flags &= ~kCharMeasured;
  // The caret still names the character it stood before, so it ends up behind the inserted text.
  Refind();
  return S_OK;
}

HRESULT COrvTextEditor::InsertChar(wchar_t character) {
  if (character == 9) return E_UNEXPECTED;
  if (character == kParagraphMark) return InsertParagraphBreak();
  return InsertCodes(std::u16string(1, static_cast<char16_t>(character)));
}

HRESULT COrvTextEditor::InsertParagraphBreak() { return InsertCodes(std::u16string(1, kParagraphMark)); }

HRESULT COrvTextEditor::InsertText(BSTR text) {
  if (!text) return E_INVALIDARG;
  BSTR converted = textStringCnvCRLF2Enter(text);
  if (!converted) return E_OUTOFMEMORY;
  std::u16string codes;
  // Reading stops at the first zero, so anything behind an embedded one is not inserted.
  for (const wchar_t* c = converted; *c; ++c) codes.push_back(static_cast<char16_t>(*c));
  SysFreeString(converted);
  return InsertCodes(codes);
}

// ---- Paragraph formatting ----

HRESULT COrvTextEditor::EditParagraphs(uint32_t value, float spacing, ParagraphChange change) {
  TextCaretState& s = engine_->CaretState();
  if (s.caret.line < 0) return E_UNEXPECTED;
  // Without a selection the range is the caret's paragraph alone.
  TextPos first = s.caret, last = s.caret;
  if (s.selection) {
    first = s.anchor;
    engine_->OrderPositions(first, last);
  }
  const int from = ParagraphEntryOfLine(first.line);
  const int to = ParagraphEntryOfLine(last.line);
  if (from < 0) return E_FAIL;
  IOrvStyleManager* styles = engine_->Styles();
  std::vector<uint32_t>& paragraphs = engine_->Paragraphs();
  HRESULT result = S_OK;
  for (int p = from; p <= to; ++p) {
    uint32_t copy = kNoStyle, finished = kNoStyle;
    if (!change) {
      // The new use is taken before the old one is given back, because both may be the same style,
      // which could otherwise lose its last use in between.
      styles->AddUse(value);
      styles->ReleaseUse(paragraphs[p]);
      paragraphs[p] = value;
      continue;
    }
    // The style manager's edit cycle: an editable copy, the change, the commit.
    result = styles->EditStyle(paragraphs[p], &copy, nullptr, 1);
    // One paragraph that cannot be edited keeps its style and does not stop the others.
    if (FAILED(result)) continue;
    void* object = nullptr;
    if (SUCCEEDED(styles->GetStyle(copy, &object, IID_IOrvParStyle))) {
      change(*static_cast<IOrvParStyle*>(object), value, spacing);
      static_cast<IOrvParStyle*>(object)->Release();
    }
    result = styles->EditStyle(copy, &finished, nullptr, 0);
    if (SUCCEEDED(result)) paragraphs[p] = finished;
  }
  // Failure is reported only for a lone paragraph; over a selection the text is laid out again
  // with whatever succeeded.
  if (FAILED(result) && !s.selection) return result;
  Refind();
  return S_OK;
}

HRESULT COrvTextEditor::SetParagraphStyle(uint32_t style) { return EditParagraphs(style, 0, nullptr); }

HRESULT COrvTextEditor::SetAlignment(uint32_t value) {
  return EditParagraphs(value, 0, [](IOrvParStyle& paragraph, uint32_t v, float) {
    // Clears bits 0 to 3 and bit 27 before the new alignment goes in: 0x08000012 becomes
    // 0x00000010.
    paragraph.SetFlags((paragraph.GetFlags() & 0xF7FFFFF0) | (v & kParagraphAlignmentMask));
  });
}

HRESULT COrvTextEditor::SetLineSpacing(float spacing) {
  return EditParagraphs(0, spacing, [](IOrvParStyle& paragraph, uint32_t, float x) {
    paragraph.SetFlags(paragraph.GetFlags() & ~kParagraphInheritsSpacing);
    paragraph.SetLineSpacing(x);
  });
}

// ---- Character formatting ----

HRESULT COrvTextEditor::EditSelectedRuns(const StyleChange& change) {
  TextCaretState& s = engine_->CaretState();
  if (!s.selection) return S_FALSE;
  TextPos first = s.anchor, later = s.caret;
  if (FAILED(engine_->OrderPositions(first, later)) || first.character == later.character) return S_OK;
  IOrvStyleManager* styles = engine_->Styles();
  CharList& chars = engine_->Chars();
  CharIt it = chars.begin();
  while (it != chars.end() && &*it != first.character) ++it;
  while (it != chars.end() && &*it != later.character) {
    // A run is a stretch of neighbouring characters with the same style. Each run is edited once,
    // so its characters go on sharing one style and differences between runs survive.
    const uint32_t old_style = it->style;
    // One use more of the run's style goes through the edit cycle and comes out on the new one.
    uint32_t id = old_style;
    styles->AddUse(old_style);
    if (FAILED(EditStyleData(styles, &id, [&](IOrvStyle* style, void* data) { change(*style, data); }))) {
      styles->ReleaseUse(id);
      return S_OK;
    }
    for (; it != chars.end() && &*it != later.character && it->style == old_style; ++it) {
      // For a run of three, the new style gains three uses and the old one loses three; the extra
      // use that went through the edit is given back after the loop.
      styles->AddUse(id);
      styles->ReleaseUse(old_style);
      it->style = id;
      it->flags &= ~kCharMeasured;
    }
    styles->ReleaseUse(id);
  }
  Refind();
  return S_OK;
}

HRESULT COrvTextEditor::EditSelectedFonts(const FontChange& change) {
  // Done even without a selection: the typing style then follows the command group while the
  // answer is S_FALSE, and `change` itself does not reach the typing style.
  engine_->Typing().RefreshFromUI();
  return EditSelectedRuns([&](IOrvStyle&, void* data) { change(*static_cast<KvdFontDescription*>(data)); });
}

HRESULT COrvTextEditor::ApplyToolStyle(uint32_t kind, uint32_t slot) {
  IOrvStyleManager* styles = engine_->Styles();
  if (!styles) return E_UNEXPECTED;
  TextTypingStyle& typing = engine_->Typing();
  typing.RefreshFromUI();
  // One answer of the host serves the typing style and every selected run.
  const uint32_t picked = typing.CurrentToolStyle(kind);
  typing.ReplaceLinked(slot, picked);
  const HRESULT result = EditSelectedRuns([&](IOrvStyle& style, void*) {
    // Three links make slots 0 to 2 exist before one is set.
    if (SUCCEEDED(style.SetRefCount(3))) style.SetRef(slot, picked);
  });
  // Our use of the picked style is held until the last run has linked it.
  if (picked != kNoStyle) styles->ReleaseUse(picked);
  return result;
}

HRESULT COrvTextEditor::ApplyTypingStyle() {
  TextTypingStyle& typing = engine_->Typing();
  typing.RefreshFromUI();
  TextCaretState& s = engine_->CaretState();
  if (!s.selection) return S_FALSE;
  TextPos first = s.anchor, later = s.caret;
  if (FAILED(engine_->OrderPositions(first, later)) || first.character == later.character) return S_OK;
  const uint32_t style = typing.Get();
  if (style == kNoStyle) return E_OUTOFMEMORY;
  IOrvStyleManager* styles = engine_->Styles();
  CharList& chars = engine_->Chars();
  CharIt it = chars.begin();
  while (it != chars.end() && &*it != first.character) ++it;
  for (; it != chars.end() && &*it != later.character; ++it) {
    // Unlike EditSelectedRuns, this puts one style on the whole range, whatever the runs were. A
    // character may already have that style, so the use is added before the old one is released.
    styles->AddUse(style);
    if (it->style != kNoStyle) styles->ReleaseUse(it->style);
    it->style = style;
    it->flags &= ~kCharMeasured;
  }
  Refind();
  return S_OK;
}

HRESULT COrvTextEditor::SetFontFlags(uint32_t bits) {
  // Adds the bits to those already set and clears bits 20 to 23: 0x00300002 with bit 0 added
  // becomes 0x00000003.
  return EditSelectedFonts([bits](KvdFontDescription& d) { d.flags = bits | (d.flags & 0xFF0FFFFF); });
}

HRESULT COrvTextEditor::ClearFontFlags(uint32_t bits) {
  // Clears the given bits together with bits 20 to 23: 0x00300003 without bit 0 becomes
  // 0x00000002.
  return EditSelectedFonts([bits](KvdFontDescription& d) { d.flags = d.flags & ~bits & 0xFF0FFFFF; });
}

HRESULT COrvTextEditor::SetFontSize(float points) {
  return EditSelectedFonts([points](KvdFontDescription& d) {
    // Size, character set and face each clear flag bits of their own along with the new value:
    // bits 24 and 25 here, bit 27 for the character set, bit 26 for the face.
    d.flags &= 0xFCFFFFFF;
    d.size = points;
  });
}

HRESULT COrvTextEditor::SetCharset(uint8_t charset) {
  return EditSelectedFonts([charset](KvdFontDescription& d) {
    d.flags &= 0xF7FFFFFF;
    d.charset = charset & 0xFF;
  });
}

HRESULT COrvTextEditor::SetFontFace(uint32_t id) {
  auto* fonts = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 0));
  if (!fonts) return E_UNEXPECTED;
  const char* name = nullptr;
  HRESULT result = fonts->GetFontName(static_cast<int>(id), &name);
  // The name is copied while the font manager is still held, so the edit below does not depend on
  // the manager's pointer.
  const std::string face = SUCCEEDED(result) && name ? name : "";
  fonts->Release();
  if (FAILED(result)) return result;
  if (face.empty()) return E_INVALIDARG;
  // Capturing `face` by reference works because the change runs before this call returns.
  return EditSelectedFonts([&face](KvdFontDescription& d) {
    d.flags &= 0xFBFFFFFF;
    KvdSetDescriptionFace(d, face.c_str());
  });
}
