// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-shift panel: a list of up to 64 colour points, each shifting the hue,
// saturation and lightness of the colours near it, and three sliders for the selected point.
// An empty block shows twelve points round the hue circle. A colour picked in the preview
// selects the point nearest to it, or becomes a new point.
#pragma once

#include <memory>
#include <vector>

#include "kdrk/panels/base_panel_group.h"
#include "klu/controls/lists/color_shift_list.h"

namespace kdrk {

class CColorShiftPanelGroup : public CBasePanelGroup {
 public:
  static constexpr UINT kHueShift = 8200, kSaturationShift = 8201, kLightnessShift = 8202;

  CColorShiftPanelGroup();
  void CreateControls(CParamLib* settings) override;
  void LoadFromSettings(CParamLib* settings, int flags) override;
  void OnGroupReset() override;
  void UpdateEnabling() override;
  void OnToolState(CParamLib* settings, UINT code, int value) override;

  CColorShiftListCtrl& List() { return list_; }
  int Selected() const;
  // The rows' points as a block.
  ColourShiftBlock Block() const;
  BOOL PickerOn() const { return picker_; }

 protected:
  BOOL OnControl(UINT id, UINT code) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Replaces the rows by the block's points, or the twelve default ones; writes nothing.
  void Fill(const ColourShiftBlock* block);
  void AddRow(const ColourShiftEntry& entry);
  void ClearRows();
  // The selected point's shifts into the sliders.
  void ShowSelected();
  void OnSliderMoved();
  void OnColourPicked(COLORREF colour);

  BOOL picker_ = FALSE;
  CColorShiftListCtrl list_;
  BOOL supported_ = FALSE;
  // The rows' points, in row order; each row's item data points at its own.
  std::vector<std::unique_ptr<ColorShiftEntry>> points_;
};

}  // namespace kdrk
