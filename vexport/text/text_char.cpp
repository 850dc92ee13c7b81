// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/text/text_char.h"

#include <algorithm>

namespace vexport {

// Out-of-range positions insert at the front or append. Earlier pointers into the store may dangle
// afterwards.
void TextCharStore::Insert(int32_t position, const TextChar& record) {
  const int32_t at = std::clamp(position, 0, Count());
  chars_.insert(chars_.begin() + at, record);
}

}  // namespace vexport
