// SPDX-License-Identifier: GPL-3.0-or-later
// Measuring and laying out the runs of an HTML text against a maximum width.
#pragma once

#include <vector>

#include "kba/runtime/html_text_runs.h"

namespace kba::runtime {

// Measures text in the font of a run's style. Heights are line spacings (already scaled).
class HtmlMeasurer {
 public:
  virtual SIZE Measure(const HtmlRun& style, const wchar_t* text, int length) = 0;
  // The size of "..." in the run's font.
  virtual SIZE Ellipsis(const HtmlRun& style) = 0;

 protected:
  ~HtmlMeasurer() = default;
};

// The text drawn where a line is cut.
inline constexpr wchar_t kHtmlEllipsis[] = L"...";
inline constexpr int kHtmlEllipsisLength = 3;

void MeasureHtmlRun(HtmlRun& run, HtmlMeasurer& measurer);

// Fits the measured runs into `max_width` (-1: no limit): wraps runs that allow it at
// spaces, cuts overflowing runs with "..." and drops the rest of their lines, and drops
// everything from the first run where not even "..." fits.
void LayoutHtmlRuns(std::vector<HtmlRun>& runs, int max_width, HtmlMeasurer& measurer);

}  // namespace kba::runtime
