// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary markup to the HTML text parser and lays the runs out with fixed character
// widths. The first byte picks the maximum width (255: no limit); the rest is the text, one
// character per byte. Every run must point into the text or at the ellipsis.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kba/runtime/html_text_layout.h"

namespace {

class FixedMeasurer final : public kba::runtime::HtmlMeasurer {
 public:
  SIZE Measure(const kba::runtime::HtmlRun& style, const wchar_t*, int length) override {
    return SIZE{length * (style.style.bold ? 7 : 6), 11};
  }
  SIZE Ellipsis(const kba::runtime::HtmlRun&) override { return SIZE{6, 11}; }
};

bool InsideText(const kba::runtime::HtmlRun& run, const std::wstring& text) {
  if (run.length < 0) return false;
  if (run.text == kba::runtime::kHtmlEllipsis) return run.length == kba::runtime::kHtmlEllipsisLength;
  return run.text >= text.data() && run.text + run.length <= text.data() + text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int max_width = data[0] == 255 ? -1 : data[0];
  const std::wstring text(data + 1, data + size);
  auto runs = kba::runtime::ParseHtmlText(text.c_str());
  FixedMeasurer measurer;
  for (auto& run : runs) kba::runtime::MeasureHtmlRun(run, measurer);
  kba::runtime::LayoutHtmlRuns(runs, max_width, measurer);
  for (const auto& run : runs) {
    if (!InsideText(run, text)) std::abort();
  }
  return 0;
}
