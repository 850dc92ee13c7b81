// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's worker thread: straight to ready in image mode, the stdio drive of the test
// setting found, opened and its medium reported, a burn posted after a cancel carried out, and
// the thread ended by Stop; the log file of the run in the private runtime folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burner.h"
#include "helpers/kdisc/disc_drive.h"
#include "helpers/kdisc/volume_config.h"
#include "klu/utils/burn_project.h"
#include "klu/utils/markup.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// What the engine told, kept under a lock: the worker thread calls in.
struct Told {
  // Record holds this while it writes the fields below, and WaitFor while it evaluates a
  // condition. A test that reads them while the engine's thread may still run has to take it too.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<int> states;
  std::vector<std::string> lines;
  std::vector<SKREDriveInfo> drives;
  std::vector<int> mediumTypes;
  int commandsDone = 0;
  bool ended = false;

  // The condition is checked before the first wait, so a notification that came earlier is not
  // missed. It runs with the lock held and must not take the lock itself, since std::mutex is not
  // recursive. The result is false when the condition still fails after 20 seconds.
  bool WaitFor(const std::function<bool()>& condition) {
    std::unique_lock held(lock);
    return changed.wait_for(held, std::chrono::seconds(20), condition);
  }
};

// The code decides what type the data pointer has. Each payload is copied into Told, so no pointer
// of the engine's is kept after the return.
int Record(int code, const void* data, void* user) {
  auto& told = *static_cast<Told*>(user);
  {
    const std::lock_guard held(told.lock);
    switch (code) {
      case kNotifyState: told.states.push_back(*static_cast<const int*>(data)); break;
      case kNotifyLogLine: told.lines.emplace_back(static_cast<const SKRELogLine*>(data)->text); break;
      case kNotifyDrives: told.drives = *static_cast<const std::vector<SKREDriveInfo>*>(data); break;
      case kNotifyMedium: told.mediumTypes.push_back(static_cast<const SKREMediaInfo*>(data)->type); break;
      case kNotifyCommandDone: ++told.commandsDone; break;
      case kNotifyThreadEnded: told.ended = true; break;
      default: break;
    }
  }
  // Notified after the lock is released, so a woken WaitFor can take the mutex at once.
  told.changed.notify_all();
  return 0;
}

class BurnEngineTest : public ::testing::Test {
 protected:
  // The engine holds a bare pointer to told_, which stays valid because TearDown releases the
  // engine before the fixture's members are destroyed.
  void SetUp() override { engine_ = new CKRE(Record, &told_); }
  void TearDown() override {
    StopEngine();
    engine_->Release();
    // The setting belongs to the whole process and would carry over into the tests that follow.
    unsetenv(kre::kTestDriveSetting);
    fs::remove_all(folder_);
  }
  // Repeats Stop until it returns true, 200 calls at most. Some tests stop the engine themselves,
  // so TearDown's call can be the second one.
  void StopEngine() {
    for (int i = 0; i < 200 && !engine_->Stop(); ++i) {
    }
  }
  // Takes no lock: it is meant for WaitFor's conditions, which already run under it.
  bool StateSeen(int state) {
    return std::find(told_.states.begin(), told_.states.end(), state) != told_.states.end();
  }

  const fs::path folder_ = kelvo::test::MakeTempDir("kdisc_engine");
  Told told_;
  CKRE* engine_ = nullptr;
};

TEST_F(BurnEngineTest, ImageModeIsReadyAtOnceAndLooksForNoDrive) {
  SKREError error;
  engine_->Start(error, 0, 1);
  ASSERT_FALSE(error.Failed());
  ASSERT_TRUE(told_.WaitFor([&] { return !told_.states.empty(); }));
  // The thread has to be finished first: the checks below read told_ without the lock, and ended
  // is set by a notification of the thread itself.
  StopEngine();
  EXPECT_TRUE(told_.ended);
  EXPECT_EQ(std::vector<int>{kStateReady}, told_.states);
  EXPECT_TRUE(told_.drives.empty());
  EXPECT_EQ("Starting the burner", told_.lines.front());
  // The run's lines are in its private log file as well.
  const fs::path log = fs::path(getenv("XDG_RUNTIME_DIR")) / "kelvo" / ("kdisc_" + std::to_string(getpid()) + ".log");
  const std::string lines = kelvo::test::ReadFileBytes(log);
  EXPECT_EQ(0u, lines.find("Starting the burner\n  Disc-writing library version 1")) << lines;
  fs::remove(log);
}

TEST_F(BurnEngineTest, TheTestDriveIsFoundOpenedAndItsMediumReported) {
  const fs::path disc = folder_ / "disc.iso";
  // Set before Start, because the engine's thread begins its search from there.
  setenv(kre::kTestDriveSetting, disc.c_str(), 1);
  SKREError error;
  engine_->Start(error, 0, 0);
  ASSERT_TRUE(told_.WaitFor([&] { return StateSeen(kStateOpeningDrive); }));
  {
    // The block gives the lock back before the next WaitFor, which would otherwise lock the same
    // mutex twice on one thread.
    const std::lock_guard held(told_.lock);
    ASSERT_EQ(1u, told_.drives.size());
    EXPECT_EQ(kDriveMark, told_.drives[0].identifier);
    EXPECT_EQ("File " + disc.string(), told_.drives[0].name);
    EXPECT_EQ((std::vector<int>{kStateSearching, kStateOpeningDrive}), told_.states);
  }
  engine_->PostCommand(kCommandOpenDrive, kDriveMark | 5, 0);  // no such drive: nothing opens
  engine_->PostCommand(kCommandOpenDrive, 0, 0);                // no mark: not a drive of the list
  engine_->PostCommand(kCommandOpenDrive, kDriveMark, 0);
  ASSERT_TRUE(told_.WaitFor([&] { return StateSeen(kStateReady); }));
  // The thread is still running, so the checks need the lock. The guard ends with the test body,
  // before TearDown stops the engine; if it were still held then, Record could not take the
  // closing notification.
  const std::lock_guard held(told_.lock);
  EXPECT_EQ(1, told_.commandsDone);  // only the drive of the list was opened
  EXPECT_EQ(std::vector<int>{9}, told_.mediumTypes);  // a file drive is overwritten like a DVD+RW
  EXPECT_EQ(kStateReady, told_.states.back());
}

TEST_F(BurnEngineTest, ABurnPostedAfterACancelRuns) {
  kelvo::test::WriteFileBytes(folder_ / "a.jpg", "photo");
  BurnDataJob job;
  job.strVolumeLabel = L"AGAIN";
  BurnFileEntry entry{};
  // copy writes no terminating zero. The entry starts zeroed and at most MAX_PATH - 1 characters
  // are copied, so the last one stays zero.
  kp::Utf8ToWide((folder_ / "a.jpg").string()).copy(entry.szSourcePath, MAX_PATH - 1);
  std::wstring(L"\\a.jpg").copy(entry.szName, MAX_PATH - 1);
  job.entries.push_back(entry);
  CMarkup project;
  project.SetDoc(BuildBurnProjectXml(&job, BurnVideoJob{}));
  auto* settings = new CKREVolumeConfig;
  ASSERT_TRUE(settings->LoadProject(project));
  settings->imagePath = kp::Utf8ToWide((folder_ / "again.iso").string());
  SKREError error;
  engine_->Start(error, 0, 1);
  ASSERT_TRUE(told_.WaitFor([&] { return StateSeen(kStateReady); }));
  // Cancelled while no burn is running: the request must not carry over to the burn posted next.
  engine_->Cancel();
  // The command carries the settings as a plain number, so the test keeps its own reference until
  // the engine has stopped.
  engine_->PostCommand(kCommandBurn, reinterpret_cast<uintptr_t>(settings), 0);
  ASSERT_TRUE(told_.WaitFor([&] { return told_.commandsDone == 1; }));
  // The finished command and the return to ready are separate notifications, so each is waited
  // for. back() is valid here because the first ready state has already been recorded.
  ASSERT_TRUE(told_.WaitFor([&] { return told_.states.back() == kStateReady; }));
  {
    const std::lock_guard held(told_.lock);
    EXPECT_EQ("The burn is complete.", told_.lines.back());
    EXPECT_EQ((std::vector<int>{kStateReady, kStateBurning, kStateReady}), told_.states);
  }
  EXPECT_TRUE(fs::exists(folder_ / "again.iso"));
  StopEngine();
  settings->Release();
}

}  // namespace
