// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery wizard's settings page: the chosen template's own settings built from its
// controls.xml into pages of controls, named presets of them kept in the template's settings
// file, the encoding of the pages written, and a preview of the ticked photos generated into
// the wizard's temporary folder and opened in the web browser.
#pragma once

#include <string>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/lists/image_list_ctrl.h"
#include "klu/publish/template_settings/field_controls.h"
#include "klu/publish/template_settings/settings_controls.h"
#include "klu/publish/template_settings/template_variables.h"
#include "klu/wizards/ext_wizard/ext_property_page.h"
#include "platform/ui/afx/afxcombo.h"

class CHtmlPublishWizard;

class CHtmlPublishSettings : public CExtPropertyPage, public CTemplateSettingsHost {
 public:
  static constexpr UINT kTemplate = 3204;
  static constexpr int kPresetsId = 21416, kSavePresetId = 21411, kDeletePresetId = 21410, kDefaultPresetId = 21409,
                       kPagesId = 21415, kPlaceholderId = 21418, kImagesId = 21417, kPreviewId = 21412,
                       kUtf8Id = 21413, kEncodingId = 21414, kEncodingLabelId = 21419, kNoEncodingId = 21421;

  CHtmlPublishSettings();
  void SetWizard(CHtmlPublishWizard* wizard) { m_wizard = wizard; }

  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  BOOL OnWizardFinish() override;
  HWND GetTabHost() override { return m_hWnd; }

  void OnPresetChange();
  void OnControlPageChange();
  void OnSettingChanged();
  void OnSavePreset();
  void OnDeletePreset();
  void OnDefaultPreset();
  void OnUtf8();
  void OnEncodingChange();
  void OnPreview();

  CComboBox& Presets() { return m_presets; }
  CPagesCombo& Pages() { return m_pages; }
  CComboBox& Encodings() { return m_encodings; }
  CImageListCtrl& Images() { return m_images; }
  CVariables& Variables() { return m_variables; }
  // The folder and main page of the last preview; empty before the first.
  const std::wstring& PreviewFolder() const { return m_previewFolder; }
  const std::wstring& PreviewPage() const { return m_previewPage; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void AnchorChildren();
  void FillPresets();
  void FillEncodings();
  void UpdateEncodingControls();
  void FillImages();
  // The preset combo's two fixed entries at the top again.
  void InsertFixedPresets();
  // Where the settings are saved once loaded: the site's file in the site modes, else the
  // template's section "default".
  void PointStoreAtSaving();
  bool IsSiteSettings() const;
  void MarkChanged();
  // The script text and the map link taken from the variables, saved, and what the mode keeps
  // beside them written.
  void StoreSettings();
  // The UTF-8 switch and the encoding kept for the next run, when the template declares one.
  void SaveEncodingChoice();
  void SelectEncoding(UINT codePage);

  CComboBox m_presets;
  CKBitmapButton m_presetButtons[3];
  CPagesCombo m_pages;
  CImageListCtrl m_images;
  CComboBox m_encodings;
  CVariables m_variables;
  double m_xs = 1.0, m_ys = 1.0;
  std::wstring m_previewFolder;
  std::wstring m_previewPage;
  CHtmlPublishWizard* m_wizard = nullptr;
};
