// SPDX-License-Identifier: GPL-3.0-or-later
// Collecting the paths of a real folder's items for the file commands, and the per-file loop
// over real files with read-only files, a refused file in the middle and a cancel.
#include "klu/browser/plugins/item_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "kba/folder_api.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "klu/shell/files/tests/started_media.h"
#include "platform/ui/dialog.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"
#include "klu/shell/files/file_access.h"

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Checks CollectItemPaths on a real folder with two images, a text file and a subfolder, and
// RunPerFileLoop on files made afresh for each case. The fixture holds the folder twice: folder_
// for rescanning and closing, items_ for finding and selecting items. Collecting tests set the
// selection with Select and mostly read the result through Collect, as names relative to root_.
// The loop test takes only root_ from the fixture and gets its answers from ScriptedPrompts, whose
// recorded calls must match the expected sequence.
class ItemPathsTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    root_ = kelvo::test::MakeTempDir("paths") / "folder";
    fs::create_directories(root_ / "d");
    for (const char* name : {"a.jpg", "b.png"}) {
      ASSERT_EQ(
          kelvo::test::RunProgram("/usr/bin/convert", {"-size", "8x6", "xc:green", (root_ / name).string()}).exit_code,
          0);
    }
    kelvo::test::WriteFileBytes(root_ / "c.txt", "twelve bytes");
    folder_ = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(root_.string()).c_str());
    ASSERT_NE(folder_, nullptr);
    // Both the rescan and the event check come before any item is looked up; a test that adds a
    // file later has to repeat them.
    KdaFolderForceRescan(folder_);
    folder_->QueryInterface(IID_IKdaFolder, items_.PutVoid());
    items_->CheckForEvents();
  }
  void TearDown() override {
    // The interface is released before the folder closes, and the folder closes before the base
    // class tears down.
    items_.Reset();
    KdaFolderClose(folder_);
    StartedMediaTest::TearDown();
  }
  // Replaces the selection rather than adding to it, so an empty list leaves nothing selected and
  // the whole folder is collected. A failed ASSERT here leaves only this helper, not the calling
  // test.
  void Select(const Names& names) {
    items_->DeselectAll();
    for (const std::string& name : names) {
      kp::ComPtr<IKluPath> path;
      ASSERT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide((root_ / name).string()).c_str(), path.Put()), S_OK);
      KDAITEM item = nullptr;
      ASSERT_EQ(items_->FindItem(path.Get(), &item), S_OK) << name;
      ASSERT_EQ(items_->SelectItem(item), S_OK);
    }
  }
  Names Collect(const ItemPathCriteria& criteria, uint32_t* result = nullptr) {
    std::vector<std::wstring> paths;
    const uint32_t mask = CollectItemPaths({nullptr, items_.Get()}, paths, criteria);
    if (result) *result = mask;
    Names names;
    // Keeps the order in which the paths were collected, so callers can check display order:
    // root_/d becomes "d".
    for (const std::wstring& path : paths) names.push_back(fs::path(kp::WideToUtf8(path)).lexically_relative(root_).string());
    return names;
  }

  fs::path root_;
  IUnknown* folder_ = nullptr;
  kp::ComPtr<IKdaFolder> items_;
};

TEST_F(ItemPathsTest, CollectsWhatTheCommandCanUse) {
  ItemPathCriteria images;
  images.images = true;
  ItemPathCriteria files;
  files.anyFile = true;
  ItemPathCriteria filesAndFolders = files;
  filesAndFolders.selectedFolders = true;
  ItemPathCriteria selectionOnly = images;
  selectionOnly.needSelection = true;
  const struct Case {
    const char* what;
    Names selected;
    // A reference, so the criteria objects above have to outlive the table.
    const ItemPathCriteria& criteria;
    Names expected;
  } cases[] = {
      {"images of the whole folder", {}, images, {"a.jpg", "b.png"}},
      {"every file of the whole folder, never a folder", {}, filesAndFolders, {"a.jpg", "b.png", "c.txt"}},
      {"the selection in display order", {"c.txt", "a.jpg"}, files, {"a.jpg", "c.txt"}},
      {"selected folders only when asked for", {"d", "c.txt"}, files, {"c.txt"}},
      {"selected folders asked for", {"d", "c.txt"}, filesAndFolders, {"c.txt", "d"}},
      {"a selection of folders holds no image", {"d"}, images, {}},
      {"a selection is needed", {}, selectionOnly, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(c.selected);
    // Starts at 1 so that the expected 0 can only come from the call.
    uint32_t result = 1;
    EXPECT_EQ(Collect(c.criteria, &result), c.expected);
    EXPECT_EQ(result, 0u) << "no shortcut among them";
  }
  std::vector<std::wstring> none;
  // With neither location nor folder there is nothing to collect, and the result is 0.
  EXPECT_EQ(CollectItemPaths({}, none, images), 0u);
  EXPECT_TRUE(none.empty());
}

TEST_F(ItemPathsTest, ShortcutsGiveTheirTargets) {
  // The target lies outside root_, so its path can't be mistaken for that of an item in the
  // folder.
  const fs::path elsewhere = kelvo::test::MakeTempDir("targets") / "target.jpg";
  fs::copy_file(root_ / "a.jpg", elsewhere);
  fs::create_symlink(elsewhere, root_ / "e.jpg");
  KdaFolderForceRescan(folder_);
  items_->CheckForEvents();
  Select({"e.jpg", "b.png"});
  ItemPathCriteria criteria;
  criteria.images = true;
  uint32_t result = 0;
  // Without targetPaths the link's own path is given, yet the result still reports that a shortcut
  // was among the items. The names come in display order although "e.jpg" was selected first.
  EXPECT_EQ(Collect(criteria, &result), (Names{"b.png", "e.jpg"}));
  EXPECT_EQ(result, kCollectedShortcuts);
  criteria.targetPaths = true;
  std::vector<std::wstring> paths;
  // Called directly because Collect would rewrite the target's path relative to root_; here the
  // full paths matter.
  EXPECT_EQ(CollectItemPaths({nullptr, items_.Get()}, paths, criteria), kCollectedShortcuts);
  EXPECT_EQ(paths, (std::vector<std::wstring>{kp::Utf8ToWide((root_ / "b.png").string()),
                                              kp::Utf8ToWide(elsewhere.string())}));
}

TEST_F(ItemPathsTest, MaterializesFirstAndAddsTheSizes) {
  Select({"c.txt", "b.png"});
  std::vector<bool> asked;
  // Starts at 5 to show that sizes are added to the caller's total instead of replacing it.
  uint64_t total = 5;
  ItemPathCriteria criteria;
  criteria.anyFile = true;
  criteria.totalSize = &total;
  criteria.materialize = [&](bool selected, ShownFolder&) {
    asked.push_back(selected);
    // Agrees to the first call and refuses the second, so one callback serves both outcomes.
    return asked.size() == 1;
  };
  EXPECT_EQ(Collect(criteria), (Names{"b.png", "c.txt"}));
  EXPECT_EQ(total, 5 + fs::file_size(root_ / "b.png") + fs::file_size(root_ / "c.txt"));
  EXPECT_EQ(Collect(criteria), Names{}) << "a refused materialisation collects nothing";
  // Both calls got true because items were selected, and the refused one was asked just once.
  EXPECT_EQ(asked, (std::vector<bool>{true, true}));
}

// Answers the loop's questions from a script and records what it was asked.
class ScriptedPrompts : public IPerFileLoopPrompts {
 public:
  bool ConfirmShortcuts() override {
    calls.push_back("shortcuts");
    return acceptShortcuts;
  }
  void BeginProgress(size_t steps) override { calls.push_back("begin " + std::to_string(steps)); }
  // Steps count from 1, so the default 0 never cancels. With 3, the third call returns false, when
  // only the first two files have been handled. Steps aren't recorded in calls.
  bool StepProgress() override { return ++steps != cancelAtStep; }
  void EndProgress() override { calls.push_back("end"); }
  int AskReadOnly(const std::wstring& path, bool canApplyToAll, bool* applyToAll) override {
    calls.push_back("read-only " + fs::path(kp::WideToUtf8(path)).filename().string());
    // Holds because each case in the table that reaches this question runs over four files.
    EXPECT_TRUE(canApplyToAll);
    *applyToAll = readOnlyForAll;
    return readOnlyAnswer;
  }
  int AskAbortRetryIgnore(const std::wstring& path) override {
    calls.push_back("failed " + fs::path(kp::WideToUtf8(path)).filename().string());
    // Answers are used up in order, and at() throws when the loop asks more often than the script
    // allows.
    return failureAnswers.at(failures++);
  }
  int AskFileAccess(const std::wstring& path) override {
    calls.push_back("unreadable " + fs::path(kp::WideToUtf8(path)).filename().string());
    // No case lists an "unreadable" call, so reaching this question makes the comparison of calls
    // fail.
    return kAccessAnswerAbort;
  }

  bool acceptShortcuts = true;
  int cancelAtStep = 0;
  int readOnlyAnswer = IDYES;
  bool readOnlyForAll = false;
  std::vector<int> failureAnswers;
  std::vector<std::string> calls;
  int steps = 0;
  size_t failures = 0;
};

TEST_F(ItemPathsTest, PerFileLoopAsksAndGoesOn) {
  const struct Case {
    const char* what;
    ScriptedPrompts script;
    bool shortcuts;
    PerFileLoopEnd end;
    Names changed;
    std::vector<std::string> calls;
  } cases[] = {
      {"read-only skipped for all, the refused file retried",
       [] {
         ScriptedPrompts p;
         p.readOnlyAnswer = IDNO;
         p.readOnlyForAll = true;
         p.failureAnswers = {IDRETRY};
         return p;
       }(),
       false, PerFileLoopEnd::kDone, {"1.jpg", "4.jpg"},
       {"begin 4", "read-only 2.jpg", "failed 4.jpg", "end"}},
      {"read-only asked each time, the refused file ignored",
       [] {
         ScriptedPrompts p;
         p.failureAnswers = {IDIGNORE};
         return p;
       }(),
       false, PerFileLoopEnd::kDone, {"1.jpg", "2.jpg", "3.jpg"},
       {"begin 4", "read-only 2.jpg", "read-only 3.jpg", "failed 4.jpg", "end"}},
      {"abort leaves the loop",
       [] {
         ScriptedPrompts p;
         p.failureAnswers = {IDRETRY, IDABORT};
         return p;
       }(),
       false, PerFileLoopEnd::kAborted, {"1.jpg", "2.jpg", "3.jpg"},
       {"begin 4", "read-only 2.jpg", "read-only 3.jpg", "failed 4.jpg", "failed 4.jpg", "end"}},
      {"cancelled at the third file",
       [] {
         ScriptedPrompts p;
         p.cancelAtStep = 3;
         return p;
       }(),
       false, PerFileLoopEnd::kCancelled, {"1.jpg", "2.jpg"}, {"begin 4", "read-only 2.jpg", "end"}},
      {"shortcuts refused",
       [] {
         ScriptedPrompts p;
         p.acceptShortcuts = false;
         return p;
       }(),
       true, PerFileLoopEnd::kRefused, {}, {"shortcuts"}},
  };
  // Gives each case its own folder, so files changed by an earlier case don't count in a later
  // one.
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = root_ / ("run" + std::to_string(++run));
    fs::create_directory(folder);
    std::vector<std::wstring> paths;
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) {
      kelvo::test::WriteFileBytes(folder / name, "x");
      paths.push_back(kp::Utf8ToWide((folder / name).string()));
    }
    for (const char* name : {"2.jpg", "3.jpg"}) {
      fs::permissions(folder / name, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    }

    // The operation appends to the file; it refuses 4.jpg the first time it sees it.
    int refusals = 1;
    auto operation = [&](const std::wstring& wide) {
      const fs::path path = kp::WideToUtf8(wide);
      // The name is tested first, so other files use up no refusal. With refusals at 1 the first
      // try at 4.jpg fails and a retry succeeds.
      if (path.filename() == "4.jpg" && refusals-- > 0) return false;
      // Write permission has to come back before the file is opened, or an ordinary user's append
      // to 2.jpg or 3.jpg would fail.
      fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
      std::ofstream(path, std::ios::app) << "+";
      return true;
    };
    // A copy, since the loop advances the script's counters and the case is const.
    ScriptedPrompts prompts = c.script;
    // This case answers retry, then abort, so 4.jpg has to fail twice. The operation captures
    // refusals by reference and sees the new value.
    if (c.end == PerFileLoopEnd::kAborted) refusals = 2;
    EXPECT_EQ(RunPerFileLoop(paths, {c.shortcuts, true, true}, prompts, operation), c.end);
    EXPECT_EQ(prompts.calls, c.calls);
    Names changed;
    for (const auto& entry : fs::directory_iterator(folder)) {
      // Each file starts with one byte and the operation adds one, so size 2 means changed exactly
      // once; 1 is untouched, and 3 would mean it ran twice.
      if (fs::file_size(entry.path()) == 2) changed.push_back(entry.path().filename().string());
    }
    // A directory iterator promises no order, so the names are sorted before the comparison.
    std::sort(changed.begin(), changed.end());
    EXPECT_EQ(changed, c.changed);
  }
}

}  // namespace
