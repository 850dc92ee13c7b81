// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/files/file_change_monitor.h"

#include <cstring>
#include <cwchar>

namespace {

bool Equal(const SFileSnapshot& a, const SFileSnapshot& b) {
  return a.attributes == b.attributes && a.lastWrite.dwLowDateTime == b.lastWrite.dwLowDateTime &&
         a.lastWrite.dwHighDateTime == b.lastWrite.dwHighDateTime && a.sizeHigh == b.sizeHigh &&
         a.sizeLow == b.sizeLow;
}

}  // namespace

SFileSnapshot CFileChangeMonitor::Snapshot() const {
  SFileSnapshot taken{};
  WIN32_FIND_DATAW data{};
  const HANDLE found = FindFirstFileW(path, &data);
  if (found == INVALID_HANDLE_VALUE) return taken;
  FindClose(found);
  if (watchAttributes) taken.attributes = data.dwFileAttributes;
  taken.lastWrite = data.ftLastWriteTime;
  taken.sizeHigh = data.nFileSizeHigh;
  taken.sizeLow = data.nFileSizeLow;
  return taken;
}

bool CFileChangeMonitor::HasSnapshot() const { return !Equal(snapshot, SFileSnapshot{}); }

void CFileChangeMonitor::Watch(const wchar_t* newPath) {
  Clear();
  if (!newPath) return;
  std::wcsncpy(path, newPath, MAX_PATH - 1);
  snapshot = Snapshot();
}

void CFileChangeMonitor::Refresh() {
  if (path[0]) snapshot = Snapshot();
}

void CFileChangeMonitor::Clear() {
  snapshot = {};
  path[0] = 0;
}

void CFileChangeMonitor::Check() {
  if (!path[0] || !HasSnapshot()) return;
  const SFileSnapshot current = Snapshot();
  if (Equal(current, SFileSnapshot{})) {
    OnFileRemoved();
    Clear();
    return;
  }
  if (Equal(current, snapshot)) return;
  OnFileChanged();
  if (HasSnapshot()) snapshot = Snapshot();
}
