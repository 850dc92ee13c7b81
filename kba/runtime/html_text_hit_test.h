// SPDX-License-Identifier: GPL-3.0-or-later
// What an HTML text's hit-test handle points to: the rectangles where links were drawn.
#pragma once

#include <vector>

#include "kba/runtime/html_text_runs.h"

namespace kba::runtime {

struct HtmlHitTestList {
  struct Entry {
    HtmlLinkRef link;
    RECT rect;
  };
  std::vector<Entry> entries;  // in drawing order; hit tests start from the last
};

}  // namespace kba::runtime
