// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/file_status_reads.h"

#include <system_error>
#include <thread>
#include <utility>

namespace {

// Reading threads kept for the whole process and lent to each set of reads. A listing would
// otherwise start a dozen threads every time, which costs more than reading a thousand files,
// and each new thread's stack and heap would be touched afresh.
class ReadingThreads {
 public:
  // The threads of the process, never released: idle ones wait until the process ends.
  static ReadingThreads& Shared() {
    static ReadingThreads* const threads = new ReadingThreads;
    return *threads;
  }

  // Runs `work` on an idle thread, or on a new one when none is idle, then `done` once the
  // thread is idle again; false when no thread can be had.
  bool Lend(std::function<void()> work, std::function<void()> done) {
    std::unique_lock hold(mutex_);
    try {
      if (idle_ == 0) {
        std::thread([this] { Serve(); }).detach();
        ++idle_;
      }
      jobs_.push_back({std::move(work), std::move(done)});
    } catch (const std::exception&) {  // no thread could start, or the job found no room
      return false;
    }
    --idle_;
    hold.unlock();
    given_.notify_one();
    return true;
  }

 private:
  void Serve() {
    std::unique_lock hold(mutex_);
    for (;;) {
      given_.wait(hold, [this] { return !jobs_.empty(); });
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      hold.unlock();
      job.work();
      hold.lock();
      ++idle_;
      hold.unlock();
      job.done();
      job = {};
      hold.lock();
    }
  }

  struct Job {
    std::function<void()> work, done;
  };
  std::mutex mutex_;
  std::condition_variable given_;
  std::deque<Job> jobs_;
  int idle_ = 0;  // threads waiting for a job, less the jobs lent to them and not yet taken
};

}  // namespace

KluFileStatusReads::KluFileStatusReads(int threads, MakeFollower makeFollower) : makeFollower_(std::move(makeFollower)) {
  for (int i = 0; i < threads; ++i) {
    {
      const std::lock_guard hold(mutex_);
      ++reading_;
    }
    if (!ReadingThreads::Shared().Lend([this] { ReadBatches(); }, [this] { CountOut(); })) {
      const std::lock_guard hold(mutex_);
      --reading_;
      break;
    }
  }
}

void KluFileStatusReads::ReadBatches() {
  const std::unique_ptr<Follower> follower = makeFollower_ ? makeFollower_() : nullptr;
  while (Batch* batch = Take(true)) Read(*batch, follower.get());
}

// The last touch of the reads by a thread: the destructor may go on once the count is down.
void KluFileStatusReads::CountOut() {
  const std::lock_guard hold(mutex_);
  if (--reading_ == 0) stopped_.notify_all();
}

KluFileStatusReads::KluFileStatusReads(const std::vector<const wchar_t*>& paths, int threads)
    : KluFileStatusReads(threads) {
  for (const wchar_t* path : paths) Add(path);
  Finish();
}

KluFileStatusReads::~KluFileStatusReads() {
  {
    const std::lock_guard hold(mutex_);
    stop_ = true;
  }
  opened_.notify_all();
  std::unique_lock hold(mutex_);
  stopped_.wait(hold, [this] { return reading_ == 0; });
}

void KluFileStatusReads::Add(const wchar_t* path, void* row) {
  if (batches_.empty() || batches_.back().count == kFileStatusBatch) {
    const std::lock_guard hold(mutex_);
    batches_.emplace_back();
  }
  Batch& last = batches_.back();
  last.rows[last.count] = row;
  last.paths[last.count++] = path;
  if (last.count == kFileStatusBatch) Publish(false);
}

void KluFileStatusReads::Finish() { Publish(true); }

void KluFileStatusReads::Publish(bool last) {
  {
    const std::lock_guard hold(mutex_);
    open_ = batches_.size();
    finished_ = finished_ || last;
  }
  // A full batch is work for one thread: waking them all would have every other one find it
  // taken. The last call wakes them all, so that each sees that no file follows.
  if (last) {
    opened_.notify_all();
  } else {
    opened_.notify_one();
  }
}

KluFileStatusReads::Batch* KluFileStatusReads::Take(bool wait) {
  std::unique_lock hold(mutex_);
  if (wait) opened_.wait(hold, [this] { return stop_ || next_ < open_ || finished_; });
  if (stop_ || next_ >= open_) return nullptr;
  return &batches_[next_++];
}

void KluFileStatusReads::Read(Batch& batch, Follower* follower) {
  for (size_t at = 0; at < batch.count; ++at) {
    Status& status = batch.statuses[at];
    status.there = GetFileAttributesExW(batch.paths[at], GetFileExInfoStandard, &status.data) != FALSE;
    const DWORD error = status.there ? ERROR_SUCCESS : GetLastError();
    status.gone = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    if (follower) follower->Follow(batch.rows[at], status);
  }
  batch.read.store(true, std::memory_order_release);
  batch.read.notify_all();
}

const KluFileStatusReads::Status& KluFileStatusReads::At(size_t at) {
  Batch& batch = batches_[at / kFileStatusBatch];
  while (!batch.read.load(std::memory_order_acquire)) {
    // Every open batch up to this one is taken once none is left to read here.
    if (Batch* next = Take(false)) {
      Read(*next, nullptr);
    } else {
      batch.read.wait(false, std::memory_order_acquire);
    }
  }
  return batch.statuses[at % kFileStatusBatch];
}
