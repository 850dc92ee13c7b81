// SPDX-License-Identifier: GPL-3.0-or-later
// The coordinator's registry of module windows and batch listeners, and the sending of option
// changes to every registered window.
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/user.h"

namespace {

// Keeps the registered windows and listeners in lists, picks the main browser and editor from
// them, and passes events on. An option change is recorded in two masks; ApplyChanges sends a
// message without data to every registered window, each window reads the masks from the
// coordinator while it handles the message, and then the masks are cleared. The lists hold plain
// pointers, so an object must be removed before it is deleted. Walks are bracketed by BeginWalk
// and EndWalk because the objects told may change the lists.
template <typename T>
typename KdaWalkList<T*>::Node* FindLive(KdaWalkList<T*>& list, T* object) {
  for (auto* node = list.First(); node; node = list.Next(node)) {
    if (node->value == object) return node;
  }
  return nullptr;
}

CWnd* LastLive(const CKluCoordinator::WindowList& list) {
  const auto* node = list.Last();
  return node ? node->value : nullptr;
}

// SendMessageW returns only after the window has handled the message, which lets the caller clear
// the masks afterwards. An object whose window is already destroyed is passed over.
void SendOptionsChanged(CWnd* window) {
  if (window && IsWindow(window->GetSafeHwnd())) SendMessageW(window->GetSafeHwnd(), WM_KLU_OPTIONSCHANGED, 0, 0);
}

}  // namespace

void CKluCoordinator::AddTo(WindowList& list, CWnd* window) {
  if (window) list.Append(window);
}

// A window that is not in the list gives a null node, which the list's Remove has to accept.
void CKluCoordinator::RemoveFrom(WindowList& list, CWnd* window) { list.Remove(FindLive(list, window)); }

void CKluCoordinator::AddBrowser(CWnd* browser) {
  if (!browser) return;
  browsers.Append(browser);
  if (!pMainBrowser) pMainBrowser = browser;
}

void CKluCoordinator::AddEditor(CWnd* editor) {
  if (!editor) return;
  editors.Append(editor);
  if (!pMainEditor) pMainEditor = editor;
}

void CKluCoordinator::AddListener(Events* listener) {
  if (!listener) return;
  listeners.Append(listener);
  // A listener that joins during a batch gets the begin it missed, so the end it hears later has a
  // partner.
  if (batchOperations != 0) listener->OnBatchOperation(true);
}

void CKluCoordinator::RemoveBrowser(CWnd* browser) {
  // The main pointer is dropped first and chosen again only after the removal, so the leaving
  // browser cannot be picked. Removing any other browser leaves the main one alone.
  if (pMainBrowser == browser) pMainBrowser = nullptr;
  RemoveFrom(browsers, browser);
  if (!pMainBrowser) pMainBrowser = LastLive(browsers);
}

void CKluCoordinator::RemoveEditor(CWnd* editor) {
  if (pMainEditor == editor) pMainEditor = nullptr;
  RemoveFrom(editors, editor);
  if (!pMainEditor) pMainEditor = LastLive(editors);
}

void CKluCoordinator::AddFilePanelHolder(CWnd* holder) {
  if (!holder) return;
  // Read before the append, after which the list is never empty.
  const bool first = !filePanelHolders.First();
  filePanelHolders.Append(holder);
  // The cast gives null when there is no browser or when it cannot name a focused item; the
  // preview is then left as it is. Later holders do not show the item again.
  auto* source = dynamic_cast<FocusedItemSource*>(GetMainOrFirstBrowser());
  if (!first || !sharedPreview || !source) return;
  IUnknown* folder = nullptr;
  const KDAITEM item = source->GetFocusedItem(&folder);
  sharedPreview->ShowItem(folder, item);
}

void CKluCoordinator::RemoveFilePanelHolder(CWnd* holder) {
  RemoveFrom(filePanelHolders, holder);
  // The preview lets go of its item only when the last holder has left.
  if (sharedPreview && !filePanelHolders.First()) sharedPreview->DropCurrent();
}

void CKluCoordinator::RemoveListener(Events* listener) { listeners.Remove(FindLive(listeners, listener)); }

void CKluCoordinator::ActivateBrowser(CWnd* browser) {
  // Only a registered browser can become the main one. For an unknown one the main browser stays,
  // or the last registered is taken if there was none.
  if (FindLive(browsers, browser)) pMainBrowser = browser;
  if (!pMainBrowser) pMainBrowser = LastLive(browsers);
}

CWnd* CKluCoordinator::GetMainOrFirstBrowser() const {
  const auto* firstBrowser = browsers.First();
  return pMainBrowser ? pMainBrowser : firstBrowser ? firstBrowser->value : nullptr;
}

CWnd* CKluCoordinator::GetLastVectorEditor() const { return LastLive(vectorEditors); }

template <typename Tell>
void CKluCoordinator::TellListeners(const Tell& tell) {
  listeners.BeginWalk();
  for (auto* node = listeners.First(); node; node = listeners.Next(node)) tell(*node->value);
  listeners.EndWalk();
}

void CKluCoordinator::NotifyBatchOperation(bool begin) {
  // Begins and ends must pair up. Two nested batches count 1, 2, 1, 0, and only the steps to 1 and
  // back to 0 are told.
  batchOperations += begin ? 1 : -1;
  if (begin ? batchOperations != 1 : batchOperations != 0) return;
  TellListeners([begin](Events& listener) { listener.OnBatchOperation(begin); });
}

void CKluCoordinator::SetActiveBrowser(CWnd* browser, IUnknown* folder) {
  // Done before the listeners are told, so one that asks for the main browser gets the new one.
  ActivateBrowser(browser);
  TellListeners([&](Events& listener) { listener.OnBrowserActivated(browser, folder); });
}

void CKluCoordinator::BrowserFolderOpened(CWnd* browser, IKluPath* location) {
  TellListeners([&](Events& listener) { listener.OnBrowserFolderOpened(browser, location); });
}

void CKluCoordinator::BrowserFocusChanged(CWnd* browser, IUnknown* folder, KDAITEM item) {
  if (sharedPreview) sharedPreview->ShowItem(folder, item);
  TellListeners([&](Events& listener) { listener.OnBrowserFocusChanged(browser, folder, item); });
}

void CKluCoordinator::BrowserItemRemoved(CWnd* browser, IUnknown* folder, KDAITEM item) {
  TellListeners([&](Events& listener) { listener.OnBrowserItemRemoved(browser, folder, item); });
}

void CKluCoordinator::TellWindows(WindowList& list) {
  // A window may take itself or another out of the list while it handles the message; without the
  // bracket the node the walk stands on could go before its successor is read.
  list.BeginWalk();
  for (auto* node = list.First(); node; node = list.Next(node)) SendOptionsChanged(node->value);
  list.EndWalk();
}

void CKluCoordinator::ApplyChanges(bool noSave) {
  // Saving comes before the test of the masks, so it happens even when nothing is marked as
  // changed.
  if (!noSave) Save();
  if (ChangeMask == 0 && ChangeMask2 == 0) return;
  ApplyServiceChanges();
  PumpMessages(nullptr, WM_PAINT, WM_PAINT);
  // The main window and the navigator are in no list and are sent to separately, first and last.
  SendOptionsChanged(AfxGetMainWnd());
  for (WindowList* list : {&browsers, &editors, &vectorEditors, &filePanelHolders, &viewers}) TellWindows(*list);
  SendOptionsChanged(pNavigator);
  // Has to be last, since the windows read the masks while they are told.
  ClearChanges();
}

void CKluCoordinator::SetFullRefresh() {
  // Assigned, not added, so changes still pending are replaced.
  ChangeMask = OC_FULL_REFRESH;
  ChangeMask2 = OC2_FULL_REFRESH;
}

void CKluCoordinator::RefreshAll() {
  SetFullRefresh();
  ApplyChanges(true);
}

// Other windows do not hear of changes that were pending here, because the masks are overwritten
// and then cleared; apply those changes first.
void CKluCoordinator::RefreshWindow(CWnd* window) {
  SetFullRefresh();
  SendOptionsChanged(window);
  ClearChanges();
}
