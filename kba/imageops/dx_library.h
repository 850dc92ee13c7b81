// SPDX-License-Identifier: GPL-3.0-or-later
// The binding of the compute-shader library of the automatic adjustments, run by the
// bitmap core's start and stop.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_codecs.h"

// The interface record the library's init entry fills (32 bytes).
struct KimDXInterface {
  uint32_t size = 32;
  // Bit 0: the init failed once; no further attempt until a reset.
  uint32_t flags = 0;
  void (*release)(void* module) = nullptr;
  int (*applyComputeShader)(HIMAGE source, HIMAGE destination, int a, int b, int c, int d, const char* shaderSource,
                            float* constants, int constantCount, int option, KimProgressCallback progress,
                            void* user) = nullptr;
  int (*getSupportedLevel)() = nullptr;
};
static_assert(sizeof(KimDXInterface) == 32);

// The bound library's module, or null: the library is a Windows library that no path on this
// platform provides, so it is never looked for and the binding stays unbound.
void* KimAIPLoadDXLibrary();
// The binding's interface record.
const KimDXInterface& KimAIPDXInterface();
// Clears the binding to its defaults.
void KimAIPResetDXLibrary();
// Releases the library when bound and clears the binding.
void KimAIPFreeDXLibrary();
