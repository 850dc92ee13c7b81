// SPDX-License-Identifier: GPL-3.0-or-later
// The module's entry points: the engine started with the program's functions, and a context
// with the gallery API for a host. No exception leaves them.
#include <js/Initialization.h>

#include <atomic>
#include <new>

#include "klu/publish/html/script/gallery_runtime.h"
#include "klu/publish/html/script/program_functions.h"

namespace {
std::atomic<const ScriptProgramFunctions*> g_program{nullptr};
}  // namespace

const ScriptProgramFunctions& Program() { return *g_program.load(std::memory_order_acquire); }

void SetProgram(const ScriptProgramFunctions* functions) { g_program.store(functions, std::memory_order_release); }

extern "C" __attribute__((visibility("default"))) int KluScriptStart(const ScriptProgramFunctions* functions) {
  // Without the program's functions the gallery API could answer nothing: the table kept
  // before, if any, stays.
  if (!functions) return 0;
  SetProgram(functions);
  try {
    return kjs::StartEngine() ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

extern "C" __attribute__((visibility("default"))) ScriptRuntime* KluScriptNewRuntime(ScriptHost* host) {
  JSContext* cx = kjs::NewThreadContext();
  if (!cx) return nullptr;
  GalleryRuntime* runtime = nullptr;
  try {
    if (JS::InitSelfHostedCode(cx)) runtime = new GalleryRuntime(cx, host);
  } catch (...) {
    runtime = nullptr;
  }
  if (!runtime) kjs::DestroyThreadContext(cx);
  return runtime;
}
