// SPDX-License-Identifier: GPL-3.0-or-later
// The statuses of many files read ahead on a few threads and handed out in the files' order:
// a listing that checks every file goes on with one while the next ones are being read.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "platform/win/file_ops.h"

// The files are read in batches of this many: a thread takes the next batch as a whole.
inline constexpr size_t kFileStatusBatch = 256;

class KluFileStatusReads {
 public:
  // What GetFileAttributesExW answered for one file.
  struct Status {
    bool there = false;
    WIN32_FILE_ATTRIBUTE_DATA data{};
  };

  // Starts reading the files' statuses on up to `threads` threads; the paths must outlive the
  // reads. Threads that cannot be started leave their batches to At.
  KluFileStatusReads(std::vector<const wchar_t*> paths, int threads);
  // Lets the threads finish the batches they hold and waits for them.
  ~KluFileStatusReads();
  KluFileStatusReads(const KluFileStatusReads&) = delete;
  KluFileStatusReads& operator=(const KluFileStatusReads&) = delete;

  // The status of the file at `at`: reads the batches no thread has taken yet until its batch
  // is read, or waits for the thread that holds it.
  const Status& At(size_t at);

 private:
  // Takes the next batch and reads it: false when every batch is taken or the reads stop.
  bool ReadNextBatch();

  std::vector<const wchar_t*> paths_;
  std::vector<Status> statuses_;
  size_t batches_;
  std::unique_ptr<std::atomic<bool>[]> read_;  // per batch: its statuses are there
  std::atomic<size_t> next_{0};                // the first batch that no one has taken
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};
