// SPDX-License-Identifier: GPL-3.0-or-later
// The combo box of the gradual filter's named presets on the editor's option bar: an owner-drawn
// fixed drop-down list, each item a preset's name beside a swatch of its colour fading to white.
// It holds five built-in presets until the settings ("GradualFilter", one key a preset) hold
// others; the view's commands add the current values as a preset and delete the selected one.
#pragma once

#include <cstdint>
#include <vector>

#include "klu/controls/themed/theme_combo_box.h"

struct GradualFilterPreset {
  wchar_t name[256] = {};
  int32_t colour = 0;
  int32_t transition = 50;
  int32_t transparency = 128;
  int32_t blendMode = 2;
};

// The swatch of a preset over w x h pixels, rows from the top, three bytes a pixel in the order
// blue, green, red: a black one-pixel frame round the colour over white at the top, fading to
// white across the preset's band.
std::vector<uint8_t> GradualPresetSwatch(const GradualFilterPreset& preset, int w, int h);

class CGradualFilterPresetsComboBox : public CThemeComboBox {
 public:
  static constexpr DWORD kStyle = WS_CHILD | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
  // The properties DeselectIfDifferent compares.
  enum : int { kColour = 0, kTransition = 2, kOpacity = 3, kBlendMode = 4 };

  // The box under the parent with that id and width, and the list's height.
  BOOL Create(CWnd* parent, UINT id, int width, int listHeight, HFONT font);

  // The five built-in presets, then the stored ones in their place when any are stored.
  void ResetToDefaults();
  // The stored presets in place of the list when the stored count is not 0; the count read.
  int Load();
  void Save() const;
  // Appends a preset (the name cut to 255 characters) and answers its index.
  int AddPreset(const wchar_t* name, int colour, int transition, int transparency, int blendMode);
  int AddPreset(UINT nameId, int colour, int transition, int transparency, int blendMode);
  // The names in the list, the preset of that index selected (-1: none).
  void FillList(int selectIndex);
  bool GetPreset(int item, GradualFilterPreset& out) const;
  bool GetSelectedPreset(GradualFilterPreset& out) const;
  int GetSelectedIndex() const;
  void DeleteSelected();
  // Clears the selection when the selected preset's property differs from the value.
  void DeselectIfDifferent(int property, int value);
  const std::vector<GradualFilterPreset>& Presets() const { return presets_; }

  void DrawComboItem(HDC dc, const RECT* rect, int index, BOOL selected, int extra, int mode) override;

 private:
  bool Live() const;

  std::vector<GradualFilterPreset> presets_;
};
