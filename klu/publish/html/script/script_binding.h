// SPDX-License-Identifier: GPL-3.0-or-later
// The binding convention every native function of the gallery API follows: the native side of
// `this`, the argument count against the declared count (error when short, warning when
// long), conversions left to right before any effect, object arguments of the named class or
// null, new engine values as results, and no C++ exception crossing into the engine.
#pragma once

#include <jsapi.h>

#include <cstdint>
#include <exception>
#include <new>
#include <string>

#include "klu/publish/html/script/script_base_class.h"
#include "klu/publish/html/script/script_runtime.h"

class ScriptHost;

class ScriptCall {
 public:
  ScriptCall(JSContext* cx, unsigned argc, JS::Value* vp) : cx_(cx), args_(JS::CallArgsFromVp(argc, vp)) {}

  JSContext* cx() const { return cx_; }
  JS::CallArgs& args() { return args_; }
  unsigned Count() const { return args_.length(); }

  // Checks the count against the function's declared one; false after the error.
  bool CheckCount();
  bool Int(unsigned index, int32_t* out);
  bool Number(unsigned index, double* out);
  bool Bool(unsigned index, bool* out);
  bool String(unsigned index, std::wstring* out);
  // The native side of an object argument of the class, or null for null; any other value is
  // refused with the error naming the class.
  bool Object(unsigned index, const JSClass* expected, CJSBaseClass** out);

  // Reports the error so that the script cannot catch it and the run ends; false.
  bool Fail(const std::string& message);
  void Warn(const std::string& message);
  // The function's own name, as the engine knows it.
  std::string Name() const;

  bool ReturnInt(int32_t value);
  bool ReturnBool(bool value);
  bool ReturnString(const std::wstring& text);
  // The object, or null when it could not be made.
  bool ReturnObject(JSObject* object);
  bool ReturnNothing();

  // Runs the operation after the count check, turning every C++ exception of either into a
  // failure.
  template <class Operation>
  bool Run(Operation operation) noexcept {
    try {
      return CheckCount() && operation();
    } catch (const std::bad_alloc&) {
      JS_ReportOutOfMemory(cx_);
      return false;
    } catch (const std::exception& failure) {
      return FailInternally(failure.what());
    } catch (...) {
      return FailInternally(nullptr);
    }
  }

 private:
  // Fails with the internal failure of the function and what it says (null for nothing). When
  // that report throws too, as when memory runs out again or the host's report fails again, the
  // script ends without it.
  bool FailInternally(const char* what) noexcept;

  JSContext* cx_;
  JS::CallArgs args_;
};

// The engine that owns the global object's native side; null without one.
ScriptHost* HostOf(JSContext* cx, JSObject* global);

// A method of a class whose native type is Native (with its class record Native::kClass).
// `this` must be an object of that class; otherwise the call fails without a message.
template <class Native, bool (*Operation)(ScriptCall&, Native&)>
bool Method(JSContext* cx, unsigned argc, JS::Value* vp) {
  ScriptCall call(cx, argc, vp);
  JS::RootedObject self(cx);
  if (!call.args().computeThis(cx, &self)) return false;
  auto* native = static_cast<Native*>(kjs::NativeOf(self, &Native::kClass));
  if (!native) return false;
  return call.Run([&] { return Operation(call, *native); });
}

// The constructor of a class: a new object with a new native side bound to the host of the
// global object's native side. Arguments are ignored.
template <class Native>
bool Construct(JSContext* cx, unsigned argc, JS::Value* vp) {
  JS::CallArgs args = JS::CallArgsFromVp(argc, vp);
  JS::RootedObject object(cx, JS_NewObjectForConstructor(cx, &Native::kClass, args));
  if (!object) return false;
  JSObject* global = JS::CurrentGlobalOrNull(cx);
  auto* native = new (std::nothrow) Native;
  if (!native) {
    JS_ReportOutOfMemory(cx);
    return false;
  }
  native->Bind(cx, global, object, HostOf(cx, global));
  kjs::SetNative(object, native);
  args.rval().setObject(*object);
  return true;
}

// Registers a class on the global object; its constructor (null on failure).
JSObject* InitScriptClass(JSContext* cx, JS::HandleObject global, const JSClass* clasp, JSNative constructor,
                          const JSPropertySpec* properties, const JSFunctionSpec* methods);
