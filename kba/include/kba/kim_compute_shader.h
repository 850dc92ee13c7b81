// SPDX-License-Identifier: GPL-3.0-or-later
// Compute shaders over images on the graphics card, through an outside library bound on first
// use. No such library exists on this platform: the level is 0 and every run answers -1, so
// callers take their processor path.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// The shader level the library supports; 0 when it cannot be bound.
extern "C" KBA_API int KimDXGetSupportedCSLevel();
// Runs `shaderSource` from `source` into `destination`; -1 when the library cannot be bound,
// else the library's answer (0 failure).
extern "C" KBA_API int KimDXApplyComputeShader(HIMAGE source, HIMAGE destination, int a, int b, int c, int d,
                                               const char* shaderSource, float* constants, int constantCount,
                                               int option, int option2, KimProgressCallback progress, void* user);
