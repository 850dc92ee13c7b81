// SPDX-License-Identifier: GPL-3.0-or-later
// The postcards wizard: the selected photos laid out on a template in the layout view, with
// sizes, rims, colours and an envelope, then saved or handed to the editor. The sheet keeps
// the settings record, its presets and the last used settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/lists/image_list_ctrl.h"
#include "klu/controls/lists/select/image_select_list.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "klu/wizards/postcards/envelope_library.h"
#include "klu/wizards/postcards/postcard_settings.h"
#include "klu/wizards/postcards/postcards_preview.h"
#include "platform/ui/afx/afxcombo.h"

class CPostcardsSheet;

// The photo list of the layout page: a photo dragged off its item goes on to the layout view.
class CPostcardsImageListCtrl : public CImageSelectListCtrl {
 public:
  CPostcardsPreview* view = nullptr;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int pressed_ = -1;
};

class CPostcardsGear : public CExtPropertyPage, public IPostcardsProgress {
 public:
  static constexpr UINT kTemplate = 3253;
  CPostcardsGear();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;

  void ApplySettings(bool photoCountChoice);
  void StoreSettings();
  void UpdateControlStates();
  void OnSizeChanged();
  void UpdatePixelSizes();
  void UpdateSizeFormats();
  void OnUnitsChanged();
  void SelectEnvelopeCategory();
  void InsertPhoto();
  void LoadInitialPhotos();
  void BuildTemplateThumbnails();
  void FillPhotoList();
  void FillEnvelopeCategories();
  void FillEnvelopeList(const std::wstring& folder);
  HIMAGE LoadEnvelopeImage() const;

  // The progress bar of the wizard, for the view.
  bool PageReady() const override { return !constructing_; }
  void SetProgressRange(int lower, int upper, int step) override;
  void StepProgress() override;
  void SetProgressPos(int position) override;

  CPostcardsSheet* sheet = nullptr;
  CPostcardsPreview view;
  std::vector<PostcardTemplate> templates;
  std::vector<std::wstring> photoPaths;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL PreTranslateMessage(MSG* msg) override;

 private:
  void CreateControls();
  void AnchorControls();
  // The controls into the page's variables, and back.
  void ReadControls();
  void ShowVariables();
  void TakeSelectedPlacement();
  void OnTemplateChanged(int item);
  void OnEnvelopeChanged(int item);
  void OnColourPicked(COLORREF colour);
  void OnColourChosen(UINT button);
  void SetViewColour(UINT button, COLORREF colour);
  void Refresh() { view.Refresh(false); }
  CExtColorButton* ColourButton(UINT id);
  const PostcardTemplate* CurrentTemplate() const;

  PostcardSettings vars_;
  int pixelWidth_ = 0, pixelHeight_ = 0, pixelCardRim_ = 0, pixelElementRim_ = 0, pixelInnerRim_ = 0;
  int placementSel_ = 0, orientationSel_ = 0;
  std::wstring envelopeLibrary_;
  std::vector<EnvelopeCategory> categories_;
  std::vector<std::wstring> previews_;
  UINT pickingButton_ = 0;
  bool constructing_ = true;
  bool applying_ = true;
  bool filling_ = false;

  CPostcardsImageListCtrl photoList_;
  CImageListCtrl templateList_, envelopeList_;
  CComboBox categoryCombo_, placementCombo_, orientationCombo_, unitsCombo_, dpiCombo_;
  CExtSpinEdit widthEdit_, heightEdit_, cardRimEdit_, elementRimEdit_, innerRimEdit_, blurEdit_;
  CExtColorButton cardRimColour_, elementRimColour_, backgroundColour_, innerRimColour_;
  CKBitmapButton zoomIn_, zoomOut_, zoomFit_, zoomActual_;
};

class CPostcardsFinish : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3252;
  CPostcardsFinish();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  // Hands the card to the editor under the first photo's name with "_postcard.jpg".
  void OpenInEditor();
  // The save dialog, the format dialog and the file; ends the wizard when saved.
  void Save();

  CPostcardsSheet* sheet = nullptr;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CPostcardsSheet : public CExtWizard {
 public:
  CPostcardsSheet(CWnd* parent, UINT startPage, const wchar_t* key, UINT options, tagKdaContext* context,
                  IKdaFolder* folder, std::vector<std::wstring> files);
  ~CPostcardsSheet() override;
  BOOL OnInitDialog() override;
  void LoadSettings(CString key, BOOL useDefaults, BOOL isLastUsed) override;
  void SaveSettings(CString key, BOOL isLastUsed) override;
  void OnPresetApplied() override;
  // Replaces (and releases) the output image.
  void SetOutputImage(HIMAGE image);
  HIMAGE OutputImage() const { return output_; }
  // Forgets the output image without releasing it (the editor took it).
  void ForgetOutputImage() { output_ = 0; }

  CPostcardsGear gearPage;
  CPostcardsFinish finishPage;
  std::vector<std::wstring> files;
  PostcardSettings record;
  CString registryKey;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HIMAGE output_ = 0;
};

// The proposed names of the card: the first photo's folder and name with "_postcard.jpg" for
// the editor, its name alone with "_postcard" for the save dialog; empty without photos.
std::wstring PostcardEditorName(const std::vector<std::wstring>& files);
std::wstring PostcardSaveName(const std::vector<std::wstring>& files);

// The browser's postcard command: the wizard on the photos, modally.
INT_PTR RunPostcardsWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder,
                           const std::vector<std::wstring>& files);
