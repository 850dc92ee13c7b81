// SPDX-License-Identifier: GPL-3.0-or-later
// The main frame's operations that turn a request to show a file into a module window: an
// editor tab (reusing an idle editor without changes), the vector editor, a viewer tab (reusing
// the first viewer) and the full-screen viewer.
#include <cwchar>

#include "kba/folder_items.h"
#include "klu/editor/editor_frame.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/com/unknown.h"
#include "platform/ui/dialog.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kTooManyEditorsText = 30415;
// The command a module window gets after the viewer's edit command opened the file in it.
constexpr UINT kEditFromViewerCommand = 10256;
// The longest path text the editor start takes.
constexpr size_t kMaxPathText = 520;

bool HasText(const wchar_t* path) { return path != nullptr && *path != L'\0'; }

// The first window of the list that is still a window and passes the test.
template <typename Window, typename Test>
Window* FirstLive(CKluCoordinator::WindowList& list, Test test) {
  for (auto* node = list.First(); node != nullptr; node = list.Next(node)) {
    auto* window = dynamic_cast<Window*>(node->value);
    if (window != nullptr && ::IsWindow(window->GetSafeHwnd()) && test(*window)) return window;
  }
  return nullptr;
}

}  // namespace

CKluEditor* CMainFrame::OpenInNewEditorTab(const wchar_t* path, CKluBrowser* source) {
  if (theModuleTabSet.CountTabsOfKind(ModuleTab::kEditor) >= kMaxEditorTabs) {
    AppMessageBoxId(m_hWnd, kTooManyEditorsText, MB_OK | MB_ICONERROR, -1);
    return nullptr;
  }
  CKluEditor* editor = theModuleTabSet.OpenEditorTab();
  if (editor == nullptr) return nullptr;
  if (HasText(path)) editor->LoadPath(path, source);
  ::SetFocus(editor->GetSafeHwnd());
  return editor;
}

CKluEditor* CMainFrame::OpenInEditor(const wchar_t* path, CKluBrowser* source) {
  if (m_pCoordinator != nullptr) {
    auto reusable = [](const CKluEditor& editor) { return editor.IsReusable() != FALSE; };
    if (CKluEditor* editor = FirstLive<CKluEditor>(m_pCoordinator->Editors(), reusable)) {
      theModuleTabSet.ActivateTabOfWindow(editor->GetSafeHwnd());
      if (HasText(path)) editor->LoadPath(path, source);
      return editor;
    }
  }
  CKluEditor* editor = OpenInNewEditorTab(path, source);
  if (editor != nullptr) theModuleTabSet.ActivateTabOfWindow(editor->GetSafeHwnd());
  return editor;
}

CKluVectorEditor* CMainFrame::OpenInVectorEditorTab(const wchar_t* path) {
  CKluVectorEditor* editor = theModuleTabSet.OpenVectorEditorTab();
  if (editor == nullptr) return nullptr;
  if (HasText(path)) editor->LoadPath(path);
  ::SetFocus(editor->GetSafeHwnd());
  return editor;
}

CKluVectorEditor* CMainFrame::OpenInVectorEditor(const wchar_t* path) {
  CWnd* known = m_pCoordinator != nullptr ? m_pCoordinator->GetLastVectorEditor() : nullptr;
  auto* editor = dynamic_cast<CKluVectorEditor*>(known);
  if (editor == nullptr || !::IsWindow(editor->GetSafeHwnd()) || !::IsWindowEnabled(editor->GetSafeHwnd())) {
    return OpenInVectorEditorTab(path);
  }
  theModuleTabSet.ActivateTabOfWindow(editor->GetSafeHwnd());
  if (HasText(path)) editor->LoadPath(path);
  return editor;
}

CWnd* CMainFrame::OpenPathInEditor(const wchar_t* path) {
  wchar_t text[kMaxPathText + 1] = {};
  if (path != nullptr) wcsncpy(text, path, kMaxPathText);
  if (m_bViewerStart) {
    m_bViewerStart = FALSE;
    m_bEditorStart = TRUE;
  }
  kp::ComPtr<IKluPath> location;
  if (text[0] == L'\0' || FAILED(KluCreateShellPathFromPath(text, location.Put()))) {
    return OpenInEditor(nullptr, nullptr);
  }
  if (IsVectorDocument(text)) return OpenInVectorEditor(text);
  return OpenInEditor(text, nullptr);
}

BOOL CMainFrame::CanEditFile(const wchar_t* path) const {
  return HasText(path) && (IsVectorDocument(path) || CKluEditor::CanLoad(path));
}

CWnd* CMainFrame::EditFileFromViewer(const wchar_t* path) {
  CWnd* receiver = nullptr;
  if (IsVectorDocument(path)) {
    receiver = OpenInVectorEditorTab(path);
  } else if (CKluEditor::CanLoad(path)) {
    receiver = OpenInNewEditorTab(path, nullptr);
  }
  if (receiver != nullptr) receiver->SendMessage(WM_COMMAND, kEditFromViewerCommand, 0);
  return receiver;
}

namespace {

// A browser hands over its own list: its filter and sort order decide what the viewer steps
// through (videos and sounds included when the browser shows them), starting on its focused
// item. Without one the viewer lists the file's folder.
void ShowInViewerFrame(CKluViewer& viewer, const wchar_t* path, CKluBrowser* browser) {
  if (browser != nullptr) {
    viewer.OpenFromBrowser(browser, FALSE, FALSE, nullptr);
  } else {
    viewer.OpenPath(path, FALSE);
  }
}

}  // namespace

CKluViewer* CMainFrame::OpenInViewerTab(const wchar_t* path, CKluBrowser* browser) {
  CKluViewer* viewer = theModuleTabSet.OpenViewerTab();
  if (viewer == nullptr) return nullptr;
  ShowInViewerFrame(*viewer, path, browser);
  ::SetFocus(viewer->GetSafeHwnd());
  return viewer;
}

CKluViewer* CMainFrame::OpenInViewer(const wchar_t* path, CKluBrowser* browser, BOOL reuse) {
  if (!reuse || m_pCoordinator == nullptr) return OpenInViewerTab(path, browser);
  CKluViewer* viewer = FirstLive<CKluViewer>(m_pCoordinator->Viewers(), [](const CKluViewer&) { return true; });
  if (viewer == nullptr || viewer->IsSecondMonitorViewer()) return OpenInViewerTab(path, browser);
  theModuleTabSet.ActivateTabOfWindow(viewer->GetSafeHwnd());
  ShowInViewerFrame(*viewer, path, browser);
  return viewer;
}

BOOL CMainFrame::StartFullScreenViewer(int mode,
                                       const std::function<BOOL(CKluViewer&, std::function<void()>)>& start) {
  if (m_pFullScreenViewer != nullptr) m_pFullScreenViewer->CloseFullScreen();
  auto* viewer = new CKluViewer(mode);
  m_pFullScreenViewer = viewer;
  if (start(*viewer, [this] { ForgetFullScreenViewer(); })) return TRUE;
  delete viewer;
  m_pFullScreenViewer = nullptr;
  return FALSE;
}

BOOL CMainFrame::ShowFullScreenViewer(CKluBrowser* browser, BOOL allKinds, BOOL showSettings) {
  return StartFullScreenViewer(CKluViewer::kSlideShowFace, [&](CKluViewer& viewer, std::function<void()> closed) {
    return viewer.StartFullScreen(browser, allKinds, showSettings, std::move(closed));
  });
}

BOOL CMainFrame::StartSlideShow(const wchar_t* path, BOOL showSettings) {
  return StartFullScreenViewer(CKluViewer::kSlideShowFace, [&](CKluViewer& viewer, std::function<void()> closed) {
    return viewer.StartSlideShowOnFile(path, showSettings, std::move(closed));
  });
}
