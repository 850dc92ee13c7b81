// SPDX-License-Identifier: GPL-3.0-or-later
// The filter bar's attribute panel in a browser window on the headless host: the rating and
// label conditions of a browsed query in the controls, the controls disabled for conditions
// the panel cannot show, the query written back at the next refilter, the comparison
// buttons and label picks deciding it, and the photos of a real catalogue its conditions select
// against those exiftool selects.
#include "klu/browser/bars/filter_bar_attr.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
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
    const char* loaded;  // the location opened with the query
    const char* refiltered;
  } rows[] = {
      {L"index://rating: <=3", Attr::kAtMost, 3, true, true, "index://rating: <=3", "index://rating: <=3"},
      {L"index://rating: =5", Attr::kEqual, 5, true, true, "index://rating: =5", "index://rating: =5"},
      // Conditions the panel cannot show disable their controls and keep filtering until the
      // next refilter gives way to the panel's state.
      {L"index://rating: <>3", Attr::kNoRating, 0, false, true, "index://rating: <>3", "index://*"},
      {L"index://rating: >=2;rating: <=4", Attr::kNoRating, 0, false, true, "index://rating: >=2;rating: <=4",
       "index://*"},
      {L"index://label:-none -red", Attr::kNoRating, 0, true, false, "index://label: -none -\"red\"", "index://*"},
      {L"index://label:nosuchlabel", Attr::kNoRating, 0, true, false, "index://label: +\"nosuchlabel\"", "index://*"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.query));
    Bar().MainPanel().CloseAllPanels();
    Panel().Reset();
    EXPECT_EQ(Pass(row.query, TRUE), row.loaded);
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

TEST_F(FilterBarAttrTest, LabelsTheNextQueryCannotShowAreReplacedByTheClearedPickerNotByEarlierOnes) {
  const std::wstring first = Panel().LabelPicker().names[1].GetString();
  ASSERT_FALSE(first.empty()) << "the label table names its first label";
  for (const wchar_t* unshown : {L"index://label:-none -red", L"index://label:nosuchlabel"}) {
    SCOPED_TRACE(kp::WideToUtf8(unshown));
    Panel().Reset();
    Pass((L"index://label:+none " + first).c_str(), TRUE);
    ASSERT_TRUE(Panel().NoLabel());
    ASSERT_NE(Panel().LabelList(), nullptr);
    Pass(unshown, TRUE);
    EXPECT_FALSE(Panel().NoLabel());
    EXPECT_EQ(Panel().LabelList(), nullptr);
    EXPECT_EQ(Pass(unshown, FALSE), "index://*");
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

TEST_F(FilterBarAttrTest, TheConditionsSelectThePhotosExiftoolSelects) {
  OpenCatalogue();
  const std::string first = kp::WideToUtf8(Panel().LabelPicker().names[1].GetString());
  const std::string second = kp::WideToUtf8(Panel().LabelPicker().names[2].GetString());
  ASSERT_FALSE(first.empty() || second.empty()) << "the label table names two labels";
  // Photos by ImageMagick with the rating and label exiftool writes (empty:
  // none), read into the catalogue from the files.
  const std::filesystem::path photos = root_ / "photos";
  std::filesystem::create_directories(photos);
  const struct {
    const char* name;
    const char* rating;
    std::string label;
  } photoRows[] = {{"one.jpg", "1", first},   {"three.jpg", "3", ""},     {"four.jpg", "4", first},
                   {"five.jpg", "5", second}, {"unrated.jpg", "", first}, {"two.jpg", "2", second}};
  for (const auto& photo : photoRows) {
    browser_test::MakePhoto(photos / photo.name, "16x12");
    std::vector<std::string> args = {"-q", "-overwrite_original"};
    if (*photo.rating) args.push_back(std::string("-XMP:Rating=") + photo.rating);
    if (!photo.label.empty()) args.push_back("-XMP:Label=" + photo.label);
    args.push_back((photos / photo.name).string());
    const auto tagged = kelvo::test::RunProgram("/usr/bin/exiftool", args);
    ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
    ASSERT_EQ(index_->RefreshFile(context_, (photos / photo.name).wstring().c_str()), S_OK);
  }
  // The names of the photos exiftool finds under the condition, sorted, one a
  // line.
  const auto selectedBy = [&](const std::string& condition) {
    const auto run = kelvo::test::RunProgram("/usr/bin/exiftool",
                                             {"-q", "-q", "-if", condition, "-p", "$FileName", photos.string()});
    std::set<std::string> names;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) names.insert(line);
    std::string joined;
    for (const std::string& name : names) joined += (joined.empty() ? "" : "\n") + name;
    return joined;
  };

  const struct {
    const char* how;
    std::function<void()> choose;
    std::string condition;
  } rows[] = {
      {"at most three stars",
       [&] {
         Click(Attr::kAtMostId);
         Panel().RatingControl().SetRating(3);
         ::SendMessageW(Panel().GetSafeHwnd(), WM_EXT_RATINGPICKED, MAKEWPARAM(Attr::kRatingId, 3), 0);
       },
       "$XMP:Rating <= 3"},
      {"the first label", [&] { PickSquares({1}); }, "$XMP:Label eq '" + first + "'"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    kp::ComPtr<IKluPath> query;
    ASSERT_EQ(KluCreateIndexQueryPath(L"index://rating: =5", query.Put()), S_OK);
    browser_.BrowseToFolder(query.Get());
    Click(Attr::kNoRatingId);
    row.choose();
    EXPECT_FALSE(Bar().IsRefilterPending());
    const std::string selected = selectedBy(row.condition);
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(ShownNamesOnceThey(selected), selected) << OpenQuery();
  }
  browser_.BrowseToFolder(nullptr);
}

}  // namespace
