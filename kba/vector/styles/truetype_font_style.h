// SPDX-License-Identifier: GPL-3.0-or-later
// The TrueType font style's own part: its description, resolved into a GDI font, and the
// glyphs, widths, kerning and metrics of that font, directly or through a character cache.
// Its place among a document's styles (the parent, fill and outline references and the font
// style record) comes with the style manager; until then a style has no parent.
#pragma once

#include "kba/font_style.h"
#include "kba/vector/styles/truetype_font_description.h"

// A font style of the description, realized, with one reference.
IOrvFontStyle* KvdCreateTTFontStyle(const KvdFontDescription& own);
