// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/library/library_object.h"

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
  SetResourceBaseModule(kp::ModuleOfAddress(reinterpret_cast<const void*>(&CKBADlgsApp::Get)));
  LoadLanguageResourceDll("KBARes", &resource_module_);
  callback_ = nullptr;
  return TRUE;
}

BOOL CKBADlgsApp::PreTranslateMessage(MSG* msg) {
  if (CWinThread::PreTranslateMessage(msg)) return TRUE;
  return callback_ ? callback_(msg) : FALSE;
}

CKbaDlgsEntry::CKbaDlgsEntry() : app_(CKBADlgsApp::Get()), caller_resources_(AfxGetResourceHandle()) {
  AfxSetResourceHandle(app_.ResourceModule());
}

CKbaDlgsEntry::~CKbaDlgsEntry() { AfxSetResourceHandle(caller_resources_); }
