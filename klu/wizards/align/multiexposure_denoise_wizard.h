// SPDX-License-Identifier: GPL-3.0-or-later
// The noise reduction wizard of the photo browser: the user picks several photos of one scene,
// the points page aligns them to the first, the create-image page averages them (with its
// preview following the settings) and the finish page saves the result or opens it in the
// editor.
#pragma once

#include <string>

#include "klu/controls/values/slider_ctrl.h"
#include "klu/wizards/align/align_image_wizard.h"
#include "klu/wizards/align/exposure_merge.h"
#include "klu/wizards/align/image_preview_control.h"

// The five settings under the wizard's key, the table's defaults where none is stored.
MultiexposureSettings LoadMultiexposureSettings(const wchar_t* key);
void StoreMultiexposureSettings(const wchar_t* key, const MultiexposureSettings& settings);

// The first photo's path without its extension, the suffix appended and, unless empty, the
// extension: ".jpg" for a 24-bit result, else ".tif". Empty for an empty path.
std::wstring MultiexposureResultPath(const wchar_t* firstPath, const wchar_t* extension,
                                     const wchar_t* suffix = L"_Multi");
inline const wchar_t* MultiexposureExtension(int bitsPerPixel) { return bitsPerPixel == 24 ? L".jpg" : L".tif"; }

// The preview of the create-image page: it combines the set's photos with its copy of the
// settings and shows the result, driving the wizard's progress bar.
class CMultiexposureDenoiseControl : public CImagePreviewControlBase {
 public:
  // The combined image made the set's result and the preview's image (not owned by it).
  void ComputeResult(bool final);
  // A line of text instead of the image, painted at once.
  void ShowLine(UINT textId);

  CWizardImageSet* m_pImageSet = nullptr;
  CExtWizard* m_pWizard = nullptr;
  MultiexposureSettings m_settings;
};

class CMultiexposureDenoiseCreateImage : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3236;
  static constexpr UINT kSharpenId = 20066, kSharpenSliderId = 20067, kSharpenLabelId = 20068;
  static constexpr UINT kAutoCropId = 20059, kRemoveId = 20063, kThresholdSliderId = 20064, kThresholdLabelId = 20065;
  static constexpr UINT kPreviewId = 20061, kZoomInId = 20069, kZoomOutId = 20070, kFitId = 20060, kActualId = 20062;

  CMultiexposureDenoiseCreateImage();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  CWizardImageSet* m_pImageSet = nullptr;
  CExtWizard* m_pSheet = nullptr;
  CString m_registryKey;
  MultiexposureSettings m_settings;
  CMultiexposureDenoiseControl m_preview;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ShowSettings();
  void ReadSettings();
  void EnableSliders();
  void Recompute();

  CExtSliderCtrl m_sharpenSlider, m_thresholdSlider;
  bool m_showing = false;
};

class CMultiexposureDenoiseFinish : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3237;
  static constexpr UINT kEditorId = 20071, kSaveId = 20072;

  CMultiexposureDenoiseFinish() : CMultiexposureDenoiseFinish(kTemplate, kEditorId, kSaveId) {}
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // Hands the result to the editor; the wizard ends when the editor takes it.
  void OnOpenInEditor();
  // Saves the result where the user chooses; the wizard ends on success and stays on failure.
  void OnSaveAs();

  CWizardImageSet* m_pImageSet = nullptr;
  CExtWizard* m_pSheet = nullptr;
  CString m_registryKey;
  // Appended to the first photo's name for the result's.
  const wchar_t* m_resultSuffix = L"_Multi";

 protected:
  // A finish page of another template whose two buttons do the same.
  CMultiexposureDenoiseFinish(UINT templateId, UINT editorId, UINT saveId);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  UINT m_editorId, m_saveId;
};

// A wizard of the alignment family that makes one picture of the set: after the shared pages a
// create-image page with its preview and a finish page, all over the sheet's image set, the
// command's help topic, title and wizard key.
template <class CreatePage, class FinishPage, int Command>
class CCombiningSheet : public CAlignFamilySheet {
 public:
  CCombiningSheet(CWnd* parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder)
      : CAlignFamilySheet(parent, key, options, context, folder) {
    m_selectPage.SetHelpTopic(Command);
    m_createPage.m_registryKey = m_finishPage.m_registryKey = key;
    AddPage(&m_createPage);
    AddPage(&m_finishPage);
  }
  BOOL OnInitDialog() override {
    m_createPage.m_pImageSet = m_finishPage.m_pImageSet = &m_imageSet;
    m_createPage.m_pSheet = m_finishPage.m_pSheet = this;
    // A create page whose preview works on the set itself.
    if constexpr (requires { m_createPage.m_preview.m_pWizard; }) {
      m_createPage.m_preview.m_pImageSet = &m_imageSet;
      m_createPage.m_preview.m_pWizard = this;
    }
    InitFamily(Command);
    return TRUE;
  }

  CreatePage m_createPage;
  FinishPage m_finishPage;
};

constexpr int kDenoiseCommand = 10061;

class CMultiexposureDenoiseSheet
    : public CCombiningSheet<CMultiexposureDenoiseCreateImage, CMultiexposureDenoiseFinish, kDenoiseCommand> {
 public:
  using CCombiningSheet::CCombiningSheet;
};

INT_PTR RunMultiexposureDenoiseWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context,
                                      IKdaFolder* folder);
