// SPDX-License-Identifier: GPL-3.0-or-later
// Watching one file for changes made outside the program: a window that shows or edits a file
// derives from the monitor, starts watching when it opens the file and calls Check from its
// own timer; a change or the file's disappearance is reported once through a virtual function.
#pragma once

#include "platform/win/files.h"
#include "platform/win/types.h"

// What is compared of a file: its attributes (only while they are watched), last-write time
// and size. All zero: there is no file.
struct SFileSnapshot {
  DWORD attributes;
  FILETIME lastWrite;
  DWORD sizeHigh;
  DWORD sizeLow;
};

class CFileChangeMonitor {
 public:
  CFileChangeMonitor() = default;
  virtual ~CFileChangeMonitor() = default;

  // The watched file no longer exists; watching has stopped.
  virtual void OnFileRemoved() = 0;
  // The watched file changed; the handler may Clear to stop watching.
  virtual void OnFileChanged() = 0;

  // Watches the path (null: nothing) from its present state; a path that does not exist yet
  // is kept, but nothing is reported until Watch or Refresh finds the file.
  void Watch(const wchar_t* path);
  // Takes the file's present state as the new reference (after the owner wrote it itself).
  void Refresh();
  void Clear();
  // Counts attribute changes (such as the read-only mark) as changes from the next snapshot on.
  void SetWatchAttributes(BOOL watch) { watchAttributes = watch; }
  // Reports a change or a removal since the last reference, once.
  void Check();

 private:
  SFileSnapshot Snapshot() const;
  bool HasSnapshot() const;

  SFileSnapshot snapshot{};
  wchar_t path[MAX_PATH] = {};
  BOOL watchAttributes = FALSE;
};
