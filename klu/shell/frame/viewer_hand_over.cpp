// SPDX-License-Identifier: GPL-3.0-or-later
// What the module tab set does for the viewer: a hosted viewer's tab closes as the file moves
// to the editor or the browser, printing goes through the editor's print command, slide shows
// open in the main window's own slide-show window and a hosted full screen is the main window's.
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"

namespace {
// The editors' print command.
constexpr UINT kEditorPrintCommand = 10256;
// The main window's full screen that hides both bars.
constexpr int kHostedFullScreenMode = 2;
}  // namespace

CMasterTabBar* CModuleTabSet::BarOfViewer(HWND viewer) const {
  const int index = FindTabOfWindow(viewer);
  return index < 0 ? nullptr : GetTab(index).pBar.get();
}

void CModuleTabSet::OpenInEditor(HWND viewer, const wchar_t* path) {
  ReplaceWithEditor(BarOfViewer(viewer), viewer != nullptr, path != nullptr ? path : L"");
}

void CModuleTabSet::ShowInBrowser(HWND viewer, const wchar_t* path) {
  ReplaceWithManager(BarOfViewer(viewer), viewer != nullptr, path != nullptr ? path : L"");
}

BOOL CModuleTabSet::CanEditFile(const wchar_t* path) { return m_pFrame != nullptr && m_pFrame->CanEditFile(path); }

void CModuleTabSet::PrintFile(const wchar_t* path) {
  if (m_pFrame == nullptr || !m_pFrame->CanEditFile(path)) return;
  if (CWnd* editor = OpenInEditor(path)) editor->SendMessage(WM_COMMAND, kEditorPrintCommand);
}

void CModuleTabSet::StartSlideShow(const wchar_t* path, BOOL showSettings) {
  if (m_pFrame != nullptr) m_pFrame->StartSlideShow(path, showSettings);
}

void CModuleTabSet::ToggleFullScreen() {
  if (m_pFrame != nullptr) m_pFrame->ToggleFullScreen(kHostedFullScreenMode);
}

void CModuleTabSet::CloseViewerTab(HWND viewer) {
  if (CMasterTabBar* bar = BarOfViewer(viewer)) CloseTabOfWindow(bar);
}
