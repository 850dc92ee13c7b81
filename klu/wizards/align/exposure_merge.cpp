// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/exposure_merge.h"

#include <algorithm>

#include "kba/kim_fills.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_sharpen.h"
#include "klu/utils/wait_cursor.h"
#include "klu/wizards/align/mask_operations.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"

namespace {

// Averages a set of aligned photos into one picture. CombineExposures fills an ExposureMergeState
// with the first photo as reference and start of the average, passes the remaining photos one
// after another to AddImage, then sharpens and crops if the settings ask for it. AddImage gets
// from DifferenceMask the mask that shields moved areas. While a full-size photo is added,
// workingCopy must hold the same photo's working image, because the mask is made from that.
constexpr double kSoftening = 0.2;
constexpr WORD kResampleMode = 3;

}  // namespace

// 75 x 2.55 is 191.25, rounded to 191, and 255 - 191 gives 64. A higher percentage gives a lower
// cut: 0 gives 255 and 100 gives 0.
int DifferenceCut(int threshold) {
  const float scaled = static_cast<float>(threshold) * 2.55f;
  return 255 - static_cast<int>(scaled < 0 ? scaled - 0.5f : scaled + 0.5f);
}

HIMAGE ExposureMergeState::DifferenceMask(HIMAGE photo) const {
  KimImageRef difference(DifferenceImage(reference, workingCopy ? workingCopy : photo));
  if (!difference) return 0;
  const int w = KIMWidth(difference.Get()), h = KIMHeight(difference.Get());
  KimImageRef blurred(KIMCreateImage(w, h, 24));
  // The blur grows with the picture's width: 4 for 800 pixels, 10 for 2000.
  if (!blurred || !BlurImage(difference.Get(), blurred.Get(), static_cast<float>(w) * 4.0 / 800.0)) return 0;
  ThresholdMask(blurred.Get(), DifferenceCut(settings.removeDifferencesThreshold));
  // The second blur writes back into the difference image, whose content is no longer needed. 800
  // x 600 gives 1400 / 250 = 5.
  if (!BlurImage(blurred.Get(), difference.Get(), (w + h) / 250)) return 0;
  SoftenMask(difference.Get(), kSoftening);
  if (w == width && h == height) return difference.Detach();
  return KIMNewSizeImageEx(difference.Get(), width, height, kResampleMode, nullptr);
}

bool ExposureMergeState::AddImage(HIMAGE photo, int index) {
  KimImageRef mask;
  if (settings.removeDifferences) {
    mask.Reset(DifferenceMask(photo));
    if (!mask) return false;
  }
  // The weights are whole numbers: photo 1 is blended with 127, photo 2 with 85, photo 3 with 63,
  // so that the photos end with about equal shares.
  BlendImagesByMask(accumulator, photo, mask.Get(), 255 / (index + 1), true);
  return true;
}

HIMAGE CombineExposures(const CWizardImageSet& set, const MultiexposureSettings& settings, bool final,
                        CExtWizard* progress) {
  const WaitCursor wait;
  const int n = set.GetCount();
  if (n == 0) return 0;
  if (progress) progress->SetProgressRange(0, n, 1);
  ExposureMergeState state;
  state.settings = settings;
  set.GetWorkingImages(0, nullptr, nullptr, &state.reference);
  if (final) state.accumulator = set.RenderFinalImage(0, false);
  if (state.accumulator) state.accumulator = Fitted24Bits(state.accumulator, KIMWidth(state.accumulator),
                                                    KIMHeight(state.accumulator));
  if (!state.accumulator) state.accumulator = KIMCreateImageFrom(state.reference, 0);
  if (!state.accumulator) return 0;
  state.width = KIMWidth(state.accumulator), state.height = KIMHeight(state.accumulator);
  if (progress) progress->StepProgress();
  for (int i = 1; i < n; ++i) {
    const HIMAGE work = set.GetWorkImage(i);
    if (!final) {
      // In the preview a photo of another size is passed over; there is no resizing as in the
      // final run.
      if (KIMWidth(work) == state.width && KIMHeight(work) == state.height) state.AddImage(work, i);
    } else if (KimImageRef photo(set.RenderFinalImage(i, false)); photo) {
      state.workingCopy = work;
      const KimImageRef sized(Fitted24Bits(photo.Detach(), state.width, state.height));
      if (sized) state.AddImage(sized.Get(), i);
      state.workingCopy = 0;
    }
    if (progress) progress->StepProgress();
  }
  if (settings.sharpen) {
    const double strength = std::max(state.width, state.height) * static_cast<double>(settings.sharpenValue) / 4000 / 50;
    KimAIPSharpen(state.accumulator, strength, 1, 0, nullptr, nullptr);
  }
  if (settings.autoCrop) {
    RECT rect;
    set.GetCropRect(&rect, state.accumulator);
    if (HIMAGE cropped = CropToArea(state.accumulator, rect)) {
      KIMDeleteImage(state.accumulator);
      state.accumulator = cropped;
    }
  }
  if (progress) progress->SetProgressPos(0);
  const HIMAGE result = state.accumulator;
  // The destructor deletes the accumulator, so it is cleared before the result passes to the
  // caller.
  state.accumulator = 0;
  return result;
}
