// SPDX-License-Identifier: GPL-3.0-or-later
// The free space of the system disk, which the programs check before they start.
#pragma once

#include <cstdint>

#include "kba/export.h"

// The free space, in megabytes (rounded down), of the volume that holds the temporary folder;
// 100 when it cannot be asked.
extern "C" KBA_API uint64_t KvdGetSystemDiskFreeSpaceInMB();
