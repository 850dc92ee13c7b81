// SPDX-License-Identifier: GPL-3.0-or-later
// "CTemplate", the page-text template of the gallery API: a text, search and replacement
// pairs, and "#{ENCODING}" filled with the character set of the generated pages.
#pragma once

#include <jsapi.h>

#include <list>
#include <string>

#include "klu/publish/html/script/script_base_class.h"
#include "platform/win/types.h"

struct SReplacePair {
  std::wstring search;
  std::wstring replacement;
};

class CJSTemplate : public CJSBaseClass {
 public:
  static const JSClass kClass;

  // The text with "#{ENCODING}" and then every pair applied in order.
  std::wstring Replace(UINT outputCodePage) const;
  int AddHeadReplace(const std::wstring& search, const std::wstring& replacement);
  int AddTailReplace(const std::wstring& search, const std::wstring& replacement);
  void RemoveReplace(const std::wstring& search);
  int SetReplace(const std::wstring& search, const std::wstring& replacement);
  void RemoveAllReplaces() { m_pairs.clear(); }

  std::wstring m_text;

 private:
  std::list<SReplacePair> m_pairs;
};

using jsCJSTemplate = CJSTemplate;

JSObject* InitTemplateClass(JSContext* cx, JS::HandleObject global);
