// SPDX-License-Identifier: GPL-3.0-or-later
// Narrow (8-bit) text of the drawing layer: the bytes of a narrow text call are characters of
// the Windows code page of the selected font's character set, widened through iconv.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/src/font_object.h"
#include "platform/gdi/text.h"

namespace kp::gdi {

// The code page of a character set: the set's own Windows code page; the locale's ANSI code page
// for DEFAULT_CHARSET; 0 for the symbol set, whose bytes are their own character codes; 1252
// for a set without a code page (OEM and unknown sets).
UINT NarrowCodePage(BYTE charset);

// The wide characters of narrow text in a code page, and for each the index of its first byte
// (a double-byte character takes two). A byte the code page does not define stands for the
// character of its own code, as GDI's narrow calls draw it.
struct WidenedText {
  std::wstring text;
  std::vector<size_t> first_byte;
};
WidenedText WidenNarrow(UINT code_page, std::string_view bytes);
// One narrow character code (below 256 a byte, else lead byte high and trail byte low) as a
// wide character.
wchar_t WidenCode(UINT code_page, UINT code);

// The code page of the font selected into a DC.
UINT SelectedCodePage(const DeviceContext& dc);

// The ABC widths of one character: the columns its mask covers and the rest of its advance.
ABC CharacterABC(const ResolvedFont& font, char32_t character);

}  // namespace kp::gdi
