// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/slide_show_bar.h"

#include <algorithm>

int CKluSlideShowBar::GetLineCount() const {
  if (text_.empty()) return 0;
  return static_cast<int>(std::count(text_.begin(), text_.end(), L'\n')) + 1;
}
