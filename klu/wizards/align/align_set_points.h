// SPDX-License-Identifier: GPL-3.0-or-later
// The alignment wizards' points page: on entering it decides whether the photos need aligning,
// aligns the set when they do and shows the result (the reference as a thumbnail, the other
// photos in a list, a large preview of the selected one as the reference, the aligned photo or
// both blended). A photo can be aligned by hand from point pairs placed in two editors side by
// side, each new point's partner found by matching. Two check boxes decide whether the photos
// are aligned at all and whether the result is cropped to the area they all cover.
#pragma once

#include "klu/wizards/align/align_context.h"
#include "klu/wizards/align/align_preview_control.h"
#include "klu/wizards/align/image_preview_control.h"
#include "klu/wizards/align/simple_image_preview.h"
#include "klu/wizards/align/wizard_image_set.h"
#include "klu/wizards/anaglyph/set_points.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"

// The two point editors, reference left and selected photo right, and the partner search.
class CAlignSetPointsControl : public CSetPoints {
 public:
  // The point just added at (x, y) in the editor that now holds more points gets its partner in
  // the other one, found around the position the pairs so far predict; both select it.
  void AddPartner(int x, int y, AlignContext* context);
};

class CAlignSetPoints : public CExtPropertyPage {
 public:
  static constexpr UINT kTemplate = 3013;
  static constexpr UINT kAutoAlignId = 20096, kCropId = 20100, kManualId = 20103, kListId = 20107;
  static constexpr UINT kApplyId = 20113, kCancelManualId = 20112, kFindPointsId = 20099;
  static constexpr UINT kDeletePointId = 20102, kDeleteAllId = 20101;
  static constexpr UINT kZoomInId = 20120, kZoomOutId = 20121, kFitId = 20104, kActualSizeId = 20109;
  static constexpr UINT kViewReferenceId = 20117, kViewAlignedId = 20119, kViewOverlayId = 20116;
  static constexpr UINT kViewEditorsId = 20118;

  CAlignSetPoints();
  ~CAlignSetPoints() override;
  BOOL OnInitDialog() override;
  BOOL OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // Shows the current photo in the view mode.
  void ShowCurrent();
  // Computes the manual alignment from the editors' pairs into the cache, or reuses the cache
  // when the pairs are unchanged; false with fewer than two pairs.
  bool ComputeManualAlignment();
  void SetCurrentPhoto(int index);
  void ClickedAutoAlign();

  CWizardImageSet* m_pImageSet = nullptr;
  CExtWizard* m_pSheet = nullptr;
  int m_nHelpCommand = 10060;
  CAlignSetPointsControl m_points;
  CImagePreviewControlBase m_preview;
  CAlignPreviewControl m_align;
  CSimpleImagePreviewControl m_reference;
  int m_current = 1, m_viewMode = 2, m_manual = 0;
  int m_autoAlign = 0, m_crop = 0;

  // The manual cache: owned by the page until it is applied.
  HIMAGE m_cacheImage = 0;
  float m_cacheReference[kMaxImagePairs][2] = {}, m_cacheCurrent[kMaxImagePairs][2] = {};
  int m_cacheCount = 0;
  double m_cacheSx = 0, m_cacheSy = 0, m_cacheTheta = 0;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void UpdateControls();
  void ReadChecks();
  void FillList();
  void SetButtons();
  void DropCache();
  void ShowMessage(UINT body, UINT title);
  void ApplyManual();
  void FindPoints();
  void EndManual();
  HIMAGE ChosenImage() const;
  void Zoom(UINT command);
};
