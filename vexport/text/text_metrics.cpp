// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/text/text_metrics.h"

#include "vexport/model/text_style.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Measures one character in document units from the widths and metrics its style already holds.
// MeasureTextChar picks a width entry through MetricsCode, then sends each value through
// ScaleReferenceMetric, so all stored lengths share one scaling and truncation. A style without
// widths leaves the record untouched.
constexpr int32_t kTabSpaces = 6;

// The code whose widths a character takes.
uint8_t MetricsCode(uint8_t c) {
  if (c == kCarriageReturn) return kPilcrow;
  if (c < 0x20 || c == kNoBreakSpace) return ' ';
  return c;
}

}  // namespace

int32_t ScaleReferenceMetric(int32_t reference, float size, bool vertical, const view::CScrMapper& mapper,
                             const tagUNIT* points) {
  const float product = static_cast<float>(reference) * size;
  const int32_t units = vertical ? mapper.absUStoDBy(product, points) : mapper.absUStoDBx(product, points);
  // Multiplying by 87 first keeps 87 / 77 from truncating to 1: a quotient of 10 gives 870 / 77 =
  // 11.
  return units / kTextStyleMeasureHeight * 87 / 77;
}

void MeasureTextChar(TextChar& record, const CTextStyle& style, const view::CScrMapper& mapper, const tagUNIT* points) {
  const std::vector<ABC>& widths = style.NarrowWidths();
  if (widths.empty()) return;
  const uint8_t original = record.character;
  if (original > style.NarrowLastChar()) record.character = ' ';
  const ABC& abc = widths[MetricsCode(original)];
  int32_t advance = abc.abcA + static_cast<int32_t>(abc.abcB) + abc.abcC;
  // Only the advance is replaced here; the bearings stored below stay those of the single space
  // that MetricsCode chose for both codes.
  if (original == kTab) {
    const ABC& space = widths[' '];
    advance = kTabSpaces * (space.abcA + static_cast<int32_t>(space.abcB) + space.abcC);
  } else if (original == kLineFeed) {
    advance = 0;
  }
  const float size = style.Size();
  record.advance = ScaleReferenceMetric(advance, size, false, mapper, points);
  record.a_width = ScaleReferenceMetric(abc.abcA, size, false, mapper, points);
  record.c_width = ScaleReferenceMetric(abc.abcC, size, false, mapper, points);
  record.height = ScaleReferenceMetric(style.Metrics().cell_height, size, true, mapper, points);
  const int32_t descent = ScaleReferenceMetric(style.Metrics().descent, size, true, mapper, points);
  // Stored as zero or negative, whichever sign the style's metrics use.
  record.descent = descent > 0 ? -descent : descent;
}

}  // namespace vexport
