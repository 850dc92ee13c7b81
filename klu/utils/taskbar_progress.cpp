// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/taskbar_progress.h"

#include "platform/com/com.h"
#include "platform/ui/user.h"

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
