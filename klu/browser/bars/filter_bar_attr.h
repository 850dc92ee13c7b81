// SPDX-License-Identifier: GPL-3.0-or-later
// The filter bar's attribute panel: a rating comparison (none, at least, at most, exactly)
// with its number of stars, and the colour labels a photo may carry, the entry for photos
// without a label among them. Conditions of a query the panel cannot show (several ratings,
// other comparisons, excluded labels, unknown names) leave the affected controls disabled; as
// the panel is shown, the next refilter writes its own state in their place.
#pragma once

#include <memory>

#include "klu/browser/bars/filter_bar_panel_base.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/controls/values/color_label_ctrl.h"

class CKluBrowserFilterBar_Attr : public CKluBrowserFilterBar_PanelBase {
 public:
  static constexpr UINT kTemplate = 3035;
  static constexpr int kLabelPickerId = 20184;
  static constexpr int kLabelCaptionId = 20185;
  static constexpr int kRatingId = 20186;
  static constexpr int kEqualId = 20188;
  static constexpr int kAtLeastId = 20189;
  static constexpr int kAtMostId = 20190;
  static constexpr int kNoRatingId = 20191;
  static constexpr int kRatingCaptionId = 20192;
  static constexpr int kClearId = 20193;
  static constexpr int kCaptionId = 20194;
  // The comparisons, in the order of their buttons' meaning.
  enum Comparison { kNoRating, kAtLeast, kAtMost, kEqual, kComparisons };

  BOOL CreatePanel(CWnd* parent) override;
  BOOL LoadFromQuery(IKluIndexQuery* query, BOOL reset) override;
  void Reset() override;
  void ApplyToQuery(IKluIndexQuery* query) override;
  void RemoveFromQuery(IKluIndexQuery* query) override;

  // The query's rating mode of a comparison, and back: -1 for a mode the panel cannot show.
  static int32_t ModeOf(int comparison) { return comparison + 1; }
  static int ComparisonOf(int32_t mode) { return mode >= 2 && mode <= 4 ? mode - 1 : -1; }

  int Comparison() const { return comparison_; }
  int RatingValue() const { return rating_; }
  // The checked names, each ended by a zero, with one more at the end; null for none.
  const wchar_t* LabelList() const { return labels_.get(); }
  bool NoLabel() const { return noLabel_ != 0; }
  CExtColorLabelCtrl& LabelPicker() { return picker_; }
  CExtRatingCtrl& RatingControl() { return ratingCtrl_; }
  CThemeToolBarButton& ComparisonButton(int comparison) { return buttons_[comparison]; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The checked labels of the picker into the list and the no-label flag.
  void CollectLabels();
  // Collects the labels, then refilters at once unless the bar is loading its panels.
  void LabelsChanged();
  // The query's label and rating conditions into the controls; true when it holds that kind.
  bool LoadLabels(IKluIndexQuery* query, BOOL reset);
  bool LoadRating(IKluIndexQuery* query, BOOL reset);
  void UpdateButtonChecks();
  void EnableRatingControls(bool enable);
  void EnableLabelControls(bool enable);
  void RefilterNow();

  int rating_ = 0;
  int comparison_ = kNoRating;
  std::unique_ptr<wchar_t[]> labels_;
  int noLabel_ = 0;
  CExtRatingCtrl ratingCtrl_;
  CExtColorLabelCtrl picker_;
  CThemeToolBarButton buttons_[kComparisons];
  CThemeToolBarButton clear_;
};
