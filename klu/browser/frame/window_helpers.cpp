// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/frame/window_helpers.h"

#include "platform/com/com.h"
#include "platform/ui/monitor.h"
#include "platform/ui/window_batch.h"
#include "platform/win/errors.h"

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
  records_.resize(index + 1);
  records_[index] = copy;
}

void CWindowPosBatch::Apply() const {
  HDWP batch = BeginDeferWindowPos(static_cast<int>(records_.size()));
  for (const WindowPosRecord& record : records_) {
    if (!batch) break;
    if (!IsWindow(record.window)) continue;
    batch = DeferWindowPos(batch, record.window, record.insertAfter, record.x, record.y, record.width, record.height,
                           record.flags);
  }
  if (batch) EndDeferWindowPos(batch);
}

HRESULT CTaskbarProgress::Init(HWND window) {
  if (!IsWindow(window)) return E_INVALIDARG;
  ITaskbarList3* taskbar = nullptr;
  const HRESULT created = CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                           reinterpret_cast<void**>(&taskbar));
  if (FAILED(created) || !taskbar) return FAILED(created) ? created : E_FAIL;
  if (FAILED(taskbar->HrInit())) {
    taskbar->Release();
    return E_FAIL;
  }
  End();
  taskbar_ = taskbar;
  window_ = window;
  return created;
}

HRESULT CTaskbarProgress::SetProgressValue(ULONGLONG completed, ULONGLONG total) {
  if (!taskbar_ || !window_) return E_FAIL;
  return taskbar_->SetProgressValue(window_, completed, total);
}

HRESULT CTaskbarProgress::SetProgressState(DWORD flags) {
  if (!taskbar_ || !window_) return E_FAIL;
  return taskbar_->SetProgressState(window_, flags);
}

void CTaskbarProgress::End() {
  if (!taskbar_) return;
  taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
  taskbar_->Release();
  taskbar_ = nullptr;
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
