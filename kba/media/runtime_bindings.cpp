// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/runtime_bindings.h"

#include <mutex>

#include "kba/media/vector_binding.h"

namespace {

struct VectorEngine {
  std::mutex lock;  // the vector lock around the engine's globals
  KdaVectorBinding binding;
  // Filled from the engine's globals object; the engine is not part of the suite yet, so no
  // globals object exists and the list stays empty.
  wchar_t extensions[1024] = {};
};

VectorEngine& Engine() {
  static VectorEngine engine;
  return engine;
}

}  // namespace

void KdaBindVectorEngine() {
  VectorEngine& engine = Engine();
  const std::lock_guard hold(engine.lock);
  if (engine.binding.bound()) return;
  engine.extensions[0] = L'\0';
  engine.binding.Bind(CLSID_CKvdModuleInit);
}

void KdaUnbindVectorEngine() {
  VectorEngine& engine = Engine();
  const std::lock_guard hold(engine.lock);
  engine.binding.Unbind();
}

const wchar_t* KdaGetVectorExtensions() { return Engine().extensions; }
