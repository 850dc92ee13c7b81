// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's develop of the open photo to a file in the foreground (the Develop button
// and command): the preview develop is stopped, the settings go through a settings file and
// back so the develop uses them exactly as a file stores them, they are stored in the photo,
// and the window stays disabled until the develop ends. A success closes the converter when
// the main application's preferences say so and nothing else waits; a failure says so.
#include <filesystem>

#include "kba/registry.h"
#include "kdrk/app/kdrk_dlg.h"
#include "kdrk/settings/temp_files.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace kdrk {

namespace {

constexpr UINT_PTR kFullQualityTimer = 656, kHistogramTimer = 659;
constexpr UINT kDevelopFailedText = 30330, kConverterCaption = 31749;
constexpr wchar_t kRawKey[] = L"Preferences\\RAW";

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

void CKdrkDlg::ForegroundDevelop() {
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
  // The engine names the developed file itself.
  params_.SetString(kParamForcedName, L"", 0);
  SaveSettingsToPhoto();
  architect_.ApplyParams(params_, open_slot_);
  busy_ = architect_.DevelopCurrentToFile(open_slot_);
  if (!busy_) EnableWindow(TRUE);
}

void CKdrkDlg::OnOutputProgress(int slot, int percent) {
  if (architect_.GetSourcePath(slot).empty()) return;
  preview_.SetProgressPos(percent);
  if (percent != kOutputSucceeded && percent != kOutputFailed) return;
  EnableWindow(TRUE);
  preview_.SetProgressPos(0);
  busy_ = FALSE;
  if (percent == kOutputSucceeded) {
    if (KbaLoadRegBOOLW(kRawKey, L"AutoCloseRAW", TRUE, 0) && architect_.IsIdle(open_slot_)) {
      OnCancel();
      return;
    }
  } else {
    ::MessageBoxW(m_hWnd, LoadText(kDevelopFailedText).c_str(), LoadText(kConverterCaption).c_str(), MB_OK | MB_ICONERROR);
  }
  params_.ApplyOutputPreferences();
  params_.SetString(kParamForcedName, L"", 0);
  if (previews_.shown_quality == 0) RedevelopForZoom();
}

}  // namespace kdrk
