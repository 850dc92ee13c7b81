// SPDX-License-Identifier: GPL-3.0-or-later
// The character sets a face offers, as the font enumeration reports them: read from the
// code-page bits of its OS/2 table, with the symbol set for faces whose Windows character
// map is the symbol one.
#pragma once

#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/gdi/text.h"

namespace kp::gdi {

struct FaceCharsets {
  std::vector<BYTE> charsets;  // in the order of their code-page bits; never empty
  FONTSIGNATURE signature{};   // Unicode-range and code-page bits of the OS/2 table
};

// With the text lock held.
FaceCharsets CharsetsOf(FT_Face face);

// The script name of a character set ("Western", "Cyrillic", ...).
const wchar_t* ScriptName(BYTE charset);

}  // namespace kp::gdi
