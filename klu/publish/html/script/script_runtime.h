// SPDX-License-Identifier: GPL-3.0-or-later
// The one place that speaks the JavaScript engine's own interface: starting the engine once per
// process, contexts with a heap limit and a watchdog that asks for the interrupt callback,
// native sides kept in a reserved slot and deleted by the finalizer, and texts converted
// between the engine's UTF-16 and wide text at this boundary only.
#pragma once

#include <jsapi.h>
#include <js/CallAndConstruct.h>
#include <js/Conversions.h>
#include <js/Object.h>
#include <js/PropertySpec.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

class CJSBaseClass;

namespace kjs {

// The reserved slot that holds an object's native side.
constexpr uint32_t kNativeSlot = 0;
// The most the engine's heap of one context may grow to.
constexpr uint32_t kHeapLimitBytes = 256u * 1024u * 1024u;
// How often the watchdog asks a running script to call the interrupt callback.
constexpr int kInterruptPeriodMilliseconds = 10;

// Starts the engine; later calls return the first call's result.
bool StartEngine();
// A new context with the heap limit for the calling thread; null when the thread has one
// already (the engine allows one per thread) or the engine cannot start.
JSContext* NewThreadContext();
// Destroys the thread's context made by NewThreadContext.
void DestroyThreadContext(JSContext* cx);

// Class hooks of every class with a native side: the finalizer deletes it, the tracer lets it
// mark the script objects it refers to.
extern const JSClassOps kNativeClassOps;
// The class record of a script class with a native side.
constexpr JSClass MakeNativeClass(const char* name) {
  return JSClass{name, JSCLASS_HAS_RESERVED_SLOTS(1) | JSCLASS_FOREGROUND_FINALIZE, &kNativeClassOps, nullptr, nullptr,
                 nullptr};
}

// The native side of the object when it is of the class; null otherwise.
CJSBaseClass* NativeOf(JSObject* object, const JSClass* expected);
// Gives the object its native side, which the object's finalizer deletes.
void SetNative(JSObject* object, CJSBaseClass* native);

// The characters of an engine string as wide text; false with the engine's error on failure.
bool ToWide(JSContext* cx, JSString* text, std::wstring* out);
// A value converted to a string (the engine's ToString) and then to wide text.
bool ValueToWide(JSContext* cx, JS::HandleValue value, std::wstring* out);
// A new engine string holding exactly the text; null with the engine's error on failure.
JSString* NewString(JSContext* cx, std::wstring_view text);
// The engine's name of the object's class.
std::string ClassNameOf(JSObject* object);

// Asks the context to run its interrupt callback every period while it lives.
class InterruptWatchdog {
 public:
  explicit InterruptWatchdog(JSContext* cx);
  ~InterruptWatchdog();
  InterruptWatchdog(const InterruptWatchdog&) = delete;
  InterruptWatchdog& operator=(const InterruptWatchdog&) = delete;

 private:
  void Run();

  JSContext* cx_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace kjs
