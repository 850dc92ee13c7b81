// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/knl_library.h"

// The export format tables come with the media services; nothing to start yet.
void KNLInit() {}

// Stopping has nothing to do.
void KNLDone() {}
