// SPDX-License-Identifier: GPL-3.0-or-later
#include "kmo/engine/slideshow_object.h"

// Counts openings atomically: OnOpen runs again on repeated openings, OnClose just when Close
// takes the count from 1 to 0.
HRESULT CSlideshowObject::Open() {
  if (++m_nOpenCount == 0) return E_FAIL;
  return OnOpen();
}

HRESULT CSlideshowObject::Close() {
  LONG count = m_nOpenCount;
  do {
    if (count == 0) return E_FAIL;
  } while (!m_nOpenCount.compare_exchange_weak(count, count - 1));
  return count == 1 ? OnClose() : E_ABORT;
}
