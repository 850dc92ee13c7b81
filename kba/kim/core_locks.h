// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide locks that the bitmap core makes at its start for the codecs and the
// camera libraries, and deletes at its stop.
#pragma once

#include "platform/win/sync.h"

enum class KimCoreLock {
  kGifCollector,      // the older GIF reader's shared collector
  kJpeg2000Decoding,  // JPEG 2000 decoding, one image at a time
  kCanonLibrary,      // the Canon camera library binding
  kRwzLibrary,        // the RWZ library binding
};

// The lock; valid between the bitmap core's start and stop.
CRITICAL_SECTION& KimGetCoreLock(KimCoreLock lock);

void KimCreateCoreLocks();
void KimDeleteCoreLocks();
