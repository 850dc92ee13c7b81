// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/media_pool.h"

#include <exception>

KdaMediaPool::KdaMediaPool(int threads, Hooks hooks) : hooks_(hooks) {
  for (int i = 0; i < threads; ++i) {
    try {
      threads_.emplace_back([this] { Main(); });
    } catch (const std::exception&) {
      break;  // the threads that started serve
    }
  }
}

KdaMediaPool::~KdaMediaPool() {
  {
    const std::lock_guard<std::mutex> hold(guard_);
    ending_ = true;
  }
  handed_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void KdaMediaPool::Hand(void* job) {
  {
    const std::lock_guard<std::mutex> hold(guard_);
    jobs_.push_back(job);
  }
  handed_.notify_one();
}

void KdaMediaPool::Main() {
  hooks_.begin();
  std::unique_lock<std::mutex> hold(guard_);
  for (;;) {
    handed_.wait(hold, [this] { return ending_ || !jobs_.empty(); });
    if (jobs_.empty()) break;
    void* job = jobs_.front();
    jobs_.pop_front();
    hold.unlock();
    hooks_.run(job);
    hold.lock();
  }
  hold.unlock();
  hooks_.end();
}
