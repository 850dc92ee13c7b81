// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/fault_notices.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "kba/runtime.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/text.h"

namespace {

constexpr char kMarkerName[] = "fault-notice";

// This run's marker, -1 while none is open. The fault callback reads it in the signal handler.
std::atomic<int> g_marker{-1};

// Runs inside the fault handler: only a lock-free load and async-signal-safe calls.
void RecordFault(Kba::EAVCode code, void*) {
  // Loaded once, so the check and the write use the same descriptor even if g_marker is swapped in
  // between.
  const int marker = g_marker.load();
  if (marker < 0 || (code != Kba::EAVApplication && code != Kba::EAVMediaServices)) return;
  const char digit = static_cast<char>('0' + code);
  // Writing at offset 0 keeps the marker one byte long, a second report replacing the first. The
  // fsync comes at once because the process is about to end.
  if (pwrite(marker, &digit, 1, 0) == 1) fsync(marker);
}

}  // namespace

std::string FaultMarkerPath() {
  wchar_t folder[MAX_PATH] = {};
  GetLocalDataFolder(folder, FALSE);
  // The name is appended without a separator, so the folder text has to end in one.
  return kp::WideToUtf8(folder) + kMarkerName;
}

// Has to run before ArmFaultMarker, which truncates the same file and would erase the recorded
// class.
int TakeRecordedFault() {
  const std::string path = FaultMarkerPath();
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  char digit = 0;
  const bool read_one = read(file, &digit, 1) == 1;
  close(file);
  unlink(path.c_str());
  // An empty marker or any other byte gives 0, and '2' gives 2; the file is gone in either case.
  return read_one && (digit == '1' || digit == '2') ? digit - '0' : 0;
}

bool ArmFaultMarker() {
  const int marker = open(FaultMarkerPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (marker < 0) return false;
  // The new descriptor is published before the older one is closed, so g_marker is not left naming
  // a closed file.
  const int previous = g_marker.exchange(marker);
  if (previous >= 0) close(previous);
  Kba::ErSetREAVCallBack(RecordFault, nullptr);
  return true;
}

void DisarmFaultMarker() {
  // The callback goes first, so that no new report starts while the descriptor is withdrawn and
  // closed.
  Kba::ErSetREAVCallBack(nullptr, nullptr);
  const int marker = g_marker.exchange(-1);
  if (marker < 0) return;
  // The size tells the outcome: 0 bytes means no fault, while a marker of one byte stays for the
  // next start.
  const bool empty = lseek(marker, 0, SEEK_END) == 0;
  close(marker);
  if (empty) unlink(FaultMarkerPath().c_str());
}
