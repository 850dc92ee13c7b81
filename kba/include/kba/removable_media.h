// SPDX-License-Identifier: GPL-3.0-or-later
// Removable media: events when a medium (card, camera drive, disc) is mounted or unmounted,
// ejecting a medium, and walking drive masks.
//
// Where Windows has drive letters, this platform has volume roots (mount points with a
// trailing '/'). Each removable or optical volume, and each fixed volume on a block device
// that a full scan reports, gets a slot of a process-wide table when first seen: bit n of a
// drive mask (letter 'A' + n) stands for that volume while it stays mounted. A slot is given
// to a new volume only once its own volume is gone; when all 26 are taken by mounted volumes,
// further volumes are not reported.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/win/types.h"

struct KdaNotify;

// Codes of medium events.
constexpr int32_t KDA_MEDIUM_PRESENT = 400;
constexpr int32_t KDA_MEDIUM_REMOVED = 401;
// A volume about to be removed: Linux announces no removal beforehand, so this is never fired.
constexpr int32_t KDA_MEDIUM_REMOVE_QUERY = 403;

// The data of a medium event, valid during the call.
struct KdaMediumEvent {
  wchar_t root[MAX_PATH];  // the volume's mount point with a trailing '/'
  DWORD serial;            // the volume serial number for KDA_MEDIUM_PRESENT, else 0
  DWORD last;              // nonzero for the last volume of one report
};

// Takes the lowest of the 26 drive bits out of the mask and answers its letter ('A' + bit);
// 0 with the mask unchanged when none is set (or the mask is null).
extern "C" KBA_API wchar_t KdaDriveFromMask(DWORD* mask);

// Unmounts the removable or optical volume of the drive letter (either case) and ejects an
// optical disc. FALSE for any other volume (which is not touched), an unknown letter, or when
// the system refuses (unmounting needs the privilege to do so).
extern "C" KBA_API BOOL KdaMediumEjectW(wchar_t letter);

// Registers a listener for medium events with a reference of its own: 1, or 0 for null or
// when memory runs out. Listeners live on the user-interface thread, which registers them.
extern "C" KBA_API BOOL KdaMediumAddNotify(KdaNotify* notify);
// Unregisters the listener's first registration and drops its reference. Safe from inside a
// medium event: the other listeners are still told.
extern "C" KBA_API void KdaMediumRemoveNotify(KdaNotify* notify);

// The removable-medium monitor: a thread that follows the mount table and hands every change
// to the thread that started it, where the change journal hears of it and the medium events
// fire. That thread must be attached to the cross-thread call service (tcAttachThread) and
// run its calls; listeners are told while the monitor waits. Start answers TRUE when the
// monitor runs (also when it ran already), FALSE when its thread cannot be made. Stop waits
// for the thread at most 3 s (running the calls meanwhile) and leaves it behind after that.
extern "C" KBA_API BOOL KdaMediumMonitorStart();
extern "C" KBA_API void KdaMediumMonitorStop();
// The same monitor reading its mount table from a file in the format of /proc/self/mountinfo,
// so that a program can replay mount changes. A regular file cannot be waited on: the
// monitor reads it again on KdaMediumMonitorRecheck.
extern "C" KBA_API BOOL KdaMediumMonitorStartFromFile(const char* mountinfoPath);
// Makes the running monitor read its mount table again now.
extern "C" KBA_API void KdaMediumMonitorRecheck();
