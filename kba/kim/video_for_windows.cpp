// SPDX-License-Identifier: GPL-3.0-or-later
// The switch that would send drawing through Video for Windows. That drawing path does not
// exist on this system, so the start never runs its trial draw and the switch stays off.
#include "kba/kim_formats.h"

int KIMUseVFW() { return 0; }
