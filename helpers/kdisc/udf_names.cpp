// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/udf_names.h"

#include "platform/win/text.h"

namespace {

// The extension starts at the last "." within the last 5 characters, as disc names keep it.
constexpr size_t kExtensionReach = 5;

bool FitsAsIs(wchar_t c) { return static_cast<uint32_t>(c) >= 0x20 && static_cast<uint32_t>(c) <= 0xFFFF && c != 0x7F; }

}  // namespace

// Because FitsAsIs leaves only characters of one UTF-16 unit, size() counts units from here on. A
// 120-character name ending in ".jpeg", with number 1, gets the tail "~1.jpeg" of 7 units and
// keeps its first 96, which makes 103.
std::wstring UdfDiscName(std::wstring_view name, int number) {
  std::wstring plain;
  for (const wchar_t c : name) plain += FitsAsIs(c) ? c : L'_';
  if (plain.size() <= kUdfNameUnits) return plain;
  const size_t dot = plain.rfind(L'.');
  const size_t extensionStart = dot != std::wstring::npos && plain.size() - dot <= kExtensionReach ? dot : plain.size();
  const std::wstring tail = L"~" + std::to_wstring(number) + plain.substr(extensionStart);
  return plain.substr(0, kUdfNameUnits - tail.size()) + tail;
}

std::string EscapeGraftPoint(std::string_view path) {
  std::string escaped;
  for (const char c : path) {
    // A bare "=" separates the two paths of a graft point.
    if (c == '\\' || c == '=') escaped += '\\';
    escaped += c;
  }
  return escaped;
}
