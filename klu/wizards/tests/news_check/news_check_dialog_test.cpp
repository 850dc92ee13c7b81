// SPDX-License-Identifier: GPL-3.0-or-later
// The news check's wait note with the tests' stand-in updater beside this program (it ends
// when the test writes a line to its pipe): the note stays up over the ticks while the updater
// runs and closes at the first tick after it ended, also when it ended within the first second.
#include "klu/wizards/news_check_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace host = kp::ui::null_host;

// The note, with the times of its poll ticks on the virtual clock.
class WatchedNote : public CKLUAutoupdateCheckForNewMessagesDlg {
 public:
  std::vector<uint64_t> ticks;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_TIMER && wParam == kPollTimer) ticks.push_back(host::Now());
    return CKLUAutoupdateCheckForNewMessagesDlg::WindowProc(message, wParam, lParam);
  }
};

class NewsCheckTest : public ShellDialogTest {
 protected:
  NewsCheckTest() : ShellDialogTest("Software\\KelvoNewsCheckTest") {}
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    pipe_ = kelvo::test::MakeTempDir("news_check") / "pipe";
    ASSERT_EQ(mkfifo(pipe_.c_str(), 0600), 0);
    setenv("KELVO_NEWS_PIPE", pipe_.c_str(), 1);
    // Held open, the pipe keeps a line written before the stand-in opened it; closed, it ends
    // any stand-in still waiting.
    writer_ = open(pipe_.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer_, 0);
  }
  void TearDown() override {
    if (writer_ >= 0) close(writer_);
    ShellDialogTest::TearDown();
  }
  // Lets the stand-in end.
  void Release() const { ASSERT_EQ(write(writer_, "\n", 1), 1); }
  fs::path pipe_;
  int writer_ = -1;
};

TEST_F(NewsCheckTest, TheNoteStaysWhileTheUpdaterRunsAndClosesAtTheFirstTickAfter) {
  for (const uint32_t runFor : {0u, 3000u}) {
    SCOPED_TRACE(runFor);
    WatchedNote note;
    bool upWhileRunning = false, ended = false;
    uint64_t endedAt = 0;
    host::WhenIdle([&] {
      host::AdvanceClock(runFor);
      upWhileRunning = note.Updater().IsRunning() && ::IsWindow(note.m_hWnd);
      Release();
      // The stand-in ends in real time; the note sees it only at its next tick.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (note.Updater().IsRunning() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ended = !note.Updater().IsRunning();
      endedAt = host::Now();
      for (int ms = 0; ms <= 1000 && (note.ticks.empty() || note.ticks.back() <= endedAt); ++ms) host::AdvanceClock(1);
      // The tick answered here ended the note; a message wakes its loop to see that.
      note.PostMessage(WM_NULL, 0, 0);
    });
    EXPECT_EQ(note.DoModal(), IDCANCEL);
    EXPECT_TRUE(upWhileRunning);
    ASSERT_TRUE(ended);
    ASSERT_FALSE(note.ticks.empty());
    EXPECT_GT(note.ticks.back(), endedAt) << "the last tick comes after the updater ended";
    EXPECT_LE(note.ticks.back(), endedAt + 1000);
    EXPECT_GE(note.ticks.size(), runFor / 1000 + 1) << "ticks while the updater ran left the note up";
    const std::string arguments = kelvo::test::ReadFileBytes(pipe_.string() + ".arguments");
    EXPECT_EQ(arguments.rfind("/reason\nchecknewmessages\n", 0), 0u) << arguments;
  }
}

}  // namespace
