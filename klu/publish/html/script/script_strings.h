// SPDX-License-Identifier: GPL-3.0-or-later
// "CStrings", the ordered text list of the gallery API. The host's lists of the chosen paths
// are tracked: reading their entries moves the run's progress bar.
#pragma once

#include <jsapi.h>

#include <list>
#include <string>

#include "klu/publish/html/script/script_base_class.h"

class CJSStrings : public CJSBaseClass {
 public:
  static const JSClass kClass;

  int GetCount() const { return static_cast<int>(m_texts.size()); }
  int AddHead(const std::wstring& text);
  int Insert(int position, const std::wstring& text);
  int AddTail(const std::wstring& text);
  std::wstring GetAt(int position);
  void Delete(int position);
  std::wstring GetLines() const;
  void SetLines(const std::wstring& text);
  void Clear();

  int m_tracking = 0;

 private:
  std::list<std::wstring> m_texts;
  std::list<int> m_marks;
};

using jsCJSStrings = CJSStrings;

// Registers the class; its constructor, null on failure.
JSObject* InitStringsClass(JSContext* cx, JS::HandleObject global);
