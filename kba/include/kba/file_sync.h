// SPDX-License-Identifier: GPL-3.0-or-later
// The switch of the media layer's file-sync lock, which programs that share no files with
// another writer may turn off.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

// Nonzero turns the lock off (taking and releasing do nothing), zero on again.
extern "C" KBA_API void KdaSyncDisableFileLocking(BOOL disable);
