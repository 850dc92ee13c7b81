// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/core/src/posted_cursor_pos.h"

#include <utility>

#include "platform/ui/window_host.h"

namespace kp::ui {

// The host's generation is taken here, at construction, so the object has to be built while the
// host that was asked is still the current one.
PostedCursorPos::PostedCursorPos(WindowHost* host, uint64_t question)
    : host_(host), question_(question), host_generation_(WindowHostGeneration()) {}

PostedCursorPos PostedCursorPos::AskNow() {
  WindowHost* const host = CurrentWindowHost();
  if (!host) return PostedCursorPos(HostCursorPos());
  // A host may decline to answer later by returning no question; its position is then read at
  // once.
  const std::optional<uint64_t> question = host->AskCursorPos();
  return question ? PostedCursorPos(host, *question) : PostedCursorPos(host->CursorPos());
}

// A moved-from std::optional stays engaged, so the exchange empties it; otherwise both objects
// would drop or read one question.
PostedCursorPos::PostedCursorPos(PostedCursorPos&& other) noexcept
    : known_(other.known_),
      host_(other.host_),
      question_(std::exchange(other.question_, std::nullopt)),
      host_generation_(other.host_generation_) {}

PostedCursorPos& PostedCursorPos::operator=(PostedCursorPos&& other) noexcept {
  if (this == &other) return *this;
  // The old question goes back first, while host_ and host_generation_ still belong to it.
  Drop();
  known_ = other.known_;
  host_ = other.host_;
  question_ = std::exchange(other.question_, std::nullopt);
  host_generation_ = other.host_generation_;
  return *this;
}

POINT PostedCursorPos::Read() {
  if (!question_) return known_;
  const uint64_t question = *std::exchange(question_, std::nullopt);
  // A host set since the post never saw the question: the position is the one known now.
  known_ = host_generation_ == WindowHostGeneration() ? host_->CursorPosAnswer(question) : HostCursorPos();
  return known_;
}

void PostedCursorPos::Drop() {
  // The generation is compared before host_ is touched, since the pointer may outlive its host.
  if (question_ && host_generation_ == WindowHostGeneration()) host_->DropCursorQuestion(*question_);
  question_.reset();
}

}  // namespace kp::ui
