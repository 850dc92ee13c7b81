// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer frame's routing of its commands: the image commands run on the slide show, and the
// settings they change are saved at once under the face's key; the rating and label the update
// requests find go to the rebar's value items. The frame itself goes full screen and back, plays,
// pauses and stops the slide show of the slide-show face and edits its settings, closes, and
// sets the colour label with the overlay showing it. The hand-overs to the editor, the browser,
// printing and the viewer face's slide show go to the registered shell.
#include <utility>

#include "kba/folder_items.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/utils/app_media_context.h"
#include "klu/viewer/slide_show_sheet.h"
#include "klu/viewer/viewer_commands.h"
#include "klu/viewer/viewer_frame.h"
#include "klu/viewer/viewer_shell.h"
#include "platform/ui/afx/afxmsg.h"

namespace {

namespace cmd = viewer_command;

// How the sheet's sample item is made from the current file.
constexpr int32_t kSampleItemOptions = 5;

}  // namespace

BOOL CKluViewer::RunHandOver(UINT id) {
  IKluViewerShell* shell = ViewerShell();
  if (shell == nullptr) return FALSE;
  switch (id) {
    case cmd::kEdit:
    case cmd::kShowInBrowser: {
      // A hosted viewer's tab closes inside the hand-over, which deletes this frame; a slide-show
      // window closes once the file has been handed over.
      const std::wstring path = currentPath;
      const BOOL hosted = hostedInPanel;
      const HWND tab = hosted ? m_hWnd : nullptr;
      if (id == cmd::kEdit) {
        shell->OpenInEditor(tab, path.c_str());
      } else {
        shell->ShowInBrowser(tab, path.c_str());
      }
      if (!hosted) Close();
      return TRUE;
    }
    case cmd::kPrint:
      if (!currentPath.empty()) shell->PrintFile(currentPath.c_str());
      return TRUE;
    case cmd::kPlayWithSettings:
    case cmd::kSlideShowSettings:
      // The slide-show face edits its own show's settings.
      if (slideShowMode) return id == cmd::kPlayWithSettings;
      if (hasFile && !currentPath.empty()) shell->StartSlideShow(currentPath.c_str(), TRUE);
      return TRUE;
    case cmd::kPlayPause:
    case cmd::kPause:
      if (slideShowMode) return FALSE;
      if (!currentPath.empty()) shell->StartSlideShow(currentPath.c_str(), FALSE);
      return TRUE;
    case cmd::kFullScreen:
      if (!hostedInPanel) return FALSE;
      shell->ToggleFullScreen();
      return TRUE;
    default:
      return FALSE;
  }
}

void CKluViewer::OpenFromDialog() {
  busy = TRUE;
  wchar_t path[MAX_PATH] = {};
  if (OsdDoOpenDialogW(OSD_RASTER_FORMATS | OSD_VECTOR_FORMATS, L"OpenSaveDlgs\\ViewerOpen", m_hWnd, nullptr, path,
                       MAX_PATH) == IDOK) {
    OpenFile(path, FALSE);
  }
  busy = FALSE;
}

BOOL CKluViewer::RunFrameCommand(UINT id) {
  if (RunHandOver(id)) return TRUE;
  switch (id) {
    case cmd::kOpen:
      OpenFromDialog();
      return TRUE;
    case cmd::kFullScreen:
      // Without a shell a hosted frame has no full screen to reach.
      if (hostedInPanel) return TRUE;
      if (fullScreen) {
        LeaveFullScreen();
      } else {
        EnterFullScreen(FALSE, FALSE, FALSE);
      }
      return TRUE;
    case cmd::kPlayPause:
    case cmd::kPause:
      if (slideShowMode) SetPlaying(!playing);
      return TRUE;
    case cmd::kSlideShowSettings:
      if (slideShowMode) EditShowSettings();
      return TRUE;
    case cmd::kStop:
      if (!playing && !paused) return TRUE;
      playing = paused = FALSE;
      ShowPlayButton(FALSE);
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

void CKluViewer::SetPlaying(BOOL play) {
  playing = play;
  paused = !play;
  ShowPlayButton(play);
  if (play) {
    slideShow.Play(TRUE);
  } else {
    slideShow.StopPlaying(TRUE);
  }
}

void CKluViewer::ShowPlayButton(BOOL nowPlaying) {
  if (fullScreenBar.m_hWnd) {
    fullScreenBar.GetCentreToolBar().SetButtonImage(cmd::kPlayPause, nowPlaying ? cmd::kPause : cmd::kPlayPause);
  }
}

// While the show runs, the sheet edits a copy of its settings with what it shows and the monitor
// locked, the current file as the captions' sample. The settings are saved first, as the sheet
// opens with the last used ones. OK makes the copy the show's settings at once (the image redrawn
// on a new background), Cancel drops it. A playing show pauses meanwhile with the cursor shown.
void CKluViewer::EditShowSettings() {
  if (!hasFile || currentPath.empty()) return;
  kp::ComPtr<IKdaItem> sample;
  sample.Attach(KdaCreateShellItem(GetAppMediaContext(), currentPath.c_str(), kSampleItemOptions));
  if (!sample) return;
  const BOOL resume = playing;
  if (resume) {
    SetPlaying(FALSE);
    slideShow.ShowHiddenCursor();
  }
  busy = TRUE;
  SaveSlideShowSettings(SettingsKey(), *settings, FALSE);
  std::unique_ptr<SlideShowSettings> edited = settings->Clone();
  CSlideshowSheet sheet(this, sample.Get(), edited.get(), TRUE, FALSE);
  if (sheet.DoModal() == IDOK) {
    const BOOL newBackground = edited->BgColor != settings->BgColor;
    slideShow.ApplySettings(edited.get(), TRUE);
    settings = std::move(edited);
    if (newBackground) slideShow.RefreshDisplay();
  }
  sample.Reset();
  busy = FALSE;
  if (resume) SetPlaying(TRUE);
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
    case cmd::kOpen:
      cmdUI->Enable(!playing);
      return TRUE;
    case cmd::kFullScreen:
      cmdUI->Enable(!playing);
      cmdUI->SetCheck(fullScreen);
      return TRUE;
    case cmd::kPlayPause:
      cmdUI->Enable(!currentPath.empty());
      return TRUE;
    case cmd::kPause:
    case cmd::kClose:
    case cmd::kShowInBrowser:
      return TRUE;
    case cmd::kEdit:
    case cmd::kPrint: {
      IKluViewerShell* shell = ViewerShell();
      cmdUI->Enable(shell != nullptr && !currentPath.empty() && shell->CanEditFile(currentPath.c_str()));
      return TRUE;
    }
    case cmd::kPlayWithSettings:
      cmdUI->Enable(hasFile && !slideShowMode);
      return TRUE;
    case cmd::kSlideShowSettings:
      cmdUI->Enable(hasFile && !currentPath.empty());
      return TRUE;
    case cmd::kStop:
      cmdUI->Enable(playing || paused);
      return TRUE;
    case cmd::kRatingIndicator: {
      int rating = 0;
      cmdUI->Enable(slideShow.OnUpdateRatingIndicator(&rating));
      if (reBar.m_hWnd) reBar.SetRatingIndicator(cmdUI->m_nID, rating);
      return TRUE;
    }
    case cmd::kLabelIndicator: {
      std::wstring label;
      cmdUI->Enable(slideShow.GetLabelText(&label));
      if (reBar.m_hWnd) reBar.SetLabelText(cmdUI->m_nID, CString(label.c_str()));
      return TRUE;
    }
    default:
      return FALSE;
  }
}

BOOL CKluViewer::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (nCode == CN_UPDATE_COMMAND_UI && pExtra) {
    if (UpdateFrameCommand(static_cast<CCmdUI*>(pExtra))) return TRUE;
    const ViewerCommandState state{hasFile, singleFile, !currentPath.empty(), settings.get()};
    if (UpdateViewerImageCommand(slideShow, static_cast<CCmdUI*>(pExtra), state)) return TRUE;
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
