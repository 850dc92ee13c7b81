// SPDX-License-Identifier: GPL-3.0-or-later
// The colour page, nine global corrections on sliders painted with what they do, and the
// colour-shift page, a list of colours picked from the preview, each with its own shift of hue,
// saturation and lightness, stored as one block of records.
#pragma once

#include <memory>
#include <vector>

#include "klu/browser/buttons/bitmap_button.h"
#include "klu/controls/lists/color_shift_list.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/filters/filter_page.h"

// The page of that template, or null when it is neither of these pages.
CFilterPage2* CreateColourFilterPage(UINT templateId);

// The creator of the filter registry's row whose page has that template.
template <UINT TemplateId>
CFilterPage2* CreateColourPage() {
  return CreateColourFilterPage(TemplateId);
}

class CColorShiftFilterPage : public CFilterPage2 {
 public:
  static constexpr UINT kTemplate = 3114;
  static constexpr int kList = 20894, kPick = 20890, kDelete = 20895;
  static constexpr int kHue = 20892, kSaturation = 20896, kLightness = 20893;
  // The list holds at most this many colours.
  static constexpr int kMaxEntries = 129;
  // Picks nearer than this (sum of the squared channel differences) to a listed colour choose it.
  static constexpr int kSameColour = 64;

  CColorShiftFilterPage();
  ~CColorShiftFilterPage() override;

  BOOL OnInitDialog() override;
  void SaveToElement(CFilterQueue* queue, int position) override;
  void LoadFromElement(CFilterQueue* queue, int position, int defaults, int fit) override;
  void UpdateControls() override;
  void OnPickedColor(COLORREF colour) override;

  // The listed colours in list order, and the selected one's index (-1: none).
  int EntryCount() const { return static_cast<int>(entries_.size()); }
  const ColorShiftEntry& Entry(int index) const { return *entries_[static_cast<size_t>(index)]; }
  int Selected() const;
  CExtSliderCtrl& HueSlider() { return hueSlider_; }
  CExtSliderCtrl& SaturationSlider() { return saturationSlider_; }

  // The selected colour's shift as the sliders show it.
  int hue = 0, saturation = 0, lightness = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void AddEntry(const ColorShiftEntry& entry);
  void RemoveAll();
  void Select(int index);
  void LoadSelection();
  void OnSliderChanged();
  void OnSelectionChanged();
  void OnDelete();
  void OnPickToggle();
  void PaintSelectedGradients(const ColorShiftEntry& entry);

  CColorShiftListCtrl list_;
  CExtSliderCtrl hueSlider_, saturationSlider_, lightnessSlider_;
  CKBitmapButton pick_, delete_;
  std::vector<std::unique_ptr<ColorShiftEntry>> entries_;
};
