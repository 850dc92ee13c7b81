// SPDX-License-Identifier: GPL-3.0-or-later
// The general page: the default JPEG quality, automatic rotation, how lossless transformations
// treat the edges, device notices, the filter preview's delay, the module that opens photos,
// the display quality, the browser's status-bar template and the outside audio editor.
#pragma once

#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/float_spin.h"
#include "klu/dialogs/preferences/setup_page.h"

struct GeneralValues {
  int jpegQuality = 95;
  bool autoRotate = true;
  bool trim = false;  // radio index 0
  bool deviceNotify = false;
  int previewDelay = 300;
  int viewerType = 0;
  int qualityEntry = 2;  // the combo's entry: 0, 1, 2 store 0, 1, 3
  std::wstring statusBar, audioEditor;
  bool operator==(const GeneralValues&) const = default;
};

class CSetupGeneralPage : public CSetupValuesPage<GeneralValues> {
 public:
  static constexpr UINT kTemplate = 3327;
  static constexpr int kJpegQualityId = 22369, kAutoRotateId = 22367, kTrimId = 22377, kKeepId = 22376;
  static constexpr int kDeviceNotifyId = 22370, kPreviewDelayId = 22373, kViewerTypeId = 22378;
  static constexpr int kImageQualityId = 22372, kStatusBarId = 22374, kStatusBarTemplateId = 22375;
  static constexpr int kAudioEditorId = 22366, kAudioBrowseId = 22365;
  static constexpr wchar_t kDefaultStatusBar[] =
      L"{NAME#S:\".\"}{EXT#S:\" - \"}{ET#S}{F#P:\"F\"#S}{ISO#P:\"ISO \"#S}{FL#P:\"f=\"#S}";

  CSetupGeneralPage() : CSetupValuesPage(kTemplate) {}

 protected:
  void PrepareControls() override;
  GeneralValues FromRecord() override;
  GeneralValues FromControls() override;
  void Show(const GeneralValues& values) override;
  GeneralValues Defaults() override;
  bool Same(const GeneralValues& a, const GeneralValues& b) override;
  void Store(const GeneralValues& now, const GeneralValues& start) override;
  void OnControl(UINT id, UINT code) override;

 private:
  void EditStatusBarTemplate();
  void BrowseAudioEditor();

  CSpinEdit m_jpegQuality, m_previewDelay;
  CKBitmapButton m_templateButton, m_browseButton;
};
