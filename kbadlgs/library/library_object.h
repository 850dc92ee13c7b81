// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs library's own object: its language resource module, the host's message callback
// and its application name. It is not an application object: the process has one, the
// program's own. It starts on the first entry point that needs it.
//
// The process has one resource handle, which dialogs, pages and strings read their templates
// and texts from. Every entry point that shows a window or touches the library object holds a
// CKbaDlgsEntry for its duration: the library's resource module is the resource handle
// inside, the caller's one again on return. The process also has one class library, so a
// window walk reaches the caller's windows as well as the library's: the library's message
// filter gives only its own windows the message, and the caller's callback runs outside the
// entry, on the caller's resources.
#pragma once

#include <string>

#include "kbadlgs/library.h"
#include "platform/ui/afx/afxapp.h"

class CKBADlgsApp : public CWinThread {
 public:
  // The library object, started on first use.
  static CKBADlgsApp& Get();
  ~CKBADlgsApp() override;
  CKBADlgsApp(const CKBADlgsApp&) = delete;
  CKBADlgsApp& operator=(const CKBADlgsApp&) = delete;

  // Points the language-module loader at the library's folder, loads the language resource
  // module and clears the callback.
  BOOL InitInstance() override;
  // A message for the thread as the thread object takes it; otherwise each window of the
  // library from the message's window up, until one takes it. The host's callback is not
  // called here: it runs outside the library's entry (KbaDlgsFilterDllMsg).
  BOOL PreTranslateMessage(MSG* msg) override;
  // Whether the window object is one of the library's own: its class is the library's code.
  bool IsLibraryWindow(const CWnd& wnd) const;

  HMODULE ResourceModule() const { return resource_module_; }
  void SetCallback(KbaDlgsMessageCallback callback) { callback_ = callback; }
  KbaDlgsMessageCallback Callback() const { return callback_; }
  void SetAppName(const wchar_t* name) { app_name_ = name; }
  const std::wstring& AppName() const { return app_name_; }

 private:
  CKBADlgsApp() = default;

  HMODULE code_module_ = nullptr;
  HMODULE resource_module_ = nullptr;
  KbaDlgsMessageCallback callback_ = nullptr;
  std::wstring app_name_;
};

// The library's state for the duration of an entry point.
class CKbaDlgsEntry {
 public:
  CKbaDlgsEntry();
  ~CKbaDlgsEntry();
  CKbaDlgsEntry(const CKbaDlgsEntry&) = delete;
  CKbaDlgsEntry& operator=(const CKbaDlgsEntry&) = delete;

  CKBADlgsApp& App() const { return app_; }

 private:
  CKBADlgsApp& app_;
  HINSTANCE caller_resources_;
};
