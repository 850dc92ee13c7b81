// SPDX-License-Identifier: GPL-3.0-or-later
// The passes of the alignment over the image set.
#include <cstring>

#include "klu/utils/wait_cursor.h"
#include "klu/wizards/align/align_context.h"
#include "klu/wizards/align/align_preview_control.h"
#include "klu/wizards/align/alignment_geometry.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"

namespace {

// Aligns the photos of the set to photo 0 through a short-lived AlignContext and writes images,
// pairs, transforms and failure flags back to the set. The context also carries the running crop,
// which shrinks photo by photo and is stored at the end of a finished pass. A quick probe can come
// first, and a full pass with reuse then builds on its results.
constexpr int kProbeCount = 3;

// The running crop narrowed by the stored transform of a photo over the reference's medium frame.
void NarrowByStoredTransform(AlignContext* context, const CWizardImageSet& set, int index, int W, int H) {
  double sx = 0, sy = 0, theta = 0;
  set.GetTransform(index, &sx, &sy, &theta);
  // The narrowed frame itself is not needed here; the call is made for its effect on the context's
  // crop.
  RECT frame;
  context->IntersectTransformedFrame(W, H, sx, sy, theta, &frame, true);
}

}  // namespace

LRESULT CAlignPreviewControl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Messages other than painting bypass the preview base and go straight to CWnd.
  if (msg == WM_PAINT || msg == WM_PRINTCLIENT || msg == WM_ERASEBKGND) return CImagePreviewControlBase::WindowProc(msg, wParam, lParam);
  return CWnd::WindowProc(msg, wParam, lParam);
}

void CAlignPreviewControl::SetProgressRange(int count) {
  if (progress_ && m_pWizard) m_pWizard->SetProgressRange(0, count, 1);
}

void CAlignPreviewControl::StepProgress() {
  if (progress_ && m_pWizard) m_pWizard->StepProgress();
}

void CAlignPreviewControl::ResetProgress() {
  if (progress_ && m_pWizard) m_pWizard->SetProgressPos(0);
}

int CAlignPreviewControl::AutoAlignAll(bool probe, bool showProgress, bool reuse) {
  const WaitCursor wait;
  CWizardImageSet& set = *m_pImageSet;
  const int n = set.GetCount();
  // With 8 photos a probe covers indexes 0 to 2, which means two photos compared with the
  // reference.
  const int processed = probe && n > kProbeCount ? kProbeCount : n;
  progress_ = showProgress;
  SetProgressRange(processed);
  // Counts the reference, which the loop skips, so the steps add up to the range.
  StepProgress();
  AlignContext context;
  context.SetReference(set, 0);
  context.ResetCrop();
  const int W = KIMWidth(context.referenceMedium), H = KIMHeight(context.referenceMedium);
  int successes = 0;
  bool needsAlignment = false;
  for (int i = 1; i < processed && !needsAlignment; ++i) {
    // Failed photos have no aligned image and are therefore tried again.
    if (reuse && set.GetAlignedImage(i)) {
      NarrowByStoredTransform(&context, set, i, W, H);
      ++successes;
    } else {
      context.SetCurrent(set, i);
      const HIMAGE aligned = AutoAlignImage(&context);
      // A failure stores 0, so no earlier image outlives it.
      set.SetAlignedImage(i, aligned, true);
      set.SetFailed(i, aligned == 0);
      if (aligned) {
        set.SetPairs(i, context.referencePoints, context.currentPoints, context.pointCount);
        set.SetTransform(i, context.sx, context.sy, context.theta);
        ++successes;
        needsAlignment = probe && !IsEmptyTransform(context.sx, context.sy, context.theta);
      }
    }
    StepProgress();
  }
  context.Detach();
  ResetProgress();
  // Leaves before the crop is stored, because it covers only the photos seen so far.
  if (needsAlignment) return 1;
  set.SetCropRect(context.crop);
  if (probe) return 0;
  // Set even when every photo failed, which keeps the page from repeating the pass.
  set.alignmentComputed = true;
  return successes > 0 ? 1 : 0;
}

// Works from stored transforms without any matching, so it also takes in photos aligned by hand
// since the last pass.
void CAlignPreviewControl::UpdateCommonCrop() {
  CWizardImageSet& set = *m_pImageSet;
  AlignContext context;
  context.SetReference(set, 0);
  context.ResetCrop();
  for (int i = 1; i < set.GetCount(); ++i) {
    HIMAGE medium = 0;
    set.GetWorkingImages(i, nullptr, &medium, nullptr);
    NarrowByStoredTransform(&context, set, i, KIMWidth(medium), KIMHeight(medium));
  }
  context.Detach();
  set.SetCropRect(context.crop);
}

int CAlignPreviewControl::FindPairsForImage(int index, float (*reference)[2], float (*current)[2]) {
  CWizardImageSet& set = *m_pImageSet;
  AlignContext context;
  context.SetReference(set, 0);
  context.SetCurrent(set, index);
  context.ResetCrop();
  const HIMAGE aligned = AutoAlignImage(&context);
  context.Detach();
  set.SetFailed(index, aligned == 0);
  if (!aligned) return 0;
  // The image merely shows that alignment worked; the caller wants the pairs.
  KIMDeleteImage(aligned);
  // Both targets need room for all pairs found: 12 pairs copy 96 bytes into each.
  std::memcpy(reference, context.referencePoints, sizeof(float) * 2 * context.pointCount);
  std::memcpy(current, context.currentPoints, sizeof(float) * 2 * context.pointCount);
  return context.pointCount;
}
