// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/script_runtime.h"

#include <js/Initialization.h>
#include <js/String.h>
#include <mozilla/Range.h>

#include <chrono>
#include <cstdlib>
#include <mutex>

#include "klu/publish/html/script/script_base_class.h"
#include "platform/win/text.h"

namespace kjs {
namespace {

// An object that never received a native side has an empty slot, which reads as null, and deleting
// null does nothing.
void FinalizeNative(JS::GCContext*, JSObject* object) {
  delete JS::GetMaybePtrFromReservedSlot<CJSBaseClass>(object, kNativeSlot);
}

void TraceNative(JSTracer* tracer, JSObject* object) {
  if (auto* native = JS::GetMaybePtrFromReservedSlot<CJSBaseClass>(object, kNativeSlot)) native->Trace(tracer);
}

}  // namespace

// The hooks are positional: finalize is the seventh entry and trace the tenth.
const JSClassOps kNativeClassOps = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, FinalizeNative, nullptr, nullptr, TraceNative};

bool StartEngine() {
  // Concurrent first callers wait in call_once until the start is over, so they read a settled
  // result. A failed start is not tried again.
  static std::once_flag once;
  static bool started = false;
  // The engine's helper threads must end before its own static objects go at exit.
  std::call_once(once, [] {
    started = JS_Init();
    if (started) std::atexit(JS_ShutDown);
  });
  return started;
}

namespace {
thread_local JSContext* g_threadContext = nullptr;
}  // namespace

JSContext* NewThreadContext() {
  if (g_threadContext || !StartEngine()) return nullptr;
  // A failed creation leaves null here, so the thread may try again.
  g_threadContext = JS_NewContext(kHeapLimitBytes);
  return g_threadContext;
}

void DestroyThreadContext(JSContext* cx) {
  JS_DestroyContext(cx);
  // Clearing the entry lets the thread make another context.
  if (g_threadContext == cx) g_threadContext = nullptr;
}

CJSBaseClass* NativeOf(JSObject* object, const JSClass* expected) {
  // Classes are compared by address, so expected must be the very record the object was created
  // with. The check comes first because another class may use slot 0 differently or have none.
  if (!object || JS::GetClass(object) != expected) return nullptr;
  return JS::GetMaybePtrFromReservedSlot<CJSBaseClass>(object, kNativeSlot);
}

void SetNative(JSObject* object, CJSBaseClass* native) {
  JS::SetReservedSlot(object, kNativeSlot, JS::PrivateValue(native));
}

bool ToWide(JSContext* cx, JSString* text, std::wstring* out) {
  std::u16string units(JS_GetStringLength(text), u'\0');
  if (!JS_CopyStringChars(cx, mozilla::Range<char16_t>(units.data(), units.size()), text)) return false;
  *out = kp::Utf16ToWide(units);
  return true;
}

bool ValueToWide(JSContext* cx, JS::HandleValue value, std::wstring* out) {
  // Conversion can run script code and fail, giving null. Rooting keeps the string alive while its
  // characters are copied.
  JS::RootedString text(cx, JS::ToString(cx, value));
  return text && ToWide(cx, text, out);
}

JSString* NewString(JSContext* cx, std::wstring_view text) {
  const std::u16string units = kp::WideToUtf16(text);
  return JS_NewUCStringCopyN(cx, units.data(), units.size());
}

std::string ClassNameOf(JSObject* object) { return JS::GetClass(object)->name; }

// The thread starts here, so thread_ must stay the last member: Run uses the mutex, condition and
// flag at once.
InterruptWatchdog::InterruptWatchdog(JSContext* cx) : cx_(cx), thread_([this] { Run(); }) {}

InterruptWatchdog::~InterruptWatchdog() {
  {
    // Setting the flag under the lock keeps the wake-up from falling between Run's check and its
    // wait. The lock is dropped before join, because Run needs it to leave the wait.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void InterruptWatchdog::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  // A timeout yields false and asks for another interrupt; stop_ yields true and ends the loop.
  // The context must outlive this thread.
  while (!wake_.wait_for(lock, std::chrono::milliseconds(kInterruptPeriodMilliseconds), [this] { return stop_; })) {
    JS_RequestInterruptCallback(cx_);
  }
}

}  // namespace kjs
