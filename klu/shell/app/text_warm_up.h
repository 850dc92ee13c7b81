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

#include <pthread.h>
#include <sched.h>

#include <optional>

class TextWarmUp {
 public:
  TextWarmUp() = default;
  TextWarmUp(const TextWarmUp&) = delete;
  TextWarmUp& operator=(const TextWarmUp&) = delete;
  ~TextWarmUp() { Wait(); }

  // Starts the thread on a processor other than the caller's when the process may use another.
  // A new thread is otherwise often queued on its creator's processor, and the scheduler lets the
  // user-interface thread run out its slice, milliseconds, before the warm-up starts there. The
  // thread takes every processor of the process back once it runs.
  void Start();
  // Returns once the thread has ended (at once when it never started).
  void Wait();

 private:
  std::optional<pthread_t> thread_;
  cpu_set_t processors_{};  // the process's, which the thread takes back
};
