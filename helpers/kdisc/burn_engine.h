// SPDX-License-Identifier: GPL-3.0-or-later
// The burner's engine as the dialog sees it: one notification callback that carries every
// report (log lines, progress, questions), the nesting of the log and the cancel request.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "helpers/kdisc/referenceable.h"

// Notification codes handed to the callback.
enum BurnNotification {
  kNotifyThreadStarted = 1,
  kNotifyDrives = 2,
  kNotifyMedium = 3,
  kNotifyCommandDone = 4,
  kNotifyQuestion = 5,
  kNotifyState = 6,
  kNotifyLogLine = 7,
  kNotifyProgress = 8,
  kNotifyBuffer = 9,
  kNotifyThreadEnded = 10,
};

// The data of a log line; lives only during the call.
struct SKRELogLine {
  const char* text;
};

// The data of progress and buffer notifications.
struct SKREProgress {
  uint64_t total;
  uint64_t done;
};

using KRENotifyCallback = int (*)(int code, const void* data, void* user);

class CKRE : public CKREReferenceable {
 public:
  CKRE(KRENotifyCallback callback, void* user) : callback_(callback), user_(user) {}

  int Notify(int code, const void* data) const { return callback_ ? callback_(code, data, user_) : 0; }
  // One log line: two blanks per nesting level, then the formatted text.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Indent(int step) { indent_ += step; }
  void Progress(uint64_t total, uint64_t done) const;

  void Cancel() { cancelled_.store(true); }
  bool IsCancelled() const { return cancelled_.load(); }

 private:
  KRENotifyCallback callback_;
  void* user_;
  int indent_ = 0;
  std::atomic<bool> cancelled_{false};
};
