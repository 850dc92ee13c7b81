// SPDX-License-Identifier: GPL-3.0-or-later
// The text editor inside a layout engine: the caret and the selection over the engine's lines,
// the moves between characters, words, lines and paragraphs, insertion and deletion of
// characters and paragraph marks, and paragraph formatting of the selected paragraphs. Every
// change relayouts the engine and finds the caret and the anchor again by their characters.
#pragma once

#include <functional>
#include <string>

#include "kba/orv_unknown.h"
#include "kba/text_engine.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/text/text_typing_style.h"

class COrvTextEngine;
struct KvdFontDescription;
struct TextPos;

class COrvTextEditor final : public COrvUnknownExtern<IOrvTextEditor, IID_IOrvTextEditor> {
 public:
  explicit COrvTextEditor(COrvTextEngine* engine);

  HRESULT ShowCaret(BOOL show) override;
  HRESULT GetCaretChar(void** character) override;
  HRESULT SetCaretToChar(void* character, BOOL extend) override;
  HRESULT SetCaretToPoint(POINT point, BOOL extend) override;
  HRESULT CharLeft(BOOL extend) override;
  HRESULT CharRight(BOOL extend) override;
  HRESULT WordLeft(BOOL extend) override;
  HRESULT WordRight(BOOL extend) override;
  HRESULT LineUp(BOOL extend) override { return LineStep(-1, extend); }
  HRESULT LineDown(BOOL extend) override { return LineStep(1, extend); }
  HRESULT LineStart(BOOL extend) override;
  HRESULT LineEnd(BOOL extend) override;
  HRESULT TextStart(BOOL extend) override;
  HRESULT TextEnd(BOOL extend) override;
  HRESULT ParagraphUp(BOOL extend) override;
  HRESULT ParagraphDown(BOOL extend) override;
  HRESULT Copy(BOOL query) override;
  HRESULT Cut(BOOL query) override;
  HRESULT Paste(BOOL query) override;
  HRESULT Collapse() override;
  HRESULT SelectAll() override;
  HRESULT SelectLine() override;
  HRESULT Backspace(uint32_t count) override;
  HRESULT DeleteForward(uint32_t count) override;
  HRESULT InsertParagraphBreak() override;
  HRESULT InsertText(BSTR text) override;
  HRESULT InsertChar(wchar_t character) override;
  HRESULT SetParagraphStyle(uint32_t style) override;
  HRESULT SetAlignment(uint32_t value) override;
  HRESULT SetLineSpacing(float spacing) override;
  // The selected characters' font styles, changed run by run through the style manager.
  HRESULT SetFontFlags(uint32_t bits) override;
  HRESULT ClearFontFlags(uint32_t bits) override;
  HRESULT SetFontSize(float points) override;
  HRESULT SetCharset(uint8_t charset) override;
  // The face of the font manager's font `id`; an id the manager does not know is refused.
  HRESULT SetFontFace(uint32_t id) override;
  // The typing style made again from the document's text settings, given to the selected characters.
  HRESULT ApplyTypingStyle() override;
  // The tool host's current fill (pen) in the typing style and the selected characters' styles.
  HRESULT ApplyToolFill() override { return ApplyToolStyle(TextTypingStyle::kToolFill, TextTypingStyle::kLinkedFill); }
  HRESULT ApplyToolPen() override { return ApplyToolStyle(TextTypingStyle::kToolPen, TextTypingStyle::kLinkedPen); }

  // The typing style, which follows the character before the caret.
  uint32_t TypingStyle() const;

 private:
  bool Shown() const;
  bool LineShown(int line) const;
  TextPos At(int line, int index) const;
  // The caret's (or a position's) moves; false when there is none.
  bool StepLeft(TextPos& p) const;
  bool StepRight(TextPos& p) const;
  HRESULT Move(const TextPos& target, BOOL extend);
  void MoveCaret(const TextPos& target, BOOL extend);
  void DrawMarks();
  HRESULT LineStep(int direction, BOOL extend);
  void EnsureCaret();
  TextPos ResolveChar(const void* character, bool beep) const;
  TextPos TextEndPos() const;
  void ShowPosition(const TextPos& p);
  int ParagraphEntryOfLine(int line) const;
  // Editing.
  void Refind();
  bool DeleteSelection();
  // Deletes the selection, which counts as one deletion; true when the operation ends there.
  bool EndsWithSelection(uint32_t& count, HRESULT& answer);
  void RemoveChar(void* character);
  HRESULT InsertCodes(const std::u16string& codes);
  // The selected characters (from the earlier end up to the later one's character).
  std::u16string SelectedCodes() const;
  using StyleChange = std::function<void(IOrvStyle&, void* data)>;
  HRESULT EditSelectedRuns(const StyleChange& change);
  using FontChange = std::function<void(KvdFontDescription&)>;
  HRESULT EditSelectedFonts(const FontChange& change);
  // The host's current style of the kind goes into the linked-style slot.
  HRESULT ApplyToolStyle(uint32_t kind, uint32_t slot);
  using ParagraphChange = void (*)(IOrvParStyle&, uint32_t, float);
  HRESULT EditParagraphs(uint32_t value, float spacing, ParagraphChange change);

  COrvTextEngine* const engine_;
};
