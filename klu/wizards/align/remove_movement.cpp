// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/remove_movement.h"

#include <algorithm>
#include <cstring>

#include "kba/kim_fills.h"
#include "kba/kim_image_ref.h"
#include "klu/utils/wait_cursor.h"
#include "klu/wizards/align/mask_operations.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"

namespace {

// Both cuts apply to summed channel differences capped at 255. A pixel whose mask value equals the
// cut already turns white.
constexpr int kBetterCut = 50, kMovingCut = 30;
constexpr double kSoftening = 0.2;
constexpr WORD kResampleMode = 3;
// The float 1.1 widened to double, about 1.1000000238, which is slightly more than the double 1.1.
const double kMovingBlur = static_cast<double>(1.1f);

bool SameSize(HIMAGE a, HIMAGE b) { return KIMWidth(a) == KIMWidth(b) && KIMHeight(a) == KIMHeight(b); }

BYTE* StoredRow(HIMAGE image, int row) { return KIMGetBits(image) + static_cast<size_t>(row) * KIMGetScanBytes(image); }

// The mask replaced by its blur of the radius; false when the blur cannot be made.
bool BlurInPlace(KimImageRef* mask, double radius) {
  // The blur writes into a second image, which replaces the mask only on success; after a failure
  // the mask is still the unblurred one.
  KimImageRef blurred(KIMCreateImage(KIMWidth(mask->Get()), KIMHeight(mask->Get()), 24));
  if (!blurred || !BlurImage(mask->Get(), blurred.Get(), radius)) return false;
  mask->Reset(blurred.Detach());
  return true;
}

// The mask brought to the size of the image it is to blend.
bool ScaleTo(KimImageRef* mask, HIMAGE image) {
  if (SameSize(mask->Get(), image)) return true;
  // The resize reads the old mask before Reset replaces it. On failure the mask is left empty, so
  // callers must give up on false.
  mask->Reset(KIMNewSizeImageEx(mask->Get(), KIMWidth(image), KIMHeight(image), kResampleMode, nullptr));
  return static_cast<bool>(*mask);
}

// A black mask of the size with the rectangle (inclusive, rows from the top) white, cut to the mask.
HIMAGE RectangleMask(const ManualRegion& region, int width, int height) {
  const HIMAGE mask = KIMCreateImage(width, height, 24);
  if (!mask) return 0;
  // The right and bottom edges belong to the rectangle, hence the minus one: at width 100, columns
  // -5 to 120 become 0 to 99. A rectangle wholly outside ends up with left above right or top
  // above bottom, and the mask stays black.
  const int left = std::max(0, region.left), right = std::min(width - 1, region.right);
  const int top = std::max(0, region.top), bottom = std::min(height - 1, region.bottom);
  // Region rows count from the top while the image stores its bottom row first, so at height 100
  // row 0 is stored row 99. The test on left and right keeps the fill from getting a reversed
  // range.
  for (int y = top; y <= bottom && left <= right; ++y)
    std::fill(StoredRow(mask, height - 1 - y) + 3 * left, StoredRow(mask, height - 1 - y) + 3 * (right + 1), 255);
  return mask;
}

// The region pasted from the source into the destination (both of one size) through its
// rectangle drawn at the mask size.
bool PasteRegionInto(HIMAGE destination, HIMAGE source, const ManualRegion& region, int maskWidth, int maskHeight) {
  // The feather is applied at the mask size and scaled along with it, so the soft edge keeps its
  // proportion to the picture in the preview and at full size. Every step that can fail comes
  // before the blend, so a false return leaves the destination untouched.
  KimImageRef mask(RectangleMask(region, maskWidth, maskHeight));
  if (!mask || (region.feather > 0 && !BlurInPlace(&mask, FeatherRadius(region.feather))) ||
      !ScaleTo(&mask, destination)) {
    return false;
  }
  BlendImagesByMask(destination, source, mask.Get(), 255, false);
  return true;
}

// Where a pass takes its pictures from: the working images, or the photos loaded at full size
// (each of the output's size) and owned by the caller.
struct ShotSource {
  const CWizardImageSet& set;
  bool final;
  HIMAGE Working(int index) const { return set.GetWorkImage(index); }
  // The working image (borrowed, the holder left empty) or the loaded photo (held); 0 when the
  // photo does not load.
  HIMAGE Picture(int index, HIMAGE output, KimImageRef* holder) const {
    if (!final) return Working(index);
    const HIMAGE photo = set.RenderFinalImage(index, true);
    if (!photo) return 0;
    // The first photo is loaded while there is still no output, so it keeps its own size and sets
    // the output's; later photos are resized to match. The holder owns the photo, so the returned
    // handle is valid only as long as the holder keeps it.
    holder->Reset(output ? Fitted24Bits(photo, KIMWidth(output), KIMHeight(output))
                         : Fitted24Bits(photo, KIMWidth(photo), KIMHeight(photo)));
    return holder->Get();
  }
};

class Progress {
 public:
  // The wizard may be null, in which case every call does nothing and callers need no test of
  // their own.
  explicit Progress(CExtWizard* wizard) : wizard_(wizard) {}
  void Start(int range) const {
    if (wizard_) wizard_->SetProgressRange(0, range, 1);
  }
  void Step() const {
    if (wizard_) wizard_->StepProgress();
  }
  void Reset() const {
    if (wizard_) wizard_->SetProgressPos(0);
  }

 private:
  CExtWizard* wizard_;
};

// Steps 1 and 2 of a pass: every shot's map made where missing and the better pixels merged.
bool MergeShots(CWizardImageSet* set, const ShotSource& shots, RemoveMovementPass* pass, const Progress& progress) {
  const HIMAGE reference = shots.Working(0);
  for (int i = 0; i < set->GetCount(); ++i) {
    // The set keeps the maps between passes and only missing ones are computed. A change of the
    // working images therefore has to clear them first, as ComputeRemoveMovement does when given a
    // fingerprint.
    if (!set->GetExtraImage(i)) set->SetExtraImage(i, MeanDifferenceMap(*set, i), true);
    const HIMAGE map = set->GetExtraImage(i);
    if (!map) return false;
    // A shot of another size than the first is left out of the merge, but it still counts as a
    // step so that the bar matches the number of shots.
    if (SameSize(shots.Working(i), reference)) {
      KimImageRef holder;
      const HIMAGE picture = shots.Picture(i, pass->output, &holder);
      if (!picture) return false;
      if (i == 0) {
        // A loaded photo is owned by the holder and becomes the output without a copy. A working
        // image belongs to the set, so it must be copied before anything is blended into it. The
        // first map is copied too, because merging overwrites best.
        pass->output = holder ? holder.Detach() : KIMCreateImageFrom(picture, 0);
        pass->best = KIMCreateImageFrom(map, 0);
        if (!pass->output || !pass->best) return false;
      } else if (!pass->MergeBetterPixels(picture, map)) {
        return false;
      }
    }
    progress.Step();
  }
  KIMDeleteImage(pass->best);
  // Cleared so that the destructor does not delete the same image again.
  pass->best = 0;
  return true;
}

bool PasteEveryMovingObject(const CWizardImageSet& set, const ShotSource& shots, RemoveMovementPass* pass,
                            const Progress& progress) {
  const HIMAGE reference = shots.Working(0);
  // Taken once, before any pasting, so that each shot is compared with the merged picture and not
  // with objects pasted from earlier shots. It has the working size because the comparison uses
  // the working images even in the final pass.
  const KimImageRef snapshot(SameSize(pass->output, reference)
                                 ? KIMCreateImageFrom(pass->output, 0)
                                 : KIMNewSizeImageEx(pass->output, KIMWidth(reference), KIMHeight(reference),
                                                     kResampleMode, nullptr));
  if (!snapshot) return false;
  for (int i = 0; i < set.GetCount(); ++i) {
    if (SameSize(shots.Working(i), reference)) {
      // Scoped to one turn of the loop, so a full-size photo is released before the next one is
      // loaded.
      KimImageRef holder;
      const HIMAGE picture = shots.Picture(i, pass->output, &holder);
      if (!picture || !pass->PasteMovingParts(snapshot.Get(), shots.Working(i), picture)) return false;
    }
    progress.Step();
  }
  return true;
}

}  // namespace

// Feather 1 has a value of its own just above 1; from 2 on each step adds 0.2, so 2 gives about
// 1.2 and 6 gives 2.
double FeatherRadius(int feather) {
  if (feather <= 0) return 0;
  if (feather == 1) return 1.001;
  return static_cast<double>(static_cast<float>(feather - 1) * 0.2f + 1.0f);
}

// Blends the differences between one shot and the others of its size into one map, where low
// values mean that the shot agrees with the rest. The result is 0 when an image cannot be made or
// no other shot has this size; otherwise the caller owns it.
HIMAGE MeanDifferenceMap(const CWizardImageSet& set, int index) {
  const HIMAGE shot = set.GetWorkImage(index);
  KimImageRef mean;
  for (int j = 0; j < set.GetCount(); ++j) {
    if (j == index || !SameSize(set.GetWorkImage(j), shot)) continue;
    KimImageRef difference(DifferenceImage(shot, set.GetWorkImage(j)));
    if (!difference) return 0;
    if (!mean) {
      mean.Reset(difference.Detach());
    } else {
      // The share of a further difference shrinks with its position: j = 2 goes in with 85 of 255,
      // j = 3 with 63.
      BlendImagesByMask(mean.Get(), difference.Get(), 0, 255 / (j + 1), false);
    }
  }
  return mean.Detach();
}

RemoveMovementPass::~RemoveMovementPass() {
  KIMDeleteImage(output);
  KIMDeleteImage(best);
}

bool RemoveMovementPass::MergeBetterPixels(HIMAGE image, HIMAGE map) {
  if (!SameSize(map, best)) return false;
  KimImageRef mask(KIMCreateImage(KIMWidth(map), KIMHeight(map), 24));
  if (!mask) return false;
  for (int y = 0; y < KIMHeight(map); ++y) {
    const BYTE* d = StoredRow(map, y);
    BYTE* b = StoredRow(best, y);
    BYTE* m = StoredRow(mask.Get(), y);
    for (int x = 0; x < KIMWidth(map); ++x, d += 3, b += 3, m += 3) {
      // On a tie the earlier shot's pixel stays.
      if (d[0] >= b[0]) continue;
      // The mask has to take the old best value before the next line lowers it. The cut below then
      // works on that old value: 80 beaten by 20 is replaced, while 40 beaten by 10 stays in the
      // output although best drops to 10.
      std::copy(b, b + 3, m);
      std::copy(d, d + 3, b);
    }
  }
  ThresholdMask(mask.Get(), kBetterCut);
  if (feather > 0 && !BlurInPlace(&mask, FeatherRadius(feather))) return false;
  // Acts on the grey edge that the feather blur left and pushes it towards white, for example 127
  // to 247; pure black and white do not change.
  SoftenMask(mask.Get(), kSoftening);
  if (!ScaleTo(&mask, image)) return false;
  BlendImagesByMask(output, image, mask.Get(), 255, false);
  return true;
}

bool RemoveMovementPass::PasteMovingParts(HIMAGE snapshot, HIMAGE working, HIMAGE image) {
  KimImageRef mask(DifferenceImage(snapshot, working));
  // Blurring before the cut spreads out lone differing pixels, so that isolated noise tends to
  // fall below it. The second blur, after the cut, softens the edge of what is pasted.
  if (!mask || !BlurInPlace(&mask, kMovingBlur)) return false;
  ThresholdMask(mask.Get(), kMovingCut);
  SoftenMask(mask.Get(), kSoftening);
  if (!BlurInPlace(&mask, kMovingBlur) || !ScaleTo(&mask, image)) return false;
  BlendImagesByMask(output, image, mask.Get(), 255, false);
  return true;
}

bool RemoveMovementPass::PasteRegion(const ManualRegion& region, HIMAGE source, int maskWidth, int maskHeight) {
  return PasteRegionInto(output, source, region, maskWidth, maskHeight);
}

uint64_t WorkingImagesFingerprint(const CWizardImageSet& set) {
  constexpr uint64_t kPrime = 1099511628211ull;
  uint64_t hash = 14695981039346656037ull;
  // Each value is mixed in by xor and then multiplication, so the order of the values matters as
  // well as the values themselves.
  const auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * kPrime; };
  for (int i = 0; i < set.GetCount(); ++i) {
    const HIMAGE work = set.GetWorkImage(i);
    // The size goes in first, so equal bytes in another shape give another hash. The height passes
    // through uint32_t to keep a sign from spreading into the width's half.
    mix(static_cast<uint64_t>(KIMWidth(work)) << 32 | static_cast<uint32_t>(KIMHeight(work)));
    const BYTE* bits = KIMGetBits(work);
    const size_t size = bits ? KIMSizeImage(work) : 0;
    size_t at = 0;
    // Whole 8-byte words first, then the remaining bytes singly: 20 bytes give two words and four
    // bytes. The memcpy makes the read independent of alignment.
    for (uint64_t word = 0; at + sizeof(word) <= size; at += sizeof(word)) {
      std::memcpy(&word, bits + at, sizeof(word));
      mix(word);
    }
    for (; at < size; ++at) mix(bits[at]);
  }
  return hash;
}

bool ComputeRemoveMovement(CWizardImageSet* set, const RemoveMovementOptions& options,
                           const std::vector<ManualRegion>& regions, bool final, CExtWizard* progress,
                           uint64_t* mapsFingerprint) {
  const WaitCursor wait;
  const int n = set->GetCount();
  if (n == 0) return false;
  // The caller keeps the fingerprint between calls. When the working images have changed, all maps
  // are dropped here, before MergeShots would reuse them. With a null pointer the existing maps
  // are taken as they are.
  if (mapsFingerprint) {
    const uint64_t now = WorkingImagesFingerprint(*set);
    if (now != *mapsFingerprint) {
      for (int i = 0; i < n; ++i) set->SetExtraImage(i, 0, true);
      *mapsFingerprint = now;
    }
  }
  const Progress bar(progress);
  const int shotSteps = options.showEveryObject ? 2 * n : n;
  // A final pass over 3 shots with every object shown and 2 regions has a range of 2 + 6 = 8.
  bar.Start(final ? static_cast<int>(regions.size()) + shotSteps : shotSteps);
  const ShotSource shots{*set, final};
  RemoveMovementPass pass;
  pass.feather = options.feather;
  if (!MergeShots(set, shots, &pass, bar)) return false;
  if (options.showEveryObject && !PasteEveryMovingObject(*set, shots, &pass, bar)) return false;
  for (const ManualRegion& region : regions) {
    // A region is skipped, without failing the pass, when its shot no longer exists or differs in
    // size from the first.
    if (region.shot < 0 || region.shot >= n || !SameSize(shots.Working(region.shot), shots.Working(0))) continue;
    KimImageRef holder;
    const HIMAGE source = shots.Picture(region.shot, pass.output, &holder);
    const HIMAGE working = shots.Working(region.shot);
    // The region's coordinates refer to the working image, so the mask is drawn at that size and
    // scaled up for a full-size output. Regions are pasted in list order, a later one covering an
    // earlier one where they overlap.
    if (!source || !pass.PasteRegion(region, source, KIMWidth(working), KIMHeight(working))) return false;
    bar.Step();
  }
  // The set receives the result only after every step has succeeded; an earlier return leaves its
  // previous result in place and the pass deletes the unfinished output. Clearing the field hands
  // the image over, so the destructor does not delete it.
  set->SetResultImage(pass.output);
  pass.output = 0;
  bar.Reset();
  return true;
}

// Pastes one region straight into the present result without a new pass. The source is the working
// image, so the result must have that same size; otherwise the call returns false and changes
// nothing.
bool PasteRegionIntoResult(CWizardImageSet* set, const ManualRegion& region) {
  const HIMAGE result = set->GetResultImage();
  if (!result || region.shot < 0 || region.shot >= set->GetCount()) return false;
  const HIMAGE source = set->GetWorkImage(region.shot);
  if (!SameSize(source, result)) return false;
  return PasteRegionInto(result, source, region, KIMWidth(result), KIMHeight(result));
}
