// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/file_status_reads.h"

#include <algorithm>
#include <system_error>
#include <utility>

KluFileStatusReads::KluFileStatusReads(std::vector<const wchar_t*> paths, int threads)
    : paths_(std::move(paths)),
      statuses_(paths_.size()),
      batches_((paths_.size() + kFileStatusBatch - 1) / kFileStatusBatch),
      read_(new std::atomic<bool>[batches_]()) {
  const size_t wanted = std::min(batches_, static_cast<size_t>(std::max(threads, 0)));
  for (size_t i = 0; i < wanted; ++i) {
    try {
      threads_.emplace_back([this] {
        while (ReadNextBatch()) {
        }
      });
    } catch (const std::system_error&) {
      break;
    }
  }
}

KluFileStatusReads::~KluFileStatusReads() {
  stop_.store(true, std::memory_order_relaxed);
  for (std::thread& thread : threads_) thread.join();
}

bool KluFileStatusReads::ReadNextBatch() {
  if (stop_.load(std::memory_order_relaxed)) return false;
  const size_t batch = next_.fetch_add(1, std::memory_order_relaxed);
  if (batch >= batches_) return false;
  const size_t end = std::min(paths_.size(), (batch + 1) * kFileStatusBatch);
  for (size_t at = batch * kFileStatusBatch; at < end; ++at) {
    Status& status = statuses_[at];
    status.there = GetFileAttributesExW(paths_[at], GetFileExInfoStandard, &status.data) != FALSE;
  }
  read_[batch].store(true, std::memory_order_release);
  read_[batch].notify_all();
  return true;
}

const KluFileStatusReads::Status& KluFileStatusReads::At(size_t at) {
  std::atomic<bool>& read = read_[at / kFileStatusBatch];
  while (!read.load(std::memory_order_acquire)) {
    // Every batch up to this one is taken once none is left to read here.
    if (!ReadNextBatch()) read.wait(false, std::memory_order_acquire);
  }
  return statuses_[at];
}
