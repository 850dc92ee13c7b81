// SPDX-License-Identifier: GPL-3.0-or-later
// The base of every native object behind a gallery script class: the context, the global
// object, its own script object and the script host, and the status and log services that
// write to the host's progress display.
#pragma once

#include <jsapi.h>

#include <string>

#include "platform/win/types.h"

class GalleryRuntime;
class ScriptHost;

class CJSBaseClass {
 public:
  CJSBaseClass() = default;
  virtual ~CJSBaseClass() = default;
  CJSBaseClass(const CJSBaseClass&) = delete;
  CJSBaseClass& operator=(const CJSBaseClass&) = delete;

  void Bind(JSContext* cx, JSObject* global, JSObject* object, ScriptHost* host) {
    m_cx = cx;
    m_global = global;
    m_object = object;
    m_host = host;
  }
  // Marks the script objects this native side refers to; most refer to none.
  virtual void Trace(JSTracer*) {}

  JSContext* GetContext() const { return m_cx; }
  JSObject* GetGlobal() const { return m_global; }
  JSObject* GetObject() const { return m_object; }
  ScriptHost* GetHost() const { return m_host; }
  // The runtime of the context that runs the host's scripts; null without a host.
  GalleryRuntime* GetRuntime() const;

  // The language module's text, its "%s" places filled in order, as the status line.
  void ShowStatus(UINT textId, std::initializer_list<std::wstring> values) const;
  // The text as the status line; the empty text clears it.
  void ShowStatusText(const std::wstring& text) const;
  // The text, cut to 32,767 characters, as log lines.
  void Log(const std::wstring& text) const;

 private:
  JSContext* m_cx = nullptr;
  JSObject* m_global = nullptr;
  JSObject* m_object = nullptr;
  ScriptHost* m_host = nullptr;
};
