// SPDX-License-Identifier: GPL-3.0-or-later
// Directory-change monitors: which files and folders of one location changed since the owner
// last asked. A monitor on a local folder watches the folder itself; every other monitor
// (catalogue and favourites texts, no location at all, folders on network file systems or
// where no watch can be set up) reads the change journal. Owners poll; nothing waits.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/export.h"
#include "platform/com/hresult.h"

// The monitored folder no longer exists.
constexpr HRESULT KLU_E_LOCATION_GONE = static_cast<HRESULT>(0xE0000489);
// Changes were lost: the owner must list the location again.
constexpr HRESULT KLU_E_RESCAN = static_cast<HRESULT>(0xE000048A);

// Flags of KluJournalOpenMonitor.
constexpr int KLU_MONITOR_WHOLE_RENAMES = 1;  // deliver renames whole, also across folders
constexpr int KLU_MONITOR_SPLIT_RENAMES = 2;  // always split renames into a removal and an addition

// Kinds of a delivered change.
constexpr int32_t KLU_CHANGE_REMOVED = 1;
constexpr int32_t KLU_CHANGE_CHANGED = 2;
constexpr int32_t KLU_CHANGE_RENAMED = 3;
constexpr int32_t KLU_CHANGE_VALIDATE = 4;
constexpr int32_t KLU_CHANGE_VALIDATE_BRANCH = 5;

struct KluJournalMonitor;

// One delivered change. Texts are NUL-terminated; the new name only for a rename.
struct tagKluJournalChange {
  int32_t kind;
  uint32_t tick;  // milliseconds since boot when the change was posted or observed
  wchar_t scheme[8];
  wchar_t path[260];
  wchar_t newScheme[8];
  wchar_t newPath[260];
};

// Opens a monitor of `location`: null (every journal record), a folder path ("file://"
// assumed), or a path or text prefixed by "file://", "indx://" or "favr://" (any case).
// E_INVALIDARG for a null `out`, E_OUTOFMEMORY, E_FAIL when the journal cannot be opened.
extern "C" KBA_API HRESULT KluJournalOpenMonitor(const wchar_t* location, KluJournalMonitor** out, int flags);
// Replaces `out` with the changes since the last read, without waiting: S_OK with changes,
// S_FALSE with none, KLU_E_LOCATION_GONE, KLU_E_RESCAN, E_INVALIDARG or E_FAIL.
extern "C" KBA_API HRESULT KluJournalReadMonitorChanges(KluJournalMonitor* monitor,
                                                        std::vector<tagKluJournalChange>* out);
// Closes the monitor: S_OK, E_INVALIDARG for null. A monitor is opened, read and closed on
// one thread.
extern "C" KBA_API HRESULT KluJournalCloseMonitor(KluJournalMonitor* monitor);
