// SPDX-License-Identifier: GPL-3.0-or-later
// The module switches of the tab set: the document of the active tab leaves its tab and opens
// in another module (the main bar's module buttons and the modules' own commands), and the
// opening of files that a later start of the program hands over.
#include <algorithm>
#include <filesystem>

#include "klu/browser/browser_frame.h"
#include "klu/browser/raw_converter_photos.h"
#include "klu/editor/editor_frame.h"
#include "klu/editor/vector_editor_frame.h"
#include "klu/shell/frame/main_bar.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/utils/wait_cursor.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/panels/manager_tab_bar.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// What the Editor button asks of the Manager's browser: open its selection in the editor.
constexpr UINT kBrowserEditCommand = 10029;

// An existing file shows in its folder, which the browser opens unless it shows it already;
// any other path the browser opens as it is.
void ShowPathInBrowser(CKluBrowser& browser, const wchar_t* path) {
  // The error_code overload does not throw, so a missing or unreadable path just counts as not
  // being a regular file and goes to the browser unchanged.
  std::error_code error;
  const std::filesystem::path file(kp::WideToUtf8(path));
  if (!std::filesystem::is_regular_file(file, error)) {
    browser.BrowseToPath(path);
    return;
  }
  // For C:\Photos\a.jpg the folder is C:\Photos. The comparison below ignores case, so a browser
  // that shows c:\photos is left as it is; if the browser gives no folder text, it browses anyway.
  const std::wstring folder = kp::Utf8ToWide(file.parent_path().string());
  wchar_t current[MAX_PATH] = {};
  if (browser.GetCurrentFolderText(current, std::size(current)) && kp::EqualsNoCase(current, folder)) return;
  browser.BrowseToPath(folder.c_str());
}

// Gives the module object behind a tab's single panel, or null when the panel has no permanent
// window object or it belongs to another class. Callers have to test the result.
template <typename Module>
Module* ModuleOf(const ModuleTab& tab) {
  return dynamic_cast<Module*>(CWnd::FromHandlePermanent(tab.pBar->GetSinglePanelWindow()));
}

}  // namespace

// The result is empty when no tab is active, for the Manager, and when the panel's window is not
// the expected module, so callers must accept an empty path.
std::wstring CModuleTabSet::ActiveDocument() const {
  if (m_nActive < 0) return {};
  const ModuleTab& tab = GetTab(m_nActive);
  switch (tab.nKind) {
    case ModuleTab::kEditor:
      if (const auto* editor = ModuleOf<CKluEditor>(tab)) return editor->GetFileName();
      return {};
    case ModuleTab::kVectorEditor:
      if (const auto* editor = ModuleOf<CKluVectorEditor>(tab)) return editor->GetFileName();
      return {};
    case ModuleTab::kViewer:
      if (const auto* viewer = ModuleOf<CKluViewer>(tab)) return viewer->GetCurrentFile();
      return {};
    case ModuleTab::kRaw:
      // The RAW tab's path is the full text that was set on the tab, not something asked of a
      // module object as in the cases above.
      return tab.szFullText;
    default:
      return {};
  }
}

// The common course of a switch: the old tab closes, the open step runs, and the main bar is
// repainted once at the end instead of at every change between. The tab bar is destroyed when its
// tab closes, so the open step must not use it.
template <typename Open>
void CModuleTabSet::Replace(CMasterTabBar* bar, BOOL close, Open open) {
  if (m_pFrame == nullptr) return;
  const WaitCursor wait;
  // Set before the tab closes, because CloseTab reads it. Without it, closing the active tab would
  // first bring up another one, and closing the last tab would post WM_CLOSE and end the program
  // in the middle of the switch.
  m_bReplacing = TRUE;
  const HWND mainBar = m_pMainBar ? m_pMainBar->GetSafeHwnd() : nullptr;
  if (mainBar != nullptr) ::SendMessageW(mainBar, WM_SETREDRAW, FALSE, 0);
  if (close && bar != nullptr) CloseTabOfWindow(bar);
  open();
  // When nothing opened, the most recently used tab that is left comes back.
  if (m_nActive < 0 && !m_order.empty()) Activate(m_order.front(), TRUE);
  // Turning redraw back on does not paint what changed in the meantime, so the bar and its
  // children are invalidated as well.
  if (mainBar != nullptr) {
    ::SendMessageW(mainBar, WM_SETREDRAW, TRUE, 0);
    ::RedrawWindow(mainBar, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }
  m_bReplacing = FALSE;
}

void CModuleTabSet::ReplaceWithManager(CMasterTabBar* bar, BOOL close, const std::wstring& path) {
  Replace(bar, close, [&] { ShowInManager(path.c_str()); });
}

// The source is either a path with a null browser or a browser with an empty path;
// ShowActiveInViewer passes it in these two forms.
void CModuleTabSet::ReplaceWithViewer(CMasterTabBar* bar, BOOL close, const std::wstring& path, CKluBrowser* browser,
                                      BOOL reuse) {
  Replace(bar, close, [&] { m_pFrame->OpenInViewer(path.c_str(), browser, reuse); });
}

void CModuleTabSet::ReplaceWithEditor(CMasterTabBar* bar, BOOL close, const std::wstring& path) {
  Replace(bar, close, [&] { m_pFrame->OpenInEditor(path.empty() ? nullptr : path.c_str(), nullptr); });
}

// A path is checked here before the converter starts; with a browser the check is left out, since
// the browser picks what it hands over. In both cases a failure returns before Replace, so the tab
// set is unchanged.
void CModuleTabSet::ReplaceWithRawConverter(CMasterTabBar* bar, BOOL close, const std::wstring& path,
                                            CKluBrowser* browser) {
  if (m_pFrame == nullptr) return;
  if (browser == nullptr) {
    const bool jpegs = m_pCoordinator != nullptr && m_pCoordinator->bJPGinKdrk;
    if (!QualifiesForRawConverter(path.c_str(), jpegs)) {
      ShowCantOpenInModuleWarning(m_pFrame, path.c_str(), ModuleTab::kRaw);
      return;
    }
  }
  // The converter starts before the user's tab closes: one that cannot start leaves it open.
  // A browser tells the user itself why it handed nothing over.
  if (!m_pFrame->StartRawConverter(path.c_str(), browser)) {
    if (browser == nullptr) ShowCantOpenInModuleWarning(m_pFrame, path.c_str(), ModuleTab::kRaw);
    return;
  }
  // While this is set, OnModuleButton ignores the main bar's module buttons, so no second switch
  // starts before the converter's tab is there.
  m_bRawPending = TRUE;
  // The open step is empty because the converter is already starting. If the active tab closes,
  // Replace brings back the most recently used one for the time being.
  Replace(bar, close, [] {});
}

// Shows the path in the existing Manager tab, or opens that tab first. A null path is treated as
// empty and then just brings the Manager up without browsing.
void CModuleTabSet::ShowInManager(const wchar_t* path) {
  if (m_pFrame == nullptr) return;
  const wchar_t* text = path != nullptr ? path : L"";
  const auto manager = std::find_if(m_tabs.begin(), m_tabs.end(),
                                    [](const auto& tab) { return tab->nKind == ModuleTab::kManager; });
  if (manager == m_tabs.end()) {
    // Started in the editor or the viewer: the Manager opens now, on the path.
    m_pFrame->m_bBrowserStart = TRUE;
    m_pFrame->m_bEditorStart = FALSE;
    m_pFrame->m_bViewerStart = FALSE;
    m_pFrame->SetStartPath(text);
    CKluBrowser* browser = OpenManagerTab();
    Layout(TRUE);
    ::SetFocus(m_pFrame->GetSafeHwnd());
    if (browser != nullptr && *text != L'\0') browser->BrowseToPath(text);
    return;
  }
  // The cast holds because OpenManagerTab gives a tab of this kind a CManagerTabBar.
  CKluBrowser* browser = static_cast<CManagerTabBar*>((*manager)->pBar.get())->GetActiveBrowser();
  if (browser != nullptr && *text != L'\0') ShowPathInBrowser(*browser, text);
  // With no active browser this does nothing, so neither the active tab nor the focus changes.
  ActivateManagerTabOfBrowser(browser);
  if (browser != nullptr) ::SetFocus(browser->GetSafeHwnd());
}

BOOL CModuleTabSet::OpenInVectorEditorTab(IUnknown* document) {
  CKluVectorEditor* editor = OpenVectorEditorTab();
  return editor != nullptr && editor->AttachDocument(document);
}

void CModuleTabSet::ShowActiveInManager() {
  const int kind = GetActiveKind();
  // Covers both the Manager itself, where there is nothing to switch, and the negative kind that
  // stands for no active tab.
  if (kind <= ModuleTab::kManager) return;
  CMasterTabBar* bar = GetTab(m_nActive).pBar.get();
  // Asked before anything changes: a refusal ends the switch with the document still open in its
  // tab.
  if ((kind == ModuleTab::kEditor || kind == ModuleTab::kVectorEditor) && !bar->CanClose()) return;
  // The document's path is taken into a string of its own before the call, so it outlasts the tab
  // that named it.
  ReplaceWithManager(bar, TRUE, ActiveDocument());
}

void CModuleTabSet::ShowActiveInViewer(BOOL reuse) {
  const int kind = GetActiveKind();
  if (kind < 0 || kind == ModuleTab::kViewer) return;
  CMasterTabBar* bar = GetTab(m_nActive).pBar.get();
  if (kind == ModuleTab::kManager) {
    // The Manager's tab stays open, hence FALSE, and the browser supplies what to show in place of
    // a path.
    if (CKluBrowser* browser = GetActiveBrowser()) ReplaceWithViewer(bar, FALSE, {}, browser, reuse);
    return;
  }
  if ((kind == ModuleTab::kEditor || kind == ModuleTab::kVectorEditor) && !bar->CanClose()) return;
  ReplaceWithViewer(bar, TRUE, ActiveDocument(), nullptr, reuse);
}

void CModuleTabSet::ShowActiveInEditor() {
  const int kind = GetActiveKind();
  // From the Manager, OnModuleButton goes through the browser's own edit command instead; the two
  // editors have nothing to switch to.
  if (kind != ModuleTab::kViewer && kind != ModuleTab::kRaw) return;
  ReplaceWithEditor(GetTab(m_nActive).pBar.get(), TRUE, ActiveDocument());
}

void CModuleTabSet::ShowActiveInRawConverter() {
  const int kind = GetActiveKind();
  if (kind < 0 || kind == ModuleTab::kRaw) return;
  CMasterTabBar* bar = GetTab(m_nActive).pBar.get();
  // The Manager hands over its browser and stays open, a vector document is refused with a
  // warning, and the editor may refuse to close. The viewer goes straight on to the switch.
  switch (kind) {
    case ModuleTab::kManager:
      if (CKluBrowser* browser = GetActiveBrowser()) ReplaceWithRawConverter(bar, FALSE, {}, browser);
      return;
    case ModuleTab::kVectorEditor:
      ShowCantOpenInModuleWarning(m_pFrame, ActiveDocument().c_str(), ModuleTab::kRaw);
      return;
    case ModuleTab::kEditor:
      if (!bar->CanClose()) return;
      break;
    default:
      break;
  }
  ReplaceWithRawConverter(bar, TRUE, ActiveDocument(), nullptr);
}

void CModuleTabSet::OnModuleButton(UINT button) {
  if (m_bRawPending) return;
  switch (button) {
    case kManagerButton:
      ShowActiveInManager();
      break;
    case kViewerButton:
      ShowActiveInViewer(TRUE);
      break;
    case kEditorButton:
      if (GetActiveKind() == ModuleTab::kManager) {
        // The selection belongs to the browser, so the button becomes a command to its window.
        // SendMessage returns after the browser has handled it.
        if (CKluBrowser* browser = GetActiveBrowser()) browser->SendMessage(WM_COMMAND, kBrowserEditCommand, 0);
      } else {
        ShowActiveInEditor();
      }
      break;
    case kRawButton:
      ShowActiveInRawConverter();
      break;
    default:
      break;
  }
}

CWnd* CModuleTabSet::OpenInEditor(const wchar_t* path) {
  // The kind of document decides which editor's tab opens. The return value is null when the tab
  // could not open; it does not tell whether LoadPath succeeded.
  if (IsVectorDocument(path)) {
    CKluVectorEditor* editor = OpenVectorEditorTab();
    if (editor != nullptr) editor->LoadPath(path);
    return editor;
  }
  CKluEditor* editor = OpenEditorTab();
  if (editor != nullptr) editor->LoadPath(path);
  return editor;
}

CKluViewer* CModuleTabSet::OpenInViewer(const wchar_t* path) {
  return m_pFrame != nullptr ? m_pFrame->OpenInViewerTab(path) : nullptr;
}

BOOL CModuleTabSet::CanAcceptFile() const {
  // A modal dialog disables the frame, so a file is turned down while one is up.
  if (m_pFrame == nullptr || !::IsWindowEnabled(m_pFrame->GetSafeHwnd())) return FALSE;
  // One busy editor is enough to refuse. Tabs of other kinds do not count, and with no tabs at all
  // the answer is TRUE.
  return std::none_of(m_tabs.begin(), m_tabs.end(), [](const auto& tab) {
    const auto* editor = tab->nKind == ModuleTab::kEditor ? ModuleOf<CKluEditor>(*tab) : nullptr;
    return editor != nullptr && editor->IsBusy();
  });
}
