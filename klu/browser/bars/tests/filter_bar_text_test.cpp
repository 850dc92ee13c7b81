// SPDX-License-Identifier: GPL-3.0-or-later
// The filter bar's text panel in a browser window on the headless host: the full-text
// condition of a browsed query shown in the field and the field choice, the query the panel
// writes back, the clear button, the delay that follows the number of matches, leaving the
// field refiltering at once, and typing over a real catalogue of many photos.
#include "klu/browser/bars/filter_bar_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "klu/browser/bars/tests/filter_panel_test.h"

namespace {

class FilterBarTextTest : public FilterPanelTest {
 protected:
  FilterBarTextTest()
      : FilterPanelTest("Software\\KelvoTest\\FilterBarText", L"FilterBarTextMain", "filter-bar-text") {}
  // The bar's own text panel, with its real edit field and combo box.
  CKluBrowserFilterBar_Text& Panel() { return Bar().TextPanel(); }
  HWND Item(int id) { return ::GetDlgItem(Panel().GetSafeHwnd(), id); }
  std::string FieldText() {
    // Room for 63 characters and the terminator; a longer text would come back cut off.
    wchar_t text[64] = {};
    ::GetWindowTextW(Item(CKluBrowserFilterBar_Text::kEditId), text, 64);
    return kp::WideToUtf8(text);
  }
  // With nothing selected this is CB_ERR, which is -1, so an expected 0 means that the first entry
  // really is chosen.
  int ComboSelection() {
    return static_cast<int>(::SendMessageW(Item(CKluBrowserFilterBar_Text::kFieldComboId), CB_GETCURSEL, 0, 0));
  }
  // This name hides the base class's Command with its panel argument, so that one has to be called
  // with its class name.
  void Command(int id, UINT code) { FilterPanelTest::Command(Panel(), id, code); }
};

TEST_F(FilterBarTextTest, TheFullTextConditionComesIntoTheControlsAndGoesBackUnchanged) {
  const struct {
    const wchar_t* query;
    const char* field;
    // Position in the field choice: 0 goes with plain ft, 4 with ft-keywords and 5 with ft-path.
    int entry;
    const char* rewritten;
  } rows[] = {
      {L"index://ft:harbour", "harbour", 0, "index://ft:harbour"},
      {L"index://ft-keywords:spring", "spring", 4, "index://ft-keywords:spring"},
      {L"index://ft-path:gard*;rating: >=3", "gard*", 5, "index://rating: >=3;ft-path:gard*"},
      // Without a full-text condition the panel clears itself and stays hidden.
      {L"index://rating: >=3", "", 0, "index://rating: >=3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.query));
    // The field still holds the text of the row before; the load has to replace it or, in the last
    // row, empty it.
    Bar().MainPanel().CloseAllPanels();
    EXPECT_EQ(Pass(row.query, TRUE), row.rewritten);
    EXPECT_EQ(FieldText(), row.field);
    EXPECT_EQ(ComboSelection(), row.entry);
    // An empty expected text doubles as the sign that the panel stays hidden and its button
    // unchecked.
    EXPECT_EQ(CKluBrowserFilterBar::IsPanelShown(&Panel()), *row.field != '\0');
    EXPECT_EQ(Bar().MainPanel().Button(0).GetCheck(), *row.field != '\0');
  }
}

TEST_F(FilterBarTextTest, TheControlsDecideTheConditionOnTheNextRefilter) {
  // Loading once brings the panel up. The passes below do not load, and a hidden panel would drop
  // its condition instead of writing what the controls say.
  EXPECT_EQ(Pass(L"index://ft:harbour", TRUE), "index://ft:harbour");
  const struct {
    const wchar_t* typed;
    int entry;
    const char* rewritten;
  } rows[] = {
      {L"boats", 2, "index://ft-author:boats"},
      {L"boats", 0, "index://ft:boats"},
      {L"", 3, "index://*"},  // an empty text removes the condition, whatever the field
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(kp::WideToUtf8(row.typed) + " in entry " + std::to_string(row.entry));
    ::SetWindowTextW(Item(CKluBrowserFilterBar_Text::kEditId), row.typed);
    ::SendMessageW(Item(CKluBrowserFilterBar_Text::kFieldComboId), CB_SETCURSEL, row.entry, 0);
    // CB_SETCURSEL does not notify the parent as a choice by the user does, so the notification is
    // sent by hand.
    Command(CKluBrowserFilterBar_Text::kFieldComboId, CBN_SELENDOK);
    EXPECT_TRUE(Bar().IsRefilterPending());
    // The source is the harbour query each time, so a different word or field in the result can
    // only come from the controls.
    EXPECT_EQ(Pass(L"index://ft:harbour", FALSE), row.rewritten);
  }
  // The clear button empties the controls and refilters at once.
  ::SetWindowTextW(Item(CKluBrowserFilterBar_Text::kEditId), L"boats");
  // This leaves a request pending, which the clear button then has to take with it.
  Command(CKluBrowserFilterBar_Text::kEditId, EN_CHANGE);
  Command(CKluBrowserFilterBar_Text::kClearId, BN_CLICKED);
  EXPECT_FALSE(Bar().IsRefilterPending());
  EXPECT_EQ(FieldText(), "");
  EXPECT_EQ(Pass(L"index://ft:harbour", FALSE), "index://*");
}

// The rows stand on both sides of each step: 499 matches still wait 300 ms, 500 wait 500, 1500
// wait 750 and 3000 wait 1000. A negative count gets the longest delay, not the shortest.
TEST_F(FilterBarTextTest, TheDelayGrowsWithTheMatches) {
  const struct {
    int32_t matches;
    UINT delay;
  } rows[] = {{0, 300},    {499, 300},  {500, 500},   {1200, 500},    {1499, 500},
              {1500, 750}, {2999, 750}, {3000, 1000}, {250000, 1000}, {-1, 1000}};
  for (const auto& row : rows) {
    EXPECT_EQ(CKluBrowserFilterBar_Text::DelayForMatches(row.matches), row.delay) << row.matches;
  }
}

TEST_F(FilterBarTextTest, TypingWaitsForTheDelayAndLeavingTheFieldRefiltersAtOnce) {
  kp::ComPtr<IKluPath> query;
  ASSERT_EQ(KluCreateIndexQueryPath(L"index://ft:harbour", query.Put()), S_OK);
  browser_.BrowseToFolder(query.Get());
  ASSERT_TRUE(CKluBrowserFilterBar::IsPanelShown(&Panel()));
  ::SetWindowTextW(Item(CKluBrowserFilterBar_Text::kEditId), L"boats");
  Command(CKluBrowserFilterBar_Text::kEditId, EN_CHANGE);
  EXPECT_TRUE(Bar().IsRefilterPending());
  // The open location keeps the old word as long as the request is pending.
  EXPECT_EQ(OpenQuery(), "index://ft:harbour");
  Command(CKluBrowserFilterBar_Text::kEditId, EN_KILLFOCUS);
  EXPECT_FALSE(Bar().IsRefilterPending()) << "leaving the field does not wait for the delay";
  EXPECT_EQ(OpenQuery(), "index://ft:boats");
  browser_.BrowseToFolder(nullptr);
}

TEST_F(FilterBarTextTest, TypingOverManyMatchesRefiltersWhenTheirDelayHasPassed) {
  // Has to come first: it sets index_, through which the copies below are read in.
  OpenCatalogue();
  // Copies of two photos whose titles exiftool wrote, read into the catalogue
  // from the files.
  const std::filesystem::path photos = root_ / "photos";
  std::filesystem::create_directories(photos);
  // The title is written once into a seed, and the copies carry it along, so exiftool runs twice
  // and not 1240 times. The seed lies outside the photos folder and is not read in itself, which
  // keeps the counts at 1200 and 40.
  const auto write = [&](const char* title, int copies) {
    const std::filesystem::path seed = root_ / (std::string(title) + ".jpg");
    browser_test::MakePhoto(seed, "8x8");
    const auto tagged = kelvo::test::RunProgram(
        "/usr/bin/exiftool",
        {"-q", "-overwrite_original", std::string("-XMP-dc:Title=") + title + " at dusk", seed.string()});
    ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
    for (int number = 0; number < copies; ++number) {
      char name[32];
      // Four digits with leading zeros make the order by bytes the order by number, from
      // harbour-0000 to harbour-1199.
      std::snprintf(name, sizeof name, "%s-%04d.jpg", title, number);
      std::filesystem::copy_file(seed, photos / name);
      ASSERT_EQ(index_->RefreshFile(context_, (photos / name).wstring().c_str()), S_OK);
    }
  };
  write("harbour", 1200);
  write("meadow", 40);
  // The expected names come from the catalogue's file through sqlite3, apart from the browser's
  // own listing. BINARY orders by bytes, as the sorting of the shown names does. The word goes
  // into the SQL as it is and must not contain a quote.
  const auto titled = [&](const char* word) {
    return CatalogueRows(std::string("SELECT CIM_DisplayNameWithExt FROM "
                                     "CatImages JOIN CatImageSimpleFTS ON "
                                     "CIM_SimpleFTS_ID=CatImageSimpleFTS.rowid "
                                     "WHERE CatImageSimpleFTS.Name MATCH '") +
                         word + "' ORDER BY 1 COLLATE BINARY");
  };
  ASSERT_EQ(CatalogueRows("SELECT count(*) FROM CatImages JOIN CatImageSimpleFTS ON "
                          "CIM_SimpleFTS_ID=CatImageSimpleFTS.rowid WHERE "
                          "CatImageSimpleFTS MATCH 'harbour'"),
            "1200");

  kp::ComPtr<IKluPath> query;
  ASSERT_EQ(KluCreateIndexQueryPath(L"index://ft:meadow", query.Put()), S_OK);
  browser_.BrowseToFolder(query.Get());
  // The helper stops waiting at its limit and returns what is there, so a listing that never
  // matches fails here with both lists.
  EXPECT_EQ(ShownNamesOnceThey(titled("meadow")), titled("meadow"));
  ::SetWindowTextW(Item(CKluBrowserFilterBar_Text::kEditId), L"harbour");
  Command(CKluBrowserFilterBar_Text::kEditId, EN_CHANGE);
  // 1200 matches for the typed word mean a delay of 500 ms. The 40 of the open query would give
  // 300, and the request would be gone by now, so this also shows which count decides.
  kp::ui::null_host::AdvanceClock(499);
  EXPECT_TRUE(Bar().IsRefilterPending());
  EXPECT_EQ(OpenQuery(), "index://ft:meadow");
  // The last millisecond of the 500 lets the timer fire, and the new query opens within this call.
  kp::ui::null_host::AdvanceClock(1);
  EXPECT_FALSE(Bar().IsRefilterPending());
  EXPECT_EQ(OpenQuery(), "index://ft:harbour");
  EXPECT_EQ(ShownNamesOnceThey(titled("harbour")), titled("harbour"));
  browser_.BrowseToFolder(nullptr);
}

}  // namespace
