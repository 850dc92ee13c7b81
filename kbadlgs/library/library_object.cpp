// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/library/library_object.h"

#include <typeinfo>

#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/module.h"

CKBADlgsApp& CKBADlgsApp::Get() {
  static CKBADlgsApp* const app = [] {
    static CKBADlgsApp object;
    object.InitInstance();
    return &object;
  }();
  return *app;
}

CKBADlgsApp::~CKBADlgsApp() { FreeLanguageResourceDll(resource_module_); }

BOOL CKBADlgsApp::InitInstance() {
  code_module_ = kp::ModuleOfAddress(reinterpret_cast<const void*>(&CKBADlgsApp::Get));
  SetResourceBaseModule(code_module_);
  LoadLanguageResourceDll("KBARes", &resource_module_);
  callback_ = nullptr;
  return TRUE;
}

BOOL CKBADlgsApp::PreTranslateMessage(MSG* msg) {
  if (msg->hwnd == nullptr) return CWinThread::PreTranslateMessage(msg);
  for (HWND hwnd = msg->hwnd; hwnd != nullptr; hwnd = ::GetParent(hwnd)) {
    CWnd* const wnd = CWnd::FromHandlePermanent(hwnd);
    if (wnd != nullptr && IsLibraryWindow(*wnd) && wnd->PreTranslateMessage(msg)) return TRUE;
  }
  return FALSE;
}

// The library's classes are compiled into it and not exported, so the type of a window
// object made by its code lives in its module; the caller's classes live in the caller's.
bool CKBADlgsApp::IsLibraryWindow(const CWnd& wnd) const {
  return code_module_ != nullptr && kp::ModuleOfAddress(&typeid(wnd)) == code_module_;
}

CKbaDlgsEntry::CKbaDlgsEntry() : app_(CKBADlgsApp::Get()), caller_resources_(AfxGetResourceHandle()) {
  AfxSetResourceHandle(app_.ResourceModule());
}

CKbaDlgsEntry::~CKbaDlgsEntry() { AfxSetResourceHandle(caller_resources_); }
