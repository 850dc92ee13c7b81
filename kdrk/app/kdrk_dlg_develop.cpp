// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's develop of the open photo to a file in the foreground (the Develop button
// and command), and the same handed back to the main application's editor: the preview develop
// is stopped, the settings go through a settings file and back so the develop uses them exactly
// as a file stores them, they are stored in the photo, and the window stays disabled until the
// develop ends. A hand-back writes a TIFF and a note naming the source into the main
// application's private folder, named after this window, and tells the host when the TIFF is
// whole. A success closes the converter when the main application's preferences say so and
// nothing else waits; a failure removes the hand-back files and says so.
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "kba/registry.h"
#include "kdrk/app/hand_back_files.h"
#include "kdrk/app/kdrk_dlg.h"
#include "kdrk/settings/temp_files.h"
#include "klu/shell/frame/raw_converter_files.h"
#include "klu/shell/frame/raw_converter_link.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace kdrk {

namespace {

constexpr UINT_PTR kFullQualityTimer = 656, kHistogramTimer = 659;
constexpr UINT kDevelopFailedText = 30330, kConverterCaption = 31749;
constexpr wchar_t kRawKey[] = L"Preferences\\RAW";
constexpr int kFormatParam = 16;

}  // namespace

// The settings written to a settings file and read back over themselves; false when either fails.
bool CKdrkDlg::PassSettingsThroughFile() {
  const std::wstring file = MakeTempFile(L"kim", L".xml");
  if (file.empty()) return false;
  const bool passed = params_.SaveToFile(file.c_str(), kAllGroups) && params_.LoadFromFile(file.c_str(), kAllGroups, 1);
  std::error_code ignored;
  std::filesystem::remove(kp::WideToUtf8(file), ignored);
  return passed;
}

void CKdrkDlg::ForegroundDevelop() { StartForegroundDevelop(false); }

void CKdrkDlg::HandBack() {
  if (!UpdateOf(IDM_RAW_IMAGE_TOEDITOR, Context()).enabled) return;
  StartForegroundDevelop(true);
}

bool CKdrkDlg::PrepareHandBack() {
  const std::wstring folder = raw_converter::FilesFolder();
  if (folder.empty()) return false;
  const auto window = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m_hWnd));
  // The image's file is made here, empty, so that the develop writes into a file of this user's
  // alone; a name already taken ends the hand-back.
  const std::wstring image = raw_converter::ImagePath(folder, window);
  const int fd = CreateOwnFile(image);
  if (fd < 0) return false;
  ::close(fd);
  hand_back_image_ = image;
  hand_back_note_ = raw_converter::NotePath(folder, window);
  // Without its note the image still goes back, with no source name.
  if (!WriteNote(hand_back_note_, open_path_)) hand_back_note_.clear();
  params_.SetInt(kFormatParam, 0, 0);
  return true;
}

void CKdrkDlg::DropHandBackFiles() {
  std::error_code ignored;
  for (std::wstring* path : {&hand_back_image_, &hand_back_note_}) {
    if (!path->empty()) std::filesystem::remove(kp::WideToUtf8(*path), ignored);
    path->clear();
  }
}

void CKdrkDlg::StartForegroundDevelop(bool hand_back) {
  if (open_slot_ == -1 || busy_) return;
  side_panel_.Panels().FlushPendingChanges();
  KillTimer(kFullQualityTimer);
  KillTimer(kHistogramTimer);
  pending_ = false;
  EnableWindow(FALSE);
  abort_ = TRUE;
  architect_.WaitForEngine(open_slot_);
  abort_ = FALSE;
  if (previews_.requested_quality == 1 && quality_at_last_result_ > 1) {
    previews_.requested_quality = quality_at_last_result_;
    previews_.requested_rect = RECT{};
  }
  PassSettingsThroughFile();
  if (hand_back && !PrepareHandBack()) {
    EnableWindow(TRUE);
    return;
  }
  // A plain develop leaves the file's name to the engine.
  params_.SetString(kParamForcedName, hand_back_image_.c_str(), 0);
  SaveSettingsToPhoto();
  architect_.ApplyParams(params_, open_slot_);
  busy_ = architect_.DevelopCurrentToFile(open_slot_);
  if (busy_) return;
  DropHandBackFiles();
  EnableWindow(TRUE);
}

void CKdrkDlg::OnOutputProgress(int slot, int percent) {
  if (architect_.GetSourcePath(slot).empty()) return;
  preview_.SetProgressPos(percent);
  if (percent != kOutputSucceeded && percent != kOutputFailed) return;
  EnableWindow(TRUE);
  preview_.SetProgressPos(0);
  busy_ = FALSE;
  if (percent == kOutputSucceeded) {
    // The files are the host's from here on.
    if (!hand_back_image_.empty() && host_) {
      ::PostMessageW(host_, WM_KDRK_HOST_LINK, kHostImageReady, reinterpret_cast<LPARAM>(m_hWnd));
    }
    hand_back_image_.clear();
    hand_back_note_.clear();
    if (KbaLoadRegBOOLW(kRawKey, L"AutoCloseRAW", TRUE, 0) && architect_.IsIdle(open_slot_)) {
      OnCancel();
      return;
    }
  } else {
    DropHandBackFiles();
    ::MessageBoxW(m_hWnd, LoadText(kDevelopFailedText).c_str(), LoadText(kConverterCaption).c_str(), MB_OK | MB_ICONERROR);
  }
  params_.ApplyOutputPreferences();
  params_.SetString(kParamForcedName, L"", 0);
  if (previews_.shown_quality == 0) RedevelopForZoom();
}

}  // namespace kdrk
