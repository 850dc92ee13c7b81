// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a font's 'cmap' table to the glyph-map reader, which must never
// read outside them, and checks that the count matches the codes stored.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "klu/controls/fonts/font_charmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const CmapTableReader read = [&](DWORD offset, void* buffer, DWORD wanted) -> DWORD {
    if (offset > size) return GDI_ERROR;
    const DWORD copied = static_cast<DWORD>(std::min<size_t>(wanted, size - offset));
    std::memcpy(buffer, data + offset, copied);
    return copied;
  };
  std::vector<WORD> glyphs(kGlyphMapSize, 0x5555);
  LONG count = -1;
  const HRESULT result = GenerateCharacterMap_GetFontData(read, glyphs.data(), &count);
  const auto stored = std::count_if(glyphs.begin(), glyphs.end(), [](WORD glyph) { return glyph != 0; });
  if (count < 0 || stored > count || (result == S_OK) != (count > 0)) std::abort();
  for (const WORD glyph : glyphs) {
    if (glyph != 0 && IsMissingGlyph(glyph)) std::abort();
  }
  return 0;
}
