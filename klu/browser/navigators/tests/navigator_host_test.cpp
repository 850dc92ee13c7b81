// SPDX-License-Identifier: GPL-3.0-or-later
// The navigator window with recording navigators in the places of its trees and a real browser
// on the headless host: which navigator a mode switch activates, roots and selects, when the
// browser follows a selection and when it does not, the per-browser modes, the first-timeline
// notice, and the state in the registry read back into a new window.
#include "klu/browser/navigator_window.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kba/catalog.h"
#include "kba/registry.h"
#include "klu/browser/tests/browser_window_test.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/context_catalogue.h"
#include "tests/support/started_media.h"

namespace {

namespace fs = std::filesystem;

// SaveState, LoadState and the value the clamping test writes itself share this key, so what one
// of them stores the next one reads.
constexpr wchar_t kStateKey[] = L"Navigator";

// A navigator that notes what the host asks of it; it shows the paths `shows` accepts and, as
// a tree does, tells the host of a path it selected.
class RecordingNavigator : public CKluNavigatorBase {
 public:
  // The log is borrowed, so it has to outlive the navigator. Three navigators writing to one log
  // is what lets a test check the order of calls between them.
  RecordingNavigator(std::string name, std::vector<std::string>* log, std::function<std::string(IKluPath*)> nameOf)
      : name(std::move(name)), log(log), nameOf(std::move(nameOf)) {}
  void Activate() override {
    log->push_back(name + " activate");
    CKluNavigatorBase::Activate();
  }
  void Deactivate() override {
    log->push_back(name + " deactivate");
    CKluNavigatorBase::Deactivate();
  }
  int GetBrowseFlags() const override { return flags; }
  bool CanShowPath(IKluPath* path) override { return path && canShow(path); }
  // The line is logged before the host is told, so whatever the host does in answer lands after it
  // in the log. A refused or null path gets the suffix " (none)", sends no notification and
  // answers false, which leads the host on to its next candidate.
  bool SelectPath(IKluPath* path) override {
    const bool selected = path && shows(path);
    log->push_back(name + " select " + nameOf(path) + (selected ? "" : " (none)"));
    if (selected) NotifyPathSelected(path);
    return selected;
  }
  void GetDefaultPath(kp::ComPtr<IKluPath>* out) override { *out = defaultPath; }

  std::string name;
  std::vector<std::string>* log;
  std::function<std::string(IKluPath*)> nameOf;
  // These defaults accept any path; MakeHost narrows them once the window exists.
  std::function<bool(IKluPath*)> canShow = [](IKluPath*) { return true; };
  std::function<bool(IKluPath*)> shows = [](IKluPath*) { return true; };
  kp::ComPtr<IKluPath> defaultPath;
  int flags = 0;
};

// Replaces the three real navigators and overrides the two calls that would act outside the log.
// Because log is declared ahead of the navigators, it is destroyed after them and their pointers
// to it stay valid.
class RecordingHost : public CKluNavigator {
 public:
  explicit RecordingHost(std::function<std::string(IKluPath*)> nameOf)
      : shell("shell", &log, nameOf), timeline("timeline", &log, nameOf), favorites("favorites", &log, nameOf) {
    UseNavigator(kShellKind, &shell);
    UseNavigator(kTimelineKind, &timeline);
    UseNavigator(kFavoritesKind, &favorites);
  }
  // The base is not called: no real tree is rooted. The noted mode matters all the same, since the
  // folder tree's shows callback reads it to decide what mode 3 can display.
  void SetShellRoot(int mode) override {
    log.push_back("root " + std::to_string(mode));
    shellMode = mode;
  }
  void ShowTimelineNotice() override { log.push_back("notice"); }

  std::vector<std::string> log;
  RecordingNavigator shell, timeline, favorites;
  int shellMode = 0;
};

// Counts the folders the browsers open.
struct OpenedFolders : CKluCoordinator::Events {
  void OnBrowserFolderOpened(CWnd* /*browser*/, IKluPath* /*location*/) override { ++count; }
  int count = 0;
};

// An empty log gives an empty string, which is what a switch without any effect is compared with;
// two lines give "root 6 | shell select A".
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " | ") + line;
  return text;
}

class NavigatorHostTest : public BrowserWindowTest {
 protected:
  NavigatorHostTest() : BrowserWindowTest("Software\\KelvoNavigatorHostTest", L"NavigatorHostMain", "navhost") {}

  void SetUp() override {
    BrowserWindowTest::SetUp();
    kp::ComPtr<IKluIndex> index;
    // A fatal failure inside the helper would end just the helper; the macro ends SetUp as well,
    // so nothing goes on without a catalogue.
    ASSERT_NO_FATAL_FAILURE(OpenContextCatalogue(context_, cache_, index));
    for (const char* name : {"a", "b", "pictures"}) fs::create_directories(root_ / name);
    // The names stand for paths in logs and case tables. Q is an index query, the one entry that
    // is not a folder, and so the one the folder tree refuses.
    named_ = {{"A", Shell(root_ / "a")}, {"B", Shell(root_ / "b")}, {"P", Shell(root_ / "pictures")},
              {"Q", Query(L"index://*")}};
    coordinator_.AddBrowser(&browser_);
    coordinator_.AddListener(&opened_);
    host_ = MakeHost();
  }
  // The host goes first, while the browser it follows is still registered with the coordinator.
  void TearDown() override {
    host_.reset();
    coordinator_.RemoveListener(&opened_);
    coordinator_.RemoveBrowser(&browser_);
    BrowserWindowTest::TearDown();
  }

  // Builds a window whose navigators accept different paths. The callbacks are set after Init, so
  // anything logged during creation ran with the accept-all defaults; tests that compare the whole
  // log clear it first.
  std::unique_ptr<RecordingHost> MakeHost() {
    auto host = std::make_unique<RecordingHost>([this](IKluPath* path) { return NameOf(path); });
    EXPECT_TRUE(host->CreateIn(CWnd::FromHandle(main_), 2));
    EXPECT_TRUE(host->Init());
    // The folder tree shows everything in mode 1, in mode 3 only the pictures folder.
    host->shell.canShow = [this](IKluPath* path) { return NameOf(path) != "Q"; };
    // The raw pointer is captured because the unique_ptr is moved out on return. It stays valid,
    // as the callback lives inside the host it points to.
    host->shell.shows = [this, raw = host.get()](IKluPath* path) {
      return NameOf(path) != "Q" && (raw->shellMode != 3 || NameOf(path) == "P");
    };
    host->timeline.canShow = [this](IKluPath* path) { return NameOf(path) == "Q"; };
    host->timeline.shows = host->timeline.canShow;
    // canShow keeps its default here, so the favourites claim to take any path but find just B.
    // That gap produces "favorites select A (none)" without a change of mode.
    host->favorites.shows = [this](IKluPath* path) { return NameOf(path) == "B"; };
    host->favorites.flags = 8;
    return host;
  }

  static kp::ComPtr<IKluPath> Shell(const fs::path& path) {
    kp::ComPtr<IKluPath> made;
    EXPECT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(path.string()).c_str(), made.Put()), S_OK);
    return made;
  }
  static kp::ComPtr<IKluPath> Query(const wchar_t* text) {
    kp::ComPtr<IKluPath> made;
    EXPECT_EQ(KluCreateIndexQueryPath(text, made.Put()), S_OK);
    return made;
  }
  // Compares by location and not by pointer, so a path object the browser made itself still gets
  // its name. Null reads "-" and a location outside the table "?". The test for S_OK matters
  // because S_FALSE also counts as success.
  std::string NameOf(IKluPath* path) const {
    if (!path) return "-";
    for (const auto& [name, known] : named_) {
      if (path->IsEqual(known.Get()) == S_OK) return name;
    }
    return "?";
  }
  // The pointer is borrowed from named_, which keeps the reference; an unknown name gives null.
  IKluPath* Named(const std::string& name) const {
    for (const auto& [known, path] : named_) {
      if (known == name) return path.Get();
    }
    return nullptr;
  }
  // The navigator of the mode reports the path while the host is busy: remembered, no browsing.
  void Remember(int mode, const std::string& name) {
    // The host is left in this mode, so callers set the mode they want afterwards.
    host_->SetMode(mode, 0);
    host_->EnterBusy();
    host_->GetActiveNavigator()->NotifyPathSelected(Named(name));
    host_->LeaveBusy();
  }

  fs::path cache_ = kelvo::test::MakeTempDir("navhost-cache");
  std::vector<std::pair<std::string, kp::ComPtr<IKluPath>>> named_;
  OpenedFolders opened_;
  std::unique_ptr<RecordingHost> host_;
};

TEST_F(NavigatorHostTest, ModeSwitchActivatesRootsAndSynchronises) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, const char*>> remembered;  // mode, path the mode's navigator reported
    int from;
    const char* browserShows;
    int to;
    std::string log;
    const char* browserAfter;
    int opened;  // folders the browser opened because of the switch
  };
  // From Q to mode 1, the tree's canShow refuses Q, so the remembered B is selected; the browser
  // opens B, and that opening comes back as the second "shell select B". From A to mode 3, canShow
  // accepts A but the pictures root lacks it, hence "(none)" before P is selected twice. Where the
  // browser already shows the path, nothing opens and the select appears once.
  const Case cases[] = {
      {"to the current mode", {}, 1, "A", 1, "", "A", 0},
      {"between shell modes", {}, 2, "A", 6, "root 6 | shell select A", "A", 0},
      {"to the timeline on a query",
       {},
       1,
       "Q",
       8,
       "shell deactivate | timeline activate | timeline select Q | notice",
       "Q",
       0},
      {"to the tree from a query",
       {{1, "B"}},
       8,
       "Q",
       1,
       "timeline deactivate | shell activate | root 1 | shell select B | shell select B",
       "B",
       1},
      {"favourites never take their remembered path",
       {{9, "B"}},
       1,
       "A",
       9,
       "shell deactivate | favorites activate | favorites select A (none)",
       "A",
       0},
      {"the remembered path when the browser's is not shown",
       {{3, "P"}},
       1,
       "A",
       3,
       "root 3 | shell select A (none) | shell select P | shell select P",
       "P",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The browser goes first, so that the host does not follow it.
    host_.reset();
    browser_.BrowseToFolder(Named(c.browserShows));
    ASSERT_EQ(NameOf(browser_.GetCurrentFolder()), c.browserShows);
    host_ = MakeHost();
    for (const auto& [mode, path] : c.remembered) Remember(mode, path);
    host_->SetMode(c.from, 0);
    // Setting up the remembered paths and the starting mode logs calls too; clearing here leaves
    // the switch alone to be measured.
    host_->log.clear();
    opened_.count = 0;
    // The answer is 1 even for a switch to the current mode, which logs nothing.
    EXPECT_EQ(host_->SetMode(c.to, 1), 1);
    EXPECT_EQ(Joined(host_->log), c.log);
    EXPECT_EQ(host_->GetMode(), c.to);
    EXPECT_EQ(NameOf(browser_.GetCurrentFolder()), c.browserAfter);
    EXPECT_EQ(opened_.count, c.opened);
  }
}

// The timeline cannot show A and has no remembered path, so its default Q is taken. Q is selected
// twice because the browser opens it and reports back. No deactivate line comes first, as a fresh
// host has no active navigator yet.
TEST_F(NavigatorHostTest, DefaultPathWhenNothingElseIsShown) {
  host_->timeline.defaultPath = kp::ComPtr<IKluPath>(Named("Q"));
  browser_.BrowseToFolder(Named("A"));
  host_->log.clear();
  host_->SetMode(8, 1);
  EXPECT_EQ(Joined(host_->log), "timeline activate | timeline select Q | timeline select Q | notice");
  EXPECT_EQ(NameOf(browser_.GetCurrentFolder()), "Q");
}

TEST_F(NavigatorHostTest, BrowserPathSelectedWithoutNavigating) {
  struct Case {
    const char* name;
    int mode;  // also the browser's remembered mode
    const char* path;
    std::string log;
    int modeAfter;
  };
  // In mode 3 the tree fails to find A, so the host roots it at mode 1 and asks again. Q fails
  // canShow already, so the tree is not asked to select it and the timeline takes over. Here the
  // notice comes before the selection, while a synchronising SetMode logs it after.
  const Case cases[] = {
      {"a folder outside the pictures root falls back to the whole tree", 3, "A",
       "shell select A (none) | root 1 | shell select A", 1},
      {"the pictures folder stays in its mode", 3, "P", "shell select P", 3},
      {"a query switches to the timeline", 2, "Q",
       "shell deactivate | timeline activate | notice | timeline select Q", 8},
      {"the favourites take any path", 9, "A", "favorites select A (none)", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host_ = MakeHost();
    host_->SetMode(c.mode, 0);
    host_->log.clear();
    opened_.count = 0;
    host_->ShowPath(Named(c.path), true);
    EXPECT_EQ(Joined(host_->log), c.log);
    EXPECT_EQ(host_->GetMode(), c.modeAfter);
    // A successful select notifies the host, which must not send the browser anywhere: the busy
    // count has to be balanced again and no folder opened.
    EXPECT_EQ(host_->GetBusyCount(), 0);
    EXPECT_EQ(opened_.count, 0);
  }
}

TEST_F(NavigatorHostTest, OpenedFolderReachesTheNavigator) {
  host_->SetMode(1, 0);
  host_->log.clear();
  browser_.BrowseToFolder(Named("A"));
  // One select and no more: the navigator's own notification about A does not start another round,
  // yet it does store A as the remembered path.
  EXPECT_EQ(Joined(host_->log), "shell select A");
  EXPECT_EQ(NameOf(host_->GetRememberedPath(CKluNavigator::kShellKind)), "A");
}

TEST_F(NavigatorHostTest, TimelineNoticeWaitsForAVisibleSwitch) {
  ::ShowWindow(host_->GetSafeHwnd(), SW_HIDE);
  // A switch while hidden neither shows the notice nor uses it up. The steps back to mode 1 are
  // needed because a switch to the current mode does nothing.
  host_->SetMode(8, 0);
  host_->SetMode(1, 0);
  ::ShowWindow(host_->GetSafeHwnd(), SW_SHOW);
  host_->SetMode(8, 0);
  host_->SetMode(1, 0);
  host_->SetMode(8, 0);
  EXPECT_EQ(std::count(host_->log.begin(), host_->log.end(), "notice"), 1);
}

TEST_F(NavigatorHostTest, ClosedBrowsersLoseTheirModesOnceTheListFills) {
  std::array<std::unique_ptr<CKluBrowser>, CKluNavigator::kRememberedModesPurge> others;
  host_->SetMode(2, 0);
  for (auto& other : others) {
    other = std::make_unique<CKluBrowser>();
    coordinator_.AddBrowser(other.get());
  }
  const auto remember = [&](CKluBrowser* browser) {
    coordinator_.SetMainBrowser(browser);
    host_->RememberModeForBrowser();
  };
  // The test's own browser holds the first entry; the first other browser closes.
  remember(&browser_);
  // With N the purge limit, the test's browser and the first N-1 others make N entries. The last
  // browser is held back to be the entry that goes over the limit.
  for (size_t i = 0; i + 1 < others.size(); ++i) remember(others[i].get());
  coordinator_.RemoveBrowser(others[0].get());
  // Remembered modes are looked up for the main browser, so the closed one is made main to ask
  // about its entry. Its object stays alive in the array, so no new browser can take over its
  // address.
  coordinator_.SetMainBrowser(others[0].get());
  EXPECT_EQ(host_->GetRememberedMode(CKluNavigator::kShellKind), 2) << "kept until the list fills";
  remember(others.back().get());
  coordinator_.SetMainBrowser(others[0].get());
  // 0 means that no mode is remembered; the browser still open keeps its 2.
  EXPECT_EQ(host_->GetRememberedMode(CKluNavigator::kShellKind), 0);
  coordinator_.SetMainBrowser(others[1].get());
  EXPECT_EQ(host_->GetRememberedMode(CKluNavigator::kShellKind), 2);
  EXPECT_EQ(host_->GetRememberedMode(CKluNavigator::kTimelineKind), 0);
  // The browsers die with the array at the end of the test, so they are unregistered first and the
  // main browser is set back to the one the fixture owns.
  for (auto& other : others) coordinator_.RemoveBrowser(other.get());
  coordinator_.SetMainBrowser(&browser_);
}

TEST_F(NavigatorHostTest, StateReadsBackIntoANewWindow) {
  Remember(1, "A");
  Remember(8, "Q");
  Remember(9, "B");
  // Mode 6 differs from the three modes used for remembering and shares the folder tree with mode
  // 1. A therefore has to come back by kind of navigator, whatever mode was current when saving.
  host_->SetMode(6, 0);
  host_->SaveState(kStateKey);
  auto loaded = MakeHost();
  loaded->LoadState(kStateKey);
  EXPECT_EQ(loaded->GetMode(), 6);
  for (const auto& [kind, name] : {std::pair{CKluNavigator::kShellKind, "A"}, {CKluNavigator::kTimelineKind, "Q"},
                                   {CKluNavigator::kFavoritesKind, "B"}}) {
    EXPECT_EQ(NameOf(loaded->GetRememberedPath(kind)), name);
  }
}

TEST_F(NavigatorHostTest, StoredModeIsClampedAndEmptyPathsLoadAsNone) {
  // Modes run from 1 to 9: a stored 0 loads as 1, 12 as 9, and 4 stays 4.
  for (const auto& [stored, loadedMode] : {std::pair{0, 1}, {12, 9}, {4, 4}}) {
    SCOPED_TRACE(stored);
    KbaSaveRegIntW(kStateKey, L"NavigatorMode", stored, 0);
    host_ = MakeHost();
    host_->LoadState(kStateKey);
    EXPECT_EQ(host_->GetMode(), loadedMode);
    for (int kind : {CKluNavigator::kShellKind, CKluNavigator::kTimelineKind, CKluNavigator::kFavoritesKind}) {
      EXPECT_EQ(host_->GetRememberedPath(kind), nullptr);
    }
  }
}

TEST_F(NavigatorHostTest, BrowserTakesTheActiveNavigatorsFlags) {
  coordinator_.SetNavigator(host_.get());
  // Only the favourites carry flags, so going on from 9 to 8 shows that their 8 does not linger
  // after the switch.
  for (const auto& [mode, flags] : {std::pair{1, 0u}, {9, 8u}, {8, 0u}}) {
    host_->SetMode(mode, 0);
    EXPECT_EQ(host_->GetBrowseFlags(), flags) << mode;
  }
  coordinator_.ClearNavigator(host_.get());
}

}  // namespace
