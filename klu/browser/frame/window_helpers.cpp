// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/frame/window_helpers.h"

#include "platform/ui/monitor.h"
#include "platform/ui/window_batch.h"
#include "platform/win/errors.h"

// Collects window moves as plain records and plays them through one deferred-position batch; a
// separate check compares a window's rectangle with its monitor's. Adding or overwriting a record
// touches no window, and Apply reads the records without clearing them.
void CWindowPosBatch::Add(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  records_.push_back(WindowPosRecord{window, insertAfter, x, y, width, height, flags});
}

void CWindowPosBatch::SetAtGrow(int index, const WindowPosRecord& record) {
  if (index < 0) return;
  if (static_cast<size_t>(index) < records_.size()) {
    records_[index] = record;
    return;
  }
  const WindowPosRecord copy = record;  // growing may move the array the record lies in
  // With two records and index 3 the batch grows to four: record 2 keeps a null window, which
  // Apply skips because IsWindow rejects it.
  records_.resize(index + 1);
  records_[index] = copy;
}

void CWindowPosBatch::Apply() const {
  HDWP batch = BeginDeferWindowPos(static_cast<int>(records_.size()));
  for (const WindowPosRecord& record : records_) {
    if (!batch) break;
    if (!IsWindow(record.window)) continue;
    // The returned handle may differ from the one passed in, so it replaces it; null means the
    // batch is lost and must not be ended.
    batch = DeferWindowPos(batch, record.window, record.insertAfter, record.x, record.y, record.width, record.height,
                           record.flags);
  }
  if (batch) EndDeferWindowPos(batch);
}

BOOL IsWindowFullMonitor(HWND window) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return FALSE;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) return FALSE;
  const RECT& whole = monitor.rcMonitor;
  return rect.left == whole.left && rect.top == whole.top && rect.right == whole.right && rect.bottom == whole.bottom;
}
