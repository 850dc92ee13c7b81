// SPDX-License-Identifier: GPL-3.0-or-later
// The names under which the shell's windows ask for the coordinator's services and the
// browser's selection: each is one operation of the coordinator, the browser or the medium
// request under another name, and the two selection helpers are placed with them.
#pragma once

#include "klu/browser/archive/medium_request_dialog.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/browser_module_host.h"
#include "klu/shell/options/options_record.h"

// The first selected item of the browser's folder in the order shown; null when none is.
KDAITEM GetFirstSelectedItem(const CKluBrowser& browser);
bool HasSelectedItem(const CKluBrowser& browser);

// A new editor tab takes the picture of the data object.
inline BOOL PasteAsNewEditorImage(CKluCoordinator& coordinator, IDataObject* data, BOOL reuse) {
  return coordinator.OpenDataObject(data, reuse);
}
inline BOOL OpenImageInEditor(CKluCoordinator& coordinator, HIMAGE image, const wchar_t* path, BOOL reuse) {
  return coordinator.OpenImageInEditor(image, path, reuse);
}
inline bool IsWindowDisabled(HWND window) { return CKluCoordinator::IsWindowDisabled(window); }
// Every entry of the list goes.
inline void FreeNodeList(CKluCoordinator::WindowList& list) { list.Clear(); }
inline void FreeNodeList(CKluCoordinator::ListenerList& list) { list.Clear(); }
inline void OnViewFocusChanged(CKluCoordinator& coordinator, CWnd* browser, IUnknown* folder, KDAITEM item) {
  coordinator.BrowserFocusChanged(browser, folder, item);
}
inline INT_PTR ShowMediumRequest(HWND owner, IKdaMountMedium* request) { return RequestMedium(owner, request); }
