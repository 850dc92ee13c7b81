// SPDX-License-Identifier: GPL-3.0-or-later
// The TrueType fonts behind a document's font styles, for the text engine: a font of its own
// made of each style's description (completed from its parents), so that the character cache,
// which keeps its fonts alive, never keeps a document's style beyond its style manager. Fonts
// are kept per style id while the style object that gave them stays the one under that id.
#pragma once

#include <map>
#include <unordered_map>

#include "kba/font_style.h"
#include "kba/orv_unknown.h"
#include "kba/styles.h"

class TextFonts {
 public:
  // Null for -1, an unknown id or a style that is no font style.
  COrvSmartPtr<IOrvFontStyle> Get(IOrvStyleManager* styles, uint32_t id);
  // The font's kerning amount for the pair (0 when it has none), for a style Get answered: the
  // font's pairs are read through the character cache once and kept for lookups.
  int32_t Kerning(uint32_t id, IOrvCharCache* cache, char16_t first, char16_t second);
  void Clear() { fonts_.clear(); }

 private:
  struct Entry {
    COrvSmartPtr<IOrvStyle> style;
    COrvSmartPtr<IOrvFontStyle> font;
    bool pairs_read = false;
    std::unordered_map<uint32_t, int32_t> pairs;
  };
  std::map<uint32_t, Entry> fonts_;
};
