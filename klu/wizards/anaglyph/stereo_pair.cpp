// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/anaglyph/stereo_pair.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <utility>

#include "kba/image_crop.h"
#include "kba/image_scaling.h"
#include "kba/kim_codecs.h"
#include "kba/kim_depth.h"
#include "kba/kim_fills.h"
#include "kba/kim_loading.h"
#include "kba/kim_pages.h"
#include "klu/utils/wait_cursor.h"

namespace {

// Loads the two views of a stereo pair and keeps each as a small preview for matching and a larger
// working copy for display. Load reads the file, cuts out the view that splitMode names, converts
// it to 24 bits and hands it to MakeViewCopies; LoadFullImage takes the same route without
// reducing. The helpers that cut or convert take over the picture they are given, so after a call
// only the returned handle may be used. splitMode and path must be set before loading, and both
// views share the left one's factor.
constexpr int32_t kMatchRadius = 60;
constexpr int kLargestUnreduced = 500;   // a side above this many pixels is reduced
constexpr float kPreviewSide = 400.0f;   // the longer side of a reduced preview
constexpr float kKeepFullBelow = 0.5f;   // a working copy of twice the preview below this factor
constexpr float kPreviewIsFullAbove = 0.9f;
constexpr WORD kShrinkKind = 3;

HIMAGE LoadViewFile(const AnaglyphImage& view) { return KIMLoadImageW(nullptr, view.path, nullptr, 0, 0); }

// Columns first..last of the picture with its metadata; the picture is deleted.
HIMAGE CropColumns(HIMAGE picture, int first, int last) {
  HIMAGE crop = 0;
  // A picture one column wide has an empty left half, 0 to -1, and yields no picture.
  if (first <= last) {
    // The right and bottom edges are inclusive here, hence the height less one.
    RECT columns{first, 0, last, KIMHeight(picture) - 1};
    crop = KIMCropImage(picture, columns, 1);
  }
  KIMDeleteImage(picture);
  return crop;
}

// A multi-picture file's second picture as a picture of its own; the loaded one when there is
// no second picture to be had.
HIMAGE SecondPicture(HIMAGE picture) {
  if (KimGetPageCount(picture) <= 1) return picture;
  const HIMAGE page = KimGetPage(picture, 2);
  // The copy is made before the file's picture is deleted, and only a successful copy leads to
  // that deletion.
  const HIMAGE copy = page ? KIMCreateImageFrom(page, 0) : 0;
  if (!copy) return picture;
  KIMDeleteImage(picture);
  return copy;
}

HIMAGE Reduced(HIMAGE picture, float factor) {
  return KIMNewSizeImageEx(picture, static_cast<int>(factor * KIMWidth(picture)),
                           static_cast<int>(factor * KIMHeight(picture)), kShrinkKind, nullptr);
}

}  // namespace

// Takes over the picture: the same handle comes back when it already has 24 bits, otherwise the
// original is deleted even if the conversion fails.
HIMAGE To24Bits(HIMAGE picture) {
  if (KIMbpp(picture) == 24) return picture;
  HIMAGE converted = KIMColorConvert(picture, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr);
  KIMDeleteImage(picture);
  return converted;
}

// A picture of 500 by 500 stays whole, 1600 by 1200 gives 0.25 and 600 by 900 gives about 0.44, so
// the longer side ends near 400.
float ReductionFactor(int width, int height) {
  if (width <= kLargestUnreduced && height <= kLargestUnreduced) return 1.0f;
  return width > height ? kPreviewSide / width : kPreviewSide / height;
}

// Consumes the full picture on each path. At factor 0.25 it is deleted after a preview at 0.25 and
// a working copy at 0.5 are made; at 0.6 it becomes the working copy itself; at 1 it becomes the
// preview.
bool MakeViewCopies(HIMAGE full, float factor, HIMAGE* preview, HIMAGE* work) {
  HIMAGE newPreview = 0, newWork = 0;
  if (factor < kPreviewIsFullAbove) {
    newPreview = Reduced(full, factor);
    if (factor < kKeepFullBelow) {
      newWork = Reduced(full, factor * 2);
      KIMDeleteImage(full);
    } else {
      newWork = full;
    }
  } else {
    newPreview = full;
    // A real copy is needed, because FreeImages deletes the preview and the working copy
    // separately.
    newWork = KIMCreateImageFrom(full, 0);
  }
  if (!newPreview || !newWork) {
    KIMDeleteImage(newPreview);
    KIMDeleteImage(newWork);
    *preview = *work = 0;
    return false;
  }
  *preview = newPreview, *work = newWork;
  return true;
}

HIMAGE SplitStereoImage(HIMAGE picture, const AnaglyphImage& view) {
  if (!picture) return 0;
  // An odd column goes to the right half: a width of 801 splits into columns 0 to 399 and 400 to
  // 800.
  const int half = KIMWidth(picture) / 2;
  switch (view.splitMode) {
    case kSplitLeftHalf: return CropColumns(picture, 0, half - 1);
    case kSplitRightHalf: return CropColumns(picture, half, KIMWidth(picture) - 1);
    case kSplitSecondPicture: return SecondPicture(picture);
    default: return picture;
  }
}

// The view is cut out before the depth changes: a converted copy does not keep a file's
// further pictures.
HIMAGE LoadFullImage(const AnaglyphImage& view) {
  HIMAGE picture = SplitStereoImage(LoadViewFile(view), view);
  if (!picture || KIMbpp(picture) == 24) return picture;
  HIMAGE trueColour = KimMakeTrueColor(picture, 0);
  KIMDeleteImage(picture);
  return trueColour;
}

BOOL AnaglyphImage::Load(const float* givenFactor) {
  WaitCursor wait;
  HIMAGE full = SplitStereoImage(LoadViewFile(*this), *this);
  if (full) full = To24Bits(full);
  if (!full) return FALSE;
  const float factor = givenFactor ? *givenFactor : ReductionFactor(KIMWidth(full), KIMHeight(full));
  HIMAGE newPreview = 0, newWork = 0;
  if (!MakeViewCopies(full, factor, &newPreview, &newWork)) return FALSE;
  // The old pictures are freed only once both new ones exist, so a failed load leaves the view as
  // it was.
  FreeImages();
  previewFactor = factor;
  preview = newPreview;
  work = newWork;
  previewWidth = KIMWidth(preview);
  previewHeight = KIMHeight(preview);
  return TRUE;
}

void AnaglyphImage::SetPoints(const float (*source)[2], int count) {
  // The point views can hold more points than the record, so any beyond its capacity are dropped.
  pointCount = std::clamp(count, 0, kAnaglyphPointCount);
  std::memcpy(points, source, sizeof(points[0]) * pointCount);
}

int AnaglyphImage::GetPoints(float (*target)[2]) const {
  std::memcpy(target, points, sizeof(points[0]) * pointCount);
  return pointCount;
}

// Copies the handles, not the pictures, so two views share them until one is overwritten. The
// matchRadius is not copied and stays with its side.
void AnaglyphImage::CopyFrom(const AnaglyphImage& other) {
  std::wmemcpy(path, other.path, MAX_PATH);
  preview = other.preview;
  work = other.work;
  previewFactor = other.previewFactor;
  previewWidth = other.previewWidth;
  previewHeight = other.previewHeight;
  std::memcpy(points, other.points, sizeof(points));
  pointCount = other.pointCount;
  splitMode = other.splitMode;
}

void AnaglyphImage::FreeImages() {
  KIMDeleteImageSafe(&preview);
  KIMDeleteImageSafe(&work);
}

void AnaglyphData::Init() {
  *this = AnaglyphData{};
  // The defaults must follow the reset above, which would wipe them.
  left.matchRadius = right.matchRadius = kMatchRadius;
  anaglyphType = kAnaglyphHalfColour;
  redChannelValue = 65;
  cropToCommonArea = 1;
  angleThreshold = 0.2f;
  maxAngle = 10.0f;
  rotationStep = 0.2f;
  horizontalStep = 2.0f;
  verticalStep = 1.0f;
}

void AnaglyphData::FreeImages() {
  left.FreeImages();
  right.FreeImages();
  KIMDeleteImageSafe(&result);
}

namespace {

void CopyPath(AnaglyphImage& view, const wchar_t* path) {
  std::wcsncpy(view.path, path, MAX_PATH - 1);
  view.path[MAX_PATH - 1] = L'\0';
}

// The left view at its own factor, the right one at the left one's.
BOOL LoadViews(AnaglyphData& data, const wchar_t* first, const wchar_t* second) {
  CopyPath(data.left, first);
  data.left.Load();
  CopyPath(data.right, second);
  // A common factor keeps both previews at one scale, so that a shift between them is meaningful:
  // beside a left view at 0.25, a right one 1500 wide becomes 375 wide, not 400.
  return data.right.Load(&data.left.previewFactor);
}

}  // namespace

BOOL AnaglyphData::LoadPair(const wchar_t* first, const wchar_t* second) {
  left.splitMode = right.splitMode = kSplitWhole;
  return LoadViews(*this, first, second);
}

BOOL AnaglyphData::LoadStereoFile(const wchar_t* path, BOOL multiPicture) {
  // In a side-by-side file the left view takes the right half and the right view the left half.
  // The file is read once for each view.
  left.splitMode = multiPicture ? kSplitFirstPicture : kSplitRightHalf;
  right.splitMode = multiPicture ? kSplitSecondPicture : kSplitLeftHalf;
  return LoadViews(*this, path, path);
}

void AnaglyphData::SwapImages() {
  // The temporary holds the left view's handles while they are overwritten. The points move along
  // with their pictures, but dx, dy and angle are not adjusted here.
  AnaglyphImage kept = left;
  left.CopyFrom(right);
  right.CopyFrom(kept);
}
