// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of a screen capture run, shown by the browser's screen capture command: what a
// capture takes, whether it goes to the editor or into files, how files are named and where
// they go, the timer, the window background and shadow, with named presets. OK stores them as
// the last used settings and hands the capture mode and window options to the controller.
#pragma once

#include <string>

#include "klu/acquire/tiff/page_output_format.h"
#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/shell/presets/preset_store.h"
#include "platform/ui/afx/afxdlg.h"

class CScreenCaptureController;

class CScreenCaptureDlg : public CDialog, public CPresetManager {
 public:
  static constexpr UINT kTemplate = 3291;
  static constexpr int kModeIds[4] = {22151, 22122, 22152, 22168};
  static constexpr int kEditorId = 22127, kFilesId = 22150, kAskNameId = 22135, kCounterNameId = 22136;
  static constexpr int kCursorId = 22131, kStartId = 22153, kStepId = 22156, kDigitsId = 22126;
  static constexpr int kBackgroundId = 22169, kShadowId = 22133, kColourId = 22125;
  static constexpr int kOwnFolderId = 22170, kBrowserFolderId = 22171, kBrowseToFolderId = 22124;
  static constexpr int kTimerId = 22140, kIntervalId = 22167, kFormatId = 22128, kFormatNameId = 22129;
  static constexpr int kFolderId = 22172, kBrowseId = 22123, kPrefixId = 22142;
  static constexpr int kPresetsId = 22143, kDeletePresetId = 22145, kSavePresetId = 22146, kDefaultsId = 22144;

  // The controller takes the capture mode and window options on OK; `browserFolder` is the
  // folder the browser shows.
  CScreenCaptureDlg(CWnd* parent, const wchar_t* browserFolder, CScreenCaptureController& controller);
  ~CScreenCaptureDlg() override;

  BOOL OnInitDialog() override;
  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override { ApplySettingsToControls(); }
  void ApplySettingsToControls();
  // Moves the values found directly under the dialog's key into its last used settings.
  static void MoveOldSettings();

  // The values of the dialog.
  struct Values {
    int captureMode = 0, openEditor = 0, nameAsk = 0, includeCursor = 0;
    int start = 0, step = 1, digits = 3;
    int useBackground = 0, includeWindowShadow = 0;
    COLORREF colorBackground = 0xFF00FF;
    int useFolder = 0, browseToCustomFolder = 0, onTimer = 0;
    float timerInterval = 1.0f;
    PageOutputFormat format;
    int specificFlags = 0, extendedInfo = 0;
    std::wstring folder, prefix;

    // The folder and prefix compare without regard to case.
    bool operator==(const Values& other) const;
  };
  const Values& GetValues() const { return values_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void SetUpSpinEdits();
  void ReadControls();
  void ShowValues();
  void UpdateControlStates();
  void OnSettingChanged();
  void PutFolderOnTop();
  void OnBrowse();
  void OnFormat();
  void ShowFormatName();
  void Enable(int id, bool enabled);

  CScreenCaptureController& controller_;
  std::wstring browserFolder_;
  std::wstring ownFolder_;
  std::wstring defaultPrefix_;
  BOOL composition_ = FALSE;
  Values values_;
  Values stored_;
  bool ready_ = false;
  CHistoryComboBox folders_, prefixes_;
  CComboBox presets_;
  CKBitmapButton browse_, deletePreset_, savePreset_, defaults_;
  CExtColorButton colour_;
  CExtSpinEdit startEdit_, stepEdit_, digitsEdit_, intervalEdit_;
};
