// SPDX-License-Identifier: GPL-3.0-or-later
// The filter bar's attribute panel in a browser window on the headless host: the rating and
// label conditions of a browsed query in the controls, the controls disabled for conditions
// the panel cannot show, the query written back at the next refilter, and the comparison
// buttons and label picks deciding it.
#include "klu/browser/bars/filter_bar_attr.h"

#include <gtest/gtest.h>

#include <string>

#include "klu/browser/bars/tests/filter_panel_test.h"

namespace {

using Attr = CKluBrowserFilterBar_Attr;

class FilterBarAttrTest : public FilterPanelTest {
 protected:
  FilterBarAttrTest()
      : FilterPanelTest("Software\\KelvoTest\\FilterBarAttr", L"FilterBarAttrMain", "filter-bar-attr") {}
  Attr& Panel() { return Bar().AttrPanel(); }
  bool Enabled(int id) { return ::IsWindowEnabled(::GetDlgItem(Panel().GetSafeHwnd(), id)) != FALSE; }
  std::vector<BOOL> ButtonChecks() {
    std::vector<BOOL> checks;
    for (int i = 0; i < Attr::kComparisons; ++i) checks.push_back(Panel().ComparisonButton(i).GetCheck());
    return checks;
  }
  void Click(int id) { Command(Panel(), id, BN_CLICKED); }
  // Toggles the picker's squares as clicks do, each followed by its notification.
  void PickSquares(std::initializer_list<int> squares) {
    for (const int square : squares) {
      Panel().LabelPicker().checked[square] = !Panel().LabelPicker().checked[square];
      ::SendMessageW(Panel().GetSafeHwnd(), WM_EXT_COLORLABEL, MAKEWPARAM(Attr::kLabelPickerId, square),
                     reinterpret_cast<LPARAM>(Panel().LabelPicker().GetSafeHwnd()));
    }
  }
};

TEST_F(FilterBarAttrTest, QueryConditionsComeIntoTheControlsAndTheNextRefilterWritesThePanelsState) {
  const struct {
    const wchar_t* query;
    int comparison, rating;
    bool ratingShown, labelsShown;
    const char* refiltered;
  } rows[] = {
      {L"index://rating: <=3", Attr::kAtMost, 3, true, true, "index://rating: <=3"},
      {L"index://rating: =5", Attr::kEqual, 5, true, true, "index://rating: =5"},
      // Conditions the panel cannot show disable their controls and give way to its state.
      {L"index://rating: <>3", Attr::kNoRating, 0, false, true, "index://*"},
      {L"index://rating: >=2;rating: <=4", Attr::kNoRating, 0, false, true, "index://*"},
      {L"index://label:-none -red", Attr::kNoRating, 0, true, false, "index://*"},
      {L"index://label:nosuchlabel", Attr::kNoRating, 0, true, false, "index://*"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.query));
    Bar().MainPanel().CloseAllPanels();
    Panel().Reset();
    Pass(row.query, TRUE);
    EXPECT_TRUE(CKluBrowserFilterBar::IsPanelShown(&Panel()));
    EXPECT_EQ(Panel().Comparison(), row.comparison);
    EXPECT_EQ(Panel().RatingValue(), row.rating);
    std::vector<BOOL> checks(Attr::kComparisons, FALSE);
    checks[row.comparison] = TRUE;
    EXPECT_EQ(ButtonChecks(), checks);
    for (const int id : {Attr::kRatingCaptionId, Attr::kNoRatingId, Attr::kAtLeastId, Attr::kAtMostId, Attr::kEqualId})
      EXPECT_EQ(Enabled(id), row.ratingShown) << id;
    EXPECT_EQ(Enabled(Attr::kRatingId), row.ratingShown && row.comparison != Attr::kNoRating);
    EXPECT_EQ(Enabled(Attr::kLabelPickerId), row.labelsShown);
    EXPECT_EQ(Enabled(Attr::kLabelCaptionId), row.labelsShown);
    EXPECT_EQ(Pass(row.query, FALSE), row.refiltered);
  }
}

TEST_F(FilterBarAttrTest, ButtonsAndLabelPicksDecideTheConditions) {
  Pass(L"index://rating: >=4", TRUE);
  ASSERT_EQ(Panel().Comparison(), Attr::kAtLeast);
  Click(Attr::kAtMostId);
  Panel().RatingControl().SetRating(3);
  ::SendMessageW(Panel().GetSafeHwnd(), WM_EXT_RATINGPICKED, MAKEWPARAM(Attr::kRatingId, 3), 0);
  EXPECT_EQ(Pass(L"index://ft:harbour", FALSE), "index://rating: <=3");
  Click(Attr::kNoRatingId);
  EXPECT_FALSE(Enabled(Attr::kRatingId));
  EXPECT_EQ(Pass(L"index://rating: >=2;rating: <=4", FALSE), "index://*");

  const std::wstring first = Panel().LabelPicker().names[1].GetString();
  ASSERT_FALSE(first.empty()) << "the label table names its first label";
  PickSquares({0});
  EXPECT_TRUE(Panel().NoLabel());
  EXPECT_EQ(Panel().LabelList(), nullptr);
  const std::string noneOnly = Pass(L"index://ft:harbour", FALSE);
  EXPECT_EQ(noneOnly, "index://label: +none");
  PickSquares({0, 1});
  EXPECT_FALSE(Panel().NoLabel());
  ASSERT_NE(Panel().LabelList(), nullptr);
  EXPECT_EQ(std::wstring(Panel().LabelList(), first.size() + 2), first + std::wstring(2, L'\0'));
  // The query the pick wrote reads back into the same pick.
  const std::string named = Pass(L"index://ft:harbour", FALSE);
  Panel().Reset();
  EXPECT_EQ(Pass(kp::Utf8ToWide(named).c_str(), TRUE), named);
  EXPECT_EQ(Panel().LabelPicker().IsChecked(1), 1);
  EXPECT_TRUE(Enabled(Attr::kLabelPickerId));
  // Clearing removes both kinds.
  Click(Attr::kClearId);
  EXPECT_EQ(Pass(L"index://rating: =1;label:+none", FALSE), "index://*");
}

TEST_F(FilterBarAttrTest, ComparisonCodesMapBothWays) {
  const struct {
    int comparison;
    int32_t mode;
  } rows[] = {{Attr::kNoRating, 1}, {Attr::kAtLeast, 2}, {Attr::kAtMost, 3}, {Attr::kEqual, 4}};
  for (const auto& row : rows) {
    EXPECT_EQ(Attr::ModeOf(row.comparison), row.mode);
    EXPECT_EQ(Attr::ComparisonOf(row.mode), row.comparison == Attr::kNoRating ? -1 : row.comparison);
  }
  EXPECT_EQ(Attr::ComparisonOf(-1), -1);
}

}  // namespace
