// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/wic_engine.h"

namespace kdrk {

// Without the imaging component's factory the open fails, the engine's own failure path.
BOOL CWICEngine::Open(const wchar_t*, const wchar_t*) {
  Close();
  return FALSE;
}

}  // namespace kdrk
