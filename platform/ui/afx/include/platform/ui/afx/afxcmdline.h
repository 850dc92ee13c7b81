// SPDX-License-Identifier: GPL-3.0-or-later
// CCommandLineInfo: the class library's reader of a program's arguments. Each argument reaches
// ParseParam in order; a switch ("-name" or "/name") arrives without its switch character and
// with the flag set. The class library's own switches (printing, registration) mean nothing
// here, so the base keeps nothing and a program acts only on what its own reader takes.
#pragma once

#include <string>
#include <vector>

#include "platform/win/types.h"

class CCommandLineInfo {
 public:
  CCommandLineInfo() = default;
  virtual ~CCommandLineInfo() = default;
  CCommandLineInfo(const CCommandLineInfo&) = delete;
  CCommandLineInfo& operator=(const CCommandLineInfo&) = delete;

  virtual void ParseParam(const wchar_t* /*pszParam*/, BOOL /*bFlag*/, BOOL /*bLast*/) {}
};

// Hands the program's arguments (without the program's name) to the reader one by one.
inline void ParseCommandLine(CCommandLineInfo& info, const std::vector<std::wstring>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::wstring& argument = arguments[i];
    const bool flag = !argument.empty() && (argument[0] == L'-' || argument[0] == L'/');
    info.ParseParam(argument.c_str() + (flag ? 1 : 0), flag ? TRUE : FALSE, i + 1 == arguments.size() ? TRUE : FALSE);
  }
}
