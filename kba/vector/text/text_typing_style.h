// SPDX-License-Identifier: GPL-3.0-or-later
// The typing style of a text engine: the font style newly typed characters take. It follows the
// character before the caret, and it mirrors that character's formatting and the caret
// paragraph's into the text items of the document's command group, which feed the text tool's
// option bar; from those items it is made again when the user changes them there.
#pragma once

#include <cstdint>
#include <optional>

#include "kba/styles.h"
#include "kba/vector/styles/document_command_group.h"

class COrvTextEngine;
struct TextPos;

class TextTypingStyle {
 public:
  // Kinds of the tool host's current styles, and the linked-style slots they go into.
  static constexpr uint32_t kToolFill = 10, kToolPen = 12, kLinkedFill = 1, kLinkedPen = 2;

  explicit TextTypingStyle(COrvTextEngine* engine) : engine_(engine) {}
  ~TextTypingStyle();
  TextTypingStyle(const TextTypingStyle&) = delete;
  TextTypingStyle& operator=(const TextTypingStyle&) = delete;

  // Takes the document's command group in place of the previous one.
  void Bind(IOrvDocument* document);
  // Gives the typing style's use back to the engine's style manager.
  void Release();
  // Shows the position's formatting in the command group: the paragraph style's alignment and
  // line spacing, and the font of the character before the position's (at the text start, of
  // that character), whose style becomes the typing style.
  void ShowPosition(const TextPos& position, uint32_t paragraph_style);
  uint32_t Current() const { return style_; }
  // The typing style, made from the command group with the tool host's fill and pen when there
  // is none; kNoStyle when it cannot be made.
  uint32_t Get();
  // The typing style made again from the command group, keeping its own fill and pen.
  void RefreshFromUI();
  // The style `picked` in linked slot `slot` (1 fill, 2 pen) of the typing style.
  void ReplaceLinked(uint32_t slot, uint32_t picked);
  // The tool host's current style of a kind (10 fill, 12 pen) with a use added, or kNoStyle.
  uint32_t CurrentToolStyle(uint32_t kind) const;

 private:
  template <typename T>
  void Show(uint32_t item, T value) const;
  void ShowCheck(uint32_t item, bool on) const;
  void ShowFont(uint32_t style) const;
  void ShowParagraph(uint32_t style) const;
  // A new font style of the group's face, bits, size and character set (where the group has no
  // value, the typing style's or the manager's default font's) with the fill and pen linked.
  uint32_t StyleFromUI(uint32_t fill, uint32_t pen) const;
  void Take(uint32_t style);

  COrvTextEngine* const engine_;
  std::optional<DocumentCommandGroup> group_;
  uint32_t style_ = kNoStyle;  // one use held
};
