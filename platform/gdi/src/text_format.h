// SPDX-License-Identifier: GPL-3.0-or-later
// DrawTextW and DrawTextExW: "&" prefixes, tabs, line and word breaks, ellipses,
// alignment in the rectangle, and the measured rectangle of DT_CALCRECT.
//
// Rules where GDI leaves room:
// - DT_WORDBREAK breaks after blanks and between ideographs. A word wider than the line
//   stays whole on a line of its own, unless DT_EDITCONTROL (which breaks it between
//   characters, as an edit control does) or DT_WORD_ELLIPSIS (which shortens it with an
//   ellipsis) is given.
// - DT_END_ELLIPSIS and DT_WORD_ELLIPSIS shorten each line that is too wide; with
//   DT_WORDBREAK, the last line that fits in the rectangle also gets the ellipsis when text
//   follows it. DT_PATH_ELLIPSIS keeps the part from the last "/" or "\" on and shortens
//   what comes before it.
// - DT_VCENTER and DT_BOTTOM apply to DT_SINGLELINE only.
#pragma once

#include <string_view>

#include "platform/gdi/src/device_context.h"

namespace kp::gdi {

struct DrawTextRequest {
  std::wstring_view text;
  UINT format = 0;
  int tab_length = 8;  // characters of the average width
  int left_margin = 0;
  int right_margin = 0;
};

struct DrawTextResult {
  int height = 0;           // what DrawTextW answers
  UINT length_drawn = 0;    // characters of the text that were laid out
  std::wstring shown;       // the first line as drawn, when an ellipsis changed it
  bool shortened = false;
};

// Lays out (and unless DT_CALCRECT draws) the text; DT_CALCRECT updates `rect`.
// False (with the last error set) when no font can be used.
bool FormatText(DeviceContext& dc, const DrawTextRequest& request, RECT& rect, DrawTextResult& result);

}  // namespace kp::gdi
