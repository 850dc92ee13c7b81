// SPDX-License-Identifier: GPL-3.0-or-later
// The interface's first text, prepared on a thread of its own while the start builds the
// components, the media layer and the media context: the font configuration is read, the
// interface faces are matched and opened and their sizes set, so the main bar's first
// measurement finds them ready instead of paying for them on the user-interface thread. The
// start that hands its file to a running instance ends before it begins.
#pragma once

#include <thread>

class TextWarmUp {
 public:
  TextWarmUp() = default;
  TextWarmUp(const TextWarmUp&) = delete;
  TextWarmUp& operator=(const TextWarmUp&) = delete;
  ~TextWarmUp() { Wait(); }

  void Start();
  // Returns once the thread has ended (at once when it never started).
  void Wait();

 private:
  std::thread thread_;
};
