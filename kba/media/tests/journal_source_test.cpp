// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/journal_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kba/media/shell_path.h"
#include "kba/media/tests/journal_listener.h"
#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// A file-system path by a name.
class TestPath : public CKluPath_Shell {
 public:
  using CKluPath_Shell::CKluPath_Shell;
  // The last component of a path, "-" for none.
  static std::string NameOf(IKluPath* path) {
    if (!path) return "-";
    const std::string text = kp::WideToUtf8(KluShellPathOf(path)->PathString());
    return text.substr(text.find_last_of('/') + 1);
  }
};

template <typename T, typename... Args>
kp::ComPtr<T> Make(Args&&... args) {
  return kp::ComPtr<T>(new T(std::forward<Args>(args)...));
}

// Records the calls of a source as lines of text.
class RecordingUpdater : public IKluFolderUpdater {
 public:
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT BeginUpdate(KluUpdateBatch** batch) override {
    calls.push_back("begin");
    *batch = reinterpret_cast<KluUpdateBatch*>(this);
    return S_OK;
  }
  HRESULT EndUpdate(KluUpdateBatch*, uint32_t flags) override { return Record("end", flags); }
  HRESULT MarkAllRemoved(KluUpdateBatch*, void*, uint32_t flags) override { return Record("mark", flags); }
  HRESULT ItemFound(KluUpdateBatch*, IKluPath* path, void*, uint32_t flags) override {
    return Record("found " + TestPath::NameOf(path), flags);
  }
  HRESULT ItemChanged(KluUpdateBatch*, IKluPath* path, void*, uint32_t flags) override {
    return Record("changed " + TestPath::NameOf(path), flags);
  }
  HRESULT ItemRemoved(KluUpdateBatch*, IKluPath* oldPath, IKluPath* newPath, uint32_t flags) override {
    return Record("removed " + TestPath::NameOf(oldPath) + " " + TestPath::NameOf(newPath), flags);
  }
  // The calls so far, and forgets them.
  std::vector<std::string> Take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;

 private:
  HRESULT Record(const std::string& call, uint32_t flags) {
    calls.push_back(call + " " + std::to_string(flags));
    return S_OK;
  }
};

// A source of a folder that records its listings.
class FolderTestSource : public CKluFolderSource_JournalBase {
 public:
  HRESULT Enumerate(IKluFolderUpdater* updater, IKdaFilter*, int32_t) override {
    static_cast<RecordingUpdater*>(updater)->calls.push_back("enumerate");
    return S_OK;
  }
};

class ListTestSource : public CKluFolderSource_ThreadSafePathList {};

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

void Touch(const fs::path& path) { std::ofstream(path, std::ios::app) << "x"; }

// What a worker adds: the names, one path each, stopping early when asked to; one at a time,
// or in runs of `run` paths.
struct WorkerJob {
  CKluFolderSource_ThreadSafePathList* source;
  std::vector<std::wstring> names;
  size_t run = 1;
};

DWORD AddNames(void* argument) {
  auto* job = static_cast<WorkerJob*>(argument);
  std::vector<kp::ComPtr<IKluPath>> run;
  for (const std::wstring& name : job->names) {
    if (job->source->ShouldContinue() == 0) break;
    if (job->run == 1) {
      job->source->AddPath(Make<TestPath>(name).Get());
      continue;
    }
    run.emplace_back(Make<TestPath>(name).Get());
    if (run.size() == job->run) EXPECT_EQ(job->source->AddPaths(std::move(run)), S_OK);
  }
  if (!run.empty()) EXPECT_EQ(job->source->AddPaths(std::move(run)), S_OK);
  return 0;
}

void AwaitIdle(CKluFolderSource_ThreadSafePathList& source) {
  while (!source.IsThreadIdle()) std::this_thread::yield();
}

// Loops until it is asked to stop.
DWORD WaitForStop(void* argument) {
  auto* source = static_cast<CKluFolderSource_ThreadSafePathList*>(argument);
  while (source->ShouldContinue() == 1) std::this_thread::yield();
  return 0;
}

}  // namespace

TEST(JournalSourceTest, FolderChangesBecomeUpdates) {
  const fs::path folder = kelvo::test::MakeTempDir("shown");
  const struct {
    uint32_t flags;
    std::vector<std::string> created;
  } cases[] = {
      {0, {"begin", "changed a.jpg 0", "end 0"}},
      {KLU_SOURCE_CHANGE_FINDS, {"begin", "found a.jpg 0", "end 0"}},
  };
  for (const auto& test : cases) {
    const auto source = Make<FolderTestSource>();
    ASSERT_EQ(source->OpenMonitor(Wide(folder).c_str(), test.flags), S_OK);
    RecordingUpdater updater;
    EXPECT_EQ(source->CheckForChanges(&updater, nullptr, 0), S_FALSE);
    Touch(folder / "a.jpg");
    source->CheckForChanges(&updater, nullptr, 0);
    EXPECT_EQ(updater.Take(), test.created) << test.flags;
    fs::rename(folder / "a.jpg", folder / "b.jpg");
    source->CheckForChanges(&updater, nullptr, 0);
    EXPECT_EQ(updater.Take(), (std::vector<std::string>{"begin", "removed a.jpg b.jpg 4", "found b.jpg 0", "end 0"}));
    fs::remove(folder / "b.jpg");
    source->CheckForChanges(&updater, nullptr, 0);
    EXPECT_EQ(updater.Take(), (std::vector<std::string>{"begin", "removed b.jpg - 4", "end 0"}));
  }
  EXPECT_EQ(Make<FolderTestSource>()->CheckForChanges(nullptr, nullptr, 0), E_INVALIDARG);
}

TEST(JournalSourceTest, ChangedSideFileRefreshesItsImage) {
  const fs::path folder = kelvo::test::MakeTempDir("raw");
  Touch(folder / "shot.nef");
  const auto source = Make<FolderTestSource>();
  ASSERT_EQ(source->OpenMonitor(Wide(folder).c_str(), 0), S_OK);
  RecordingUpdater updater;
  Touch(folder / "shot.xmp");
  source->CheckForChanges(&updater, nullptr, 0);
  EXPECT_EQ(updater.Take(), (std::vector<std::string>{"begin", "changed shot.xmp 0", "changed shot.nef 0", "end 0"}));

  // An image reported in the same batch is not refreshed twice.
  Touch(folder / "shot.nef");
  Touch(folder / "shot.xmp");
  source->CheckForChanges(&updater, nullptr, 0);
  EXPECT_EQ(updater.Take(), (std::vector<std::string>{"begin", "changed shot.nef 0", "changed shot.xmp 0", "end 0"}));
}

TEST(JournalSourceTest, LostChangesListAgainAndAGoneFolderIsReported) {
  const fs::path folder = kelvo::test::MakeTempDir("busy");
  const auto source = Make<FolderTestSource>();
  ASSERT_EQ(source->OpenMonitor(Wide(folder).c_str(), 0), S_OK);
  RecordingUpdater updater;
  const int limit = std::stoi(kelvo::test::ReadFileBytes("/proc/sys/fs/inotify/max_queued_events"));
  const int files[] = {open((folder / "a").c_str(), O_WRONLY | O_CREAT, 0600),
                       open((folder / "b").c_str(), O_WRONLY | O_CREAT, 0600)};
  for (int i = 0; i <= limit; ++i) ASSERT_EQ(write(files[i % 2], "x", 1), 1);
  for (const int file : files) close(file);
  EXPECT_EQ(source->CheckForChanges(&updater, nullptr, 0), S_OK);
  EXPECT_EQ(updater.Take(), std::vector<std::string>{"enumerate"});

  fs::remove_all(folder);
  EXPECT_EQ(source->CheckForChanges(&updater, nullptr, 0), KLU_E_LOCATION_GONE);
  EXPECT_TRUE(updater.Take().empty());
}

// One at a time or in runs, a worker's paths arrive in the order it added them.
TEST(JournalSourceTest, WorkerPathsArriveInTheOrderOfAddition) {
  for (const size_t run : {size_t{1}, size_t{2}}) {
    SCOPED_TRACE(run);
    const auto source = Make<ListTestSource>();
    RecordingUpdater updater;
    EXPECT_EQ(source->CheckForChanges(&updater, nullptr, 0), S_FALSE);
    WorkerJob job{source.Get(), {L"one", L"two", L"three"}, run};
    ASSERT_EQ(source->StartThread(AddNames, &job, THREAD_PRIORITY_BELOW_NORMAL), S_OK);
    EXPECT_EQ(source->StartThread(AddNames, &job, THREAD_PRIORITY_BELOW_NORMAL), E_UNEXPECTED);
    AwaitIdle(*source.Get());
    ASSERT_EQ(source->StopThread(), S_OK);
    EXPECT_EQ(source->ShouldContinue(), E_UNEXPECTED);
    EXPECT_EQ(source->StopThread(), S_FALSE);

    source->SetBatchFlags(0, 0, 1, 0);
    EXPECT_FALSE(source->IsComplete());
    EXPECT_EQ(source->CheckForChanges(&updater, nullptr, 0), S_OK);
    EXPECT_EQ(updater.Take(),
              (std::vector<std::string>{"begin", "found one 1", "found two 1", "found three 1", "end 0"}));
    EXPECT_TRUE(source->IsComplete());
    EXPECT_EQ(source->CheckForChanges(&updater, nullptr, 0), S_FALSE);
    EXPECT_TRUE(updater.Take().empty());
  }
}

// A worker's paths keep their order among another thread's, whether it adds them one at a
// time or in runs (of a size that does not divide their count).
TEST(JournalSourceTest, ConcurrentWorkersKeepTheirOrder) {
  for (const size_t run : {size_t{1}, size_t{7}}) {
    SCOPED_TRACE(run);
    const auto source = Make<ListTestSource>();
    source->SetBatchFlags(0, 0, 0, KLU_UPDATE_KEEP_ORDER);
    WorkerJob first{source.Get(), {}, run};
    std::vector<std::wstring> second_names;
    for (int i = 0; i < 200; ++i) {
      first.names.push_back(L"a" + std::to_wstring(i));
      second_names.push_back(L"b" + std::to_wstring(i));
    }
    ASSERT_EQ(source->StartThread(AddNames, &first, THREAD_PRIORITY_BELOW_NORMAL), S_OK);
    for (const std::wstring& name : second_names) source->AddPath(Make<TestPath>(name).Get());
    AwaitIdle(*source.Get());
    source->StopThread();

    RecordingUpdater updater;
    source->Enumerate(&updater, nullptr, 0);
    const std::vector<std::string> calls = updater.Take();
    ASSERT_EQ(calls.size(), 2u + 1u + 400u);
    int next[2] = {0, 0};
    for (size_t i = 2; i + 1 < calls.size(); ++i) {
      const int who = calls[i][6] == 'a' ? 0 : 1;
      EXPECT_EQ(calls[i], std::string("found ") + "ab"[who] + std::to_string(next[who]++) + " 0");
    }
    EXPECT_EQ(calls.back(), "end 2");
  }
}

// A worker may add a path with a reference of its own, or hand over the one it holds: either
// way the source then holds one reference to it until it lets the path go, and the path is
// delivered. A null path is refused.
TEST(JournalSourceTest, AddedPathsHoldOneReferenceEachUntilTheSourceGoes) {
  const kp::ComPtr<IKluPath> path(Make<TestPath>(L"photo").Get());
  const auto references = [&] {
    path->AddRef();
    return path->Release();
  };
  for (const bool handed : {false, true}) {
    SCOPED_TRACE(handed);
    auto source = Make<ListTestSource>();
    if (handed) {
      kp::ComPtr<IKluPath> held = path;
      EXPECT_EQ(source->AddPath(std::move(held)), S_OK);
      EXPECT_FALSE(held);
    } else {
      EXPECT_EQ(source->AddPath(path.Get()), S_OK);
    }
    EXPECT_EQ(references(), 2u);
    RecordingUpdater updater;
    EXPECT_EQ(source->CheckForChanges(&updater, nullptr, 0), S_OK);
    EXPECT_EQ(updater.Take(), (std::vector<std::string>{"begin", "found photo 0", "end 0"}));
    source = nullptr;
    EXPECT_EQ(references(), 1u);
  }
  const auto source = Make<ListTestSource>();
  EXPECT_EQ(source->AddPath(kp::ComPtr<IKluPath>()), E_INVALIDARG);
  EXPECT_EQ(source->AddPath(static_cast<IKluPath*>(nullptr)), E_INVALIDARG);
  std::vector<kp::ComPtr<IKluPath>> with_null(2);
  with_null[0] = path;
  EXPECT_EQ(source->AddPaths(std::move(with_null)), E_INVALIDARG);
  EXPECT_EQ(references(), 1u);
}

// Paths added after a merge join the list at the first poll more than 350 ms after it: the
// test polls until the second path arrives and checks that it never came sooner.
TEST(JournalSourceTest, PathsAddedSoonAfterADeliveryWaitForTheNextMerge) {
  const auto source = Make<ListTestSource>();
  RecordingUpdater updater;
  const DWORD start = GetTickCount();
  source->AddPath(Make<TestPath>(L"first").Get());
  EXPECT_EQ(source->CheckForChanges(&updater, nullptr, 0), S_OK);
  EXPECT_EQ(updater.Take(), (std::vector<std::string>{"begin", "found first 0", "end 0"}));
  source->AddPath(Make<TestPath>(L"second").Get());

  HRESULT polled = S_FALSE;
  while (polled == S_FALSE && GetTickCount() - start < 30000) {
    polled = source->CheckForChanges(&updater, nullptr, 0);
    if (polled == S_FALSE) Sleep(10);
  }
  EXPECT_EQ(polled, S_OK);
  EXPECT_GT(GetTickCount() - start, 350u);
  EXPECT_EQ(updater.Take(), (std::vector<std::string>{"begin", "found second 0", "end 0"}));
}

TEST(JournalSourceTest, RestartTellsTheFolderTheOldResultsAreGone) {
  const auto source = Make<ListTestSource>();
  RecordingUpdater updater;
  source->AddPath(Make<TestPath>(L"old").Get());
  source->Enumerate(&updater, nullptr, 0);
  EXPECT_EQ(updater.Take(), (std::vector<std::string>{"begin", "mark 0", "found old 0", "end 0"}));

  ASSERT_EQ(source->StartThread(WaitForStop, source.Get(), THREAD_PRIORITY_BELOW_NORMAL), S_OK);
  EXPECT_EQ(source->ShouldContinue(), 1);
  EXPECT_FALSE(source->IsThreadIdle());
  EXPECT_FALSE(source->IsComplete());
  EXPECT_EQ(source->StopThread(), S_OK);
  EXPECT_EQ(source->Clear(), S_FALSE);  // starting the thread released the list

  source->AddPath(Make<TestPath>(L"new").Get());
  source->MergePending(TRUE);
  EXPECT_EQ(source->Clear(), S_OK);
  source->SetBatchFlags(0, 4, 1, 2);
  EXPECT_EQ(source->Enumerate(&updater, nullptr, 0), S_OK);
  EXPECT_EQ(updater.Take(), (std::vector<std::string>{"begin", "mark 4", "end 2"}));
  EXPECT_EQ(source->Enumerate(&updater, nullptr, 0), S_FALSE);
}

// A refresh while the worker lists delivers only the paths that came since the last delivery;
// once the worker has finished, a refresh lists everything again.
TEST(JournalSourceTest, ARefreshWhileListingDeliversOnlyTheNewPaths) {
  const auto source = Make<ListTestSource>();
  RecordingUpdater updater;
  ASSERT_EQ(source->StartThread(WaitForStop, source.Get(), THREAD_PRIORITY_BELOW_NORMAL), S_OK);
  const struct {
    const wchar_t* added;  // null: nothing comes
    HRESULT answer;
    std::vector<std::string> calls;
  } refreshes[] = {
      {L"one", S_OK, {"begin", "mark 0", "found one 0", "end 0"}},
      {L"two", S_OK, {"begin", "found two 0", "end 0"}},
      {nullptr, S_FALSE, {}},
  };
  for (const auto& refresh : refreshes) {
    if (refresh.added) source->AddPath(Make<TestPath>(refresh.added).Get());
    source->MergePending(TRUE);
    EXPECT_EQ(source->Enumerate(&updater, nullptr, 0), refresh.answer);
    EXPECT_EQ(updater.Take(), refresh.calls);
  }
  ASSERT_EQ(source->StopThread(), S_OK);
  EXPECT_EQ(source->Enumerate(&updater, nullptr, 0), S_OK);
  EXPECT_EQ(updater.Take(), (std::vector<std::string>{"begin", "mark 0", "found one 0", "found two 0", "end 0"}));
}
