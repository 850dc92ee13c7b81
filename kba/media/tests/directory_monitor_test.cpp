// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/directory_monitor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kba/change_journal.h"
#include "kba/media/tests/journal_listener.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::JournalPath;

namespace {

// A comparable copy of one reported change, so that a test can check a whole list, order included,
// in one expectation.
struct Change {
  int32_t kind;
  std::wstring path;
  std::wstring new_path;
  bool operator==(const Change&) const = default;
};

// gtest prints failed comparisons with this operator. It has to stay in the namespace of Change to
// be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Change& change) {
  return out << change.kind << " " << kp::WideToUtf8(change.path) << " " << kp::WideToUtf8(change.new_path);
}

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// Appends, so a missing file is created and an existing one grows. The temporary stream is closed
// at the end of the statement, which puts the text in the file before the call returns.
void Touch(const fs::path& path, const std::string& text = "x") { std::ofstream(path, std::ios::app) << text; }

// Closes the monitor when the test ends.
class Monitor {
 public:
  explicit Monitor(const wchar_t* location, int flags = 0) {
    EXPECT_EQ(KluJournalOpenMonitor(location, &monitor_, flags), S_OK);
  }
  explicit Monitor(const fs::path& folder, int flags = 0) : Monitor(Wide(folder).c_str(), flags) {}
  explicit Monitor(const std::wstring& location, int flags = 0) : Monitor(location.c_str(), flags) {}
  // Not copyable, since two copies would close the same monitor twice.
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;
  ~Monitor() { KluJournalCloseMonitor(monitor_); }

  // Reading uses the changes up: a second call without new ones answers S_FALSE. The caller's list
  // is appended to, not cleared, and a null list drops the changes but still consumes them.
  HRESULT Read(std::vector<Change>* changes = nullptr) {
    std::vector<tagKluJournalChange> out;
    const HRESULT status = KluJournalReadMonitorChanges(monitor_, &out);
    for (const tagKluJournalChange& change : out) {
      if (changes) changes->push_back({change.kind, change.path, change.newPath});
    }
    return status;
  }
  // Drops the status, so a rescan request or a vanished folder looks like an empty list here.
  // Tests that care about those use Read.
  std::vector<Change> Changes() {
    std::vector<Change> changes;
    Read(&changes);
    return changes;
  }

 private:
  KluJournalMonitor* monitor_ = nullptr;
};

class DirectoryMonitorTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("watched");
    other_ = kelvo::test::MakeTempDir("other");
  }
  // Runs after the monitors local to a test body are closed, and expects that no journal file is
  // left behind.
  void TearDown() override { EXPECT_FALSE(fs::exists(JournalPath())); }

  fs::path folder_;
  fs::path other_;
};

}  // namespace

// The cases share one monitor and one folder and run in order. Several need the file an earlier
// one left: old.jpg becomes renamed.jpg, which is then moved out, and in.jpg arrives before it is
// renamed and deleted. Reordering them breaks the expectations.
TEST_F(DirectoryMonitorTest, WatchedFolderReportsChangesOfItsFiles) {
  Touch(folder_ / "old.jpg");
  Touch(folder_ / "gone.jpg");
  Touch(other_ / "incoming.jpg");
  fs::create_directory(folder_ / "sub");
  const std::wstring f = Wide(folder_);
  const struct {
    const char* name;
    std::function<void()> act;
    std::vector<Change> expected;
  } cases[] = {
      {"created", [&] { Touch(folder_ / "new.jpg"); }, {{KLU_CHANGE_CHANGED, f + L"/new.jpg", L""}}},
      {"written three times",
       [&] {
         // Three writes without a read in between are merged into a single change.
         for (int i = 0; i < 3; ++i) Touch(folder_ / "new.jpg", "more");
       },
       {{KLU_CHANGE_CHANGED, f + L"/new.jpg", L""}}},
      {"renamed in the folder",
       [&] { fs::rename(folder_ / "old.jpg", folder_ / "renamed.jpg"); },
       {{KLU_CHANGE_RENAMED, f + L"/old.jpg", f + L"/renamed.jpg"}}},
      {"moved out",
       [&] { fs::rename(folder_ / "renamed.jpg", other_ / "out.jpg"); },
       {{KLU_CHANGE_REMOVED, f + L"/renamed.jpg", L""}}},
      {"moved in",
       [&] { fs::rename(other_ / "incoming.jpg", folder_ / "in.jpg"); },
       {{KLU_CHANGE_CHANGED, f + L"/in.jpg", L""}}},
      {"deleted", [&] { fs::remove(folder_ / "gone.jpg"); }, {{KLU_CHANGE_REMOVED, f + L"/gone.jpg", L""}}},
      {"renamed and deleted",
       [&] {
         // The reader never saw brief.jpg, so the rename and the deletion collapse into the
         // removal of the name it did know, in.jpg.
         fs::rename(folder_ / "in.jpg", folder_ / "brief.jpg");
         fs::remove(folder_ / "brief.jpg");
       },
       {{KLU_CHANGE_REMOVED, f + L"/in.jpg", L""}}},
      {"changed in a subfolder", [&] { Touch(folder_ / "sub" / "deep.jpg"); }, {}},
      {"posted to the journal only",
       [&] { KluJournalNotifyValidatePathBranch((f + L"/sub").c_str(), 0, nullptr); },
       {}},
  };
  Monitor monitor(folder_);
  // The files created above predate the monitor and must not be reported.
  EXPECT_EQ(monitor.Read(), S_FALSE);
  for (const auto& test : cases) {
    test.act();
    // Two cases expect nothing: a watched folder reports its direct children only, and it does not
    // pass on what is merely posted to the journal.
    EXPECT_EQ(monitor.Changes(), test.expected) << test.name;
  }
}

TEST_F(DirectoryMonitorTest, RenameAcrossFoldersIsARemovalAndAnAddition) {
  Touch(folder_ / "a.jpg");
  // Two folders watched by one thread see one half of the move each.
  Monitor here(folder_);
  Monitor there(other_);
  fs::rename(folder_ / "a.jpg", other_ / "a.jpg");
  EXPECT_EQ(here.Changes(), (std::vector<Change>{{KLU_CHANGE_REMOVED, Wide(folder_ / "a.jpg"), L""}}));
  EXPECT_EQ(there.Changes(), (std::vector<Change>{{KLU_CHANGE_CHANGED, Wide(other_ / "a.jpg"), L""}}));
}

// Without flags, a rename inside one folder stays whole and one between folders is split into a
// removal and a change. One flag keeps the rename whole across folders, the other splits it even
// within a folder. The paths are only posted and need not exist.
TEST_F(DirectoryMonitorTest, JournalRenamesFollowTheFlags) {
  const struct {
    int flags;
    const wchar_t* new_path;
    std::vector<Change> expected;
  } cases[] = {
      {0, L"/a/2.jpg", {{KLU_CHANGE_RENAMED, L"/a/1.jpg", L"/a/2.jpg"}}},
      {0, L"/b/2.jpg", {{KLU_CHANGE_REMOVED, L"/a/1.jpg", L""}, {KLU_CHANGE_CHANGED, L"/b/2.jpg", L""}}},
      {KLU_MONITOR_WHOLE_RENAMES, L"/b/2.jpg", {{KLU_CHANGE_RENAMED, L"/a/1.jpg", L"/b/2.jpg"}}},
      {KLU_MONITOR_SPLIT_RENAMES,
       L"/a/2.jpg",
       {{KLU_CHANGE_REMOVED, L"/a/1.jpg", L""}, {KLU_CHANGE_CHANGED, L"/a/2.jpg", L""}}},
  };
  for (const auto& test : cases) {
    // Opened before the post, because a monitor sees only records posted after it was opened.
    Monitor monitor(nullptr, test.flags);
    KluJournalNotifyRenameFileOrFolder(L"/a/1.jpg", test.new_path, nullptr);
    EXPECT_EQ(monitor.Changes(), test.expected) << test.flags << kp::WideToUtf8(test.new_path);
  }
}

TEST_F(DirectoryMonitorTest, LostChangesAskForARescanOnce) {
  Monitor monitor(folder_);
  // More events than the kernel queues; alternating files so that none are coalesced.
  const int limit = std::stoi(kelvo::test::ReadFileBytes("/proc/sys/fs/inotify/max_queued_events"));
  const int files[] = {open((folder_ / "a").c_str(), O_WRONLY | O_CREAT, 0600),
                       open((folder_ / "b").c_str(), O_WRONLY | O_CREAT, 0600)};
  // The loop makes one write more than the limit, for example 16385 for a limit of 16384, and
  // nothing reads the monitor meanwhile.
  for (int i = 0; i <= limit; ++i) ASSERT_EQ(write(files[i % 2], "x", 1), 1);
  for (const int file : files) close(file);

  // The overflow is answered once in place of the individual changes. After that the monitor is
  // usable again, as the later file shows.
  EXPECT_EQ(monitor.Read(), KLU_E_RESCAN);
  EXPECT_EQ(monitor.Read(), S_FALSE);
  Touch(folder_ / "later.jpg");
  EXPECT_EQ(monitor.Changes(), (std::vector<Change>{{KLU_CHANGE_CHANGED, Wide(folder_ / "later.jpg"), L""}}));
}

// Unlike a rescan request, the loss of the folder is lasting: the second read gives the same
// answer as the first.
TEST_F(DirectoryMonitorTest, WatchedFolderThatGoesAwayIsReported) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> act;
  } cases[] = {
      {"deleted", [](const fs::path& folder) { fs::remove_all(folder); }},
      {"moved away", [&](const fs::path& folder) { fs::rename(folder, other_ / "moved"); }},
  };
  for (const auto& test : cases) {
    const fs::path folder = kelvo::test::MakeTempDir("doomed");
    // Deleting the folder also removes this file, yet the read answers with the lost location.
    Touch(folder / "a.jpg");
    Monitor monitor(folder);
    test.act(folder);
    EXPECT_EQ(monitor.Read(), KLU_E_LOCATION_GONE) << test.name;
    EXPECT_EQ(monitor.Read(), KLU_E_LOCATION_GONE) << test.name;
  }
}

TEST_F(DirectoryMonitorTest, MonitorsOfOneFolderShareTheWatch) {
  // Held by pointer so that it can be closed in the middle of the test.
  auto first = std::make_unique<Monitor>(folder_);
  Monitor second(folder_);
  Touch(folder_ / "a.jpg");
  const std::vector<Change> expected = {{KLU_CHANGE_CHANGED, Wide(folder_ / "a.jpg"), L""}};
  EXPECT_EQ(first->Changes(), expected);
  first.reset();
  // Each monitor has its own reading position, so the change that first has read is still there
  // for second. Closing first does not end the watch either, as b.jpg shows.
  EXPECT_EQ(second.Changes(), expected);
  Touch(folder_ / "b.jpg");
  EXPECT_EQ(second.Changes(), (std::vector<Change>{{KLU_CHANGE_CHANGED, Wide(folder_ / "b.jpg"), L""}}));
}

// Paths are built from the location the monitor was opened with and not from the folder it
// resolves to, although the file is created through the real folder.
TEST_F(DirectoryMonitorTest, LinkedFolderReportsUnderTheLinksPath) {
  const fs::path link = other_ / "link";
  fs::create_directory_symlink(folder_, link);
  Monitor monitor(link);
  Touch(folder_ / "a.jpg");
  EXPECT_EQ(monitor.Changes(), (std::vector<Change>{{KLU_CHANGE_CHANGED, Wide(link / "a.jpg"), L""}}));
}

TEST_F(DirectoryMonitorTest, JournalMonitorsSeeRecordsPostedAfterTheyOpened) {
  // No monitor is open yet, so this record must not appear in any of the lists below.
  KluJournalNotifyChangeOrAddFileOrFolder(L"/dropped.jpg", 0, nullptr);
  Monitor everything(nullptr);
  KluJournalNotifyChangeOrAddFileOrFolder(L"/a/1.jpg", 0, nullptr);
  // Opened after the post for /a/1.jpg. This location receives index records only and the next one
  // favourites only, while a null location receives all three kinds.
  Monitor index(L"INDX://");
  Monitor favourites(L"favr://");
  KluJournalNotifyRenameFileOrFolder(L"/a/1.jpg", L"/a/2.jpg", nullptr);
  KluJournalNotifyChangeOrAddIndex(L"IndexCookie=1,ITM_ID=2,ITM_CreationTime=3", 0, nullptr);
  KluJournalNotifyValidateFavorites(nullptr);

  // The rename of /a/1.jpg supersedes its change.
  EXPECT_EQ(everything.Changes(),
            (std::vector<Change>{{KLU_CHANGE_RENAMED, L"/a/1.jpg", L"/a/2.jpg"},
                                 {KLU_CHANGE_CHANGED, L"IndexCookie=1,ITM_ID=2,ITM_CreationTime=3", L""},
                                 {KLU_CHANGE_VALIDATE, L"klu13", L""}}));
  EXPECT_EQ(index.Changes(),
            (std::vector<Change>{{KLU_CHANGE_CHANGED, L"IndexCookie=1,ITM_ID=2,ITM_CreationTime=3", L""}}));
  EXPECT_EQ(favourites.Changes(), (std::vector<Change>{{KLU_CHANGE_VALIDATE, L"klu13", L""}}));
  EXPECT_EQ(everything.Read(), S_FALSE);
}

TEST_F(DirectoryMonitorTest, ArgumentsAreChecked) {
  std::vector<tagKluJournalChange> out(1);
  EXPECT_EQ(KluJournalOpenMonitor(nullptr, nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(KluJournalReadMonitorChanges(nullptr, &out), E_INVALIDARG);
  EXPECT_EQ(KluJournalCloseMonitor(nullptr), E_INVALIDARG);
}

namespace {

// Opens a monitor of the folder on a thread that cannot get a watch (no descriptor is left
// for its inotify queue), so that the monitor works from the journal.
std::unique_ptr<Monitor> OpenWithoutWatch(const fs::path& folder) {
  std::unique_ptr<Monitor> monitor;
  // The calling thread may already have an inotify queue; a new one has to create its own. The
  // descriptor limit applies to the whole process, so the caller waits in join until it is
  // restored.
  std::thread([&] {
    int highest = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
      highest = std::max(highest, std::stoi(entry.path().filename().string()));
    }
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    rlimit low = saved;
    // The limit is one above the highest number allowed. If 20 is the highest in use, the limit is
    // 28 and numbers up to 27 can still be opened.
    low.rlim_cur = highest + 8;
    setrlimit(RLIMIT_NOFILE, &low);
    std::vector<int> spare;
    // Opens until it fails, which also fills gaps between the descriptors already in use.
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) spare.push_back(fd);
    close(spare.back());  // room for the journal only
    spare.pop_back();
    monitor = std::make_unique<Monitor>(folder);
    for (const int fd : spare) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved);
  }).join();
  return monitor;
}

// Reads until the monitor answers something other than "nothing changed"; the folder's
// time is compared once a second.
HRESULT AwaitStatus(Monitor& monitor) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  HRESULT status = S_FALSE;
  // Polls every 50 ms. After 20 seconds it gives up and returns S_FALSE, which fails the caller's
  // comparison instead of hanging the test.
  while ((status = monitor.Read()) == S_FALSE && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return status;
}

}  // namespace

TEST_F(DirectoryMonitorTest, UnwatchedFolderFollowsTheJournal) {
  fs::create_directory(folder_ / "sub");
  const std::wstring f = Wide(folder_);
  const std::unique_ptr<Monitor> monitor = OpenWithoutWatch(folder_);
  KluJournalNotifyChangeOrAddFileOrFolder((f + L"/a.jpg").c_str(), 0, nullptr);
  KluJournalNotifyChangeOrAddFileOrFolder((f + L"/sub/deep.jpg").c_str(), 0, nullptr);
  KluJournalNotifyValidatePathBranch((f + L"/sub/deeper").c_str(), 0, nullptr);
  KluJournalNotifyChangeOrAddFileOrFolder((L"/backup" + f + L"/a.jpg").c_str(), 0, nullptr);
  KluJournalNotifyRemoveFileOrFolder((Wide(other_) + L"/b.jpg").c_str(), 0, nullptr);
  KluJournalNotifyRefreshIndex(L"IndexCookie=1", 0, nullptr);
  // The direct child is reported, the changed file in the subfolder is not, but a branch to
  // validate is reported even below it. The /backup path contains the folder's path without
  // starting with it, so it does not match; the other folder and the index are ignored too.
  EXPECT_EQ(monitor->Changes(), (std::vector<Change>{{KLU_CHANGE_CHANGED, f + L"/a.jpg", L""},
                                                     {KLU_CHANGE_VALIDATE_BRANCH, f + L"/sub/deeper", L""}}));

  // A change that nobody posted shows in the folder's time. File times are taken from a
  // coarse clock, so the folder is given a time clearly after the last post.
  Touch(folder_ / "unposted.jpg");
  fs::last_write_time(folder_, fs::last_write_time(folder_) + std::chrono::seconds(1));
  EXPECT_EQ(AwaitStatus(*monitor), KLU_E_RESCAN);
  EXPECT_EQ(monitor->Read(), S_FALSE);

  fs::remove_all(folder_);
  // Without a watch the loss of the folder is found by polling, so the answer may take more than
  // one read.
  EXPECT_EQ(AwaitStatus(*monitor), KLU_E_LOCATION_GONE);
}
