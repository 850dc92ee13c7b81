// SPDX-License-Identifier: GPL-3.0-or-later
// The output-name builder of the rename and web output elements. Paths are POSIX paths: a
// folder text that begins with "/" is absolute, any other is relative to the folder of the
// output path; "\" in a folder text separates as "/" does. The template expansion gives no name
// that could leave the output folder (".", "..", a separator, NUL or a control character).
#include <cwctype>
#include <memory>

#include "kba/kim_batch_steps.h"
#include "klu/browser/safe_file_names.h"
#include "klu/filters/filter_base.h"
#include "klu/filters/filter_helpers.h"

namespace {

struct PathParts {
  std::wstring folder;  // with its trailing "/", or empty
  std::wstring name;
  std::wstring extension;  // with its dot, or empty
};

PathParts Split(const std::wstring& path) {
  PathParts parts;
  const size_t slash = path.find_last_of(L'/');
  const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
  parts.folder = path.substr(0, start);
  const std::wstring file = path.substr(start);
  const size_t dot = file.find_last_of(L'.');
  if (dot == std::wstring::npos || dot == 0) {
    parts.name = file;
  } else {
    parts.name = file.substr(0, dot);
    parts.extension = file.substr(dot);
  }
  return parts;
}

std::wstring OutputFolder(const std::wstring& current, const wchar_t* folder) {
  std::wstring text = folder;
  for (wchar_t& c : text) {
    if (c == L'\\') c = L'/';
  }
  std::wstring result = text[0] == L'/' ? text : current + text;
  SimplifyPath(result, 1);
  return result;
}

void ChangeCase(std::wstring& text, int letterCase) {
  for (wchar_t& c : text) {
    if (letterCase == 1) c = static_cast<wchar_t>(std::towupper(c));
    if (letterCase == 2) c = static_cast<wchar_t>(std::towlower(c));
  }
}

// The new file name from the templates, or empty when the expansion gives none.
std::wstring ExpandedName(const PathParts& parts, const std::wstring& outputPath, const wchar_t* sourcePath,
                          const wchar_t* nameTemplate, const wchar_t* extTemplate, int counter, int digits,
                          int dateSource) {
  const bool shortcut = parts.extension == L".lnk";
  const std::wstring toExpand = shortcut ? parts.folder + parts.name : outputPath;
  std::unique_ptr<wchar_t[]> expanded(KimConvertRenameW(toExpand.c_str(), nameTemplate, extTemplate, counter, digits,
                                                        dateSource, sourcePath));
  if (expanded == nullptr) return L"";
  std::wstring name = expanded.get();
  if (shortcut) name += L".lnk";
  return name;
}

}  // namespace

int CFilterBaseClass::BuildOutputPath(const wchar_t* sourcePath, std::wstring* outputPath, const wchar_t* folder,
                                      int folderMode, int rename, const wchar_t* nameTemplate,
                                      const wchar_t* extTemplate, int* counter, int digits, int step, int dateSource,
                                      int letterCase, int webSafe) {
  PathParts parts = Split(*outputPath);
  if (folderMode == 1 && folder != nullptr && folder[0] != L'\0') parts.folder = OutputFolder(parts.folder, folder);
  if (rename == 1 && nameTemplate != nullptr && extTemplate != nullptr) {
    std::wstring name = ExpandedName(parts, *outputPath, sourcePath, nameTemplate, extTemplate,
                                     counter != nullptr ? *counter : 0, digits, dateSource);
    if (counter != nullptr) *counter = AddToCounter(*counter, step);
    if (webSafe != 0 && !name.empty()) {
      wchar_t safe[MAX_PATH + 1] = {};
      if (!MakeSafeFileName(name.c_str(), safe, MAX_PATH + 1)) name = safe;
    }
    ChangeCase(name, letterCase);
    if (!name.empty()) {
      const PathParts renamed = Split(name);
      parts.name = renamed.name;
      parts.extension = renamed.extension;
    }
  }
  *outputPath = parts.folder + parts.name + parts.extension;
  return 1;
}
