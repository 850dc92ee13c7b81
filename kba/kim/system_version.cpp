// SPDX-License-Identifier: GPL-3.0-or-later
// Every system this library runs on offers the full wide-text interface (the platform layer
// provides it), which is what the flag tells the vector text engine.
#include "kba/kim/system_version.h"

namespace {
int g_system_flag = 0;
}

void KimCheckSystemVersion() { g_system_flag = 1; }

int KimGetSystemFlag() { return g_system_flag; }
