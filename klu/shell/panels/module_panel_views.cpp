// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/panels/module_panel_views.h"

#include "kba/registry.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/win/registry.h"

namespace {

// Fills, saves and tears down the browser, tasks and RAW converter panels, and enters module
// frames in the coordinator's lists. The frame panel template calls the register and unregister
// overloads, picked by frame type, once a frame's window exists and before it is destroyed. The
// browser panel wraps that path: its Manager bar hears of the browser after the base has made it
// and before the base deletes it. Settings travel through a registry key that is opened and closed
// within each call.
constexpr UINT kUnsavedRawText = 31321;

// Null when the owner is no Manager bar, so each caller tests the result before using it.
CManagerTabBar* ManagerOf(CPanelView* view) { return dynamic_cast<CManagerTabBar*>(view->GetOwnerBar()); }

}  // namespace

void RegisterModuleFrame(CKluBrowser* frame) {
  if (CKluCoordinator* coordinator = GetCoordinator()) {
    coordinator->RefreshWindow(frame);
    coordinator->AddBrowser(frame);
  }
}

void RegisterModuleFrame(CKluEditor* frame) {
  if (CKluCoordinator* coordinator = GetCoordinator()) {
    coordinator->AddEditor(frame);
    coordinator->RefreshWindow(frame);
  }
}

void RegisterModuleFrame(CKluVectorEditor* frame) {
  // The frame loads through the application's media context and takes dropped files from now on.
  frame->SetMediaContext(GetAppMediaContext());
  if (CKluCoordinator* coordinator = GetCoordinator()) {
    coordinator->RefreshWindow(frame);
    coordinator->AddVectorEditor(frame);
  }
}

void RegisterModuleFrame(CKluViewer* frame) {
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->AddViewer(frame);
}

void UnregisterModuleFrame(CKluBrowser* frame) {
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->RemoveBrowser(frame);
}

void UnregisterModuleFrame(CKluEditor* frame) {
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->RemoveEditor(frame);
}

void UnregisterModuleFrame(CKluVectorEditor* frame) {
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->RemoveWindow(frame);
}

void UnregisterModuleFrame(CKluViewer* frame) {
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->RemoveViewer(frame);
}

void CBrowserPanelView::CreateContent() {
  // The base leaves the frame null when its window could not be created, which is why the steps
  // below test it again.
  CModuleFramePanelView::CreateContent();
  if (GetFrame() != nullptr) GetFrame()->SetPanelRedraw(&RedrawParentPanel);
  if (CManagerTabBar* manager = ManagerOf(this); manager != nullptr && GetFrame() != nullptr) {
    manager->AddBrowser(GetFrame());
  }
}

void CBrowserPanelView::DestroyContent() {
  // The Manager must hear of this first: the base call below deletes the frame, after which
  // GetFrame() is null and the pointer is dead.
  if (CManagerTabBar* manager = ManagerOf(this); manager != nullptr && GetFrame() != nullptr) {
    manager->OnBrowserDestroyed(GetFrame());
  }
  CModuleFramePanelView::DestroyContent();
}

BOOL CBrowserPanelView::CanClose() {
  // A count of 1 means this browser is the only one left. The order matters too: a refusal here
  // returns before the running file operations are asked, so no progress window is brought up for
  // a panel that stays anyway.
  CManagerTabBar* manager = ManagerOf(this);
  // The Manager's last browser stays, unless the application ends.
  if (manager != nullptr && !manager->IsClosing() && manager->GetBrowsePanelCount() == 1) return FALSE;
  // While background copies or moves run their progress comes to the front instead.
  return GetFrame() == nullptr || GetFrame()->ActivateRunningFileOperation();
}

void CBrowserPanelView::LoadSettings(const wchar_t* key) {
  if (GetFrame() == nullptr) return;
  HKEY root = KbaGetRegRootKey(0, 1);
  HKEY settings = nullptr;
  // A null key or root skips the open and leaves the settings handle null, which takes the same
  // path as a key that was never stored.
  if (root != nullptr && key != nullptr && ::RegOpenKeyExW(root, key, 0, KEY_READ, &settings) != ERROR_SUCCESS) {
    // Forced back to null so that the load and the close below see a failed open as no key,
    // whatever the call left in the handle.
    settings = nullptr;
  }
  // Without a stored key every setting takes its default.
  GetFrame()->LoadSettings(settings, key);
  // The keyword panel keeps its categories' expansion under the same key.
  GetFrame()->LoadKeywordPanelState(key);
  if (settings != nullptr) ::RegCloseKey(settings);
  if (root != nullptr) ::RegCloseKey(root);
}

void CBrowserPanelView::SaveSettings(const wchar_t* key) {
  if (GetFrame() == nullptr || key == nullptr) return;
  HKEY root = KbaGetRegRootKey(0, 0);
  HKEY settings = nullptr;
  // Unlike loading, saving creates the key when it is missing. When that fails nothing is written,
  // the keyword panel's state included, and the caller is not told.
  if (root != nullptr &&
      ::RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &settings, nullptr) == ERROR_SUCCESS) {
    GetFrame()->SaveSettings(settings, key);
    GetFrame()->SaveKeywordPanelState(key);
    ::RegCloseKey(settings);
  }
  if (root != nullptr) ::RegCloseKey(root);
}

void CBrowserPanelView::ResetSettings() {
  // A null settings key makes the browser take its defaults, the same route as a load without a
  // stored key. The keyword panel's stored expansion is not touched.
  if (GetFrame() != nullptr) GetFrame()->LoadSettings(nullptr);
}

void CTasksPanelView::CreateContent() {
  if (m_tasks.Create(this, GetContentRect(), 0)) SetContent(m_tasks.GetSafeHwnd());
}

void CTasksPanelView::DestroyContent() {
  // The content is cleared first so that the panel does not hold the handle of a window being
  // destroyed. The tasks object is a member and outlives its window.
  SetContent(nullptr);
  if (::IsWindow(m_tasks.GetSafeHwnd())) m_tasks.DestroyWindow();
}

void CRAWPanelView::DestroyContent() {
  // The converter is let go rather than destroyed: it loses its child style and its parent, so it
  // does not die with the panel's window, and the posted WM_CLOSE lets it shut down later from its
  // own message queue.
  const HWND converter = GetContent();
  if (!::IsWindow(converter)) return;
  ::SetWindowLongPtrW(converter, GWL_STYLE, 0);
  ::SetParent(converter, nullptr);
  ::PostMessageW(converter, WM_CLOSE, 0, 0);
  SetContent(nullptr);
}

BOOL CRAWPanelView::CanClose() {
  const HWND converter = GetContent();
  if (!::IsWindow(converter)) return TRUE;
  const LRESULT flags = ::SendMessageW(converter, kConverterMessage, kMayCloseCode, 0);
  // Busy is tested before unsaved: an answer of 3 (both flags) refuses without a question, 1 asks
  // the user, and 0 lets the panel close at once.
  if ((flags & kBusyFlag) != 0) return FALSE;
  if ((flags & kUnsavedFlag) == 0) return TRUE;
  // Only Yes lets the panel close; every other outcome of the box keeps it.
  return AppMessageBoxId(m_hWnd, kUnsavedRawText, MB_YESNO, -1) == IDYES;
}
