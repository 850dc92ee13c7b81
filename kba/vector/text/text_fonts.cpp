// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/text/text_fonts.h"

#include "kba/vector/styles/truetype_font_style.h"

// Turns a style id into a font made for the text engine and looks up that font's kerning pairs.
// Get fills an entry per id and holds the source style in it, so that its address cannot be reused
// while pointers are compared; a different style under the id replaces the entry, pairs included.
// Kerning reads entries that Get has made, so Get must come first for an id.
COrvSmartPtr<IOrvFontStyle> TextFonts::Get(IOrvStyleManager* styles, uint32_t id) {
  COrvSmartPtr<IOrvFontStyle> none;
  if (!styles || id == kNoStyle) return none;
  IOrvStyle* style = nullptr;
  if (FAILED(styles->GetStyle(id, reinterpret_cast<void**>(&style), IID_IOrvStyle))) return none;
  COrvSmartPtr<IOrvStyle> held;
  held.Attach(style);
  const auto found = fonts_.find(id);
  if (found != fonts_.end() && found->second.style.get() == style) return found->second.font;
  COrvSmartPtr<IOrvFontStyle> font;
  KvdFontDescription description{};
  if (!KvdResolveFontStyle(styles, style, kFontParentDepth, &description)) return none;
  description.flags = (description.flags & ~kFontHasParent) | kFontAllGiven;
  font.Attach(KvdCreateTTFontStyle(description));
  fonts_[id] = Entry{held, font};
  return font;
}

int32_t TextFonts::Kerning(uint32_t id, IOrvCharCache* cache, char16_t first, char16_t second) {
  const auto found = fonts_.find(id);
  if (found == fonts_.end() || !found->second.font || !cache) return 0;
  Entry& entry = found->second;
  // The flag is set before the attempt, so a failed read is not repeated; the pairs then stay
  // empty until the entry is replaced or cleared.
  if (!entry.pairs_read) {
    entry.pairs_read = true;
    KvdKerningTable* table = nullptr;
    void* handle = nullptr;
    if (SUCCEEDED(cache->GetFontMetrics(entry.font.get(), nullptr, &table, nullptr, &handle))) {
      for (uint32_t i = 0; table && i < table->count; ++i) {
        // The first of equal pairs wins, as a search from the table's start finds it.
        entry.pairs.emplace(uint32_t(table->pairs[i].first) << 16 | table->pairs[i].second, table->pairs[i].amount);
      }
      cache->ReleaseFontMetrics(entry.font.get(), handle);
    }
  }
  const auto pair = entry.pairs.find(uint32_t(first) << 16 | second);
  return pair == entry.pairs.end() ? 0 : pair->second;
}
