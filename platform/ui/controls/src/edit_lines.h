// SPDX-License-Identifier: GPL-3.0-or-later
// The lines of a multi-line edit control's text, free of windows: where each line starts
// and where its shown part ends (before its line break), from the text and the x offset of
// every character boundary. Exported so that tests reach the layout on its own.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/win/export.h"

namespace kp::ui {

struct EditLine {
  size_t start = 0;
  size_t end = 0;  // the shown part is [start, end); a line break or a wrap follows
};

// Breaks the text at "\r\n", "\n" and "\r"; with wrap_width > 0 also where a line would pass
// that width: after the last blank that lets it fit, else (one long word) before the first
// character that does not fit, keeping at least one character a line. `offsets` holds
// text.size() + 1 values. There is always at least one line.
KPLATFORM_API std::vector<EditLine> LayOutEditLines(std::wstring_view text, const std::vector<int>& offsets, int wrap_width);

// The line that shows `position`: the last whose start is not after it.
KPLATFORM_API size_t EditLineOf(const std::vector<EditLine>& lines, size_t position);

}  // namespace kp::ui
