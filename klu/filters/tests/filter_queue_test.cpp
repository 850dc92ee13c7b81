// SPDX-License-Identifier: GPL-3.0-or-later
// The filter queue: its worker thread (below normal priority, one run flag per queue), chain
// editing, stored chains as user data, the messages it posts, the newest preview winning,
// and stopping or destroying a queue while a job runs.
#include "klu/filters/filter_queue.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "kba/kim_prepare.h"
#include "klu/filters/driver/filter_chain_run.h"
#include "klu/filters/filter_registry.h"
#include "klu/filters/tests/filter_test_support.h"

namespace {

using filters_test::FilterTest;
using filters_test::NotifyWindow;
using filters_test::Wide;
namespace fs = std::filesystem;

// Exercises a CFilterQueue through its public calls and checks what comes back: chain order,
// return codes, posted messages and the bytes of the source files. Tests that wait for messages
// keep one order: files, worker and window first, then the chain and its parameters, then a
// request, then a wait for WM_FILTER_DONE before any result is read. The queue is given the
// address of the fixture's file list, so the list must outlive it. The row constants are positions
// in the element registry, so inserting a row there shifts them.
constexpr int kRowSize = 43, kRowSize2 = 42, kRowPath = 50, kRowFormat = 48, kRowBpp = 46;

// Comparing the whole vector checks the chain's length and its order in one step.
std::vector<std::wstring> ChainUids(CFilterQueue& queue) {
  std::vector<std::wstring> uids;
  for (int i = 0; i < queue.GetCount(); ++i) uids.push_back(queue.GetElement(i)->GetUid());
  return uids;
}

// The nice value of a thread of this process.
int NiceOf(DWORD tid) {
  // The thread must still be running: without its stat file the text is empty, and the substr
  // below throws out_of_range.
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The second field is the thread's name in parentheses and may itself hold spaces or
  // parentheses, so counting starts after the last ')'. Adding 2 skips that and the space, which
  // lands on field 3.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 19; ++i) fields >> field;  // field 19 is the nice value
  return std::stoi(field);
}

// Queues are locals of the test bodies, so they are gone before TearDown empties files_. A test
// that lets a queue live longer must detach the list first.
class QueueTest : public FilterTest {
 protected:
  // One file list of photos made by ImageMagick.
  void MakeFiles(int count, const std::string& size = "64x48") {
    for (int i = 0; i < count; ++i) {
      // Numbering restarts at photo0 on each call while the list only grows. A second call in one
      // test therefore rewrites the earlier photos on disk and lists them again.
      const fs::path path = dir_ / ("photo" + std::to_string(i) + ".jpg");
      filters_test::MakePhoto(path, size);
      auto file = std::make_unique<CFilterFileObject>();
      file->InitFromFile(Wide(path).c_str(), nullptr);
      files_.push_back(std::move(file));
    }
  }
  void TearDown() override {
    files_.clear();
    FilterTest::TearDown();
  }
  // The queue over the fixture's files with its worker started, posting to the window.
  void Start(CFilterQueue& queue, NotifyWindow& window) {
    queue.SetFileList(&files_);
    // A failed ASSERT leaves only this helper: the test body runs on, with no notify window set.
    ASSERT_EQ(queue.StartWorker(nullptr, nullptr), 1);
    queue.SetNotifyWindow(window.Handle());
  }
  FilterFileList files_;
};

TEST_F(QueueTest, TheWorkerRunsOnItsOwnThreadFiveNiceStepsBelow) {
  CFilterQueue queue;
  ASSERT_EQ(queue.StartWorker(nullptr, nullptr), 1);
  EXPECT_EQ(queue.StartWorker(nullptr, nullptr), 0);  // one worker per queue
  const DWORD tid = queue.GetWorkerThreadId();
  ASSERT_NE(tid, 0u);
  EXPECT_NE(tid, static_cast<DWORD>(gettid()));
  // 19 is the weakest nice value Linux has, hence the cap: a test run at 0 expects 5, one run at
  // 16 expects 19 and not 21.
  EXPECT_EQ(NiceOf(tid), std::min(getpriority(PRIO_PROCESS, 0) + 5, 19));
  EXPECT_EQ(queue.StopWorker(), 1);
  EXPECT_EQ(queue.GetWorkerThreadId(), 0u);
}

TEST_F(QueueTest, EachQueueKeepsItsOwnWorkerRunning) {
  MakeFiles(1);
  CFilterQueue first, second, third;
  for (CFilterQueue* queue : {&second, &third}) {
    queue->SetFileList(&files_);
    queue->AddElement(kRowSize, -1);
  }
  ASSERT_EQ(first.StartWorker(nullptr, nullptr), 1);
  ASSERT_EQ(second.StartWorker(nullptr, nullptr), 1);
  first.StopWorker();
  // Stopping one queue leaves the others' workers taking calls, started before or after.
  ASSERT_EQ(third.StartWorker(nullptr, nullptr), 1);
  for (CFilterQueue* queue : {&second, &third}) {
    // The preview is read straight after this call with no message to wait for, so with 1 as first
    // argument the call may not return before the preview exists. Tests that pass 0 with a worker
    // running wait for WM_FILTER_DONE instead.
    EXPECT_EQ(queue->RequestProcess(1, 0), 1);
    HIMAGE preview = queue->GetPreviewImage();
    ASSERT_NE(preview, 0u);
    // The 64x48 photo is enlarged 16 times to reach this width, so the box scales small images up
    // as well as large ones down.
    EXPECT_EQ(KIMWidth(preview), 1024);  // fitted into the default box
    KIMDeleteImage(preview);
    queue->StopWorker();
    queue->SetFileList(nullptr);
  }
  ASSERT_EQ(first.StartWorker(nullptr, nullptr), 1);  // and a stopped queue starts again
  first.StopWorker();
}

TEST_F(QueueTest, ChainsAreEditedByPosition) {
  CFilterQueue queue;
  // Puts the chain back to Size, Size2, Path, so that no case depends on the move before it.
  const auto fill = [&] {
    queue.ClearChain();
    for (int row : {kRowSize, kRowSize2, kRowPath}) ASSERT_EQ(queue.AddElement(row, -1), 1);
  };
  // The target is an insertion point counted before the element is taken out. Moving 0 to 2 puts
  // Size in front of Path, which stood at 2, so it ends at index 1; only 3, the element count,
  // makes it last.
  struct Case {
    int from, to;
    std::vector<std::wstring> order;
  } const moves[] = {
      {0, 2, {L"Size2", L"Size", L"Path"}},
      {0, 3, {L"Size2", L"Path", L"Size"}},
      {2, 0, {L"Path", L"Size", L"Size2"}},
      {1, 1, {L"Size", L"Size2", L"Path"}},
  };
  for (const Case& c : moves) {
    fill();
    queue.MoveElement(c.from, c.to);
    EXPECT_EQ(ChainUids(queue), c.order) << c.from << " to " << c.to;
  }
  fill();
  // With three elements the valid positions are 0 to 2. A source past the end, the first element
  // going up and the last going down are each refused with 0.
  EXPECT_EQ(queue.MoveElement(3, 0), 0);
  EXPECT_EQ(queue.MoveElementUp(0), 0);
  EXPECT_EQ(queue.MoveElementDown(2), 0);
  EXPECT_EQ(queue.MoveElementUp(2), 1);
  EXPECT_EQ(ChainUids(queue), (std::vector<std::wstring>{L"Size", L"Path", L"Size2"}));
  // Position 0 inserts in front where -1 appends, so the chain is now Format, Size, Path, Size2.
  // The two refused rows below, one before the table and one just past its end, must leave the
  // count at 4.
  EXPECT_EQ(queue.AddElement(kRowFormat, 0), 1);
  EXPECT_EQ(queue.AddElement(-1, 0), 0);
  EXPECT_EQ(queue.AddElement(kFilterRegistryRows, 0), 0);
  EXPECT_EQ(queue.GetCommandId(0), 10020);
  EXPECT_EQ(queue.GetCommandId(9), -1);
  int count = 0;
  // The caller owns the returned array, and the int[] form of unique_ptr frees it with delete[].
  std::unique_ptr<int[]> rows(queue.GetRegistryRows(&count));
  ASSERT_EQ(count, 4);
  EXPECT_EQ(rows[0], kRowFormat);
  EXPECT_EQ(queue.RemoveElement(0), 1);
  EXPECT_EQ(queue.RemoveElement(7), 0);
  // With Format removed the chain is Size, Path, Size2, so position 1 is the Path element.
  queue.SetElementEnabled(1, 0);
  EXPECT_EQ(queue.IsElementEnabled(1), 0);
  EXPECT_EQ(queue.IsElementEnabled(0), 1);
  // A position outside the chain reads as disabled; it is not an error.
  EXPECT_EQ(queue.IsElementEnabled(5), 0);
  // The Path element was disabled above and still counts: it is its presence that makes the chain
  // not plain, and only removing it changes the answer.
  EXPECT_EQ(queue.IsPlainChain(), 0);  // a Path element
  queue.RemoveElement(1);
  EXPECT_EQ(queue.IsPlainChain(), 1);
  queue.SetIntParam(0, L"PSPercent", 50);
  int value = 0;
  unsigned colour = 0;
  EXPECT_EQ(queue.GetIntParam(0, L"PSPercent", &value), 1);
  EXPECT_EQ(value, 50);
  // The return value says whether the parameter was set, not whether the output was written: it is
  // 0 here, yet colour goes from 0 to the default.
  EXPECT_EQ(queue.GetUIntParam(0, L"PSBgColor", &colour), 0);
  EXPECT_EQ(colour, 0xFFFFFFu);
}

TEST_F(QueueTest, StoredChainsAreTheUsersData) {
  CFilterQueue queue;
  queue.AddElement(kRowSize, -1);
  queue.AddElement(kRowPath, -1);
  queue.SetIntParam(0, L"PSPercent", 25);
  queue.SaveChain(L"Chains\\Last");
  // Each element is stored under its three-digit position, a space and its UID, with the position
  // again as the key's unnamed value. The fallback "none" would show that the key is missing.
  wchar_t* stored = KbaLoadRegStringW(L"Chains\\Last\\001 Path", L"", L"none", 0);
  EXPECT_STREQ(stored, L"1");
  KbaFreeLoadedStringW(stored);
  CFilterQueue empty;
  empty.SaveChain(L"Chains\\Last");  // an empty chain leaves the stored one alone
  CFilterQueue loaded;
  loaded.LoadChain(L"Chains\\Last", 0);
  EXPECT_EQ(ChainUids(loaded), (std::vector<std::wstring>{L"Size", L"Path"}));
  EXPECT_EQ(loaded.GetElement(0)->Int(L"PSPercent"), 25);
  EXPECT_EQ(loaded.GetElement(0)->Int(L"PSNoCropWidth"), 1024);  // missing values read as defaults

  // Stored positions order the chain; unknown kinds are skipped; a short name is a whole UID.
  KbaSaveRegStringW(L"Chains\\Odd\\000 Path", L"", L"2", 0);
  // The unnamed value decides the order and the number in the key name does not: Size has 0, BPP
  // 1, Path 2 and Size2 40000. Format below stores no position and still loads, after all the
  // others.
  KbaSaveRegStringW(L"Chains\\Odd\\001 Size", L"", L"0", 0);
  KbaSaveRegIntW(L"Chains\\Odd\\002 Gone", L"Enabled", 1, 0);
  KbaSaveRegStringW(L"Chains\\Odd\\BPP", L"", L"1", 0);
  KbaSaveRegStringW(L"Chains\\Odd\\004 Size2", L"", L"40000", 0);
  KbaSaveRegIntW(L"Chains\\Odd\\005 Format", L"Enabled", 0, 0);
  loaded.LoadChain(L"Chains\\Odd", 0);
  EXPECT_EQ(ChainUids(loaded), (std::vector<std::wstring>{L"Size", L"BPP", L"Path", L"Size2", L"Format"}));
  EXPECT_EQ(loaded.GetElement(4)->IsEnabled(), 0);

  // The prefix #@ makes the rest a UID instead of a settings key, giving a chain of that one
  // element.
  loaded.LoadChain(L"#@Size2", 0);
  EXPECT_EQ(ChainUids(loaded), std::vector<std::wstring>{L"Size2"});
  // A null key changes nothing, unlike a key that is not found, which replaces the chain with the
  // default one.
  loaded.LoadChain(nullptr, 0);
  EXPECT_EQ(ChainUids(loaded), std::vector<std::wstring>{L"Size2"});

  // Nothing to load gives the default chain of one Color element.
  std::unique_ptr<CFilterBaseClass> colour(CreateFilterElement(nullptr, L"Color"));
  // The expected default follows from whether a Color element can be made at all; if not, the
  // default chain is empty.
  const std::vector<std::wstring> defaults = colour != nullptr ? std::vector<std::wstring>{L"Color"}
                                                               : std::vector<std::wstring>{};
  // The second key exists but holds only an Enabled value and no element keys, so it counts as
  // nothing to load.
  for (const wchar_t* key : {L"Chains\\Missing", L"Chains\\Odd\\002 Gone"}) {
    loaded.LoadChain(key, 0);
    EXPECT_EQ(ChainUids(loaded), defaults);
  }
  // The chain was saved with 0 as its last argument elsewhere in this test; asked for with 1 it is
  // not found, and the default chain comes back.
  loaded.LoadChain(L"Chains\\Last", 1);
  EXPECT_EQ(ChainUids(loaded), defaults);
  loaded.AddElement(kRowBpp, -1);
  // The element is saved before BPP becomes 8, so loading it must bring back 24. Its position is
  // taken from the count because the default chain before it may be empty.
  loaded.SaveElement(loaded.GetCount() - 1, L"Chains\\One");
  loaded.SetIntParam(loaded.GetCount() - 1, L"BPP", 8);
  EXPECT_EQ(loaded.LoadElement(loaded.GetCount() - 1, L"Chains\\One", 0), 0);
  EXPECT_EQ(loaded.GetElement(loaded.GetCount() - 1)->Int(L"BPP"), 24);
}

TEST_F(QueueTest, ContextFactsDescribeTheCurrentImage) {
  CFilterQueue queue;
  int value = -1;
  EXPECT_EQ(queue.GetContextInt(L"SingleImage", &value), 0);
  MakeFiles(1);
  queue.SetFileList(&files_);
  // Names of context facts are matched without regard to case; the calls below mix spellings on
  // purpose.
  EXPECT_EQ(queue.GetContextInt(L"singleimage", &value), 1);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(queue.GetContextInt(L"ImageWidth", &value), 1);
  EXPECT_EQ(value, 64);
  EXPECT_EQ(queue.GetContextInt(L"IMAGEHEIGHT", &value), 1);
  EXPECT_EQ(value, 48);
  EXPECT_EQ(queue.GetContextInt(L"Other", &value), 0);
  float resolution = 0;
  // A resolution of 0 stands for an image that carries none, which is reported as 72.
  KimSetImageResolution(queue.GetSourceImage(), 0, 0, 1);
  EXPECT_EQ(queue.GetContextFloat(L"ImageResolution", &resolution), 1);
  EXPECT_FLOAT_EQ(resolution, 72.0f);
  KimSetImageResolution(queue.GetSourceImage(), 300, 300, 1);
  queue.GetContextFloat(L"imageresolution", &resolution);
  EXPECT_FLOAT_EQ(resolution, 300.0f);
  // The queue sees the list grow without another SetFileList. It now has three entries, so
  // SingleImage is still answered but with 0.
  MakeFiles(2);
  EXPECT_EQ(queue.GetContextInt(L"SingleImage", &value), 1);
  EXPECT_EQ(value, 0);
  queue.SetFileList(nullptr);
}

TEST_F(QueueTest, AProcessedFilePostsProgressItsResultAndTheEnd) {
  MakeFiles(1, "400x300");
  // Declared before the queue and so destroyed after it: the window's destructor can then still
  // pump and release results the queue posted late.
  NotifyWindow window;
  CFilterQueue queue;
  Start(queue, window);
  queue.AddElement(kRowSize, -1);
  queue.AddElement(kRowSize2, -1);
  queue.AddElement(kRowBpp, -1);
  queue.SetIntParam(0, L"PSRadio", 2);
  queue.SetIntParam(0, L"PSPercent", 50);
  // The photo is 400 wide and 50 percent makes it 200. Size2, with Resample at 0, must leave that
  // width alone, as the check on the target shows.
  queue.SetIntParam(1, L"Resample", 0);
  ASSERT_EQ(queue.RequestProcess(0, kFilterJobPostDone), 1);
  ASSERT_TRUE(window.WaitFor(WM_FILTER_DONE));
  const auto results = window.Received(WM_FILTER_RESULT);
  ASSERT_EQ(results.size(), 1u);
  // The result belongs to the window, which releases it in Clear or its destructor, so the pointer
  // holds for the rest of the test.
  const auto* result = reinterpret_cast<const sFilterResult*>(results[0].lParam);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(KIMWidth(result->target), 200);
  EXPECT_EQ(result->sourcePath, files_.front()->GetSourcePath());
  // Without a Path or Format element in the chain, the output path is the source path.
  EXPECT_EQ(result->outputPath, result->sourcePath);
  EXPECT_EQ(window.Received(WM_FILTER_DONE).size(), 1u);
  const std::vector<WPARAM> percents = window.Percents();
  // Three elements and no format: the bar stands at a third after each.
  EXPECT_NE(std::find(percents.begin(), percents.end(), 33u), percents.end());
  EXPECT_NE(std::find(percents.begin(), percents.end(), 67u), percents.end());
  // The last entry is the reset to 0, so it is left out of the order check.
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end() - 1));
  EXPECT_EQ(percents.back(), 0u);  // reset after the job
  EXPECT_EQ(queue.HasFinalResult(), 1);
  queue.StopWorker();
  queue.SetFileList(nullptr);
}

TEST_F(QueueTest, APreviewShowsTheOutputFormatAndIsNotFinal) {
  MakeFiles(1, "200x150");
  NotifyWindow window;
  CFilterQueue queue;
  Start(queue, window);
  queue.AddElement(kRowFormat, -1);
  queue.SetIntParam(0, L"PFJpegQuality", 30);
  ASSERT_EQ(queue.RequestProcess(0, kFilterJobPreview | kFilterJobPostDone), 1);
  ASSERT_TRUE(window.WaitFor(WM_FILTER_DONE));
  const auto results = window.Received(WM_FILTER_RESULT);
  ASSERT_EQ(results.size(), 1u);
  const auto* result = reinterpret_cast<const sFilterResult*>(results[0].lParam);
  ASSERT_NE(result, nullptr);
  EXPECT_GT(result->outputSize, 0);  // the size of the trial JPEG
  EXPECT_LT(result->outputSize, static_cast<int>(fs::file_size(files_.front()->GetSourcePath())));
  EXPECT_EQ(KIMWidth(result->target), 200);
  EXPECT_EQ(queue.HasFinalResult(), 0);  // a format preview is never the final result
  EXPECT_EQ(queue.IsCurrentFinal(), 0);
  const std::vector<WPARAM> percents = window.Percents();
  // One element and the format step make two steps, so the bar stands at 50 after the first.
  EXPECT_NE(std::find(percents.begin(), percents.end(), 50u), percents.end());  // a step for the format
  queue.StopWorker();
  queue.SetFileList(nullptr);
}

TEST_F(QueueTest, TheNewestPreviewRequestWins) {
  MakeFiles(1, "1600x1200");
  NotifyWindow window;
  CFilterQueue queue;
  Start(queue, window);
  queue.AddElement(kRowSize2, -1);
  queue.AddElement(kRowBpp, -1);
  queue.AddElement(kRowBpp, -1);
  constexpr int kRequests = 12;
  for (int i = 1; i <= kRequests; ++i) {
    // The width marks each result with its request: the first asks for 1001, the last for 1012.
    // Only the last request carries kFilterJobPostDone, so waiting for WM_FILTER_DONE means
    // waiting for that one.
    queue.SetIntParam(0, L"Width", 1000 + i);
    queue.SetIntParam(0, L"Height", 2000);
    ASSERT_EQ(queue.RequestProcess(0, kFilterJobPreview | (i == kRequests ? kFilterJobPostDone : 0)), 1);
  }
  ASSERT_TRUE(window.WaitFor(WM_FILTER_DONE));
  const auto results = window.Received(WM_FILTER_RESULT);
  ASSERT_FALSE(results.empty());
  EXPECT_LT(results.size(), static_cast<size_t>(kRequests));  // superseded requests post nothing
  const auto* last = reinterpret_cast<const sFilterResult*>(results.back().lParam);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(KIMWidth(last->target), 1000 + kRequests);  // the last request's settings
  queue.StopWorker();
  queue.SetFileList(nullptr);
}

TEST_F(QueueTest, StoppingMidRunLeavesTheSourcesWhole) {
  MakeFiles(3, "2400x1800");
  std::vector<std::string> before;
  // Read before any queue exists, in list order, so the loop at the end can compare by index.
  for (const auto& file : files_) before.push_back(kelvo::test::ReadFileBytes(file->GetSourcePath()));
  auto queue = std::make_unique<CFilterQueue>();
  queue->SetFileList(&files_);
  ASSERT_EQ(queue->StartWorker(nullptr, nullptr), 1);
  queue->AddElement(kRowSize2, -1);
  queue->SetIntParam(0, L"Quality", 6);
  queue->SetIntParam(0, L"Sharpen", 40);
  queue->RequestProcess(0, 0);
  // Gives the worker time to get into the job. The checks hold wherever the stop lands, even if
  // the job has already ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  queue->StopWorker();  // cancels the running job and waits for the worker
  EXPECT_EQ(queue->GetWorkerThreadId(), 0u);
  queue->RequestProcess(0, 0);  // without a worker the job runs here
  queue.reset();                // destroyed with a finished job and a file list still set
  size_t i = 0;
  for (const auto& file : files_) EXPECT_EQ(kelvo::test::ReadFileBytes(file->GetSourcePath()), before[i++]);
}

TEST_F(QueueTest, AQueueDestroyedDuringAJobWaitsForIt) {
  MakeFiles(1, "3000x2000");
  for (int round = 0; round < 3; ++round) {
    auto queue = std::make_unique<CFilterQueue>();
    queue->SetFileList(&files_);
    ASSERT_EQ(queue->StartWorker(nullptr, nullptr), 1);
    queue->AddElement(kRowSize2, -1);
    queue->SetIntParam(0, L"Quality", 6);
    queue->RequestProcess(0, 0);
    // Waits 0, 5 and 10 ms, so the destructor meets the job at different stages, from just
    // requested to well under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(5 * round));
    queue.reset();  // the worker reads the chain it frees: it is waited for
  }
  EXPECT_NE(files_.front()->GetSourceImage(), 0u);
}

TEST_F(QueueTest, OutputNamesThatDifferOnlyInCaseCollide) {
  MakeFiles(3);
  CFilterQueue queue;
  queue.SetFileList(&files_);
  queue.AddElement(kRowPath, -1);
  queue.SetIntParam(0, L"PPRename", 1);
  queue.SetStringParam(0, L"PPName", L"same");
  std::wstring first, second;
  // 0 reports a clash. All three files would be named "same", and the check stops at the first
  // pair: first receives the later file that collides, second the earlier one that already has the
  // name.
  EXPECT_EQ(queue.CheckOutputNameCollisions(0, first, second), 0);
  EXPECT_EQ(first, std::next(files_.begin())->get()->GetSourcePath());
  EXPECT_EQ(second, files_.front()->GetSourcePath());
  // The counter gives each file a different name, so the answer turns to 1, and the path left in
  // first by the previous call must be emptied.
  queue.SetStringParam(0, L"PPName", L"n{C}");
  EXPECT_EQ(queue.CheckOutputNameCollisions(1, first, second), 1);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(queue.GetElement(0)->Int(L"PPCounterStart"), 1);  // the dry run leaves the counter
  queue.SetFileList(nullptr);
  FilterFileList cased;
  // The test creates neither file, so the comparison works on the paths alone. The two differ in
  // case in both the name and the extension.
  for (const wchar_t* path : {L"/x/Shot.jpg", L"/x/shot.JPG"}) {
    cased.push_back(std::make_unique<CFilterFileObject>());
    cased.back()->InitFromFile(path, nullptr);
  }
  CFilterQueue plain;
  plain.SetFileList(&cased);
  plain.AddElement(kRowSize, -1);
  EXPECT_EQ(plain.CheckOutputNameCollisions(0, first, second), 0);
  EXPECT_EQ(first, L"/x/shot.JPG");
  plain.SetFileList(nullptr);
}

}  // namespace
