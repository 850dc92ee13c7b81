// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html/script/script_binding.h"

#include <js/Warnings.h>
#include <jsfriendapi.h>

#include "klu/publish/html/script/gallery_runtime.h"
#include "klu/publish/html/script/script_global.h"
#include "platform/win/text.h"

// Does the argument checks, conversions, error reports and results that the native script
// functions share, and registers their classes. CheckCount has to pass before an operation runs,
// because the converters index the arguments directly: a function may read only indexes below its
// declared count. A false result means failure and is handed back to the engine unchanged. Fail
// also informs the GalleryRuntime of the context, if there is one.
bool ScriptCall::CheckCount() {
  const unsigned declared = JS_GetFunctionArity(JS_GetObjectFunction(&args_.callee()));
  if (args_.length() < declared) return Fail("too few arguments for calling " + Name() + "()");
  if (args_.length() > declared) {
    Warn("too much arguments for calling " + Name() + "(), additional arguments will be ignored");
  }
  return true;
}

bool ScriptCall::Int(unsigned index, int32_t* out) { return JS::ToInt32(cx_, args_[index], out); }

bool ScriptCall::Number(unsigned index, double* out) { return JS::ToNumber(cx_, args_[index], out); }

bool ScriptCall::Bool(unsigned index, bool* out) {
  *out = JS::ToBoolean(args_[index]);
  return true;
}

bool ScriptCall::String(unsigned index, std::wstring* out) { return kjs::ValueToWide(cx_, args_[index], out); }

bool ScriptCall::Object(unsigned index, const JSClass* expected, CJSBaseClass** out) {
  const JS::HandleValue value = args_[index];
  *out = nullptr;
  // Null succeeds with the output still null, so an operation has to test the pointer. Undefined
  // is not null and is refused below.
  if (value.isNull()) return true;
  const std::string wanted = expected->name;
  if (!value.isObject()) return Fail("expected " + wanted + " object or null");
  JS::RootedObject object(cx_, &value.toObject());
  *out = kjs::NativeOf(object, expected);
  if (*out) return true;
  return Fail("expected " + wanted + " object or null instead of " + kjs::ClassNameOf(object) + " object");
}

bool ScriptCall::Fail(const std::string& message) {
  // The fixed "%s" keeps percent signs inside the message from being read as format directives.
  JS_ReportErrorUTF8(cx_, "%s", message.c_str());
  if (GalleryRuntime* runtime = GalleryRuntime::Of(cx_)) runtime->ReportFailure();
  return false;
}

bool ScriptCall::FailInternally(const char* what) noexcept {
  try {
    return Fail("internal failure in " + Name() + "()" + (what ? std::string(": ") + what : std::string()));
  } catch (...) {
    // Building the message or reporting it can throw again. Clearing the exception and returning
    // false ends the script without an error it could catch, and nothing escapes this noexcept
    // function.
    JS_ClearPendingException(cx_);
    return false;
  }
}

void ScriptCall::Warn(const std::string& message) { JS::WarnUTF8(cx_, "%s", message.c_str()); }

std::string ScriptCall::Name() const {
  JSFunction* function = JS_GetObjectFunction(&args_.callee());
  JSString* id = function ? JS_GetFunctionId(function) : nullptr;
  // A function without a name still needs a word for the messages built from this.
  if (!id) return "anonymous";
  std::wstring name;
  return kjs::ToWide(cx_, id, &name) ? kp::WideToUtf8(name) : std::string("anonymous");
}

bool ScriptCall::ReturnInt(int32_t value) {
  args_.rval().setInt32(value);
  return true;
}

bool ScriptCall::ReturnBool(bool value) {
  args_.rval().setBoolean(value);
  return true;
}

bool ScriptCall::ReturnString(const std::wstring& text) {
  JSString* result = kjs::NewString(cx_, text);
  if (!result) return false;
  args_.rval().setString(result);
  return true;
}

bool ScriptCall::ReturnObject(JSObject* object) {
  if (object) {
    args_.rval().setObject(*object);
  } else {
    args_.rval().setNull();
  }
  return true;
}

bool ScriptCall::ReturnNothing() {
  args_.rval().setUndefined();
  return true;
}

ScriptHost* HostOf(JSContext*, JSObject* global) {
  auto* native = kjs::NativeOf(global, &CJSglobal::kClass);
  return native ? native->GetHost() : nullptr;
}

JSObject* InitScriptClass(JSContext* cx, JS::HandleObject global, const JSClass* clasp, JSNative constructor,
                          const JSPropertySpec* properties, const JSFunctionSpec* methods) {
  // JS_InitClass returns the prototype, but callers want the constructor. The prototype is rooted
  // because fetching the constructor may run a collection.
  JS::RootedObject prototype(cx, JS_InitClass(cx, global, nullptr, clasp, constructor, 0, properties, methods,
                                              nullptr, nullptr));
  return prototype ? JS_GetConstructor(cx, prototype) : nullptr;
}
