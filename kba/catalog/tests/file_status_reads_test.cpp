// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/file_status_reads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

// Over several batches, with the reading threads or without, each file's status comes in the
// files' order: a file has its size and the times a direct read gives, a gone name is not
// there, a folder is a folder. The files may be given at once or one by one, and the status
// of a file whose batch is full comes before the last file is given. Reads left after the
// first file still end.
TEST(FileStatusReads, StatusesComeInTheFilesOrder) {
  const fs::path folder = kelvo::test::MakeTempDir("statuses");
  std::vector<std::wstring> names;
  for (size_t i = 0; i < 2 * kFileStatusBatch + 3; ++i) {
    const fs::path path = folder / ("f" + std::to_string(i));
    if (i % 3 == 0) std::ofstream(path) << std::string(i, 'x');
    if (i % 3 == 2) fs::create_directory(path);
    names.push_back(path.wstring());
  }
  std::vector<const wchar_t*> paths;
  for (const std::wstring& name : names) paths.push_back(name.c_str());
  const auto expect_status = [&](KluFileStatusReads& reads, size_t at) {
    const KluFileStatusReads::Status& status = reads.At(at);
    ASSERT_EQ(status.there, at % 3 != 1) << at;
    EXPECT_EQ(status.gone, at % 3 == 1) << at;
    if (!status.there) return;
    EXPECT_EQ((status.data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0, at % 3 == 2) << at;
    EXPECT_EQ(status.data.nFileSizeLow, at % 3 == 0 ? at : 0u) << at;
    WIN32_FILE_ATTRIBUTE_DATA direct{};
    ASSERT_TRUE(GetFileAttributesExW(paths[at], GetFileExInfoStandard, &direct));
    EXPECT_EQ(CompareFileTime(&status.data.ftLastWriteTime, &direct.ftLastWriteTime), 0) << at;
  };
  for (const int threads : {0, 1, 3}) {
    SCOPED_TRACE(threads);
    KluFileStatusReads given(paths, threads);
    for (size_t at = 0; at < paths.size(); ++at) expect_status(given, at);
    KluFileStatusReads added(threads);
    for (size_t at = 0; at < paths.size(); ++at) {
      added.Add(paths[at]);
      // The first batch is full: its statuses come while files are still being added.
      if (at == kFileStatusBatch) expect_status(added, 7);
    }
    added.Finish();
    for (size_t at = 0; at < paths.size(); ++at) expect_status(added, at);
  }
  KluFileStatusReads left(paths, 3);
  EXPECT_TRUE(left.At(0).there);
}

// A file the read fails for while it is there (a name with a wildcard, which the platform
// refuses) is not there but not gone either; one that is missing, or below a missing folder, is gone.
TEST(FileStatusReads, OnlyAFileFoundMissingIsGone) {
  const fs::path folder = kelvo::test::MakeTempDir("statuses");
  std::ofstream(folder / "tulips*.jpg") << "x";
  const std::wstring names[] = {(folder / "tulips*.jpg").wstring(), (folder / "missing.jpg").wstring(),
                                (folder / "missing" / "tulips.jpg").wstring()};
  KluFileStatusReads reads({names[0].c_str(), names[1].c_str(), names[2].c_str()}, 1);
  EXPECT_FALSE(reads.At(0).there);
  EXPECT_FALSE(reads.At(0).gone);
  for (size_t at : {1u, 2u}) {
    EXPECT_FALSE(reads.At(at).there) << at;
    EXPECT_TRUE(reads.At(at).gone) << at;
  }
}

namespace {

// A file as a follower saw it: on which thread, how often and whether it was there.
struct FollowedRow {
  std::thread::id thread;
  int times = 0;
  bool there = false;
};

// What the followers of one set of reads did, from every thread.
struct Followers {
  std::mutex mutex;
  std::multiset<std::thread::id> made, released;
  std::atomic<size_t> followed{0};
};

// Records each file it follows; made, used and released on one thread.
class RecordingFollower final : public KluFileStatusReads::Follower {
 public:
  explicit RecordingFollower(Followers& followers) : followers_(followers) {
    const std::lock_guard hold(followers_.mutex);
    followers_.made.insert(thread_);
  }
  ~RecordingFollower() override {
    const std::lock_guard hold(followers_.mutex);
    followers_.released.insert(std::this_thread::get_id());
  }
  RecordingFollower(const RecordingFollower&) = delete;
  RecordingFollower& operator=(const RecordingFollower&) = delete;

  void Follow(void* row, const KluFileStatusReads::Status& status) override {
    auto& followed = *static_cast<FollowedRow*>(row);
    followed.thread = std::this_thread::get_id();
    followed.there = status.there;
    ++followed.times;
    EXPECT_EQ(followed.thread, thread_);
    ++followers_.followed;
  }

 private:
  Followers& followers_;
  const std::thread::id thread_ = std::this_thread::get_id();
};

}  // namespace

// Each reading thread goes on with the files it read through a follower of its own, made, used
// and released on that thread: every file is followed once, with the status At then gives, and
// never on the asking thread. Without reading threads no follower is made and the asking thread
// reads every file itself.
TEST(FileStatusReads, EachReadingThreadFollowsTheFilesItRead) {
  const fs::path folder = kelvo::test::MakeTempDir("followed");
  std::vector<std::wstring> names;
  for (size_t i = 0; i < 2 * kFileStatusBatch + 3; ++i) {
    const fs::path path = folder / ("f" + std::to_string(i));
    if (i % 2 == 0) std::ofstream(path) << 'x';
    names.push_back(path.wstring());
  }
  for (const int threads : {0, 3}) {
    SCOPED_TRACE(threads);
    Followers followers;
    std::vector<FollowedRow> rows(names.size());
    {
      KluFileStatusReads reads(threads, [&] { return std::make_unique<RecordingFollower>(followers); });
      for (size_t at = 0; at < names.size(); ++at) reads.Add(names[at].c_str(), &rows[at]);
      reads.Finish();
      // Until At is asked, only the reading threads read.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (threads > 0 && followers.followed < rows.size() && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      for (size_t at = 0; at < rows.size(); ++at) {
        const bool there = reads.At(at).there;
        ASSERT_EQ(there, at % 2 == 0) << at;
        ASSERT_EQ(rows[at].times, threads > 0 ? 1 : 0) << at;
        if (threads == 0) continue;
        EXPECT_EQ(rows[at].there, there) << at;
        EXPECT_NE(rows[at].thread, std::this_thread::get_id()) << at;
      }
    }
    EXPECT_EQ(followers.made.size(), static_cast<size_t>(threads));
    EXPECT_EQ(followers.released, followers.made);
    EXPECT_EQ(followers.made.count(std::this_thread::get_id()), 0u);
  }
}

namespace {

// The kernel's ids of the threads of the process.
std::set<DWORD> ProcessThreads() {
  std::set<DWORD> threads;
  for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
    threads.insert(static_cast<DWORD>(std::stoul(entry.path().filename().string())));
  }
  return threads;
}

// Notes the kernel's id of the thread that made it.
class ThreadNoter final : public KluFileStatusReads::Follower {
 public:
  ThreadNoter(std::mutex& mutex, std::set<DWORD>& threads) {
    const std::lock_guard hold(mutex);
    threads.insert(GetCurrentThreadId());
  }
  void Follow(void*, const KluFileStatusReads::Status&) override {}
};

}  // namespace

// The reading threads outlive the reads and serve the next ones: every thread that read is
// still there once the reads are gone, and the next reads read on threads that were there.
TEST(FileStatusReads, ReadingThreadsAreKeptForTheNextReads) {
  const fs::path file = kelvo::test::MakeTempDir("kept") / "f";
  std::ofstream(file) << 'x';
  const std::wstring path = file.wstring();
  std::mutex mutex;
  std::set<DWORD> first, second, kept;
  for (std::set<DWORD>* readers : {&first, &second}) {
    {
      KluFileStatusReads reads(3, [&] { return std::make_unique<ThreadNoter>(mutex, *readers); });
      reads.Add(path.c_str());
      reads.Finish();
      EXPECT_TRUE(reads.At(0).there);
    }
    if (kept.empty()) kept = ProcessThreads();
    ASSERT_FALSE(readers->empty());
    for (const DWORD reader : *readers) EXPECT_EQ(kept.count(reader), 1u) << reader;
  }
}
