// SPDX-License-Identifier: GPL-3.0-or-later
// Progress on a window's taskbar button, through the desktop's taskbar list object; the main
// window and the progress windows of every layer show theirs with it.
#pragma once

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

// The desktop's progress display on a window's taskbar button.
constexpr DWORD TBPF_NOPROGRESS = 0x0;
constexpr DWORD TBPF_INDETERMINATE = 0x1;
constexpr DWORD TBPF_NORMAL = 0x2;
constexpr DWORD TBPF_ERROR = 0x4;
constexpr DWORD TBPF_PAUSED = 0x8;

struct ITaskbarList3 : IUnknown {
  virtual HRESULT HrInit() = 0;
  virtual HRESULT SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) = 0;
  virtual HRESULT SetProgressState(HWND window, DWORD flags) = 0;

 protected:
  ~ITaskbarList3() = default;
};
DEFINE_GUID(CLSID_TaskbarList, 0x3f1c7a52, 0x9b0e, 0x4d6a, 0x8e, 0x21, 0x5c, 0x70, 0xa4, 0x19, 0xd2, 0x6b);
DEFINE_GUID(IID_ITaskbarList3, 0x7a2d4e18, 0x61c3, 0x4f0b, 0xb5, 0x9e, 0x03, 0x8d, 0xc6, 0x47, 0x1a, 0xf2);

// Progress on a top-level window's taskbar button. Where the desktop offers no taskbar object,
// Init fails and every later call answers E_FAIL, so callers show progress in their own windows.
class CTaskbarProgress {
 public:
  CTaskbarProgress() = default;
  CTaskbarProgress(const CTaskbarProgress&) = delete;
  CTaskbarProgress& operator=(const CTaskbarProgress&) = delete;
  ~CTaskbarProgress() { End(); }

  HRESULT Init(HWND window);
  HRESULT SetProgressValue(ULONGLONG completed, ULONGLONG total);
  HRESULT SetProgressState(DWORD flags);
  // Clears the progress and lets the taskbar object go.
  void End();

 private:
  HWND window_ = nullptr;
  ITaskbarList3* taskbar_ = nullptr;
};
