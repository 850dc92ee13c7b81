// SPDX-License-Identifier: GPL-3.0-or-later
// The exposure set of the HDR wizard: up to three photos of one scene in the slots dark, normal
// and bright (a slot may stay empty), each with a 24-bit display copy at the page's zoom, and
// the photos as aligned; with the arithmetic the wizard's pages share: the mean luminance that
// orders the slots, the fitting of a picture into a frame, the blend page's settings and
// sliders, its zoom steps and the view centre kept across a zoom.
#pragma once

#include <array>

#include "kba/kim.h"
#include "klu/filters/hdr_blend.h"
#include "klu/wizards/align/wizard_image_set.h"

constexpr int kHDRSlots = 3;

// The mean of (R·9798 + G·19234 + B·3736) >> 15 over the pixels (the high bytes of a 48-bit
// picture); 0 for none.
int MeanLuminance(HIMAGE image);

// The size at which a picture is drawn in a client area: its own when it fits, else the area
// narrowed along one side to keep the picture's proportions; 0 x 0 without a picture.
SIZE FitPictureSize(int clientWidth, int clientHeight, int pictureWidth, int pictureHeight);

// The order after dragging frame `source` onto frame `target`: the source takes the target's
// place and the frames between shift one place toward the source's old place.
std::array<int, kHDRSlots> DragOrder(int source, int target);

class CHDRData {
 public:
  CHDRData() = default;
  ~CHDRData() { Clear(); }
  CHDRData(const CHDRData&) = delete;
  CHDRData& operator=(const CHDRData&) = delete;

  void Clear();
  // Loads the photo into the next slot (16 bits per channel kept, a lower depth made true
  // colour) and answers its size; a null path reserves an empty slot. False when it does not load.
  bool AddImage(const wchar_t* path, int* width, int* height);
  // The slot's path, or an empty text.
  const wchar_t* GetPath(int slot) const { return paths_[slot]; }
  void GetImages(HIMAGE* dark, HIMAGE* normal, HIMAGE* bright, bool full) const;
  // The aligned copy of the slot's photo when there is one, else the photo.
  HIMAGE Photo(int slot) const { return aligned_[slot] ? aligned_[slot] : photos_[slot]; }
  HIMAGE DisplayCopy(int slot) const { return displayCopies_[slot]; }
  int Count() const { return count_; }
  // The size of the first photo, 0 x 0 without one; and that size times the zoom, truncated.
  void GetSize(int* width, int* height) const;
  void GetZoomedSize(float zoom, int* width, int* height) const;
  // Every photo's display copy made again: zoomed, cut to the window from the pan offset where
  // it is larger, at 24 bits.
  void MakeDisplayCopies(float zoom, int windowWidth, int windowHeight, int panX, int panY);
  // A 24-bit copy of the normal photo (or the first one) at the zoom, uncut; the caller owns it.
  HIMAGE CreateZoomedImage(float zoom) const;
  // The slots ordered by their display copies' mean luminance, darkest first, equal ones kept.
  void SortByBrightness();
  // Slot j takes the former slot order[j].
  void Reorder(const std::array<int, kHDRSlots>& order);
  // The set refilled for the alignment: the normal photo (else the dark one) first, then the
  // others in slot order, their small and medium copies brightened to the reference's mean.
  void FillAlignList(CWizardImageSet* set) const;
  // Each photo's aligned copy made from the photo as loaded: moved onto the reference by the
  // set's alignment and cut to the common area when that is on; none while the set is not
  // aligned. A second call starts from the loaded photos again.
  void ApplyAlignment(const CWizardImageSet& set);

 private:
  // The entry of the set that holds each slot's photo, -1 for an empty slot.
  std::array<int, kHDRSlots> AlignEntries() const;
  void DropAligned();

  HIMAGE displayCopies_[kHDRSlots] = {};
  HIMAGE photos_[kHDRSlots] = {};
  HIMAGE aligned_[kHDRSlots] = {};
  wchar_t paths_[kHDRSlots][260] = {};
  int count_ = 0;
};

// ---- The blend page's settings ----

// The nine settings in the engine's order, each with its value name, default, range, slider
// control and display format; a slider shows p percent of its span, the lights threshold
// running against its value.
struct HDRSettingSlider {
  const wchar_t* name;
  int HDRBlendSettings::*field;
  int minimum, maximum;
  UINT sliderId;
  const wchar_t* format;
  int span, offset;
  bool inverted;
};
extern const std::array<HDRSettingSlider, 9> kHDRSettingSliders;

int HDRSettingFromPercent(const HDRSettingSlider& slider, int percent);
int HDRPercentFromSetting(const HDRSettingSlider& slider, int value);

// The zoom steps: in by 1.25 up to 1, out by 1.25 down to half the fit zoom, a zoom close to
// 1 made 1. A zoom that cannot step stays.
float HDRZoomIn(float zoom);
float HDRZoomOut(float zoom, float fitZoom);

// The pan offset on one axis that keeps the view's centre from the zoom z0 at the zoom z:
// full length, window length and the pan offset at z0; 0 when the zoomed picture fits.
int HDRRecentre(int fullLength, int windowLength, int pan, float z0, float z);
