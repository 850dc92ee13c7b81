// SPDX-License-Identifier: GPL-3.0-or-later
// The file change monitor on real files: what counts as a change, once per change, and the
// file's removal.
#include "klu/shell/files/file_change_monitor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Drives the file change monitor over a real temporary file and counts the notifications that come
// back through a subclass. The fixture sets the file's modification time from a fixed base, so a
// test decides whether size, time or attributes differ from what the monitor last recorded.
// Nothing is reported between calls: a test watches the path, alters the file, then calls Check
// and compares the counters.
class Watcher : public CFileChangeMonitor {
 public:
  void OnFileRemoved() override { ++removed; }
  void OnFileChanged() override {
    ++changed;
    // Clears the monitor from inside its own notification, while Check is still running.
    if (stopOnChange) Clear();
  }
  int removed = 0, changed = 0;
  bool stopOnChange = false;
};

class FileChangeMonitorTest : public testing::Test {
 protected:
  void SetUp() override {
    file_ = kelvo::test::MakeTempDir("monitor") / "photo.jpg";
    kelvo::test::WriteFileBytes(file_, "first");
    // A base 100 hours back keeps the offsets used here, at most 4000 seconds, clearly apart from
    // the current time that an ordinary write leaves on the file.
    base_ = fs::file_time_type::clock::now() - std::chrono::hours(100);
    SetTime(1000);
  }
  void SetTime(int seconds) {
    fs::last_write_time(file_, base_ + std::chrono::seconds(seconds));
  }
  std::wstring Path() const { return kp::Utf8ToWide(file_.string()); }

  fs::path file_;
  fs::file_time_type base_;
  Watcher watcher_;
};

TEST_F(FileChangeMonitorTest, EachChangeIsReportedOnceAndSameSizeAndTimeIsNoChange) {
  watcher_.Watch(Path().c_str());
  watcher_.Check();
  EXPECT_EQ(watcher_.changed, 0);
  // Other bytes of the same size with the same time: not a change.
  kelvo::test::WriteFileBytes(file_, "other");
  // Rewriting moved the time to now; putting it back leaves size (5 bytes) and time as recorded.
  SetTime(1000);
  watcher_.Check();
  EXPECT_EQ(watcher_.changed, 0);
  kelvo::test::WriteFileBytes(file_, "longer text");
  watcher_.Check();
  watcher_.Check();
  EXPECT_EQ(watcher_.changed, 1);
  // The size stays at 11 bytes, so the time alone must count as a change.
  SetTime(2000);
  watcher_.Check();
  EXPECT_EQ(watcher_.changed, 2);
  // The owner's own write is taken as the new reference.
  kelvo::test::WriteFileBytes(file_, "written by the owner");
  watcher_.Refresh();
  watcher_.Check();
  EXPECT_EQ(watcher_.changed, 2);

  fs::remove(file_);
  watcher_.Check();
  watcher_.Check();
  EXPECT_EQ(watcher_.removed, 1);
  // Nothing is watched any more: the file coming back is not reported.
  kelvo::test::WriteFileBytes(file_, "back");
  watcher_.Check();
  EXPECT_EQ(watcher_.changed, 2);
}

TEST_F(FileChangeMonitorTest, TheReadOnlyMarkCountsOnlyWhileAttributesAreWatched) {
  for (const BOOL attributes : {FALSE, TRUE}) {
    SCOPED_TRACE(attributes);
    // The previous pass left the file read-only; without this the second pass would see no change
    // of mode.
    chmod(file_.c_str(), 0644);
    Watcher watcher;
    watcher.SetWatchAttributes(attributes);
    watcher.Watch(Path().c_str());
    chmod(file_.c_str(), 0444);
    watcher.Check();
    EXPECT_EQ(watcher.changed, attributes ? 1 : 0);
  }
}

TEST_F(FileChangeMonitorTest, AHandlerThatClearsAndAFileThatWasNotThereYet) {
  watcher_.stopOnChange = true;
  watcher_.Watch(Path().c_str());
  SetTime(3000);
  watcher_.Check();
  SetTime(4000);
  watcher_.Check();
  EXPECT_EQ(watcher_.changed, 1);

  const fs::path later = file_.parent_path() / "later.jpg";
  Watcher waiting;
  waiting.Watch(kp::Utf8ToWide(later.string()).c_str());
  kelvo::test::WriteFileBytes(later, "new");
  waiting.Check();
  EXPECT_EQ(waiting.changed + waiting.removed, 0);
  // Takes the 3-byte file as the reference, so the 10-byte rewrite is the first reported change.
  waiting.Refresh();
  kelvo::test::WriteFileBytes(later, "newer text");
  waiting.Check();
  EXPECT_EQ(waiting.changed, 1);
}

}  // namespace
