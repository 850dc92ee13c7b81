// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts whose face is known to exist before text is drawn or a text style stored: a font made
// from the first TrueType face of the name (else from the default GUI font), and a font
// description whose face is checked and, when it is missing, replaced by the closest TrueType
// face. Face names in the narrow descriptions are UTF-8.
#pragma once

#include <cstdint>

#include "platform/gdi/text.h"

namespace vexport::view {

HFONT CreateFontChecked(int32_t height, int32_t width, int32_t escapement, int32_t orientation, int32_t weight,
                        BYTE italic, BYTE underline, BYTE strike_out, const char* face);
// A font made from a narrow description as it stands (its face UTF-8).
HFONT CreateFontNarrow(const LOGFONTA& font);
// 0 when a substitute face was put into the description, 1 otherwise (found, empty, or nothing
// that fits).
int32_t ResolveFont(LOGFONTA* font, HDC dc, int32_t substitute);

}  // namespace vexport::view
