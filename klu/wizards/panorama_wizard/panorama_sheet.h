// SPDX-License-Identifier: GPL-3.0-or-later
// The panorama wizard: choose the photos of a folder, arrange them, merge them, check and mend
// their overlaps and the horizon, crop and size the result, then save it or open it in the
// editor. The project and the views live in the sheet; each page shows one view and works on
// the project.
#pragma once

#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "klu/wizards/image_selection/image_select_page.h"
#include "klu/wizards/panorama/panorama_data.h"
#include "klu/wizards/panorama_wizard/arrange_view.h"
#include "klu/wizards/panorama_wizard/crop_factor_dialog.h"
#include "klu/wizards/panorama_wizard/crop_view.h"
#include "klu/wizards/panorama_wizard/info_box.h"
#include "klu/wizards/panorama_wizard/merge_options_dialog.h"
#include "klu/wizards/panorama_wizard/overlaps_view.h"
#include "klu/wizards/panorama_wizard/panorama_finish.h"
#include "klu/wizards/panorama_wizard/stitch_view.h"
#include "platform/ui/afx/afxcombo.h"

class CPanoramaSheet;

class CPanoramaImageSelect : public CExtImageSelectPage {
 public:
  CPanoramaImageSelect();
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  CPanoramaSheet* sheet = nullptr;
  CDlgInfoBox infoBox;

 private:
  // Brings the project's list in line with the ticked rows; true when it changed.
  bool TakeCheckedPaths(int checked);
  // Loads every photo under the info box; false when the user stopped at a question.
  bool LoadPhotos();
};

// A page showing one of the sheet's views, with the four zoom buttons.
class CPanoramaViewPage : public CExtPropertyPage {
 public:
  CPanoramaViewPage(UINT templateId, const UINT (&zoomIds)[4]);
  CPanoramaSheet* sheet = nullptr;
  CPanoramaData* project = nullptr;
  CPanoramaDlgObject* view = nullptr;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The view over the placeholder, anchored on all sides; the other ids keep to the bottom left.
  void CreateView(UINT placeholder, const UINT* bottomLeftIds, int count);

 private:
  UINT zoom[4];
};

class CPanoramaArrange : public CPanoramaViewPage {
 public:
  CPanoramaArrange();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  CArrange* arrange = nullptr;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateLayoutChecks();
};

class CPanoramaMerge : public CPanoramaViewPage {
 public:
  CPanoramaMerge();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  // The merge button: stitches with the focal length in the combo ("Auto" searches it).
  void Merge();
  // The crop-factor button: the camera's crop factor chosen, the focal length shown from it.
  void ChooseCropFactor();
  // The options button: the matching settings edited in the merge-options dialog.
  void ChooseOptions();
  CPanorama* stitcher = nullptr;
  int overlapPercent = 50;
  CComboBox focalCombo;

 protected:
  // The number in the focal-length box; 0 for "Auto" or a text without one.
  int FocalFromCombo() const;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CPanoramaOverlaps : public CPanoramaViewPage {
 public:
  CPanoramaOverlaps();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  COverlaps* overlaps = nullptr;
  int showOverlaps = 1;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CPanoramaCrop : public CPanoramaViewPage {
 public:
  CPanoramaCrop();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  BOOL OnKillActive() override;
  LRESULT OnWizardNext() override;
  // The output size for the chosen percent and crop, shown as "(w × h)".
  void UpdateSizeLabel();
  CCrop* crop = nullptr;
  CPanorama* stitcher = nullptr;
  int cropOn = 1;
  CComboBox sizeCombo, depthCombo;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  int Percent() const;
  const RECT* CropRect(RECT* storage) const;
};

class CPanoramaSheet : public CExtWizard {
 public:
  CPanoramaSheet(CWnd* parent, UINT startPage, const wchar_t* key, UINT options, tagKdaContext* context,
                 IKdaFolder* folder);
  ~CPanoramaSheet() override;
  BOOL OnInitDialog() override;

  CPanoramaImageSelect imagePage;
  CPanoramaArrange arrangePage;
  CPanoramaMerge mergePage;
  CPanoramaOverlaps overlapsPage;
  CPanoramaCrop cropPage;
  CPanoramaFinish finishPage;
  CPanoramaData project;
  CArrange arrangeView;
  CPanorama stitcher;
  COverlaps overlapsView;
  CCrop cropView;
  CString registryKey;
};

// The browser's panorama command: the wizard on the browser's folder and context, modally.
INT_PTR RunPanoramaWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder);
