// SPDX-License-Identifier: GPL-3.0-or-later
// The holder of the alignment routines of the multi-image wizards: it knows the image set and
// the wizard sheet whose progress bar the passes drive. As a window it only paints.
#pragma once

#include "klu/wizards/align/image_preview_control.h"
#include "klu/wizards/align/wizard_image_set.h"

class CExtWizard;

class CAlignPreviewControl : public CImagePreviewControlBase {
 public:
  CWizardImageSet* m_pImageSet = nullptr;
  CExtWizard* m_pWizard = nullptr;

  // Aligns every photo to the reference (with probe, only the first three, stopping at the first
  // that needs moving), storing aligned images, pairs, transforms and failed flags; with reuse a
  // photo that has an aligned image only narrows the crop by its stored transform. Probe: 1 when
  // a photo needs alignment, else 0 (the crop stored). Otherwise the crop is stored, the
  // alignment counts as computed and the answer is 1 when any photo succeeded.
  int AutoAlignAll(bool probe, bool showProgress, bool reuse);
  // The set's crop from the stored transforms.
  void UpdateCommonCrop();
  // The refined pairs of one photo (small pixels, at most 100) without changing anything else
  // of it but its failed flag; 0 when none were found.
  int FindPairsForImage(int index, float (*reference)[2], float (*current)[2]);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void SetProgressRange(int count);
  void StepProgress();
  void ResetProgress();
  bool progress_ = false;
};
