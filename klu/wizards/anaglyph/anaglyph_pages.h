// SPDX-License-Identifier: GPL-3.0-or-later
// The anaglyph wizard's pages: the stereo pair chosen (two photos, a side-by-side file or a
// multi-picture file), the matching points of its two views, the anaglyph aligned, coloured and
// cropped over a preview, and the result saved to a file or handed to the editor. Every page
// works on the sheet's record; the settings live under the wizard's registry key.
#pragma once

#include <string>

#include "klu/controls/values/slider_ctrl.h"
#include "klu/wizards/anaglyph/anaglyph_preview.h"
#include "klu/wizards/anaglyph/set_points.h"
#include "klu/wizards/anaglyph/tool_buttons.h"
#include "klu/wizards/anaglyph/stereo_pair.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "klu/wizards/image_selection/image_select_page.h"

// The pages' templates, which the pages also name when one of them moves past another.
constexpr UINT kAnaglyphPointsTemplate = 3019;
constexpr UINT kAnaglyphBuildTemplate = 3014;
constexpr UINT kAnaglyphFinishTemplate = 3015;

// "Choose two photos, or one stereo file."
constexpr UINT kAnaglyphWrongSelectionText = 30050;
// "The anaglyph could not be saved."
constexpr UINT kAnaglyphSaveFailedText = 30330;

// What a selection of ticked photos makes: a pair of photos, one side-by-side or one
// multi-picture file, or nothing usable.
enum class StereoSelection { kPair, kSideBySide, kMultiPicture, kUnusable };
StereoSelection ClassifyStereoSelection(int checked, const std::wstring& firstPath);

// The name an anaglyph of the left photo is proposed under: the photo's name without folder and
// extension, with "_3d".
std::wstring ProposedAnaglyphName(const wchar_t* leftPath);

class CAnaglyphImageSelect : public CExtImageSelectPage {
 public:
  CAnaglyphImageSelect();
  // Loads the ticked selection into the record: the point page follows, or for a side-by-side
  // file the anaglyph page; -1 (message 30050) keeps the page.
  LRESULT OnWizardNext() override;

  AnaglyphData* data = nullptr;
  BOOL sideBySide = FALSE;
};

class CAnaglyphSetPoints : public CExtPropertyPage {
 public:
  static constexpr UINT kAutoDetectId = 20123;

  CAnaglyphSetPoints();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  CExtWizard* sheet = nullptr;
  AnaglyphData* data = nullptr;
  CString registryKey;
  CSetPoints setPoints;
  CKBitmapButton zoomButtons[3];
  int autoDetect = 1;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadAutoDetect();
  void Repaint();
};

class CAnaglyphCreateAnaglyph : public CExtPropertyPage {
 public:
  static constexpr UINT kResetId = 20149;
  static constexpr UINT kCropId = 20122;

  CAnaglyphCreateAnaglyph();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardBack() override;
  // Builds the full-size anaglyph with progress, then goes on.
  LRESULT OnWizardNext() override;
  // The arrow keys move the right view, whichever control has the focus.
  BOOL PreTranslateMessage(MSG* msg) override;

  CExtWizard* sheet = nullptr;
  AnaglyphData* data = nullptr;
  CString registryKey;
  CCreateAnaglyph preview;
  CExtSliderCtrl redSlider;
  CKBitmapButton zoomButtons[3];
  int cropOn = 1;
  int methodIndex = 2;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // Moves or turns the right view by the steps and shows it, with reset enabled.
  void Nudge(float dx, float dy, float turn);
  void ChooseMethod(int index);
  void EnableRedControls();
};

class CAnaglyphFinish : public CExtPropertyPage {
 public:
  static constexpr UINT kSaveId = 20133;
  static constexpr UINT kEditorId = 20132;

  CAnaglyphFinish();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // The save dialog, the output format, the file; a saved file ends the wizard, a failed save
  // shows message 30330 and keeps it open.
  void Save();
  // Hands the anaglyph to the editor; ends the wizard when the editor takes it.
  void OpenInEditor();

  CExtWizard* sheet = nullptr;
  AnaglyphData* data = nullptr;
  CString registryKey;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
