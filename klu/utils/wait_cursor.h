// SPDX-License-Identifier: GPL-3.0-or-later
// The wait cursor while a scope of long work on the user-interface thread runs.
#pragma once

#include "platform/ui/cursor.h"

class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};
