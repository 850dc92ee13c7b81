// SPDX-License-Identifier: GPL-3.0-or-later
// The crop tool's presets: the four built-in behaviours (free, the image's ratio, a ratio, a
// size) and the user's ratio and size presets stored in the settings, the combo box that shows
// them, the one-time move of presets from the older settings layout, and the reduction of an
// image's size to a familiar ratio.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/afx/afxstr.h"
#include "platform/win/types.h"

struct CropPreset {
  wchar_t Name[256];
  float ValueX;
  float ValueY;
  int32_t FixedRatioOrSize;  // nonzero: a ratio; 0: a size
};

class CCropPresetList {
 public:
  // The entries before this one are the built-in ones and are never stored.
  static constexpr int kBuiltIns = 4;

  // Binds the combo box (may be null) and fills the list: the built-ins with the default presets
  // while none are stored, else the built-ins and the stored presets.
  void AttachCombo(HWND combo);
  // With a bound combo box: the built-ins and the ten default presets.
  void ResetToDefaultPresets();
  // Appends the stored presets in their order, skipping those without a name; the stored count.
  int LoadStoredPresets();
  // Writes the user presets and drops stored ones beyond them.
  void StoreUserPresets() const;
  void AddPreset(const wchar_t* name, float x, float y, int kind);
  void AddPresetFromResource(UINT id, float x, float y, int kind);
  // With a live combo box: one item an entry (its index as item data), the item selected, and
  // the item that opens the custom dialog last.
  void FillCombo(int item);
  // The name, then the ratio " (x:y)" or the size " (WxH)".
  static CString FormatPresetText(const CropPreset& preset);
  // The preset of a combo item; null without a live combo box or for the custom item.
  const CropPreset* GetPresetOfItem(int item) const;
  int Count() const { return static_cast<int>(presets_.size()); }
  const CropPreset& At(int index) const { return presets_[static_cast<size_t>(index)]; }

 private:
  void AddBuiltIns();
  bool LiveCombo() const;

  std::vector<CropPreset> presets_;
  HWND combo_ = nullptr;
};

// Moves the presets of the older settings layout into the current one, once.
void MigrateCropPresets();
// The ratio of x and y when it is a familiar one (1:1, 2:3, 3:2, 3:4, 4:3, 9:13, 13:9);
// otherwise x and y as they are.
void ReduceCropRatio(int& x, int& y);
