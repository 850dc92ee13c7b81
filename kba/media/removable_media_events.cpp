// SPDX-License-Identifier: GPL-3.0-or-later
// The listener list, firing medium events and the medium scan.
#include "kba/media/removable_media_events.h"

#include <algorithm>
#include <vector>

#include "kba/change_journal.h"
#include "kba/media/notify.h"
#include "kba/media/removable_media.h"
#include "kba/removable_media.h"
#include "platform/shell/change_notify.h"

namespace kba::media {

namespace {

// The registered listeners in registration order. A removal during a walk only marks its
// entry, so that the walk goes on undisturbed; marked entries are purged when the last walk
// ends. Touched on the user-interface thread only.
class ListenerList {
 public:
  bool Add(KdaNotify* notify) {
    try {
      entries_.push_back(Entry{notify, false});
    } catch (...) {
      return false;
    }
    KdaNotifyAddRef(notify);
    return true;
  }

  void Remove(KdaNotify* notify) {
    const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                    [notify](const Entry& e) { return !e.removed && e.notify == notify; });
    if (entry == entries_.end()) return;
    if (walks_ > 0) {
      entry->removed = true;
      purge_pending_ = true;
    } else {
      entries_.erase(entry);
    }
    KdaNotifyRelease(notify);
  }

  // Listeners added during the walk are told as well, like those of a linked list.
  void Fire(int32_t code, void* data) {
    ++walks_;
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (!entries_[i].removed) KdaNotifyFire(entries_[i].notify, code, nullptr, data);
    }
    if (--walks_ == 0 && purge_pending_) Purge();
  }

 private:
  struct Entry {
    KdaNotify* notify;  // holds one reference while not removed
    bool removed;
  };

  void Purge() {
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    purge_pending_ = false;
  }

  std::vector<Entry> entries_;
  int walks_ = 0;
  bool purge_pending_ = false;
};

ListenerList& Listeners() {
  static ListenerList list;
  return list;
}

void ReportToJournal(int32_t code, const kp::MountedVolume& volume) {
  if (code == KDA_MEDIUM_REMOVE_QUERY) return;
  // An optical drive stays when its disc goes: its root changed rather than vanished.
  if (code == KDA_MEDIUM_REMOVED && volume.drive_type != DRIVE_CDROM) {
    KluJournalNotifyRemoveFileOrFolder(volume.root.c_str(), 0, nullptr);
  } else {
    KluJournalNotifyChangeOrAddFileOrFolder(volume.root.c_str(), 0, nullptr);
  }
}

KdaMediumEvent EventRecord(int32_t code, const std::wstring& root, bool last) {
  KdaMediumEvent record{};
  const size_t length = std::min(root.size(), static_cast<size_t>(MAX_PATH - 1));
  std::copy_n(root.begin(), length, record.root);
  if (code == KDA_MEDIUM_PRESENT) KdaMediumGetTypeW(root.c_str(), &record.serial, nullptr, 0);
  record.last = last ? 1 : 0;
  return record;
}

// Fires the code for every drive of the set, from the lowest bit up, at the listener or,
// without one, at every registered listener.
void FireDrives(int32_t code, const DriveSet& drives, KdaNotify* listener) {
  DWORD mask = drives.mask;
  while (const wchar_t letter = KdaDriveFromMask(&mask)) {
    const kp::MountedVolume& volume = drives.volumes[letter - L'A'];
    ReportToJournal(code, volume);
    KdaMediumEvent record = EventRecord(code, volume.root, mask == 0);
    if (listener) {
      KdaNotifyFire(listener, code, nullptr, &record);
    } else {
      Listeners().Fire(code, &record);
    }
  }
}

// Tells the shell of a medium put in or taken out, drive by drive, with its mount path.
void TellShell(LONG event, const DriveSet& drives) {
  DWORD mask = drives.mask;
  while (const wchar_t letter = KdaDriveFromMask(&mask)) {
    SHChangeNotify(event, SHCNF_PATHW, drives.volumes[letter - L'A'].root.c_str(), nullptr);
  }
}

}  // namespace

int DeliverMediumChange(DWORD change, const DriveSet& drives) {
  switch (change) {
    case kMediumArrival:
      TellShell(SHCNE_MEDIAINSERTED, drives);
      FireDrives(KDA_MEDIUM_PRESENT, drives, nullptr);
      return 0;
    case kMediumRemoveComplete:
      TellShell(SHCNE_MEDIAREMOVED, drives);
      FireDrives(KDA_MEDIUM_REMOVED, drives, nullptr);
      return 0;
    case kMediumQueryRemove: FireDrives(KDA_MEDIUM_REMOVE_QUERY, drives, nullptr); return 1;
    default: return 0;
  }
}

}  // namespace kba::media

BOOL KdaMediumAddNotify(KdaNotify* notify) {
  if (!notify) return FALSE;
  return kba::media::Listeners().Add(notify) ? TRUE : FALSE;
}

void KdaMediumRemoveNotify(KdaNotify* notify) {
  if (notify) kba::media::Listeners().Remove(notify);
}

void KdaMediumScan(KdaNotify* listener, BOOL removableOnly) {
  using namespace kba::media;
  try {
    const MountTable mounted = CurrentMountTable();
    DriveSet present;
    for (const auto& [root, volume] : mounted) {
      if (IsDriveVolume(volume, !removableOnly)) present.Add(AssignDriveSlot(volume, mounted), volume);
    }
    const DriveSet removed = removableOnly ? VacantDriveSlots(mounted) : DriveSet{};
    FireDrives(KDA_MEDIUM_PRESENT, present, listener);
    FireDrives(KDA_MEDIUM_REMOVED, removed, listener);
  } catch (...) {
    // A scan that runs out of memory reports nothing.
  }
}
