// SPDX-License-Identifier: GPL-3.0-or-later
// The worker pool of the engine's tile-by-tile computations: up to eight threads that live as
// long as the pool. For each run the owner opens a task, adds its items and closes the task;
// closing returns when every item has been processed. Small runs are processed on the owner's
// thread without waking the workers.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "kba/media/util.h"
#include "kba/tie/aligned_memory.h"
#include "kba/tie_objects.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

template <typename TaskData, typename ThreadData, typename TileData>
class CTIEThreadPool : public CTIEReferenceable {
 public:
  static constexpr int kMaxWorkers = 8;
  static constexpr int kCapacityStep = 65536;

  // Each callback may be null. A thread's record is prepared once and freed when the thread
  // ends (the pool's own record, used for runs on the owner's thread, with the pool).
  struct Callbacks {
    void (*InitThreadData)(ThreadData* thread) = nullptr;
    void (*BeginTaskOnThread)(TaskData* task, ThreadData* thread) = nullptr;
    void (*ProcessTile)(TaskData* task, ThreadData* thread, const TileData& tile) = nullptr;
    void (*EndTaskOnThread)(TaskData* task, ThreadData* thread) = nullptr;
    void (*FreeThreadData)(ThreadData* thread) = nullptr;
  };

  // A negative count asks for one worker per processor the process may run on; at most eight,
  // and none with one processor. The label names the threads.
  CTIEThreadPool(int workers, const char* label, Callbacks callbacks)
      : CTIEReferenceable(nullptr, 0), callbacks_(callbacks) {
    if (workers < 0) workers = KdaUtilGetProcessorCount(FALSE);
    workers = std::min(workers, kMaxWorkers);
    if (workers == 1) workers = 0;
    if (callbacks_.InitThreadData) callbacks_.InitThreadData(&own_);
    char name[9] = {};
    std::strncpy(name, label ? label : "", 8);
    for (int i = 0; i < workers; ++i) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (const std::system_error&) {
        break;  // the pool runs with the workers it could start
      }
      pthread_setname_np(threads_.back().native_handle(), name);
    }
  }

  ~CTIEThreadPool() override {
    {
      std::lock_guard guard(lock_);
      quit_ = true;
    }
    start_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    if (callbacks_.FreeThreadData) callbacks_.FreeThreadData(&own_);
    TIEAlignedFree(items_);
  }

  // One run over the tiles of a range (columns left..right, rows top..bottom), row by row; `item`
  // makes the item of a tile.
  template <typename MakeItem>
  void RunTiles(TaskData* task, const RECT& tiles, MakeItem item) {
    BeginTask(task, static_cast<int>((tiles.right - tiles.left + 1) * (tiles.bottom - tiles.top + 1)));
    for (LONG y = tiles.top; y <= tiles.bottom; ++y) {
      for (LONG x = tiles.left; x <= tiles.right; ++x) AddTile(item(x, y));
    }
    EndTask();
  }

  int WorkerCount() const { return static_cast<int>(threads_.size()); }
  int Capacity() const { return capacity_; }
  bool IsThreaded() const { return threaded_; }

  // Opens a run of up to `count` items: on the workers when twice the count exceeds their
  // number, else on this thread. A run whose item array cannot be had runs on this thread.
  HRESULT BeginTask(TaskData* task, int count) {
    task_ = task;
    threaded_ = WorkerCount() > 0 && 2 * static_cast<int64_t>(count) > WorkerCount() && Reserve(count);
    if (!threaded_) {
      if (callbacks_.BeginTaskOnThread) callbacks_.BeginTaskOnThread(task, &own_);
      return S_OK;
    }
    next_.store(-1);
    count_ = 0;
    return S_OK;
  }

  void AddTile(TileData tile) {
    if (!threaded_) {
      if (callbacks_.ProcessTile) callbacks_.ProcessTile(task_, &own_, tile);
      return;
    }
    const int position = next_.fetch_add(1) + 1;
    if (position >= capacity_) return;
    items_[position] = tile;
    ++count_;
  }

  // Returns when every item of the run has been processed.
  HRESULT EndTask() {
    if (!threaded_) {
      if (callbacks_.EndTaskOnThread) callbacks_.EndTaskOnThread(task_, &own_);
      return S_OK;
    }
    next_.store(-1);
    {
      std::lock_guard guard(lock_);
      busy_ = WorkerCount();
      ++run_;
    }
    start_.notify_all();
    std::unique_lock hold(lock_);
    done_.wait(hold, [this] { return busy_ == 0; });
    return S_OK;
  }

 private:
  // The item array grows to a multiple of 65,536 items and stays for later runs.
  bool Reserve(int count) {
    if (count <= capacity_) return true;
    const int capacity = (count + kCapacityStep - 1) / kCapacityStep * kCapacityStep;
    auto* items = static_cast<TileData*>(TIEAlignedAlloc(static_cast<size_t>(capacity) * sizeof(TileData)));
    if (!items) return false;
    TIEAlignedFree(items_);
    items_ = items;
    capacity_ = capacity;
    return true;
  }

  void Work() {
    ThreadData own{};
    if (callbacks_.InitThreadData) callbacks_.InitThreadData(&own);
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock hold(lock_);
        start_.wait(hold, [&] { return quit_ || run_ != seen; });
        if (quit_) break;
        seen = run_;
      }
      if (callbacks_.BeginTaskOnThread) callbacks_.BeginTaskOnThread(task_, &own);
      for (int position = next_.fetch_add(1) + 1; position < count_; position = next_.fetch_add(1) + 1) {
        if (callbacks_.ProcessTile) callbacks_.ProcessTile(task_, &own, items_[position]);
      }
      if (callbacks_.EndTaskOnThread) callbacks_.EndTaskOnThread(task_, &own);
      std::lock_guard guard(lock_);
      if (--busy_ == 0) done_.notify_all();
    }
    if (callbacks_.FreeThreadData) callbacks_.FreeThreadData(&own);
  }

  const Callbacks callbacks_;
  ThreadData own_{};
  std::vector<std::thread> threads_;
  // The run: written by the owner before the workers are started, which publishes it.
  TaskData* task_ = nullptr;
  bool threaded_ = false;
  TileData* items_ = nullptr;
  int capacity_ = 0;
  int count_ = 0;
  std::atomic<int> next_{-1};
  // Starting and ending runs.
  std::mutex lock_;
  std::condition_variable start_;
  std::condition_variable done_;
  uint64_t run_ = 0;
  int busy_ = 0;
  bool quit_ = false;
};
