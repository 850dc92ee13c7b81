// SPDX-License-Identifier: GPL-3.0-or-later
// The TrueType font style's own part: its description, resolved into a GDI font, and the
// glyphs, widths, kerning and metrics of that font, directly or through a character cache.
// A document's font styles hold their description in the style manager and make such a font
// of their resolved description for the glyphs.
#pragma once

#include "kba/font_style.h"
#include "kba/styles.h"
#include "kba/vector/styles/truetype_font_description.h"

// A font style of the description, realized, with one reference.
IOrvFontStyle* KvdCreateTTFontStyle(const KvdFontDescription& own);
// The face of font number n of the font manager into the description; the manager's result.
HRESULT KvdFaceOfFontNumber(int n, KvdFontDescription& own);
// Parents a font style inherits from, at most, so that a loop of parents ends.
constexpr int kFontParentDepth = 16;
// A font style of the manager, its own description completed from its parents (at most `depth`
// of them); false when the style is no font style.
bool KvdResolveFontStyle(IOrvStyleManager* styles, IOrvStyle* style, int depth, KvdFontDescription* out);
