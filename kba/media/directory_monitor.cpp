// SPDX-License-Identifier: GPL-3.0-or-later
// Directory-change monitors. A monitor of a local folder takes its changes from the
// thread's folder watcher; every other monitor reads the change journal. Both kinds hold the
// journal open, so that writers post while any monitor exists.
#include "kba/directory_monitor.h"

#include <sys/stat.h>
#include <sys/vfs.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kba/media/change_journal.h"
#include "kba/media/directory_monitor_changes.h"
#include "kba/media/directory_monitor_watcher.h"
#include "kba/media/util.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "platform/win/volumes.h"

namespace {

constexpr size_t kSchemeLength = 7;
constexpr size_t kLocationLimit = 268;
constexpr size_t kPathLimit = 259;
constexpr DWORD kFolderCheckInterval = 1000;
constexpr std::wstring_view kFileScheme = L"file://";
constexpr std::wstring_view kKnownSchemes[] = {L"file://", L"indx://", L"favr://"};

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// File systems whose changes made elsewhere never reach a local watch.
bool IsNetworkFolder(const std::wstring& folder) {
  constexpr long kNetworkTypes[] = {0x6969 /* NFS */,      0x517B /* SMB */,      0xFF534D42 /* CIFS */,
                                    0xFE534D42 /* SMB2 */, 0x564C /* NCP */,      0x5346414F /* AFS */,
                                    0x73757245 /* Coda */, 0x00C36400 /* Ceph */, 0x01021997 /* 9P */};
  constexpr long kFuse = 0x65735546;
  struct statfs info {};
  if (statfs(kp::WideToUtf8(folder).c_str(), &info) != 0) return false;
  for (const long type : kNetworkTypes) {
    if (static_cast<long>(info.f_type) == type) return true;
  }
  if (static_cast<long>(info.f_type) != kFuse) return false;
  // A FUSE file system is remote when its mount says so (sshfs and the like).
  wchar_t root[PATH_MAX];
  return GetVolumePathNameW(folder.c_str(), root, PATH_MAX) && GetDriveTypeW(root) == DRIVE_REMOTE;
}

// The folder a link leads to, or empty when the folder is no link (or does not exist).
std::wstring LinkTarget(const std::wstring& folder) {
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(kp::WideToUtf8(folder).c_str(), nullptr),
                                                             &std::free);
  if (!resolved) return {};
  std::wstring target = kp::Utf8ToWide(resolved.get());
  return target == folder ? std::wstring() : target;
}

// A scheme followed by a folder that ends in a separator.
std::wstring FolderLocation(std::wstring_view scheme, std::wstring folder) {
  KdaUtilWStringAddBackslash(&folder);
  return (std::wstring(scheme) + folder).substr(0, kLocationLimit);
}

// A change is in the location when the schemes match and, for a location with a folder, the
// path lies in that folder: directly for every kind but a branch check, which passes for
// anything below it.
bool InLocation(std::wstring_view location, int32_t kind, std::wstring_view scheme, std::wstring_view path) {
  if (location.empty()) return true;
  if (!EqualNoCase(location.substr(0, kSchemeLength), scheme)) return false;
  const std::wstring_view folder = location.substr(kSchemeLength);
  if (folder.empty()) return true;
  if (!StartsWithNoCase(path, folder)) return false;
  return kind == KLU_CHANGE_VALIDATE_BRANCH || path.substr(folder.size()).find_first_of(L"/\\") == path.npos;
}

void CopyText(wchar_t* target, size_t capacity, std::wstring_view text) {
  KdaUtilWcsCopyN(target, std::wstring(text.substr(0, capacity - 1)).c_str(), capacity);
}

}  // namespace

struct KluJournalMonitor {
  KluJournalMonitor() = default;
  KluJournalMonitor(const KluJournalMonitor&) = delete;
  KluJournalMonitor& operator=(const KluJournalMonitor&) = delete;
  ~KluJournalMonitor() {
    if (!watcher) return;
    watcher->RemoveSink(&sink);
    watcher->Release();
  }

  std::wstring_view Folder() const {
    return std::wstring_view(location).substr(std::min(location.size(), kSchemeLength));
  }
  bool WatchesFolder() const { return StartsWithNoCase(location, kFileScheme) && !Folder().empty(); }

  std::wstring location;     // scheme and folder (ending in a separator), or empty for every record
  std::wstring alternative;  // the folder as the caller gave it when it is a link to `location`
  int flags = 0;
  std::unique_ptr<KluJournalListener> journal;
  uint32_t rename_counter = 1;
  DWORD last_folder_check = 0;
  KluFolderWatcher* watcher = nullptr;
  KluWatcherSink sink;
};

namespace {

// Sets the monitor's location (and the alternative for a link) from the caller's text.
void SetLocation(KluJournalMonitor& monitor, std::wstring_view location) {
  std::wstring_view scheme = kFileScheme;
  for (const std::wstring_view known : kKnownSchemes) {
    if (StartsWithNoCase(location, known)) {
      scheme = known;
      location.remove_prefix(known.size());
      break;
    }
  }
  monitor.location = scheme;
  if (scheme != kFileScheme || location.empty()) return;
  std::wstring folder(location.substr(0, kPathLimit));
  kba::media::RemoveTrailingSeparator(folder);
  const std::wstring target = LinkTarget(folder);
  if (!target.empty()) monitor.alternative = FolderLocation(scheme, folder);
  monitor.location = FolderLocation(scheme, target.empty() ? folder : target);
}

// The location's folder without its trailing separator (the root stays "/").
std::wstring WatchedFolder(const KluJournalMonitor& monitor) {
  std::wstring folder(monitor.Folder());
  kba::media::RemoveTrailingSeparator(folder);
  return folder;
}

// Accepts a part of a change that lies in the monitor's location; a part found through a
// link's target is rewritten to the link's form.
bool Accept(const KluJournalMonitor& monitor, int32_t kind, wchar_t* scheme, wchar_t* path) {
  if (monitor.alternative.empty()) return InLocation(monitor.location, kind, scheme, path);
  if (InLocation(monitor.alternative, kind, scheme, path)) return true;
  if (!InLocation(monitor.location, kind, scheme, path)) return false;
  const std::wstring rest(path + monitor.Folder().size());
  const std::wstring_view alternative = monitor.alternative;
  CopyText(scheme, 8, alternative.substr(0, kSchemeLength));
  CopyText(path, 260, std::wstring(alternative.substr(kSchemeLength)) + rest);
  return true;
}

tagKluJournalChange MakeChange(int32_t kind, const KluPendingChange& from) {
  tagKluJournalChange change{};
  change.kind = kind;
  change.tick = from.tick;
  CopyText(change.scheme, 8, from.scheme);
  CopyText(change.path, 260, from.path);
  return change;
}

void EmitSingle(const KluJournalMonitor& monitor, tagKluJournalChange change, std::vector<tagKluJournalChange>& out) {
  if (Accept(monitor, change.kind, change.scheme, change.path)) out.push_back(change);
}

bool SameParent(const wchar_t* a, const wchar_t* b) {
  return EqualNoCase(kba::media::ParentFolder(a), kba::media::ParentFolder(b));
}

// A rename is delivered whole when the owner wants renames whole or when it stays in one
// folder; otherwise as a removal of the old name and an addition of the new one.
void EmitRename(const KluJournalMonitor& monitor, const tagKluJournalChange& rename,
                std::vector<tagKluJournalChange>& out) {
  tagKluJournalChange whole = rename;
  const bool old_passes = Accept(monitor, whole.kind, whole.scheme, whole.path);
  const bool new_passes = Accept(monitor, whole.kind, whole.newScheme, whole.newPath);
  if (!old_passes && !new_passes) return;
  const bool split = monitor.flags & KLU_MONITOR_SPLIT_RENAMES;
  if (!split && ((monitor.flags & KLU_MONITOR_WHOLE_RENAMES) || SameParent(rename.path, rename.newPath))) {
    out.push_back(whole);
    return;
  }
  tagKluJournalChange removed = rename;
  removed.kind = KLU_CHANGE_REMOVED;
  removed.newScheme[0] = removed.newPath[0] = L'\0';
  EmitSingle(monitor, removed, out);
  tagKluJournalChange added = removed;
  added.kind = KLU_CHANGE_CHANGED;
  CopyText(added.scheme, 8, rename.newScheme);
  CopyText(added.path, 260, rename.newPath);
  EmitSingle(monitor, added, out);
}

int32_t DeliveredKind(KluPendingChange::Type type) {
  switch (type) {
    case KluPendingChange::kRemoved:
    case KluPendingChange::kRenameSource:
      return KLU_CHANGE_REMOVED;
    case KluPendingChange::kChanged:
    case KluPendingChange::kRenameTarget:
      return KLU_CHANGE_CHANGED;
    case KluPendingChange::kValidate:
      return KLU_CHANGE_VALIDATE;
    case KluPendingChange::kValidateBranch:
      return KLU_CHANGE_VALIDATE_BRANCH;
    case KluPendingChange::kCancelled:
      break;
  }
  return 0;
}

// Turns the work list into delivered changes, pairing each rename's old and new name.
void Deliver(const KluJournalMonitor& monitor, const std::vector<KluPendingChange>& work,
             std::vector<tagKluJournalChange>& out) {
  for (size_t at = 0; at < work.size(); ++at) {
    const KluPendingChange& entry = work[at];
    if (entry.type == KluPendingChange::kCancelled) continue;
    const bool paired = entry.type == KluPendingChange::kRenameSource && at + 1 < work.size() &&
                        work[at + 1].type == KluPendingChange::kRenameTarget &&
                        work[at + 1].sequence == entry.sequence + 1;
    if (!paired) {
      EmitSingle(monitor, MakeChange(DeliveredKind(entry.type), entry), out);
      continue;
    }
    tagKluJournalChange rename = MakeChange(KLU_CHANGE_RENAMED, entry);
    CopyText(rename.newScheme, 8, work[at + 1].scheme);
    CopyText(rename.newPath, 260, work[at + 1].path);
    EmitRename(monitor, rename, out);
    ++at;
  }
}

// The changes the folder watcher collected for the monitor since its last read.
HRESULT TakeWatched(KluJournalMonitor& monitor, std::vector<KluPendingChange>& work) {
  KluFolderWatcher::PollThread();
  if (monitor.sink.gone) return KLU_E_LOCATION_GONE;
  const HRESULT status = std::exchange(monitor.sink.status, S_OK);
  work = std::move(monitor.sink.pending);
  monitor.sink.pending.clear();
  if (FAILED(status)) return status;
  return work.empty() ? S_FALSE : S_OK;
}

bool Later(const timespec& a, const timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// At most once a second: a folder changed by a program that does not post to the journal
// (its last write is later than the journal's) asks for a rescan, and a folder that is gone
// is reported.
HRESULT CheckFolderTime(KluJournalMonitor& monitor) {
  const DWORD now = GetTickCount();
  if (!monitor.WatchesFolder() || now - monitor.last_folder_check <= kFolderCheckInterval) return S_OK;
  monitor.last_folder_check = now;
  struct stat folder {};
  if (stat(kp::WideToUtf8(WatchedFolder(monitor)).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
    return KLU_E_LOCATION_GONE;
  }
  timespec journal{};
  if (!monitor.journal->LastWrite(journal)) return E_FAIL;
  if (!Later(folder.st_mtim, journal)) return S_OK;
  monitor.journal->SkipToEnd();
  monitor.journal->SetLastWrite(folder.st_mtim);
  return KLU_E_RESCAN;
}

KluPendingChange::Type JournalType(const std::wstring& operation) {
  const struct {
    std::wstring_view operation;
    KluPendingChange::Type type;
  } kOperations[] = {{L"remf", KluPendingChange::kRemoved},      {L"chng", KluPendingChange::kChanged},
                     {L"rens", KluPendingChange::kRenameSource}, {L"rend", KluPendingChange::kRenameTarget},
                     {L"vldt", KluPendingChange::kValidate},     {L"vlpb", KluPendingChange::kValidateBranch}};
  for (const auto& known : kOperations) {
    if (EqualNoCase(operation, known.operation)) return known.type;
  }
  return KluPendingChange::kCancelled;
}

// The records posted to the journal since the monitor last read it.
HRESULT ReadJournal(KluJournalMonitor& monitor, std::vector<KluPendingChange>& work) {
  const HRESULT folder = CheckFolderTime(monitor);
  if (folder != S_OK) return folder;
  std::vector<KluJournalEntry> entries;
  const HRESULT read = monitor.journal->Read(entries);
  if (read != S_OK) return read;
  for (KluJournalEntry& entry : entries) {
    KluPendingChange change;
    change.type = JournalType(entry.operation);
    if (change.type == KluPendingChange::kCancelled) continue;
    change.tick = entry.tick;
    change.scheme = std::move(entry.scheme);
    change.path = std::move(entry.subject);
    if (change.type == KluPendingChange::kRenameSource || change.type == KluPendingChange::kRenameTarget) {
      change.sequence = monitor.rename_counter++;
    }
    MergePendingChange(work, std::move(change));
  }
  return work.empty() ? S_FALSE : S_OK;
}

HRESULT OpenMonitor(const wchar_t* location, KluJournalMonitor** out, int flags) {
  auto monitor = std::make_unique<KluJournalMonitor>();
  if (location) SetLocation(*monitor, location);
  monitor->flags = flags;
  monitor->journal = KluJournalListener::Open();
  if (!monitor->journal) return E_FAIL;
  if (monitor->WatchesFolder()) {
    const std::wstring folder = WatchedFolder(*monitor);
    monitor->watcher = IsNetworkFolder(folder) ? nullptr : KluFolderWatcher::Acquire(folder);
    if (monitor->watcher) monitor->watcher->AddSink(&monitor->sink);
  }
  *out = monitor.release();
  return S_OK;
}

}  // namespace

HRESULT KluJournalOpenMonitor(const wchar_t* location, KluJournalMonitor** out, int flags) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  try {
    return OpenMonitor(location, out, flags);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

HRESULT KluJournalReadMonitorChanges(KluJournalMonitor* monitor, std::vector<tagKluJournalChange>* out) {
  if (!out || !monitor) return E_INVALIDARG;
  out->clear();
  try {
    std::vector<KluPendingChange> work;
    const HRESULT status = monitor->watcher ? TakeWatched(*monitor, work) : ReadJournal(*monitor, work);
    if (status != S_OK) return status;
    Deliver(*monitor, work, *out);
  } catch (...) {
    // Running out of memory ends the conversion with what was made.
  }
  return out->empty() ? S_FALSE : S_OK;
}

HRESULT KluJournalCloseMonitor(KluJournalMonitor* monitor) {
  if (!monitor) return E_INVALIDARG;
  const std::unique_ptr<KluJournalMonitor> owned(monitor);
  return S_OK;
}
