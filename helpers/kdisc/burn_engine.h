// SPDX-License-Identifier: GPL-3.0-or-later
// The burner's engine as the dialog sees it: one notification callback that carries every
// report (log lines, progress, questions), the nesting of the log and the cancel request.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "helpers/kdisc/burn_error.h"
#include "helpers/kdisc/burn_log_file.h"
#include "helpers/kdisc/referenceable.h"

class CKREBurner;
struct SKREMediaInfo;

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

// The engine's states, sent with kNotifyState.
enum BurnState {
  kStateSearching = 2,
  kStateNoDrive = 3,
  kStateOpeningDrive = 4,
  kStateDriveOpen = 5,  // the medium cannot be written, or the last burn ended
  kStateReady = 6,
  kStateBurning = 7,
  kStateErasing = 8,
};

// Commands the dialog posts.
enum BurnCommand : uint32_t { kCommandOpenDrive = 2, kCommandWriteSpeed = 3, kCommandBurn = 4 };

// The mark every drive identifier carries; its low byte is the drive's place in the search.
constexpr uint32_t kDriveMark = 0xCD000;

// One drive of the search; the formats only in the description sent when it is opened.
struct SKREDriveInfo {
  uint32_t identifier = 0;
  std::string name;
  std::string readFormats;
  std::string writeFormats;
};

// The data of kNotifyCommandDone: kind 2 (a drive opened, or none) or 4 (a burn ended).
struct SKRECommandResult {
  int kind;
  const SKREDriveInfo* drive;
  const SKREError* error;
};

// The data of kNotifyQuestion: the answer is the callback's result (IDYES, IDNO, ...).
struct SKREQuestion {
  const char* text;
  unsigned int style;
};

struct SKRECommand {
  uint32_t code;
  uintptr_t first;
  uintptr_t second;
};

using KRENotifyCallback = int (*)(int code, const void* data, void* user);

class CKRE : public CKREReferenceable {
 public:
  CKRE(KRENotifyCallback callback, void* user) : callback_(callback), user_(user) {}

  // Opens the run's log file, then starts the worker: in image mode it is ready at once,
  // otherwise it searches the drives.
  // E_FAIL in the record when the thread cannot be started.
  void Start(SKREError& error, int dvdVideoProject, int saveAsImage);
  // Queues a command for the worker; a new command clears an earlier cancel.
  bool PostCommand(uint32_t code, uintptr_t first, uintptr_t second);
  // Ends the worker: true once it has ended (it is given 100 ms each time).
  bool Stop();

  int Notify(int code, const void* data) const { return callback_ ? callback_(code, data, user_) : 0; }
  // One log line: two blanks per nesting level, then the formatted text; to the dialog and,
  // once the engine has started, into the log file.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Indent(int step) { indent_ += step; }
  void Progress(uint64_t total, uint64_t done) const { NotifyCounts(kNotifyProgress, total, done); }
  // The fill of the buffer in front of the drive while it writes.
  void BufferFill(uint64_t size, uint64_t filled) const { NotifyCounts(kNotifyBuffer, size, filled); }

  // Drops the queued commands and asks the running operation to end at its next check.
  void Cancel();
  bool IsCancelled() const { return cancelled_.load(); }

 protected:
  ~CKRE() override;

 private:
  void Run();
  void SearchDrives();
  void Execute(const SKRECommand& command);
  void OpenDrive(uint32_t identifier);
  void SetWriteSpeed(uint32_t speed);
  void Burn(const class CKREVolumeConfig& settings);
  void PollMedia();
  void LogMedium(const SKREMediaInfo& info);
  void NotifyState(int state) const { Notify(kNotifyState, &state); }
  void NotifyCounts(int code, uint64_t total, uint64_t done) const;
  void ReleaseBurner();


  KRENotifyCallback callback_;
  void* user_;
  int indent_ = 0;
  BurnLogFile logFile_;
  std::atomic<bool> cancelled_{false};
  int dvdVideoProject_ = 0;
  int saveAsImage_ = 0;

  std::thread worker_;
  std::mutex queueLock_;
  std::condition_variable wake_;
  std::deque<SKRECommand> queue_;
  bool stopping_ = false;
  bool ended_ = false;
  std::condition_variable endedSignal_;

  // Only the worker touches these.
  std::vector<SKREDriveInfo> drives_;
  std::vector<std::string> driveAddresses_;  // where each drive of the list is opened
  CKREBurner* burner_ = nullptr;
  int mediaWatch_ = 0;
  int lastMediumType_ = 0;
};
