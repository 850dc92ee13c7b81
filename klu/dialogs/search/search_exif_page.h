// SPDX-License-Identifier: GPL-3.0-or-later
// The information page of the search sheet: texts that a photo's title, author or description
// contain, a rating comparison, and the colour labels a photo may carry. Its values are
// remembered under the sheet's key; on OK a checked page writes them into the filter, an
// unchecked one clears them. A checked page that asks for nothing is refused with a message.
#pragma once

#include "kba/folder_filter.h"
#include "klu/controls/ext_div_static_ctrl.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/controls/values/history_combo_box.h"
#include "klu/dialogs/search/check_property_page.h"

class CSearchExifPage : public CCheckPropertyPage {
 public:
  static constexpr UINT kTemplate = 3296;
  static constexpr int kTitleId = 22204;
  static constexpr int kAuthorId = 22198;
  static constexpr int kDescriptionId = 22200;
  static constexpr int kClearId = 22199;
  static constexpr int kComparisonId = 22203;
  static constexpr int kRatingId = 22202;
  static constexpr int kLabelsId = 22201;
  static constexpr int kDividerId = 22646;  // the section line above the rating
  // The comparison combo's entries in order: any rating, at least, at most, exactly.
  static constexpr UINT kComparisonTexts[] = {48110, 48111, 48112, 48113};
  // "Type a text, choose a rating or check a label, or switch the information page off."
  static constexpr UINT kNothingAskedText = 48114;

  CSearchExifPage();

  void SetFilter(IKdaFilter* filter) { m_pFilter = filter; }
  void SetChecked(int state, int updateTab) override;
  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  void OnOK() override;
  // Any rating and no label, unchecked; the texts and the rating value stay.
  void Reset();

  // The filter's rating mode for a comparison index: 2 at least, 3 at most, 4 exactly, else 1.
  static int RatingMode(int comparison) { return comparison >= 1 && comparison <= 3 ? comparison + 1 : 1; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Enable();
  void Read();
  void Store();
  // Whether the page's values restrict anything at all.
  bool AsksSomething() const;

  IKdaFilter* m_pFilter = nullptr;
  CHistoryComboBox m_cmbTitle, m_cmbAuthor, m_cmbDescription;
  CExtRatingCtrl m_ctrlRating;
  CExtColorLabelCtrl m_ctrlLabels;
  CExtDivStaticCtrl m_ctrlDivider;
  int m_nComparison = 0;
  int m_nRating = 0;
  CString m_strTitle, m_strAuthor, m_strDescription;
};
