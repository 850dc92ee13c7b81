// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/file_status_reads.h"

#include <system_error>
#include <utility>

KluFileStatusReads::KluFileStatusReads(int threads, MakeFollower makeFollower) : makeFollower_(std::move(makeFollower)) {
  for (int i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] {
        const std::unique_ptr<Follower> follower = makeFollower_ ? makeFollower_() : nullptr;
        while (Batch* batch = Take(true)) Read(*batch, follower.get());
      });
    } catch (const std::system_error&) {
      break;
    }
  }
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
  for (std::thread& thread : threads_) thread.join();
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
