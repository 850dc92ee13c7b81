// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "klu/utils/taskbar_progress.h"
#include "platform/com/com.h"

// The desktop's taskbar list as the platform's class table makes it: it notes each call as
// "value <completed>/<total>" or "state <flags>" with its window, and whether a reference is
// still held.
class RecordingTaskbar : public ITaskbarList3, public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
    } else if (iid == IID_ITaskbarList3 || iid == IID_IUnknown) {
      *object = static_cast<ITaskbarList3*>(this);
    } else {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    return outer ? CLASS_E_NOAGGREGATION : QueryInterface(iid, object);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
  HRESULT HrInit() override { return S_OK; }
  HRESULT SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) override {
    Note(window, "value " + std::to_string(completed) + "/" + std::to_string(total));
    return S_OK;
  }
  HRESULT SetProgressState(HWND window, DWORD flags) override {
    Note(window, "state " + std::to_string(flags));
    return S_OK;
  }
  void Note(HWND window, const std::string& call) {
    windows.push_back(window);
    calls.push_back(call);
  }

  std::vector<std::string> calls;
  std::vector<HWND> windows;  // the window of each call
  ULONG references = 0;
};
