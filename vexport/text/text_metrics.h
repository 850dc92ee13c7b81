// SPDX-License-Identifier: GPL-3.0-or-later
// Character metrics of paragraph text: a character measured from its style's font, whose
// metrics were read once at the reference height, scaled to document units by the style's size.
#pragma once

#include <cstdint>

#include "vexport/text/text_char.h"

namespace vexport {

class CTextStyle;
struct tagUNIT;
namespace view {
class CScrMapper;
}

// reference × size (a float) in points → document units through the mapper, then over the
// reference height (truncated) and by 87/77 (truncated).
int32_t ScaleReferenceMetric(int32_t reference, float size, bool vertical, const view::CScrMapper& mapper,
                             const tagUNIT* points);

// Advance, bearings, height and descent of the record's character from its measured style. A
// carriage return measures as the pilcrow, a tab as six spaces, a line feed as nothing, the
// no-break space and the other control codes as a space; a byte beyond the font's last
// character is kept as a space.
void MeasureTextChar(TextChar& record, const CTextStyle& style, const view::CScrMapper& mapper, const tagUNIT* points);

}  // namespace vexport
