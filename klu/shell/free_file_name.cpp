// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/free_file_name.h"

#include <string>

#include "klu/utils/path_helpers.h"

BOOL MakeFreeFileName(const wchar_t* path, wchar_t* out, size_t size) {
  if (path == nullptr || out == nullptr || size == 0) return FALSE;
  const std::wstring whole = path;
  const wchar_t* dot = FindExtension(path);
  const size_t name_end = dot != nullptr ? static_cast<size_t>(dot - path) : whole.size();
  // "name (1).ext" first; when it is taken the unique-name search counts on from its number.
  const std::wstring first = whole.substr(0, name_end) + L" (1)" + whole.substr(name_end);
  return MakeUniqueFileName(first.c_str(), FALSE, out, size, TRUE);
}
