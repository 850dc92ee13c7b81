// SPDX-License-Identifier: GPL-3.0-or-later
// Small window helpers used across the application: window moves gathered and applied in one
// step, and whether a window covers its monitor.
#pragma once

#include <vector>

#include "platform/ui/user.h"
#include "platform/win/types.h"

// One move, with the values SetWindowPos takes.
struct WindowPosRecord {
  HWND window = nullptr;
  HWND insertAfter = nullptr;
  int x = 0, y = 0;
  int width = 0, height = 0;
  UINT flags = 0;
};

class CWindowPosBatch {
 public:
  void Add(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
  // Overwrites the record at the index, growing the batch when the index lies beyond its end
  // (the record may be one of the batch's own).
  void SetAtGrow(int index, const WindowPosRecord& record);
  // Moves every window that still exists, together; the records stay for another Apply.
  void Apply() const;
  const std::vector<WindowPosRecord>& Records() const { return records_; }

 private:
  std::vector<WindowPosRecord> records_;
};

// TRUE when the window's screen rectangle is the whole rectangle of its monitor (the primary
// monitor when it lies on none), not only its work area.
BOOL IsWindowFullMonitor(HWND window);
