// SPDX-License-Identifier: GPL-3.0-or-later
// The global object of a template script: its class "Cglobal", the native functions on it and
// the constants that InitEnv sets.
#pragma once

#include <jsapi.h>

#include "klu/publish/html/script/script_base_class.h"

class ScriptCall;

class CJSglobal : public CJSBaseClass {
 public:
  static const JSClass kClass;
  bool m_xhtmlMode = false;
};

class jsCJSglobal : public CJSglobal {
 public:
  static bool DefineFunctions(JSContext* cx, JS::HandleObject object);
  static bool DefineProperties(JSContext* cx, JS::HandleObject object);
  static bool Attach(JSContext* cx, JS::HandleObject object, ScriptHost* host);
};

// A global function: `this` must be the global object; before the global object has a native
// side, a temporary one without host serves the call.
template <bool (*Operation)(ScriptCall&, CJSglobal&)>
bool GlobalFunction(JSContext* cx, unsigned argc, JS::Value* vp);
