// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/browser_frame.h"

#include "klu/shell/pane_paths.h"

namespace {

// The module's name in the language module.
constexpr UINT kBrowserName = 31746;

}  // namespace

CKluBrowser::CKluBrowser() : CRecordingWindow(kBrowserName) {}

void CKluBrowser::BrowseToPath(const wchar_t* path) {
  Record(path);
  kp::ComPtr<IKluPath> folder;
  if (path != nullptr && *path != L'\0' && SUCCEEDED(KluCreateShellPathFromPath(path, folder.Put()))) {
    m_folder = folder;
  }
}

void CKluBrowser::BrowseToFolder(IKluPath* folder) {
  if (folder == nullptr) return;
  m_folder = kp::ComPtr<IKluPath>(folder);
  wchar_t text[MAX_PATH] = {};
  GetCurrentFolderText(text, MAX_PATH);
  Record(text);
}

BOOL CKluBrowser::GetCurrentFolderText(wchar_t* buffer, size_t size) const {
  if (buffer == nullptr || size == 0) return FALSE;
  buffer[0] = L'\0';
  return m_folder && SUCCEEDED(KluGetPathStringFromShellPathObjHack(m_folder.Get(), buffer, size));
}

LRESULT CKluBrowser::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    const LRESULT result = CRecordingWindow::WindowProc(message, wParam, lParam);
    if (result != -1) TakeCarriedFolder();
    return result;
  }
  if (message == WM_DESTROY) OnPaneDestroyed();
  return CRecordingWindow::WindowProc(message, wParam, lParam);
}

void CKluBrowser::TakeCarriedFolder() {
  IPanePathCarrier* carrier = GetPanePathCarrier();
  if (carrier == nullptr || !carrier->IsRestoringPanePaths()) return;
  kp::ComPtr<IKluPath> folder;
  carrier->TakePanePath(folder.Put());
  // Without a carried folder the pane keeps its own.
  BrowseToFolder(folder.Get());
}

void CKluBrowser::OnPaneDestroyed() {
  IPanePathCarrier* carrier = GetPanePathCarrier();
  if (carrier != nullptr && carrier->IsCollectingPanePaths() && m_folder) carrier->AddPanePath(m_folder.Get());
}
