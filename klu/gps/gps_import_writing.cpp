// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS import dialog's commands that bring a track in and write positions out: track files
// chosen in the open dialog, the position written into the current photo, and every photo of
// the strip written in one run with progress, each matched by its own time.
#include <vector>

#include "kba/kim_loading.h"
#include "kba/media_context.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/dialogs/file_operations/fail_mass_dialog.h"
#include "klu/filters/save_image_as.h"
#include "klu/gps/gps_import_dialog.h"
#include "klu/gps/gps_metadata.h"
#include "klu/publish/progress/publish_progress.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxprogress.h"

namespace {

constexpr UINT kTrackFilterText = 30795, kAllFilesText = 30591;
constexpr UINT kNotWrittenText = 63507, kProgressTitle = 30894, kProgressText = 30895;
constexpr wchar_t kOpenDialogKey[] = L"OpenSaveDlgs\\GPSTrack";
constexpr int kNamesLength = 8318;
constexpr int kSaved = 1, kCancelled = 3;

// The paths of the open dialog's answer: each ended by a zero, the list by an empty one.
std::vector<std::wstring> ChosenPaths(const std::vector<wchar_t>& buffer) {
  std::vector<std::wstring> paths;
  for (const wchar_t* at = buffer.data(); *at; at += paths.back().size() + 1) paths.emplace_back(at);
  return paths;
}

}  // namespace

void CImportGPSDlg::OnLoadTrack() {
  std::vector<wchar_t> buffer(kNamesLength, L'\0');
  const std::wstring filter = LoadText(kTrackFilterText) + LoadText(kAllFilesText);
  if (OsdDoOpenDialogW(OSD_MULTIPLE_SELECTION, kOpenDialogKey, m_hWnd, filter.c_str(), buffer.data(), kNamesLength) ==
      IDOK) {
    LoadTrackFiles(ChosenPaths(buffer));
  }
}

void CImportGPSDlg::LoadTrackFiles(const std::vector<std::wstring>& paths) {
  if (!paths.empty()) {
    m_track.RemoveAll();
    m_strTrackFile = paths.front();
    for (const std::wstring& path : paths) ReadGPSTrackFile(path.c_str(), &m_track, 0, &m_photoTime);
    m_track.Sort(CompareTrackPointTimes);
  }
  ShowLoadedTrack();
}

void CImportGPSDlg::ShowLoadedTrack() {
  ShowTrackSummary();
  WebShowTrack(&m_track);
  MatchTrack(true);
  // A track that gives an altitude makes the altitude known.
  if (!m_bAltitudeKnown && m_position.altitude != 0) {
    m_bAltitudeKnown = TRUE;
    UpdateData(FALSE);
  }
  EnableTrackControls();
  UpdateDeleteButton();
}

int CImportGPSDlg::SaveCurrentPhoto() {
  if (!m_currentImage) return 0;
  if (!WritePositionToImage(m_currentImage)) return 0;
  m_saveFlags |= kSaveMetadataOnly;
  return SaveImageToOriginalFile(m_currentImage, m_strCurrentPath.c_str(), m_hWnd, nullptr, &m_saveFlags, nullptr);
}

void CImportGPSDlg::ApplyToCurrent() {
  const WaitCursor wait;
  UpdateData(TRUE);
  SaveLastUsed();
  if (m_bWorkingOnImage) {
    // The editor's picture: a copy takes the position for the caller, the file is not touched.
    if (m_resultImage) KIMDeleteImage(m_resultImage);
    m_resultImage = m_currentImage ? KimCreateImageFromEx(m_currentImage, 0) : 0;
    if (!m_resultImage || !WritePositionToImage(m_resultImage)) return;
    RemoveCurrentPhoto();
    Close(IDOK);
    return;
  }
  if (!ConfirmChangeOriginal(this)) return;
  const int result = SaveCurrentPhoto();
  if (result == kCancelled) return;
  if (result != kSaved) {
    wchar_t caption[256] = {};
    ::GetWindowTextW(m_hWnd, caption, 256);
    AppMessageBox(m_hWnd, LoadTextFilled(kNotWrittenText, {m_strCurrentPath}).c_str(), MB_OK | MB_ICONERROR, caption);
    return;
  }
  RemoveCurrentPhoto();
  if (PhotoCount() == 0) {
    Close(IDOK);
    return;
  }
  SelectPhoto(CurrentPhotoIndex());
}

void CImportGPSDlg::ApplyToAll() {
  const WaitCursor wait;
  UpdateData(TRUE);
  SaveLastUsed();
  if (!ConfirmChangeOriginal(this)) return;
  // The position the dialog shows stands for photos that an empty track gives no position.
  const TrackPosition typed = m_position;
  const int total = PhotoCount();
  CPublishProgress progress;
  CreateProgressWindow(&progress, this, LoadText(kProgressTitle).c_str());
  ::SendMessageW(progress.Bar(), PBM_SETRANGE32, 0, total);
  ::SendMessageW(progress.Bar(), PBM_SETSTEP, 1, 0);
  tagKdaContext* context = m_context ? m_context : GetAppMediaContext();
  if (context) KdaContextFolderRescan(context, 0);
  bool stopped = false;
  int index = 0;
  for (int number = 1; index < PhotoCount(); ++number) {
    ::SendMessageW(progress.Bar(), PBM_SETPOS, number, 0);
    progress.SetProgressText(number, total, kProgressText);
    PumpMessages(nullptr, 0, 0);
    if (progress.IsCancelled()) {
      stopped = true;
      break;
    }
    SelectPhoto(index);
    if (!m_currentImage) {
      stopped = true;
      break;
    }
    m_position = typed;
    MatchTrack(false);
    int result = SaveCurrentPhoto();
    INT_PTR answer = IDRETRY;
    while (result != kSaved && result != kCancelled && answer == IDRETRY) {
      CDlgFailMass question(m_strCurrentPath, &progress);
      answer = question.DoModal();
      if (answer != IDCANCEL && answer != IDIGNORE) answer = IDRETRY;
      if (answer == IDRETRY) result = SaveCurrentPhoto();
    }
    if (result == kCancelled || answer == IDCANCEL) {
      stopped = true;
      break;
    }
    if (result == kSaved) {
      RemoveCurrentPhoto();
    } else {
      ++index;  // skipped: the photo stays in the strip
    }
  }
  if (context) KdaContextFolderRescan(context, 1);
  progress.DestroyWindow();
  if (!stopped && PhotoCount() == 0) {
    Close(IDOK);
    return;
  }
  m_position = typed;
  SelectPhoto(CurrentPhotoIndex() < 0 ? 0 : CurrentPhotoIndex());
  UpdateDeleteButton();
}
