// SPDX-License-Identifier: GPL-3.0-or-later
// The interface's first text, prepared on a thread of its own while the start loads its
// libraries and builds the components, the media layer and the media context: the font
// configuration is read, the interface faces are matched and opened and their sizes set, so
// the main frame's first measurement finds them ready instead of paying for them on the
// user-interface thread. It begins once the desktop host has connected to the display: the
// X server reads each new client's command line from the process, and while the thread reads
// the font files the display's answer to a connection came milliseconds later. A start that
// hands its file to a running instance waits for it at its end.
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
