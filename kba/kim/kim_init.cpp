// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/kim_init.h"

// The bitmap core has no state to set up or release yet.
void KIMInit() {}

void KIMDone() {}
