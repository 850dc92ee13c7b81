// SPDX-License-Identifier: GPL-3.0-or-later
// The compute-shader library is a Windows-only library: on this platform it is never
// present, the adjustments always take their processor path, and the binding stays empty.
#include "kba/imageops/dx_library.h"

#include "kba/kim_compute_shader.h"

namespace {

// The process-wide binding; like the library's own rule, the first call of an export must not
// overlap another.
struct Binding {
  void* module = nullptr;
  KimDXInterface record;
};

Binding& TheBinding() {
  static Binding binding;
  return binding;
}

}  // namespace

void* KimAIPLoadDXLibrary() { return TheBinding().module; }

const KimDXInterface& KimAIPDXInterface() { return TheBinding().record; }

void KimAIPResetDXLibrary() { TheBinding() = Binding{}; }

void KimAIPFreeDXLibrary() {
  Binding& binding = TheBinding();
  if (binding.module && binding.record.release) binding.record.release(binding.module);
  KimAIPResetDXLibrary();
}

int KimDXGetSupportedCSLevel() {
  if (!KimAIPLoadDXLibrary() || !KimAIPDXInterface().getSupportedLevel) return 0;
  return KimAIPDXInterface().getSupportedLevel();
}

int KimDXApplyComputeShader(HIMAGE source, HIMAGE destination, int a, int b, int c, int d, const char* shaderSource,
                            float* constants, int constantCount, int option, int, KimProgressCallback progress,
                            void* user) {
  if (!KimAIPLoadDXLibrary() || !KimAIPDXInterface().applyComputeShader) return -1;
  return KimAIPDXInterface().applyComputeShader(source, destination, a, b, c, d, shaderSource, constants, constantCount,
                                                option, progress, user);
}
