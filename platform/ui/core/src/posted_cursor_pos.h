// SPDX-License-Identifier: GPL-3.0-or-later
// The cursor's position that a posted message carries: the position at its post, which a host
// may answer only later. The post asks the host without waiting, the message keeps the question,
// and its read takes the answer; a message dropped unread drops the question with it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/win/types.h"

namespace kp::ui {

class WindowHost;

class PostedCursorPos {
 public:
  // A position known already (input from the host, a character made of a key message).
  explicit PostedCursorPos(POINT known) : known_(known) {}
  // The position now, asked of the window host (the core's own position without one).
  static PostedCursorPos AskNow();

  PostedCursorPos(PostedCursorPos&& other) noexcept;
  PostedCursorPos& operator=(PostedCursorPos&& other) noexcept;
  PostedCursorPos(const PostedCursorPos&) = delete;
  PostedCursorPos& operator=(const PostedCursorPos&) = delete;
  ~PostedCursorPos() { Drop(); }

  // The position at the post; the first read waits for the host's answer, later ones repeat it.
  POINT Read();

 private:
  PostedCursorPos(WindowHost* host, uint64_t question);
  // Gives an unread question back to the host that was asked, while it is still the host.
  void Drop();

  POINT known_{};
  WindowHost* host_ = nullptr;
  std::optional<uint64_t> question_;
  uint64_t host_generation_ = 0;
};

// Counts the changes of the window host, so that a question is never given to a host that did
// not ask it.
uint64_t WindowHostGeneration();

}  // namespace kp::ui
