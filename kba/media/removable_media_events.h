// SPDX-License-Identifier: GPL-3.0-or-later
// Medium events on the user-interface thread: the change journal's reports and the listeners.
#pragma once

#include "kba/media/removable_media_volumes.h"
#include "platform/win/types.h"

namespace kba::media {

// Changes that the monitor hands to the user-interface thread.
constexpr DWORD kMediumArrival = 1;
constexpr DWORD kMediumRemoveComplete = 2;
// Nothing feeds this one: Linux announces no removal beforehand.
constexpr DWORD kMediumQueryRemove = 3;

// Reports the change of the drives to the change journal and fires its event at every
// registered listener. Answers 1 for a query remove, else 0. User-interface thread only.
int DeliverMediumChange(DWORD change, const DriveSet& drives);

}  // namespace kba::media
