// SPDX-License-Identifier: GPL-3.0-or-later
// A few threads behind the media worker that run the jobs it hands them, first handed first
// started. Each thread calls `begin` once before its first job and `end` once after its last,
// so that what a thread makes for its jobs (a COM apartment, a transfer context) is made and
// freed on that thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class KdaMediaPool {
 public:
  struct Hooks {
    void (*begin)();
    void (*run)(void* job);
    void (*end)();
  };
  // Starts up to `threads` threads; threads() tells how many started.
  KdaMediaPool(int threads, Hooks hooks);
  // Lets the threads finish the jobs handed to them, then waits for them to end.
  ~KdaMediaPool();
  KdaMediaPool(const KdaMediaPool&) = delete;
  KdaMediaPool& operator=(const KdaMediaPool&) = delete;

  int threads() const { return static_cast<int>(threads_.size()); }
  void Hand(void* job);

 private:
  void Main();

  const Hooks hooks_;
  std::mutex guard_;
  std::condition_variable handed_;
  std::deque<void*> jobs_;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};
