// SPDX-License-Identifier: GPL-3.0-or-later
// The medium utilities that other parts of the media layer use.
#pragma once

#include "platform/win/types.h"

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
// system id folded to 32 bits; label (may be null) is emptied: volume labels are not read yet.
int KdaMediumGetTypeW(const wchar_t* path, DWORD* serial, wchar_t* label, int labelLength);
