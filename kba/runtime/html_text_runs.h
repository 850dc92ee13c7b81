// SPDX-License-Identifier: GPL-3.0-or-later
// The runs of an HTML text: stretches of one style in drawing order, as the markup parser
// makes them and layout cuts, wraps and measures them.
#pragma once

#include <string>
#include <vector>

#include "kba/orv_unknown.h"
#include "platform/com/unknown.h"

namespace kba::runtime {

// The address of a link; runs and hit-test handles each hold one reference.
class HtmlUrlLink final : public COrvUnknown<IUnknown, IID_IUnknown> {
 public:
  explicit HtmlUrlLink(std::wstring address) : address_(std::move(address)) {}
  const std::wstring& address() const { return address_; }

 private:
  const std::wstring address_;
};

using HtmlLinkRef = kp::ComPtr<HtmlUrlLink>;

struct HtmlStyle {
  bool bold = false;
  bool italic = false;
  bool highlight = false;  // drawn in pure red
  bool wrap = false;       // may break at spaces
};

struct HtmlRun {
  const wchar_t* text = nullptr;  // into the caller's string, or the ellipsis text
  int length = 0;
  int width = 0;
  int height = 0;  // the measured height times 1.1: the line spacing
  HtmlStyle style;
  bool line_end = false;  // the run ends its line
  HtmlLinkRef link;       // empty when the run is no link
};

// Splits the markup into runs; tags that are not understood are skipped.
std::vector<HtmlRun> ParseHtmlText(const wchar_t* text);

}  // namespace kba::runtime
