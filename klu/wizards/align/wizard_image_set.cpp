// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/wizard_image_set.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "kba/image_crop.h"
#include "kba/image_rotation.h"
#include "kba/kim_codecs.h"
#include "kba/kim_depth.h"
#include "kba/kim_fills.h"
#include "kba/kim_loading.h"
#include "klu/wizards/align/alignment_geometry.h"

namespace {

// Transforms are stored in degrees, while the rotation takes radians.
constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr WORD kResampleMode = 3;

// The picture at the size, or a copy of it when the size is its own.
HIMAGE Resized(HIMAGE image, int width, int height) {
  // The equal size still yields a new image, so the caller owns the result in both cases and can
  // delete it without touching the source.
  if (width == KIMWidth(image) && height == KIMHeight(image)) return KIMCreateImageFrom(image, 0);
  return KIMNewSizeImageEx(image, width, height, kResampleMode, nullptr);
}

// Clearing the handle along with the image keeps a later Forget or Clear from deleting the same
// image twice.
void Forget(HIMAGE* image) {
  KIMDeleteImage(*image);
  *image = 0;
}

// The cast cuts towards zero, so the half is added with the sign of the value: 951.93 gives 952,
// and -2.5 gives -3.
int HalfAwayFromZero(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// The crop of the picture to the area, the picture deleted; 0 when the crop fails.
HIMAGE CroppedReplacing(HIMAGE image, const RECT& rect) {
  // The source is deleted whether or not the crop succeeds, so the caller must overwrite its
  // handle with the answer.
  HIMAGE cropped = CropToArea(image, rect);
  KIMDeleteImage(image);
  return cropped;
}

}  // namespace

HIMAGE CropToArea(HIMAGE image, const RECT& area) {
  // The crop routine counts the last column and row in. An area {10, 0, 400, 300} becomes {10, 0,
  // 399, 299}, which is 390 by 300 pixels.
  const RECT inclusive{area.left, area.top, area.right - 1, area.bottom - 1};
  return KIMCropImageEx(image, &inclusive, 0);
}

// The caller has to compare the answer with its argument to know whether there is a second image
// to delete.
HIMAGE At24Bits(HIMAGE image) {
  const int depth = KIMbpp(image);
  if (depth == 24) return image;
  if (depth < 24) return KIMColorConvert(image, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr);
  // Deeper pictures are converted into an image made beforehand, which must be deleted again when
  // the conversion fails.
  HIMAGE converted = KIMCreateImage(KIMWidth(image), KIMHeight(image), 24);
  if (converted && !KimConvertColors(image, converted, 0, 24, 0, nullptr, nullptr, 0)) {
    KIMDeleteImage(converted);
    converted = 0;
  }
  return converted;
}

HIMAGE WarpToReference(HIMAGE image, double dx, double dy, double degrees) {
  return IPLShiftAndRotateCrop(image, dx, -dy, -degrees * kRadiansPerDegree);
}

int CWizardImageSet::AddImage(const wchar_t* path, HIMAGE image) {
  WizardImageRecord record{};
  // The record starts zeroed and at most 259 of its 260 characters are written, so a cut path
  // still ends in a zero.
  if (path) std::wcsncpy(record.path, path, 259);
  records_.push_back(record);
  const int index = GetCount() - 1;
  if (image) LoadImage(index, image);
  alignmentComputed = false;
  return index;
}

void CWizardImageSet::RemoveFrom(int index) {
  // A negative index removes everything. The images go first, because the records hold bare
  // handles that the vector would drop without deleting.
  for (int i = std::max(index, 0); i < GetCount(); ++i) {
    WizardImageRecord& r = records_[i];
    for (HIMAGE* image : {&r.small, &r.medium, &r.full, &r.extra, &r.aligned}) Forget(image);
  }
  if (index <= 0) {
    // Swapping with an empty vector also gives back the memory, which clear() need not do.
    std::vector<WizardImageRecord>().swap(records_);
  } else if (index < GetCount()) {
    records_.resize(index);
  }
  alignmentComputed = false;
}

void CWizardImageSet::Clear() {
  RemoveFrom(0);
  Forget(&result_);
  resultWidth_ = resultHeight_ = 0;
}

// Everything that can end in false happens before the record is touched. The reference must be
// loaded before the other photos, since loading record 0 sets the scales they use; loading it
// again does not remake their copies.
bool CWizardImageSet::LoadImage(int index, HIMAGE image) {
  WizardImageRecord& r = records_[index];
  const bool loadedHere = image == 0;
  // The 16-bit flag lets the true depth of the source be seen before the working copies are
  // reduced.
  if (loadedHere) image = KIMLoadImageW(nullptr, r.path, nullptr, 0, static_cast<int>(KIMLOAD_16BIT));
  if (!image) return false;
  highestDepth_ = std::max(highestDepth_, KIMbpp(image));
  HIMAGE picture = At24Bits(image);
  // The format is read from the source image, so this has to come before the source is deleted.
  KbaGetFormatInfo(image, saveFormat_);
  if (picture != image && loadedHere) KIMDeleteImage(image);
  if (!picture) return false;
  // The picture belongs to the set when it came from the file or from a conversion; only a given
  // image already at 24 bits remains the caller's.
  const bool owned = picture != image || loadedHere;

  // The aligned and extra images are left as they are; only the three working copies are replaced.
  for (HIMAGE* slot : {&r.small, &r.medium, &r.full}) Forget(slot);
  const int W = KIMWidth(picture), H = KIMHeight(picture), L = std::max(W, H);
  if (index == 0) {
    referenceWidth_ = W, referenceHeight_ = H;
    // A photo of up to 500 pixels on both sides is not reduced. From 501 on, the longer side goes
    // to 400, so the scale is then at most 400 / 501, about 0.8.
    smallScale_ = (W > 500 || H > 500) ? 400.0 / L : 1.0;
  } else if (W != referenceWidth_ || H != referenceHeight_) {
    flags |= kImageSetSizeDiffers;
  }
  // The products are cut, not rounded: 600x400 at a scale of 2/3 gives 400x266.
  r.small = smallScale_ < 0.9 ? Resized(picture, static_cast<int>(W * smallScale_), static_cast<int>(H * smallScale_))
                              : KIMCreateImageFrom(picture, 0);
  r.smallWidth = KIMWidth(r.small), r.smallHeight = KIMHeight(r.small);
  if (index == 0) {
    // The medium copy aims at twice the small width. If the photo is smaller than that in either
    // direction, its own width is used and the scale is 1.
    int v = 2 * r.smallWidth;
    if (W < v || H < 2 * r.smallHeight) v = W;
    mediumScale_ = static_cast<double>(v) / W;
    // A reduction this slight is skipped: at 1000x1000 the scale of 800 / 1000 becomes 1.
    if (mediumScale_ >= 0.8) mediumScale_ = 1;
  }
  r.medium = mediumScale_ < 1 ? Resized(picture, static_cast<int>(W * mediumScale_), static_cast<int>(H * mediumScale_))
                              : KIMCreateImageFrom(picture, 0);
  r.mediumWidth = KIMWidth(r.medium), r.mediumHeight = KIMHeight(r.medium);
  // The limit of 2100 lies above the target of 2000, so photos barely over 2000 are not resampled
  // for a small gain. 2101x1000 becomes 2000x952.
  if (W > 2100 || H > 2100) {
    r.full = Resized(picture, HalfAwayFromZero(W * 2000.0 / L), HalfAwayFromZero(H * 2000.0 / L));
    if (owned) KIMDeleteImage(picture);
  } else {
    // A picture the set owns moves into the slot without a copy; a caller's picture is copied so
    // that the set never deletes it.
    r.full = owned ? picture : KIMCreateImageFrom(picture, 0);
  }
  return true;
}

void CWizardImageSet::SetWorkingImages(int index, HIMAGE small, HIMAGE medium, HIMAGE full) {
  WizardImageRecord& r = records_[index];
  r.small = small, r.medium = medium, r.full = full;
  // The sizes are stored again because the medium width is the divisor that scales transforms and
  // the crop.
  r.smallWidth = KIMWidth(small), r.smallHeight = KIMHeight(small);
  r.mediumWidth = KIMWidth(medium), r.mediumHeight = KIMHeight(medium);
}

void CWizardImageSet::GetWorkingImages(int index, HIMAGE* small, HIMAGE* medium, HIMAGE* full) const {
  const WizardImageRecord& r = records_[index];
  if (small) *small = r.small;
  if (medium) *medium = r.medium;
  if (full) *full = r.full;
}

bool CWizardImageSet::PathEquals(int index, const wchar_t* path) const {
  // The index is checked before the record is read, so callers may pass -1 or the count; a null
  // path answers false.
  return index >= 0 && index < GetCount() && path && std::wcscmp(records_[index].path, path) == 0;
}

// wcsncpy fills the rest with zeros, so all 260 characters of the buffer are written even for a
// short path.
void CWizardImageSet::GetPath(int index, wchar_t* buffer) const { std::wcsncpy(buffer, records_[index].path, 260); }

void CWizardImageSet::SetResultImage(HIMAGE image) {
  // Setting the image already held must not delete it.
  if (result_ != image) KIMDeleteImage(result_);
  result_ = image;
  resultWidth_ = KIMWidth(image), resultHeight_ = KIMHeight(image);
}

HIMAGE CWizardImageSet::DetachResultImage() {
  const HIMAGE image = result_;
  // With the handle cleared, neither Clear nor the next SetResultImage deletes the image given
  // away.
  result_ = 0;
  resultWidth_ = resultHeight_ = 0;
  return image;
}

void CWizardImageSet::SetExtraImage(int index, HIMAGE image, bool deletePrevious) {
  HIMAGE& slot = records_[index].extra;
  // Without deletePrevious the old handle is just overwritten, so the caller must still hold it
  // and take care of it.
  if (deletePrevious && slot != image) KIMDeleteImage(slot);
  slot = image;
}

void CWizardImageSet::SetAlignedImage(int index, HIMAGE image, bool deletePrevious) {
  WizardImageRecord& r = records_[index];
  if (deletePrevious && r.aligned != image) KIMDeleteImage(r.aligned);
  r.aligned = image;
  // Passing 0 empties the slot but leaves the failed flag as it was.
  if (image) r.failed = 0;
}

HIMAGE CWizardImageSet::GetWorkImage(int index) const {
  const WizardImageRecord& r = records_[index];
  return alignmentEnabled && r.aligned ? r.aligned : r.full;
}

void CWizardImageSet::GetWorkImageSize(int index, int* width, int* height) const {
  const HIMAGE image = GetWorkImage(index);
  *width = KIMWidth(image), *height = KIMHeight(image);
}

int CWizardImageSet::GetFailureState() const {
  if (GetCount() < 2) return 0;
  // Skipping the first record is valid because at least two are present here.
  const int failed = static_cast<int>(
      std::count_if(records_.begin() + 1, records_.end(), [](const WizardImageRecord& r) { return r.failed != 0; }));
  if (failed == 0) return 0;
  return failed == GetCount() - 1 ? 3 : 1;
}

void CWizardImageSet::SetPairs(int index, const float (*reference)[2], const float (*current)[2], int count) {
  WizardImageRecord& r = records_[index];
  // Counts beyond the fixed arrays are cut to 100 and negative ones become 0. With no pairs the
  // function returns before copying, so the point arguments may then be null.
  r.pairCount = std::clamp(count, 0, kMaxImagePairs);
  if (r.pairCount == 0) return;
  std::memcpy(r.referencePoints, reference, sizeof(float) * 2 * r.pairCount);
  std::memcpy(r.currentPoints, current, sizeof(float) * 2 * r.pairCount);
}

// Either array may be null, which also allows asking for the count alone. An array that is given
// needs room for all stored pairs, up to 100.
int CWizardImageSet::GetPairs(int index, float (*reference)[2], float (*current)[2]) const {
  const WizardImageRecord& r = records_[index];
  if (reference) std::memcpy(reference, r.referencePoints, sizeof(float) * 2 * r.pairCount);
  if (current) std::memcpy(current, r.currentPoints, sizeof(float) * 2 * r.pairCount);
  return r.pairCount;
}

// Only the numbers change; the aligned image follows when RebuildAlignedImages is called.
void CWizardImageSet::SetTransform(int index, double shiftX, double shiftY, double angle) {
  WizardImageRecord& r = records_[index];
  r.shiftX = shiftX, r.shiftY = shiftY, r.angle = angle;
}

void CWizardImageSet::GetTransform(int index, double* shiftX, double* shiftY, double* angle) const {
  const WizardImageRecord& r = records_[index];
  *shiftX = r.shiftX, *shiftY = r.shiftY, *angle = r.angle;
}

bool CWizardImageSet::GetScaledTransform(int index, HIMAGE image, double* dx, double* dy, double* angle) const {
  const WizardImageRecord& r = records_[index];
  // The record's own medium width is the base. An image 800 wide over a medium width of 400
  // doubles the shift, while the angle does not depend on scale. A record without a medium copy
  // uses 1 and avoids dividing by zero.
  const double k = r.mediumWidth ? static_cast<double>(KIMWidth(image)) / r.mediumWidth : 1.0;
  *dx = r.shiftX * k, *dy = r.shiftY * k, *angle = r.angle;
  return std::fabs(*dx) > 0.001 || std::fabs(*dy) > 0.001 || std::fabs(*angle) > 0.00001;
}

bool CWizardImageSet::GetCropRect(RECT* rect, HIMAGE image) const {
  // An empty set has a frame of 0 by 0 instead of reading a missing record.
  const int mediumWidth = records_.empty() ? 0 : records_[0].mediumWidth;
  const int mediumHeight = records_.empty() ? 0 : records_[0].mediumHeight;
  *rect = crop_;
  int width = mediumWidth, height = mediumHeight;
  if (image && mediumWidth) {
    *rect = ScaleCropRect(crop_, static_cast<double>(KIMWidth(image)) / mediumWidth);
    width = KIMWidth(image), height = KIMHeight(image);
  }
  // The edges are compared with <= because right and bottom lie one past the area: a right edge of
  // 300 fits a width of 300, 301 does not.
  return rect->left >= 0 && rect->top >= 0 && rect->right <= width && rect->bottom <= height;
}

bool CWizardImageSet::RebuildAlignedImages() {
  if (!alignmentEnabled) return true;
  for (int i = 0; i < GetCount(); ++i) {
    WizardImageRecord& r = records_[i];
    // The old image goes first, so after a failed warp the slot is 0 and GetWorkImage falls back
    // to the full image.
    Forget(&r.aligned);
    if (i == 0) {
      // The reference gets a copy, not the same handle, because the full and aligned slots are
      // deleted separately.
      r.aligned = KIMCreateImageFrom(r.full, 0);
    } else {
      // Shifts are measured in medium pixels but the warp runs on the full image. For a 4000-pixel
      // photo, 2000 / 800 = 2.5 turns a shift of 4 into 10.
      const double k = r.mediumWidth ? static_cast<double>(KIMWidth(r.full)) / r.mediumWidth : 1.0;
      r.aligned = WarpToReference(r.full, r.shiftX * k, r.shiftY * k, r.angle);
    }
    if (!r.aligned) return false;
  }
  return true;
}

bool CWizardImageSet::MakeCroppedImages() {
  if (!alignmentEnabled || !cropEnabled || records_.empty()) return true;
  RECT rect;
  // One rectangle, scaled to the reference's full image, cuts every photo, so the results cover
  // the same area of the reference.
  GetCropRect(&rect, records_[0].full);
  for (int i = 0; i < GetCount(); ++i) {
    WizardImageRecord& r = records_[i];
    if (i == 0) {
      Forget(&r.aligned);
      // The reference is cut afresh from its full image. The others are cut from their present
      // aligned images, so a further call would cut them again unless RebuildAlignedImages has
      // restored them.
      r.aligned = CropToArea(r.full, rect);
    } else if (r.aligned) {
      r.aligned = CroppedReplacing(r.aligned, rect);
    }
  }
  croppedImagesMade = true;
  return true;
}

HIMAGE CWizardImageSet::RenderFinalImage(int index, bool crop) const {
  HIMAGE image = KIMLoadImageW(nullptr, records_[index].path, nullptr, 0, 0);
  if (!image) return 0;
  double dx = 0, dy = 0, angle = 0;
  // The reference is never moved, and a photo whose scaled transform is within the tolerances
  // skips the warp and keeps its loaded pixels.
  if (alignmentEnabled && index != 0 && GetScaledTransform(index, image, &dx, &dy, &angle)) {
    HIMAGE moved = WarpToReference(image, dx, dy, angle);
    // The loaded image is deleted even if the warp failed; the 0 then passes over the crop and is
    // returned.
    KIMDeleteImage(image);
    image = moved;
  }
  if (image && cropEnabled && crop) {
    RECT rect;
    // The crop is scaled to this image, not to the preview: with a medium width of 800 and a file
    // 4000 wide, a left edge of 10 becomes 50.
    GetCropRect(&rect, image);
    image = CroppedReplacing(image, rect);
  }
  return image;
}
