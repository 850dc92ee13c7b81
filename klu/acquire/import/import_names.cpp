// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/import/import_names.h"

#include <cwchar>
#include <cwctype>

#include "klu/acquire/import/disk_device_engine.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/text_helpers.h"

// Cuts a path at its last "/" and a name at its last dot, so that folder plus name, and stem plus
// extension, give back exactly the text that was cut. The other helpers change a name's case,
// compare names without regard to case and normalize a typed folder.
std::wstring ImportNameOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ImportFolderOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

std::wstring ImportStemOf(const std::wstring& name) {
  // A dot in first place starts no extension: ".profile" stays whole, while "a.tar.gz" gives the
  // stem "a.tar".
  const size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

std::wstring ImportExtensionOf(const std::wstring& name) { return name.substr(ImportStemOf(name).size()); }

std::wstring ImportNameWithCase(std::wstring text, int nameCase) {
  for (wchar_t& c : text) {
    if (nameCase == kLowerNameCase) c = static_cast<wchar_t>(std::towlower(c));
    if (nameCase == kUpperNameCase) c = static_cast<wchar_t>(std::towupper(c));
  }
  return text;
}

bool ImportSameName(const std::wstring& a, const std::wstring& b) { return ::wcscasecmp(a.c_str(), b.c_str()) == 0; }

std::wstring ImportNormalizedFolder(const std::wstring& text) {
  wchar_t path[MAX_PATH] = {};
  // A longer text would not fit the buffer with its terminator; it counts as no folder instead of
  // being cut to a different path.
  if (text.size() >= MAX_PATH) return {};
  SafeWcsNCpy(path, text.c_str(), MAX_PATH);
  if (!NormalizePath(path, MAX_PATH, FALSE, TRUE, TRUE, TRUE)) return {};
  return path;
}
