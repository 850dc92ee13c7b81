// SPDX-License-Identifier: GPL-3.0-or-later
// Working lists kept by each thread from one drawing call to the next, so that the many small
// shapes of a drawing allocate nothing once the lists have grown.
#pragma once

#include <optional>

namespace kp::gdi {

// The thread's kept value of type T, used in place for the life of this object. A use begun
// while another holds it (a sink that draws again) finds it taken and works on an empty value of
// its own. The holder clears what it takes.
template <typename T>
class ThreadKept {
 public:
  ThreadKept() {
    Kept& kept = Slot();
    if (kept.taken) {
      value_ = &own_.emplace();
      return;
    }
    kept.taken = true;
    held_ = &kept;
    value_ = &kept.value;
  }
  ~ThreadKept() {
    if (held_) held_->taken = false;
  }
  ThreadKept(const ThreadKept&) = delete;
  ThreadKept& operator=(const ThreadKept&) = delete;
  T& operator*() { return *value_; }
  T* operator->() { return value_; }

 private:
  struct Kept {
    T value;
    bool taken = false;
  };
  static Kept& Slot() {
    thread_local Kept kept;
    return kept;
  }
  Kept* held_ = nullptr;
  std::optional<T> own_;
  T* value_ = nullptr;
};

}  // namespace kp::gdi
