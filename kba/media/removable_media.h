// SPDX-License-Identifier: GPL-3.0-or-later
// The medium utilities that other parts of the media layer use.
#pragma once

#include "kba/removable_media.h"
#include "platform/win/types.h"

struct KdaNotify;

// Medium kinds.
constexpr int kKdaMediumUnknown = 0;
constexpr int kKdaMediumRemovable = 1;
constexpr int kKdaMediumFixed = 2;
constexpr int kKdaMediumRemote = 3;
constexpr int kKdaMediumCdRom = 4;
constexpr int kKdaMediumRamDisk = 5;

// The kind of the volume that holds the path: the path is cut back, element by element, to
// the nearest mount point (a path into a missing folder gives its volume's kind; a relative
// path without a mount point, or null, gives 0). serial (may be null) receives the file
// system id folded to 32 bits; label (may be null) the label of the volume's device from
// /dev/disk/by-label, empty when it has none.
int KdaMediumGetTypeW(const wchar_t* path, DWORD* serial, wchar_t* label, int labelLength);

// Records the volume of the drive letter as watched while the monitor runs, until it is
// unmounted: TRUE when recorded. No handle is held on the volume, so nothing blocks its
// removal.
BOOL KdaMediumWatchDrive(wchar_t letter);

// The drive letter that stands for the volume root (with or without its trailing '/'), or 0
// when the volume has no slot.
wchar_t KdaMediumDriveFromRoot(const wchar_t* root);

// Reports the volumes mounted now as events at the listener, or at every registered listener
// when it is null: KDA_MEDIUM_PRESENT for the mounted drives as one report, then, with
// removableOnly, KDA_MEDIUM_REMOVED for the drive slots whose volume is gone. With
// removableOnly only removable and optical volumes count; without it also fixed volumes on a
// block device.
void KdaMediumScan(KdaNotify* listener, BOOL removableOnly);
