// SPDX-License-Identifier: GPL-3.0-or-later
// The timeline navigator over a real catalogue on SQLite, filled with photos whose capture
// dates exiftool wrote: its shape and counts against sqlite3's grouping of the catalogue file,
// the node a query path selects, how it follows the catalogue's writes through the journal,
// and its labels in two locales.
#include "klu/browser/navigators/timeline_navigator.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "kba/catalog.h"
#include "kba/change_journal.h"
#include "klu/browser/navigator_window.h"
#include "klu/browser/tests/browser_window_test.h"
#include "platform/ui/window_host.h"
#include "platform/win/text.h"
#include "tests/support/context_catalogue.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

// A host that notes every path a navigator reports, with its busy counter at the time.
class RecordingHost : public CKluNavigator {
 public:
  // The busy count is noted before the base class handles the path, so it is the value in force
  // when the report arrived.
  BOOL OnNavigatorPathSelected(IKluPath* path) override {
    told.push_back(GetBusyCount());
    return CKluNavigator::OnNavigatorPathSelected(path);
  }
  // One busy count per report, in order of arrival, so the size also tells how often the host was
  // told.
  std::vector<int> told;
};

struct Day {
  int year, month, day;
};

// Each test gets its own catalogue, its own photo folder and a visible tree owned by the recording
// host. Photo and Remove write to the catalogue; an active tree takes those writes in when
// RunTimer fires its timer.
class TimelineNavigatorTest : public BrowserWindowTest {
 protected:
  TimelineNavigatorTest() : BrowserWindowTest("Software\\KelvoTimelineNavigatorTest", L"TimelineNavigatorMain", "timeline") {}

  void SetUp() override {
    BrowserWindowTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(OpenContextCatalogue(context_, cache_, index_));
    ASSERT_TRUE(host_.CreateIn(CWnd::FromHandle(main_), 2));
    ASSERT_TRUE(tree_.Create(WS_CHILD | WS_VISIBLE, RECT{0, 0, 300, 500}, &host_, 1));
    // The tree reports selected paths to its owner, so without this line nothing would reach the
    // recording host.
    tree_.SetOwner(&host_);
  }
  void TearDown() override {
    tree_.DestroyWindow();
    host_.DestroyWindow();
    // As a member the index would outlive TearDown; it is let go here, before the base fixture
    // takes down what it set up.
    index_ = nullptr;
    BrowserWindowTest::TearDown();
  }

  // A photo with the capture date written by exiftool (none: undated), indexed.
  fs::path Photo(std::optional<Day> date) {
    // The number only grows, so a photo made after a removal is a new file and not the return of
    // an old one.
    const fs::path path = photos_ / ("p" + std::to_string(made_++) + ".jpg");
    EXPECT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "8x8", "xc:blue", path.string()}).exit_code, 0);
    if (date) {
      char tag[64];
      // Day{2010, 3, 5} gives "-DateTimeOriginal=2010:03:05 12:30:00". Half past twelve lies well
      // inside the day, away from the edges of its period.
      std::snprintf(tag, sizeof tag, "-DateTimeOriginal=%04d:%02d:%02d 12:30:00", date->year, date->month, date->day);
      // With -overwrite_original exiftool leaves no backup copy beside the photo.
      const auto tagged = kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", tag, path.string()});
      EXPECT_EQ(tagged.exit_code, 0) << tagged.err;
    }
    EXPECT_EQ(index_->RefreshFile(context_, path.wstring().c_str()), S_OK);
    return path;
  }
  // The file goes first: the refresh then finds it missing and takes it out of the catalogue.
  void Remove(const fs::path& path) {
    fs::remove(path);
    EXPECT_EQ(index_->RefreshFile(context_, path.wstring().c_str()), S_OK);
  }

  // Depth first: "depth|period|count", the period as "*", "notime" or its first and last day.
  std::vector<std::string> Outline(HTREEITEM first, int depth = 0) const {
    // A null first item gives no lines, which ends the recursion at the days and gives an empty
    // outline for an empty tree.
    std::vector<std::string> lines;
    for (HTREEITEM item = first; item; item = tree_.GetNextSiblingItem(item)) {
      const CKluNavigatorTimeline::Node* node = tree_.TimelineNodeOf(item);
      char period[64];
      const SYSTEMTIME& from = node->period.from;
      const SYSTEMTIME& to = node->period.to;
      std::snprintf(period, sizeof period, "%d-%d-%d %d-%d-%d", from.wYear, from.wMonth, from.wDay, to.wYear, to.wMonth,
                    to.wDay);
      // The all-photos and no-date nodes have no period of their own, so their printed dates are
      // replaced by a word.
      const std::string shown = node->type == TimelineNodeType::kAll      ? "*"
                                : node->type == TimelineNodeType::kNoDate ? "notime"
                                                                          : period;
      lines.push_back(std::to_string(depth) + "|" + shown + "|" + std::to_string(node->count));
      for (const std::string& line : Outline(tree_.GetChildItem(item), depth + 1)) lines.push_back(line);
    }
    return lines;
  }
  std::vector<std::string> Outline() const { return Outline(tree_.GetRootItem()); }

  // The same outline as sqlite3 groups the catalogue file by year, month and day.
  std::vector<std::string> SqliteOutline() {
    // The capture time counts 100-nanosecond steps from 1601: dividing by 10000000 gives seconds,
    // and taking off 11644473600 moves them to the Unix epoch. A month's last day is the first of
    // the next month less one day, so February 2008 ends on the 29th. The first column puts all
    // photos (0) before the dated lines (1) and the undated line (2). The HAVING clauses drop the
    // span and no-date lines when they would count nothing, so an empty catalogue gives just
    // "0|*|0".
    const std::string rows = Sql(
        "WITH p AS (SELECT CAST(strftime('%Y',d) AS INT) y, CAST(strftime('%m',d) AS INT) m,"
        " CAST(strftime('%d',d) AS INT) dd, CAST(strftime('%d',d,'start of month','+1 month','-1 day') AS INT) last"
        " FROM (SELECT datetime(CIM_CaptureTime/10000000-11644473600,'unixepoch') d FROM CatImages"
        " WHERE CIM_CaptureTime NOTNULL)), lines AS ("
        " SELECT 0 y,0 m,0 dd,0 k,printf('0|*|%d',(SELECT count(*) FROM CatImages)) t"
        " UNION ALL SELECT 1,0,0,0,printf('1|%d-1-1 %d-12-31|%d',min(y),max(y),count(*)) FROM p HAVING count(*)>0"
        " UNION ALL SELECT 1,y,0,0,printf('2|%d-1-1 %d-12-31|%d',y,y,count(*)) FROM p GROUP BY y"
        " UNION ALL SELECT 1,y,m,0,printf('3|%d-%d-1 %d-%d-%d|%d',y,m,y,m,last,count(*)) FROM p GROUP BY y,m"
        " UNION ALL SELECT 1,y,m,dd,printf('4|%d-%d-%d %d-%d-%d|%d',y,m,dd,y,m,dd,count(*)) FROM p GROUP BY y,m,dd"
        " UNION ALL SELECT 2,0,0,0,printf('1|notime|%d',count(*)) FROM CatImages WHERE CIM_CaptureTime ISNULL"
        " HAVING count(*)>0 AND (SELECT count(*) FROM CatImages)>0)"
        " SELECT t FROM lines ORDER BY y,m,dd");
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < rows.size()) {
      size_t end = rows.find('\n', start);
      // A last line without a line break still counts as a line.
      if (end == std::string::npos) end = rows.size();
      lines.push_back(rows.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }
  // Goes to the catalogue file through sqlite3 and not through index_, so what it writes leaves no
  // record in the journal.
  std::string Sql(const std::string& sql) { return kelvo::test::SqliteCli(cache_ / "data.kelvo-index-cache", sql); }

  kp::ComPtr<IKluPath> Query(const wchar_t* text) {
    kp::ComPtr<IKluPath> path;
    EXPECT_EQ(KluCreateIndexQueryPath(text, path.Put()), S_OK);
    return path;
  }
  // Moves the host's clock by exactly one interval and lets the due timer message through, which
  // runs ReadIndexChanges once without any real waiting.
  void RunTimer() {
    null_host::AdvanceClock(CKluNavigatorTimeline::kChangesInterval);
    null_host::PumpMessages();
  }

  fs::path cache_ = kelvo::test::MakeTempDir("cache");
  fs::path photos_ = kelvo::test::MakeTempDir("photos");
  int made_ = 0;
  kp::ComPtr<IKluIndex> index_;
  // Declared before the tree, so that it is destroyed after it: the tree keeps a pointer to its
  // owner.
  RecordingHost host_;
  CKluNavigatorTimeline tree_;
};

TEST_F(TimelineNavigatorTest, TreeShapeAndCountsFollowTheCatalogue) {
  struct Case {
    const char* name;
    std::vector<std::optional<Day>> photos;
  };
  // The mixed case has seven photos, six of them dated: the span 2008 to 2012 counts 6, the year
  // 2010 counts 4, its March 3 and 5 March 2. 29 February and 31 December stand on the last day of
  // their month, and the latter of its year and the span too.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"all undated", {std::nullopt, std::nullopt}},
      {"mixed years",
       {Day{2010, 3, 5}, Day{2010, 3, 5}, Day{2010, 3, 31}, Day{2008, 2, 29}, Day{2012, 12, 31}, Day{2010, 1, 1},
        std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& date : c.photos) Photo(date);
    tree_.Activate();
    EXPECT_EQ(Outline(), SqliteOutline());
    const HTREEITEM all = tree_.GetRootItem();
    ASSERT_NE(all, nullptr);
    // Rebuild expands the top item only when it counts photos; with an empty catalogue there is
    // nothing below it to show.
    EXPECT_EQ((tree_.GetItemState(all, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, !c.photos.empty());
    tree_.Deactivate();
    EXPECT_EQ(tree_.GetRootItem(), nullptr);
    // The next case starts from an empty catalogue, and the tree, already inactive, is built
    // afresh by its Activate.
    ASSERT_EQ(index_->ClearAll(), S_OK);
  }
}

TEST_F(TimelineNavigatorTest, QueryPathSelectsTheNodeOfItsRange) {
  for (const Day& day : {Day{2010, 3, 5}, Day{2010, 4, 2}, Day{2011, 7, 7}}) Photo(day);
  Photo(std::nullopt);
  tree_.Activate();
  struct Case {
    const wchar_t* query;
    const char* selected;  // the outline line of the selected node; null: none
  };
  // The last range lies inside March 2010 and even holds the photo of the 5th, but equals no
  // node's period, so it selects nothing. It follows the case that selects the top item, and so
  // also shows that an old selection is dropped.
  const Case cases[] = {
      {L"index://ct: 2010-3-1 2010-3-31", "3|2010-3-1 2010-3-31|1"},
      {L"index://ct: 2011-1-1 2011-12-31", "2|2011-1-1 2011-12-31|1"},
      {L"index://ct: 2010-4-2 2010-4-2", "4|2010-4-2 2010-4-2|1"},
      {L"index://ct: notime", "1|notime|1"},
      {L"index://*", "0|*|4"},
      {L"index://ct: 2010-3-2 2010-3-20", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kp::WideToUtf8(c.query));
    // Only the reports of this SelectPath call are looked at below.
    host_.told.clear();
    const kp::ComPtr<IKluPath> path = Query(c.query);
    EXPECT_EQ(tree_.SelectPath(path.Get()), c.selected != nullptr);
    const HTREEITEM selected = tree_.GetSelectedItem();
    if (c.selected) {
      ASSERT_NE(selected, nullptr);
      // The selected node's own line, its depth taken from the expected one.
      const std::string line = Outline(selected).front();
      const std::string expected = c.selected;
      EXPECT_EQ(line.substr(line.find('|')), expected.substr(expected.find('|')));
    } else {
      EXPECT_EQ(selected, nullptr);
    }
    // The host learns the path while the guard holds it back from navigating; only a found node
    // is reported again once the guard is left.
    ASSERT_FALSE(host_.told.empty());
    EXPECT_GT(host_.told.front(), 0);
    EXPECT_EQ(host_.told.size(), c.selected ? 2u : 1u);
    if (c.selected) {
      EXPECT_EQ(host_.told.back(), 0);
    }
    // Checked for every case, the one without a node included.
    ASSERT_NE(host_.GetRememberedPath(CKluNavigator::kNoKind), nullptr);
    EXPECT_EQ(host_.GetRememberedPath(CKluNavigator::kNoKind)->IsEqual(path.Get()), S_OK);
  }
}

TEST_F(TimelineNavigatorTest, CatalogueWritesKeepTheTreeEqualToARebuild) {
  // Dates in few days, so that days, months and years fill and empty again; years outside the
  // first span come in later.
  const std::vector<std::optional<Day>> dates = {Day{2010, 3, 5}, Day{2010, 3, 6},  Day{2010, 11, 1}, Day{2004, 6, 1},
                                                 Day{2015, 1, 9}, Day{2010, 3, 5}, std::nullopt};
  // One dated and one undated photo, so the first tree already has a span and a no-date node for
  // later records to change.
  std::vector<fs::path> live = {Photo(dates[0]), Photo(std::nullopt)};
  tree_.Activate();
  // A photo in a year before the span and its removal, each in its own batch.
  const fs::path early = Photo(Day{2001, 5, 5});
  // The timer runs between the two writes on purpose. In one batch the journal would keep just the
  // removal, the totals would disagree and a rebuild would hide whether the span grew to 2001 and
  // shrank back to 2010 by itself.
  RunTimer();
  Remove(early);
  RunTimer();
  EXPECT_EQ(Outline(), SqliteOutline());
  // A fixed seed: each run makes the same sequence of writes, so a failing round can be repeated.
  std::mt19937 random(46);
  for (int round = 0; round < 8; ++round) {
    // Four writes reach the tree as one batch, since the timer fires only after this loop.
    for (int step = 0; step < 4; ++step) {
      // Two draws in five remove a photo, the others add one, so the catalogue tends to grow while
      // its periods still run empty at times.
      if (!live.empty() && random() % 5 < 2) {
        const size_t gone = random() % live.size();
        Remove(live[gone]);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(gone));
      } else {
        live.push_back(Photo(dates[random() % dates.size()]));
      }
    }
    RunTimer();
    // Taken before Rebuild, which replaces the tree that the journal records led to.
    const std::vector<std::string> followed = Outline();
    tree_.Rebuild();
    SCOPED_TRACE("round " + std::to_string(round));
    EXPECT_EQ(followed, Outline());
    EXPECT_EQ(followed, SqliteOutline());
  }
}

TEST_F(TimelineNavigatorTest, CatalogueWideRecordsRebuildOnlyForThisCatalogue) {
  tree_.Activate();
  int32_t cookie = 0;
  ASSERT_EQ(index_->GetCookie(&cookie), S_OK);
  // The journal names a catalogue by its cookie; a number one higher stands for some other
  // catalogue.
  const std::wstring ours = L"IndexCookie=" + std::to_wstring(cookie);
  const std::wstring other = L"IndexCookie=" + std::to_wstring(cookie + 1);
  struct Case {
    const char* name;
    std::function<void()> write;
    bool rebuilds;
  };
  // The last record is a complete photo text with time 0. Were its cookie ignored, it would add
  // one undated photo to the tree.
  const std::vector<Case> cases = {
      {"clearing this catalogue", [&] { ASSERT_EQ(index_->ClearAll(), S_OK); }, true},
      {"this catalogue's clear-all record", [&] { KluJournalNotifyRemoveIndex((ours + L",ITM_ID=*").c_str(), 0, nullptr); }, true},
      {"this catalogue's refresh record", [&] { KluJournalNotifyRefreshIndex(ours.c_str(), 0, nullptr); }, true},
      {"another clear-all record", [&] { KluJournalNotifyRemoveIndex((other + L",ITM_ID=*").c_str(), 0, nullptr); }, false},
      {"another refresh record", [&] { KluJournalNotifyRefreshIndex(other.c_str(), 0, nullptr); }, false},
      {"another photo record",
       [&] { KluJournalNotifyChangeOrAddIndex((other + L",ITM_ID=7,ITM_CreationTime=0").c_str(), 0, nullptr); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two photos in different years; the one added last is the one that loses its date below.
    Photo(Day{2010, 3, 5});
    Photo(Day{2011, 8, 1});
    RunTimer();
    // A photo loses its date behind the catalogue's back: only a rebuild shows it.
    Sql("UPDATE CatImages SET CIM_CaptureTime=NULL WHERE CIM_ID=(SELECT max(CIM_ID) FROM CatImages)");
    // The tree still counts two dated photos here, while the catalogue file now has one dated and
    // one undated.
    const std::vector<std::string> stale = Outline();
    c.write();
    RunTimer();
    // Records of another catalogue are passed over before the totals are compared, so the tree
    // must stay as stale as it was.
    EXPECT_EQ(Outline(), c.rebuilds ? SqliteOutline() : stale);
    ASSERT_EQ(index_->ClearAll(), S_OK);
    // The clearing is itself read from the journal here, so that it cannot cause the rebuild the
    // next case looks for.
    RunTimer();
  }
}
// Every item's text, depth first.
std::vector<std::wstring> Texts(const CTreeCtrl& tree, HTREEITEM first) {
  std::vector<std::wstring> texts;
  for (HTREEITEM item = first; item; item = tree.GetNextSiblingItem(item)) {
    texts.push_back(static_cast<const wchar_t*>(tree.GetItemText(item)));
    // An item's children follow it directly, before its next sibling.
    for (const std::wstring& text : Texts(tree, tree.GetChildItem(item))) texts.push_back(text);
  }
  return texts;
}

TEST_F(TimelineNavigatorTest, MonthAndDayLabelsFollowTheUserLocale) {
  for (const Day& day : {Day{2008, 12, 24}, Day{2010, 3, 5}, Day{2010, 3, 5}}) Photo(day);
  Photo(std::nullopt);
  const char* saved = getenv("LC_ALL");
  // A copy, because setenv may change or free the string that getenv returned.
  const std::string keep = saved ? saved : "";
  struct Case {
    const char* locale;
    std::vector<std::wstring> texts;
  };
  // The two photos of 5 March 2010 share one day node. Month names and day formats change with the
  // locale, while the fixed words and the years read the same in both.
  const Case cases[] = {
      {"en_US.UTF-8",
       {L"All photos (4)", L"2008\u20142010 (3)", L"2008 (1)", L"December (1)", L"12/24/2008 (1)", L"2010 (2)", L"March (2)",
        L"3/5/2010 (2)", L"No date (1)"}},
      {"de_DE.UTF-8",
       {L"All photos (4)", L"2008\u20142010 (3)", L"2008 (1)", L"Dezember (1)", L"24.12.2008 (1)", L"2010 (2)", L"M\u00e4rz (2)",
        L"05.03.2010 (2)", L"No date (1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    setenv("LC_ALL", c.locale, 1);
    // Labels are made when items are inserted, so the tree is built only after the locale is set,
    // and emptied again for the next one.
    tree_.Activate();
    EXPECT_EQ(Texts(tree_, tree_.GetRootItem()), c.texts);
    tree_.Deactivate();
  }
  // Later tests in this process get the locale back; a variable that was not set is removed and
  // not left empty.
  if (saved)
    setenv("LC_ALL", keep.c_str(), 1);
  else
    unsetenv("LC_ALL");
}

}  // namespace
