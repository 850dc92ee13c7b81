// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's commands that change what surrounds its thumbnails: its own keyword and
// information input panels, and the commands of the Manager tab and the main frame (the split,
// the Manager's panels, showing the tab's content in the viewer, the workspaces, closing the main
// window), which it hands to the main frame.
#include "klu/browser/browser_frame.h"

namespace {

constexpr UINT kKeywordPanelCommand = 10055;
constexpr UINT kInfoInputPanelCommand = 10409;
// Showing the active tab's content in the viewer, reusing a viewer or not; with an open folder only.
constexpr UINT kShowInViewerCommand = 10114;
constexpr UINT kShowInNewViewerCommand = 10115;
// The split, panel and workspace commands and the close command, which the main frame carries out.
constexpr UINT kFrameCommands[] = {10507, 10505, 10508, 10529, 10537, 10536, 10520, 10544, 10543, 10542, 10509};
constexpr UINT kFirstWorkspaceCommand = 1524;
constexpr UINT kLastWorkspaceCommand = 1623;

bool IsFrameCommand(UINT id) {
  for (const UINT command : kFrameCommands) {
    if (command == id) return true;
  }
  return id >= kFirstWorkspaceCommand && id <= kLastWorkspaceCommand;
}

}  // namespace

BOOL CKluBrowser::OnLayoutCommand(UINT id) {
  if (id == kKeywordPanelCommand) {
    SetKeywordPanel(!m_bKeywordPanel);
    return TRUE;
  }
  if (id == kInfoInputPanelCommand) {
    SetInfoInputPanel(!m_bInfoInputPanel);
    return TRUE;
  }
  const bool viewer = id == kShowInViewerCommand || id == kShowInNewViewerCommand;
  if (!viewer && !IsFrameCommand(id)) return FALSE;
  // The main frame is the top window that holds the browser; without one nothing happens.
  const HWND frame = ::GetAncestor(m_hWnd, GA_ROOT);
  if (frame != nullptr && frame != m_hWnd && (!viewer || m_folder.HasFolder())) {
    ::SendMessageW(frame, WM_COMMAND, id, 0);
  }
  return TRUE;
}
