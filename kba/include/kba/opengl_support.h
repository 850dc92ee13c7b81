// SPDX-License-Identifier: GPL-3.0-or-later
// The support library's shared OpenGL context: a hidden, off-screen rendering context that a
// program holds while its windows share OpenGL resources. The holder makes it current itself.
#pragma once

#include "kba/export.h"

namespace Kba {

// A new lock holding a context with 10 bits per colour channel when asked and the display
// offers one, else with the standard 8 bits; null when no OpenGL context can be made.
KBA_API void* AllocateOpenGLLock(bool want10Bits);
// Frees the lock's context and drawable; nothing for null.
KBA_API void ReleaseOpenGLLock(void* lock);

}  // namespace Kba
