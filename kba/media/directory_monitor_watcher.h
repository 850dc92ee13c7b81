// SPDX-License-Identifier: GPL-3.0-or-later
// Folder watchers of the directory-change monitors: one inotify watch per folder, shared by
// every monitor of that folder on one thread. Each thread has one inotify queue for all its
// watchers, read without waiting when a monitor polls; what arrived is handed to the
// monitors of every watcher of the thread.
#pragma once

#include <sys/inotify.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kba/media/directory_monitor_changes.h"
#include "platform/com/hresult.h"

// The events of a folder's watch: every change of an entry's name, content or status, and the
// folder itself going away.
constexpr uint32_t kKluFolderWatchMask = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE |
                                         IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// What a watcher hands to one monitor: the changes since the monitor last took them, the
// worst status since then, and whether the watched folder went away.
struct KluWatcherSink {
  std::vector<KluPendingChange> pending;
  HRESULT status = S_OK;
  bool gone = false;
};

class KluFolderWatcher {
 public:
  // The calling thread's watcher of the folder (a new one, or an existing one with another
  // reference); null when the folder cannot be watched.
  static KluFolderWatcher* Acquire(const std::wstring& folder);
  // Drops a reference; the last one removes the watch.
  void Release();

  void AddSink(KluWatcherSink* sink);
  void RemoveSink(KluWatcherSink* sink);

  // Drains the calling thread's inotify queue without waiting and hands every watcher's
  // changes and status to its monitors.
  static void PollThread();

 private:
  friend class KluThreadWatchers;
  KluFolderWatcher(int descriptor, std::wstring folder) : descriptor_(descriptor), folder_(std::move(folder)) {}
  // Passes the changes and status of this poll to every sink.
  void HandOver();

  int references_ = 1;
  int descriptor_;
  std::wstring folder_;
  std::vector<KluWatcherSink*> sinks_;
  std::vector<KluPendingChange> work_;
  HRESULT status_ = S_OK;
  bool gone_ = false;
};
