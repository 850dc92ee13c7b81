// SPDX-License-Identifier: GPL-3.0-or-later
// The remove-movement wizard of the photo browser: the user picks several shots of one scene,
// the points page aligns them to the first, the create-image page shows the picture without
// what moved (or with every moving object once per shot), where rectangles dragged by hand take
// their content from a shot the user picks, and the finish page saves the result or opens it in
// the editor.
#pragma once

#include <vector>

#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/wizards/align/multiexposure_denoise_wizard.h"
#include "klu/wizards/align/remove_movement.h"
#include "klu/wizards/anaglyph/tool_buttons.h"
#include "platform/ui/afx/afxdlg.h"

// The preview of the create-image page. In automatic mode the left button pans; in manual mode
// a rectangle dragged over the picture asks which shot it comes from and is pasted from there.
class CRemoveMovementControl : public CImagePreviewControlBase {
 public:
  // The preview pass, its composite shown (the set keeps it); then fitted again or repainted.
  void Recompute();
  // The final pass at full size; false when a shot did not load (the preview result stays).
  bool ComputeFinal();
  // A line of text instead of the picture, painted at once.
  void ShowLine(UINT textId);
  void ShowPicture();
  // The shot for the rectangle (inclusive working-image pixels) asked in the dialog and pasted.
  void ChooseRegionSource(const RECT& rect);

  CWizardImageSet* m_pImageSet = nullptr;
  CExtWizard* m_pWizard = nullptr;
  RemoveMovementOptions m_options;
  bool m_manual = false;
  std::vector<ManualRegion> m_regions;
  // The working images the kept maps were made from; the points page may change them.
  uint64_t m_mapsFingerprint = 0;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void DrawBand() const;
  void EndBand();

  POINT m_start{}, m_end{};
  bool m_dragging = false, m_panning = false;
};

// The list of every shot's crop around a rectangle, the outside painted white, from which the
// user picks the shot the rectangle is taken from.
class CManualRemoveDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 3286, kListId = 3287;

  CManualRemoveDlg(CWnd* parent, const CWizardImageSet* set, const RECT& rect);
  BOOL OnInitDialog() override;
  void OnOK() override;

  int m_chosen = -1;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void FillImageList();

  CExtListCtrl m_list;
  const CWizardImageSet* m_pImageSet;
  RECT m_rect;
  int m_itemSize = 0;
};

// The window of shot 0's working size (width or height) that the dialog crops on one axis: the
// rectangle's span when it is at least `side` long, else `side` long and centred on it inside
// the image, or the whole from `low` on when the image is no longer. Answers the first and last
// index, inclusive.
std::pair<int, int> ManualCropSpan(int low, int high, int size, int side);

class CRemoveMovementCreateImage : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3283;
  static constexpr UINT kEveryObjectId = 22070, kFitId = 22071, kPreviewId = 22072, kActualId = 22073;
  static constexpr UINT kZoomInId = 22076, kZoomOutId = 22077, kAutomaticId = 22078, kManualId = 22079;
  static constexpr UINT kFeatherSliderId = 22068;

  CRemoveMovementCreateImage();
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;

  CWizardImageSet* m_pImageSet = nullptr;
  CExtWizard* m_pSheet = nullptr;
  CString m_registryKey;
  CRemoveMovementControl m_preview;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void ReadControls();
  void SetMode(bool manual);

  CExtSliderCtrl m_featherSlider;
  CKBitmapButton m_tools[6];
  RemoveMovementOptions m_options;
  bool m_showing = false;
};

class CRemoveMovementFinish : public CMultiexposureDenoiseFinish {
 public:
  static constexpr UINT kTemplate = 3284, kEditorId = 22078, kSaveId = 22079;
  CRemoveMovementFinish();
};

constexpr int kRemoveMovementCommand = 10062;

class CRemoveMovementSheet
    : public CCombiningSheet<CRemoveMovementCreateImage, CRemoveMovementFinish, kRemoveMovementCommand> {
 public:
  using CCombiningSheet::CCombiningSheet;
};

INT_PTR RunRemoveMovementWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context,
                                IKdaFolder* folder);
