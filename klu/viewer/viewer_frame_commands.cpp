// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer frame's routing of its commands: the image commands run on the slide show, and the
// settings they change are saved at once under the face's key; the rating and label the update
// requests find go to the rebar's value items. The frame itself goes full screen and back, plays,
// pauses and stops the slide show of the slide-show face, closes, and sets the colour label with
// the overlay showing it.
#include "klu/viewer/viewer_commands.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/afx/afxmsg.h"

namespace cmd = viewer_command;

BOOL CKluViewer::RunFrameCommand(UINT id) {
  switch (id) {
    case cmd::kFullScreen:
      // A hosted frame's full screen is the main window's; it is not reached from here.
      if (hostedInPanel) return TRUE;
      if (fullScreen) {
        LeaveFullScreen();
      } else {
        EnterFullScreen(FALSE, FALSE, FALSE);
      }
      return TRUE;
    case cmd::kPlayPause:
    case cmd::kPause:
      if (!slideShowMode) return TRUE;
      playing = !playing;
      paused = !playing;
      if (playing) {
        slideShow.Play(TRUE);
      } else {
        slideShow.StopPlaying(TRUE);
      }
      return TRUE;
    case cmd::kStop:
      if (!playing && !paused) return TRUE;
      playing = paused = FALSE;
      slideShow.StopPlaying(TRUE);
      if (fullScreenAfterShow) {
        EnterFullScreen(FALSE, FALSE, FALSE);
      } else {
        LeaveFullScreen();
      }
      return TRUE;
    case cmd::kClose:
      Close();
      return TRUE;
    default:
      if (id >= static_cast<UINT>(cmd::kNoLabel) && id <= static_cast<UINT>(cmd::kLastLabel)) {
        OnSetLabel(static_cast<int>(id) - cmd::kNoLabel);
        return TRUE;
      }
      return FALSE;
  }
}

// Label number n (1 and up) chooses the n-th label of the label table when it has a name; any
// other number chooses none, which removes the photo's label. The overlay shows the choice.
LRESULT CKluViewer::OnSetLabel(int number) {
  const std::wstring name = ViewerLabelName(number);
  if (overlay.m_hWnd) overlay.ShowLabel(name.empty() ? -1 : number - 1);
  return slideShow.SetLabel(name.c_str()) ? 0 : 1;
}

BOOL CKluViewer::UpdateFrameCommand(CCmdUI* cmdUI) {
  switch (cmdUI->m_nID) {
    case cmd::kFullScreen:
      cmdUI->Enable(!playing);
      cmdUI->SetCheck(fullScreen);
      return TRUE;
    case cmd::kPlayPause:
      cmdUI->Enable(!currentPath.empty());
      return TRUE;
    case cmd::kPause:
    case cmd::kClose:
      return TRUE;
    case cmd::kStop:
      cmdUI->Enable(playing || paused);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CKluViewer::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (nCode == CN_UPDATE_COMMAND_UI && pExtra) {
    if (UpdateFrameCommand(static_cast<CCmdUI*>(pExtra))) return TRUE;
    const ViewerCommandState state{hasFile, singleFile, !currentPath.empty(), settings.get()};
    if (UpdateViewerImageCommand(slideShow, static_cast<CCmdUI*>(pExtra), state)) {
      if (nID == viewer_command::kRatingIndicator && reBar.m_hWnd) {
        BOOL readOnly = TRUE;
        reBar.SetRatingIndicator(nID, slideShow.GetRating(&readOnly));
      } else if (nID == viewer_command::kLabelIndicator && reBar.m_hWnd) {
        std::wstring label;
        slideShow.GetLabelText(&label);
        reBar.SetLabelText(nID, CString(label.c_str()));
      }
      return TRUE;
    }
  } else if (nCode == CN_COMMAND && !pHandlerInfo) {
    if (RunFrameCommand(nID)) return TRUE;
    BOOL save = FALSE;
    if (RunViewerImageCommand(slideShow, nID, &busy, &save)) {
      if (save && settings) SaveSlideShowSettings(SettingsKey(), *settings, FALSE);
      return TRUE;
    }
  }
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
