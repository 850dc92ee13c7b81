// SPDX-License-Identifier: GPL-3.0-or-later
// The text colour of a folder that takes part: yellow on the focused highlight, else blue.
#pragma once

#include "platform/win/types.h"

inline COLORREF IncludedFolderColor(bool highlightedWithFocus) {
  return highlightedWithFocus ? RGB(192, 192, 0) : RGB(0, 0, 192);
}
