// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/hdr_exposure_set.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "kba/image_crop.h"
#include "kba/image_scaling.h"
#include "kba/kim_codecs.h"
#include "kba/kim_fills.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"

namespace {

// Holds the HDR wizard's photos and does the picture arithmetic its pages need. Photos enter
// through AddImage; MakeDisplayCopies must then run before SortByBrightness, which compares those
// copies. FillAlignList hands reduced copies to the alignment, and ApplyAlignment turns its
// outcome into aligned photos. From then on Photo answers the aligned version, so sizes and newly
// made display copies follow it. The set owns its images and deletes them on replacement or in
// Clear. The free functions convert slider values, zoom steps and pan offsets without touching the
// set.
constexpr WORD kResample = 3;

void DeleteImage(HIMAGE* image) {
  if (*image) KIMDeleteImage(*image);
  *image = 0;
}

// The picture at that size, or a copy when the size is its own.
HIMAGE Resized(HIMAGE image, int width, int height) {
  if (width == KIMWidth(image) && height == KIMHeight(image)) return KIMCreateImageFrom(image, 0);
  return KIMNewSizeImageEx(image, std::max(1, width), std::max(1, height), kResample, nullptr);
}

// A 24-bit picture the caller owns: the picture itself when it is one, else its converted copy
// (the picture then deleted).
HIMAGE Owned24(HIMAGE image) {
  if (!image) return 0;
  const HIMAGE converted = At24Bits(image);
  // Covers a failed conversion too: with 0 back from At24Bits the source is still deleted and the
  // caller gets 0.
  if (converted != image) KIMDeleteImage(image);
  return converted;
}

// Each channel of every pixel raised by the difference, kept inside 0 to 255.
void AddToChannels(HIMAGE image, int difference) {
  if (!image || difference == 0) return;
  const size_t bytes = static_cast<size_t>(KIMWidth(image)) * 3;
  for (int y = 0; y < KIMHeight(image); ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<size_t>(KIMGetScanBytes(image)) * y;
    for (size_t i = 0; i < bytes; ++i) row[i] = static_cast<BYTE>(std::clamp(row[i] + difference, 0, 255));
  }
}

struct AlignCopies {
  HIMAGE small = 0, medium = 0, full = 0;
};

// The display, point and working copies of a photo for the alignment page, all at 24 bits.
AlignCopies MakeAlignCopies(HIMAGE photo) {
  KimImageRef converted;
  HIMAGE source = photo;
  if (KIMbpp(photo) != 24) {
    converted.Reset(At24Bits(photo));
    source = converted.Get();
  }
  AlignCopies copies;
  if (!source) return copies;
  const int w = KIMWidth(source), h = KIMHeight(source);
  float s = 1;
  // The limit is 500 but the target 400, so a picture just above the limit shrinks clearly. 4000 x
  // 3000 gets 0.1 and becomes 400 x 300.
  if (w > 500 || h > 500) s = 400.0f / static_cast<float>(std::max(w, h));
  copies.small = s < 0.9f ? Resized(source, static_cast<int>(w * s), static_cast<int>(h * s))
                          : KIMCreateImageFrom(source, 0);
  // The medium copy is twice as wide as the small one, 800 x 600 for 4000 x 3000. Where that width
  // exceeds either side, the full size is kept: 2000 x 500 has a small copy 400 wide, and 800 is
  // more than 500.
  int l = copies.small ? 2 * KIMWidth(copies.small) : w;
  if (l > w || l > h) l = w;
  const float m = static_cast<float>(l) / static_cast<float>(w);
  copies.medium = m < 0.8f ? Resized(source, static_cast<int>(w * m), static_cast<int>(h * m))
                           : KIMCreateImageFrom(source, 0);
  if (w > 2100 || h > 2100) {
    const double f = w > h ? 2000.0 / w : 2000.0 / h;
    copies.full = Resized(source, static_cast<int>(std::lround(w * f)), static_cast<int>(std::lround(h * f)));
  } else {
    copies.full = KIMCreateImageFrom(source, 0);
  }
  return copies;
}

}  // namespace

int MeanLuminance(HIMAGE image) {
  if (!image || KIMWidth(image) <= 0 || KIMHeight(image) <= 0) return 0;
  const bool deep = KIMbpp(image) == 48;
  // A 16-bit channel has its high byte second, and the channels lie in the order blue, green, red.
  const int step = deep ? 6 : 3, high = deep ? 1 : 0;
  int64_t sum = 0;
  for (int y = 0; y < KIMHeight(image); ++y) {
    const BYTE* pixel = KIMGetBits(image) + static_cast<size_t>(KIMGetScanBytes(image)) * y;
    for (int x = 0; x < KIMWidth(image); ++x, pixel += step) {
      const int64_t b = pixel[high], g = pixel[step / 3 + high], r = pixel[2 * step / 3 + high];
      // The weights add up to 32768, so the shift by 15 brings a white pixel back to exactly 255.
      sum += (r * 9798 + g * 19234 + b * 3736) >> 15;
    }
  }
  return static_cast<int>(sum / (static_cast<int64_t>(KIMWidth(image)) * KIMHeight(image)));
}

SIZE FitPictureSize(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0) return SIZE{0, 0};
  if (pictureWidth <= clientWidth && pictureHeight <= clientHeight) return SIZE{pictureWidth, pictureHeight};
  SIZE fitted{clientWidth, clientHeight};
  // The width the picture would have at full client height decides which side shrinks. 800 x 400
  // in 400 x 300 gives 600, too wide, so the height becomes 400 x 400 / 800 = 200.
  const int w = pictureWidth * clientHeight / pictureHeight;
  if (w < clientWidth)
    fitted.cx = w;
  else if (w > clientWidth)
    fitted.cy = clientWidth * pictureHeight / pictureWidth;
  return fitted;
}

std::array<int, kHDRSlots> DragOrder(int source, int target) {
  std::array<int, kHDRSlots> order{0, 1, 2};
  // An index outside the slots leaves the order as it is; the order page passes -1 when it found
  // no frame for the drag.
  if (source < 0 || target < 0 || source >= kHDRSlots || target >= kHDRSlots || source == target) return order;
  const int moved = order[source];
  // Dragging 0 onto 2 gives {1, 2, 0}, dragging 2 onto 0 gives {2, 0, 1}.
  if (source < target)
    std::rotate(order.begin() + source, order.begin() + source + 1, order.begin() + target + 1);
  else
    std::rotate(order.begin() + target, order.begin() + source, order.begin() + source + 1);
  order[target] = moved;
  return order;
}

// ---- Exposure set ----

void CHDRData::DropAligned() {
  for (HIMAGE& image : aligned_) DeleteImage(&image);
}

void CHDRData::Clear() {
  DropAligned();
  for (int i = 0; i < kHDRSlots; ++i) {
    DeleteImage(&displayCopies_[i]);
    DeleteImage(&photos_[i]);
    paths_[i][0] = 0;
  }
  count_ = 0;
}

bool CHDRData::AddImage(const wchar_t* path, int* width, int* height) {
  if (count_ >= kHDRSlots) return false;
  HIMAGE photo = 0;
  if (path != nullptr) {
    photo = KIMLoadImageW(nullptr, path, nullptr, 0, static_cast<int>(KIMLOAD_16BIT));
    // A failed load returns before the slot is written and count_ is raised, so the set stays as
    // it was.
    if (!photo) return false;
    if (KIMbpp(photo) < 24) {
      const HIMAGE trueColour = KimMakeTrueColor(photo, -1);
      KIMDeleteImage(photo);
      if (!trueColour) return false;
      photo = trueColour;
    }
  }
  photos_[count_] = photo;
  std::wcsncpy(paths_[count_], path != nullptr ? path : L"", 259);
  // wcsncpy writes no terminator when the path fills the 259 characters.
  paths_[count_][259] = 0;
  if (width != nullptr) *width = photo ? KIMWidth(photo) : 0;
  if (height != nullptr) *height = photo ? KIMHeight(photo) : 0;
  ++count_;
  return true;
}

void CHDRData::GetImages(HIMAGE* dark, HIMAGE* normal, HIMAGE* bright, bool full) const {
  HIMAGE* out[kHDRSlots] = {dark, normal, bright};
  for (int i = 0; i < kHDRSlots; ++i) *out[i] = full ? Photo(i) : displayCopies_[i];
}

void CHDRData::GetSize(int* width, int* height) const {
  *width = *height = 0;
  for (int i = 0; i < kHDRSlots; ++i) {
    if (!Photo(i)) continue;
    *width = KIMWidth(Photo(i)), *height = KIMHeight(Photo(i));
    return;
  }
}

void CHDRData::GetZoomedSize(float zoom, int* width, int* height) const {
  GetSize(width, height);
  *width = static_cast<int>(static_cast<float>(*width) * zoom);
  *height = static_cast<int>(static_cast<float>(*height) * zoom);
}

void CHDRData::MakeDisplayCopies(float zoom, int windowWidth, int windowHeight, int panX, int panY) {
  int w = 0, h = 0;
  GetZoomedSize(zoom, &w, &h);
  for (int i = 0; i < kHDRSlots; ++i) {
    DeleteImage(&displayCopies_[i]);
    if (!Photo(i)) continue;
    HIMAGE copy = Resized(Photo(i), w, h);
    if (copy && (w > windowWidth || h > windowHeight)) {
      // The pan offset must be 0 on a side that fits, because the cut starts at the offset there
      // too. A 1200 x 400 picture in an 800 x 600 window with offset 100, 0 is cut to columns 100
      // to 900 at its full height.
      RECT rect{panX, panY, w > windowWidth ? panX + windowWidth : w, h > windowHeight ? panY + windowHeight : h};
      const HIMAGE cut = KIMCropImage(copy, rect, 0);
      KIMDeleteImage(copy);
      copy = cut;
    }
    displayCopies_[i] = Owned24(copy);
  }
}

HIMAGE CHDRData::CreateZoomedImage(float zoom) const {
  int slot = Photo(1) ? 1 : -1;
  for (int i = 0; slot < 0 && i < kHDRSlots; ++i)
    if (Photo(i)) slot = i;
  if (slot < 0) return 0;
  int w = 0, h = 0;
  GetZoomedSize(zoom, &w, &h);
  return Owned24(Resized(Photo(slot), w, h));
}

void CHDRData::SortByBrightness() {
  std::array<int, kHDRSlots> order{0, 1, 2};
  std::array<int, kHDRSlots> mean{};
  // An empty slot has a mean of 0 and moves to the front. Two photos with means 120 and 60 plus an
  // empty third slot give the order {2, 1, 0}: nothing in dark, the darker photo in normal, the
  // brighter one in bright.
  for (int i = 0; i < kHDRSlots; ++i) mean[i] = MeanLuminance(displayCopies_[i]);
  for (int pass = 0; pass < kHDRSlots - 1; ++pass)
    for (int i = 0; i + 1 < kHDRSlots; ++i)
      if (mean[order[i + 1]] < mean[order[i]]) std::swap(order[i], order[i + 1]);
  Reorder(order);
}

// The order must be a permutation: a slot named twice would give one handle two owners, and the
// slot left out would leak. The temporaries keep entries from being overwritten before they are
// read.
void CHDRData::Reorder(const std::array<int, kHDRSlots>& order) {
  HIMAGE copies[kHDRSlots], photos[kHDRSlots], aligned[kHDRSlots];
  wchar_t paths[kHDRSlots][260];
  for (int j = 0; j < kHDRSlots; ++j) {
    copies[j] = displayCopies_[order[j]], photos[j] = photos_[order[j]], aligned[j] = aligned_[order[j]];
    std::wmemcpy(paths[j], paths_[order[j]], 260);
  }
  for (int j = 0; j < kHDRSlots; ++j) {
    displayCopies_[j] = copies[j], photos_[j] = photos[j], aligned_[j] = aligned[j];
    std::wmemcpy(paths_[j], paths[j], 260);
  }
}

// The numbering must match the order in which FillAlignList adds the photos, since ApplyAlignment
// looks up the transforms by it. Three photos give {1, 0, 2}; an empty dark slot gives {-1, 0, 1}.
std::array<int, kHDRSlots> CHDRData::AlignEntries() const {
  std::array<int, kHDRSlots> entries{-1, -1, -1};
  const int reference = photos_[1] ? 1 : 0;
  if (!photos_[reference]) return entries;
  entries[reference] = 0;
  int next = 1;
  for (int i = 0; i < kHDRSlots; ++i)
    if (i != reference && photos_[i]) entries[i] = next++;
  return entries;
}

void CHDRData::FillAlignList(CWizardImageSet* set) const {
  set->RemoveFrom(0);
  const std::array<int, kHDRSlots> entries = AlignEntries();
  const int reference = photos_[1] ? 1 : 0;
  if (entries[reference] < 0) return;
  const AlignCopies base = MakeAlignCopies(photos_[reference]);
  set->SetWorkingImages(set->AddImage(paths_[reference], 0), base.small, base.medium, base.full);
  for (int i = 0; i < kHDRSlots; ++i) {
    if (i == reference || entries[i] < 0) continue;
    const AlignCopies copies = MakeAlignCopies(photos_[i]);
    // A reference mean of 120 against 70 adds 50 to the channels. The full copy is left at its own
    // exposure.
    AddToChannels(copies.small, MeanLuminance(base.small) - MeanLuminance(copies.small));
    AddToChannels(copies.medium, MeanLuminance(base.medium) - MeanLuminance(copies.medium));
    set->SetWorkingImages(set->AddImage(paths_[i], 0), copies.small, copies.medium, copies.full);
  }
}

void CHDRData::ApplyAlignment(const CWizardImageSet& set) {
  // Done even when the alignment is off, so that Photo falls back to the loaded photos.
  DropAligned();
  if (!set.alignmentEnabled || !set.alignmentComputed) return;
  const std::array<int, kHDRSlots> entries = AlignEntries();
  RECT crop{};
  const int reference = photos_[1] ? 1 : 0;
  const bool cut = set.cropEnabled && photos_[reference] && set.GetCropRect(&crop, photos_[reference]);
  for (int i = 0; i < kHDRSlots; ++i) {
    if (entries[i] < 0 || entries[i] >= set.GetCount()) continue;
    double dx = 0, dy = 0, angle = 0;
    KimImageRef moved;
    if (set.GetScaledTransform(entries[i], photos_[i], &dx, &dy, &angle))
      moved.Reset(WarpToReference(photos_[i], dx, dy, angle));
    // The crop reads the warped image before Reset frees it. Without a transform the photo itself
    // is cropped; with neither step the aligned slot stays empty and Photo answers the original.
    if (cut) moved.Reset(CropToArea(moved.Get() ? moved.Get() : photos_[i], crop));
    aligned_[i] = moved.Detach();
  }
}

// ---- Blend page arithmetic ----

const std::array<HDRSettingSlider, 9> kHDRSettingSliders = {{
    {L"LightsTreshold", &HDRBlendSettings::LightsTreshold, 60, 255, 21377, L"%3.0f%%", 195, 60, true},
    {L"LightsBlendSize", &HDRBlendSettings::LightsBlendSize, 0, 150, 21370, L"%3.0f%%", 150, 0, false},
    {L"LightsBlurDiameter", &HDRBlendSettings::LightsBlurDiameter, 2, 100, 21372, L"%2.0f%%", 99, 1, false},
    {L"LightsIntensity", &HDRBlendSettings::LightsIntensity, 0, 255, 21374, L"%3.0f%%", 255, 0, false},
    {L"ShadowsTreshold", &HDRBlendSettings::ShadowsTreshold, 0, 180, 21386, L"%3.0f%%", 180, 0, false},
    {L"ShadowsBlendSize", &HDRBlendSettings::ShadowsBlendSize, 0, 150, 21379, L"%3.0f%%", 150, 0, false},
    {L"ShadowsBlurDiameter", &HDRBlendSettings::ShadowsBlurDiameter, 2, 100, 21381, L"%2.0f%%", 99, 1, false},
    {L"ShadowsIntensity", &HDRBlendSettings::ShadowsIntensity, 0, 255, 21383, L"%3.0f%%", 255, 0, false},
    {L"Contrast", &HDRBlendSettings::Contrast, 0, 100, 21369, L"%2.0f%%", 100, 0, false},
}};

// The lights threshold at 40 percent becomes 60 x 195 / 100 + 60 = 177, and HDRPercentFromSetting
// turns 177 back into 40.
int HDRSettingFromPercent(const HDRSettingSlider& slider, int percent) {
  const float p = static_cast<float>(slider.inverted ? 100 - percent : percent);
  return static_cast<int>(p * static_cast<float>(slider.span) / 100.0f + static_cast<float>(slider.offset) + 0.5f);
}

int HDRPercentFromSetting(const HDRSettingSlider& slider, int value) {
  const float p = static_cast<float>(value - slider.offset) * 100.0f / static_cast<float>(slider.span);
  return static_cast<int>((slider.inverted ? 100.0f - p : p) + 0.5f);
}

namespace {
float SnapToOne(float zoom) { return zoom > 0.99f && zoom < 1.01f ? 1.0f : zoom; }
}  // namespace

float HDRZoomIn(float zoom) {
  if (zoom >= 1.01f) return zoom;
  return std::min(1.0f, SnapToOne(zoom * 1.25f));
}

float HDRZoomOut(float zoom, float fitZoom) {
  // The test comes before the step, so the last step may land below the bound: with a fit zoom of
  // 0.5, 0.26 still goes to 0.208.
  if (zoom <= fitZoom * 0.5f) return zoom;
  return SnapToOne(zoom / 1.25f);
}

int HDRRecentre(int fullLength, int windowLength, int pan, float z0, float z) {
  const int before = static_cast<int>(static_cast<float>(fullLength) * z0);
  const int after = static_cast<int>(static_cast<float>(fullLength) * z);
  // The centre is kept in unzoomed pixels. Take full length 4000, window 800, pan 600 and a zoom
  // from 0.5 to 0.625: the centre is (600 + 400) / 0.5 = 2000, and the new offset 2000 x 0.625 -
  // 400 = 850, inside the limit of 2500 - 800 = 1700.
  const int centre = windowLength < before
                         ? static_cast<int>((static_cast<float>(pan) + static_cast<float>(windowLength / 2)) / z0 + 0.5f)
                         : fullLength / 2;
  if (windowLength >= after) return 0;
  const int offset = static_cast<int>(static_cast<float>(centre) * z - static_cast<float>(windowLength) * 0.5f + 0.5f);
  return std::max(0, std::min(offset, after - windowLength));
}
