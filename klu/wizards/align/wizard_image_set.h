// SPDX-License-Identifier: GPL-3.0-or-later
// The ordered list of photos that the multi-image wizards work on. Record 0 is the reference.
// Every record keeps the source path, three 24-bit working copies (small for matching and
// thumbnails, medium in whose pixels transforms are measured, full for previews, at most 2000
// pixels on its longer side), the aligned copy, a slot other wizards fill, the transform onto
// the reference (shift in medium pixels, angle in degrees), the point pairs behind it (small
// pixels, y downward) and a failure flag. The set keeps the sources' save format and highest
// depth, the common crop (medium pixels of the reference) and the switches of the wizards.
//
// Every image a record or the set holds belongs to the set; getters hand out the set's own
// handles. Indices are not checked except by PathEquals.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "platform/win/types.h"

// Flags of the set: a photo's size differs from the reference's; a flag cleared with it on
// every reload.
constexpr uint32_t kImageSetSizeDiffers = 0x20;
constexpr uint32_t kImageSetReloaded = 0x10;

constexpr int kMaxImagePairs = 100;

// The image moved onto the reference by a transform measured in its own pixels: the warp works
// on bottom-up rows, hence the negated y shift and angle. A new image, or 0.
HIMAGE WarpToReference(HIMAGE image, double dx, double dy, double degrees);

// A 24-bit image of the picture: a new one for other depths, the picture itself at 24 bits; 0
// when the conversion fails. The picture is never deleted here.
HIMAGE At24Bits(HIMAGE image);

// A new picture of the area's pixels, the area's right and bottom edges lying one past its last
// column and row as the common crop's do (the crop itself counts both edges in); 0 on failure.
HIMAGE CropToArea(HIMAGE image, const RECT& area);

struct WizardImageRecord {
  wchar_t path[260];
  HIMAGE small, medium, full, aligned, extra;
  int32_t smallWidth, smallHeight, mediumWidth, mediumHeight;
  double angle, shiftX, shiftY;
  float referencePoints[kMaxImagePairs][2];
  float currentPoints[kMaxImagePairs][2];
  int32_t pairCount;
  int32_t failed;
};

class CWizardImageSet {
 public:
  CWizardImageSet() = default;
  ~CWizardImageSet() { Clear(); }
  CWizardImageSet(const CWizardImageSet&) = delete;
  CWizardImageSet& operator=(const CWizardImageSet&) = delete;

  int GetCount() const { return static_cast<int>(records_.size()); }

  // Appends a zeroed record holding the path (cut to 259 characters), loaded at once from the
  // image when one is given; the alignment counts as not computed. Answers the new index.
  int AddImage(const wchar_t* path, HIMAGE image);
  // Removes the records from the index on with their images; the alignment counts as not computed.
  void RemoveFrom(int index);
  // Every record and the result image.
  void Clear();
  // Makes the record's working copies from the image, or from its file (16 bits per channel
  // kept) when none is given; a given image stays the caller's. False, the record unchanged,
  // when the file does not load or the depth conversion fails.
  bool LoadImage(int index, HIMAGE image);
  void SetWorkingImages(int index, HIMAGE small, HIMAGE medium, HIMAGE full);
  void GetWorkingImages(int index, HIMAGE* small, HIMAGE* medium, HIMAGE* full) const;

  bool PathEquals(int index, const wchar_t* path) const;
  // Copies the path into a buffer of 260 characters.
  void GetPath(int index, wchar_t* buffer) const;
  const wchar_t* Path(int index) const { return records_[index].path; }

  void SetResultImage(HIMAGE image);
  HIMAGE GetResultImage() const { return result_; }
  // The result handed to a new owner; the set forgets it.
  HIMAGE DetachResultImage();
  void SetExtraImage(int index, HIMAGE image, bool deletePrevious);
  HIMAGE GetExtraImage(int index) const { return records_[index].extra; }
  // A new aligned image clears the record's failed flag.
  void SetAlignedImage(int index, HIMAGE image, bool deletePrevious);
  HIMAGE GetAlignedImage(int index) const { return records_[index].aligned; }
  // The aligned image while alignment is enabled and there is one, else the full image.
  HIMAGE GetWorkImage(int index) const;
  void GetWorkImageSize(int index, int* width, int* height) const;

  void SetFailed(int index, bool failed) { records_[index].failed = failed ? 1 : 0; }
  bool IsFailed(int index) const { return records_[index].failed != 0; }
  // Over the photos but the reference: 0 none failed (or fewer than two photos), 1 some, 3 all.
  int GetFailureState() const;

  // At most 100 pairs.
  void SetPairs(int index, const float (*reference)[2], const float (*current)[2], int count);
  int GetPairs(int index, float (*reference)[2], float (*current)[2]) const;
  void SetTransform(int index, double shiftX, double shiftY, double angle);
  void GetTransform(int index, double* shiftX, double* shiftY, double* angle) const;
  // The shift scaled to the image's width over the record's medium width; true when the image
  // then needs transforming (|dx| or |dy| above 0.001, or |angle| above 0.00001).
  bool GetScaledTransform(int index, HIMAGE image, double* dx, double* dy, double* angle) const;
  // The common crop, scaled to the image (rounded inwards) when one is given; true when it lies
  // inside the image (without one, inside the reference's medium frame). Its right and bottom
  // edges lie one past the area, so a crop that reaches the frame's edge lies inside.
  bool GetCropRect(RECT* rect, HIMAGE image) const;
  void SetCropRect(const RECT& rect) { crop_ = rect; }

  // Every aligned image made again from the full images; false at the first warp that fails.
  bool RebuildAlignedImages();
  // With alignment and crop enabled, the aligned images replaced by their crops (the reference's
  // cut from its full image).
  bool MakeCroppedImages();
  // The source file loaded whole, moved onto the reference while alignment is enabled and, when
  // asked and crop is enabled, cropped; a new image the caller owns, or 0.
  HIMAGE RenderFinalImage(int index, bool crop) const;

  int HighestDepth() const { return highestDepth_; }
  void ResetHighestDepth() { highestDepth_ = 24; }
  const tagKbaFormatInfo& SaveFormat() const { return saveFormat_; }
  uint32_t flags = 0;
  double SmallScale() const { return smallScale_; }
  double MediumScale() const { return mediumScale_; }

  // The switches of the wizards.
  bool alignmentEnabled = true;
  bool cropEnabled = false;
  bool cropOnLeave = true;
  bool alignmentComputed = false;
  bool croppedImagesMade = false;

 private:
  std::vector<WizardImageRecord> records_;
  HIMAGE result_ = 0;
  int resultWidth_ = 0, resultHeight_ = 0;
  int highestDepth_ = 0;
  tagKbaFormatInfo saveFormat_{};
  double smallScale_ = 1, mediumScale_ = 1;
  int referenceWidth_ = 0, referenceHeight_ = 0;
  RECT crop_{};
};
