// SPDX-License-Identifier: GPL-3.0-or-later
// The TrueType fonts behind a document's font styles, for the text engine: a font style of the
// style manager answers the font interface itself, or holds the description (its own, completed
// from its parents) from which the engine makes the font. Fonts are kept per style id while the
// style object that gave them stays the one under that id.
#pragma once

#include <map>

#include "kba/font_style.h"
#include "kba/orv_unknown.h"
#include "kba/styles.h"

class TextFonts {
 public:
  // Null for -1, an unknown id or a style that is no font style.
  COrvSmartPtr<IOrvFontStyle> Get(IOrvStyleManager* styles, uint32_t id);
  void Clear() { fonts_.clear(); }

 private:
  struct Entry {
    COrvSmartPtr<IOrvStyle> style;
    COrvSmartPtr<IOrvFontStyle> font;
  };
  std::map<uint32_t, Entry> fonts_;
};
