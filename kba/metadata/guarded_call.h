// SPDX-License-Identifier: GPL-3.0-or-later
// The body of an exported call that answers 1 or 0: any exception becomes 0, so none crosses
// the export.
#pragma once

template <typename Operation>
int GuardedCall(Operation operation) noexcept {
  try {
    return operation() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
