// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's process-wide stamp counter: content stamps of tiles and objects.
#pragma once

#include <cstdint>

// The next value of the counter; never 0 (the counter skips it when it wraps).
uint32_t TIENextUniqueId();
