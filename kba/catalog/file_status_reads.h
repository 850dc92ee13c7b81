// SPDX-License-Identifier: GPL-3.0-or-later
// The statuses of many files read ahead on a few threads and handed out in the files' order:
// the files may still be coming in (a query's rows, as they are read) while the first batches
// are being read, and a listing that checks every file goes on with one while the next ones
// are being read. Each reading thread may go on with what the listing does next with a file
// once its status is known.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/file_ops.h"

// The files are read in batches of this many: a thread takes the next batch as a whole, once
// it is full or no file follows.
inline constexpr size_t kFileStatusBatch = 256;

class KluFileStatusReads {
 public:
  // What GetFileAttributesExW answered for one file. A file the read failed for is gone only
  // when the read found nothing by its name: a read that fails otherwise (no memory, no access,
  // a name the platform refuses, the disk) says nothing of the file.
  struct Status {
    bool there = false;
    bool gone = false;
    WIN32_FILE_ATTRIBUTE_DATA data{};
  };

  // What a reading thread does next with each file it has read, given the row the file was
  // added with. Each thread makes its own as it starts and releases it there as it stops, so
  // that whatever it holds (a media context) stays on one thread.
  class Follower {
   public:
    virtual ~Follower() = default;
    virtual void Follow(void* row, const Status& status) = 0;
  };
  using MakeFollower = std::function<std::unique_ptr<Follower>()>;

  // Has up to `threads` threads wait for the files, each with a follower from `makeFollower`
  // when given: reading threads that the process keeps between reads, started when none is
  // idle. Threads that cannot be started leave their batches to At, which follows none of
  // them: a row read there is left to the asking thread.
  explicit KluFileStatusReads(int threads, MakeFollower makeFollower = {});
  // The same with every file given at once.
  KluFileStatusReads(const std::vector<const wchar_t*>& paths, int threads);
  // Lets the threads finish the batches they hold and waits until they are done with these reads.
  ~KluFileStatusReads();
  KluFileStatusReads(const KluFileStatusReads&) = delete;
  KluFileStatusReads& operator=(const KluFileStatusReads&) = delete;

  // One more file, from the thread that asks for the statuses, before Finish; the path and
  // the row (handed to the follower) must outlive the reads.
  void Add(const wchar_t* path, void* row = nullptr);
  // No file follows: the last batch is read too, full or not.
  void Finish();
  // The status of the file added at `at` (its batch full or Finish called): reads the batches
  // no thread has taken yet until its batch is read, or waits for the thread that holds it.
  const Status& At(size_t at);

 private:
  struct Batch {
    const wchar_t* paths[kFileStatusBatch] = {};
    void* rows[kFileStatusBatch] = {};
    Status statuses[kFileStatusBatch];
    size_t count = 0;
    std::atomic<bool> read{false};
  };
  // Opens the batches added so far to the threads; `last` when no file follows.
  void Publish(bool last);
  // The next open batch, taken; null when none is open (after waiting for one, when asked, as
  // long as files may follow) or the reads stop.
  Batch* Take(bool wait);
  // Reads the batch's statuses, each followed by `follower` when there is one.
  static void Read(Batch& batch, Follower* follower);
  // A reading thread's work for these reads: makes its follower, reads the batches it takes
  // until none is left and releases the follower.
  void ReadBatches();
  // A reading thread is done with these reads.
  void CountOut();

  std::deque<Batch> batches_;  // grows under the lock; a batch stays where it is
  std::mutex mutex_;           // guards the growth of the batches and the five fields below
  std::condition_variable opened_;
  std::condition_variable stopped_;  // the last reading thread is done with these reads
  size_t open_ = 0;  // the batches open to the threads
  size_t next_ = 0;  // the first open batch that no one has taken
  bool finished_ = false;
  bool stop_ = false;
  int reading_ = 0;  // the threads lent to these reads that have not counted themselves out
  MakeFollower makeFollower_;
};
