// SPDX-License-Identifier: GPL-3.0-or-later
// Working lists kept by each thread from one drawing call to the next, so that the many small
// shapes of a drawing allocate nothing once the lists have grown.
#pragma once

#include <utility>

namespace kp::gdi {

// The thread's kept value of type T, taken for the life of this object and put back after. A
// use begun while another holds it (a sink that draws again) finds it taken and starts from an
// empty value of its own. The holder clears what it takes.
template <typename T>
class ThreadKept {
 public:
  ThreadKept() : value_(std::exchange(Slot(), T{})) {}
  ~ThreadKept() { Slot() = std::move(value_); }
  ThreadKept(const ThreadKept&) = delete;
  ThreadKept& operator=(const ThreadKept&) = delete;
  T& operator*() { return value_; }
  T* operator->() { return &value_; }

 private:
  static T& Slot() {
    thread_local T kept;
    return kept;
  }
  T value_;
};

}  // namespace kp::gdi
