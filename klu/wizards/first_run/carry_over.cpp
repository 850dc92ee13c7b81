// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/first_run/carry_over.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "klu/utils/ini_registry.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/file_replace.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kUtf8 = 65001;
constexpr std::wstring_view kTemplateBases[] = {
    L"asian",   L"autoviewer", L"autumn",  L"blue",      L"bluephp",        L"book1",
    L"buttons", L"compact",    L"compactphp", L"glimmer", L"exblack",       L"plain",
    L"postcardviewer", L"simpleviewer", L"slideshow", L"snowwhite", L"soft_shadow", L"tiltviewer"};

// The extension of the loaded language module, lower case; the default module is English.
std::wstring LanguageCode() {
  wchar_t module[MAX_PATH] = {};
  if (!::GetModuleFileNameW(AfxGetResourceHandle(), module, MAX_PATH)) return L"en";
  const fs::path path(kp::WideToUtf8(module));
  const std::wstring extension = kp::ToLowerSimple(kp::Utf8ToWide(path.extension().string()));
  return extension.size() < 2 || extension == L".res" ? L"en" : extension.substr(1);
}

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The template settings folder of a version in the user's data folder.
fs::path TemplateCacheFolder(int version) {
  return fs::path(kp::WideToUtf8(kp::shell::DataHomeFolder())) / "Kelvo" / ("KLU " + std::to_string(version)) /
         "IniCache" / "kht";
}

}  // namespace

std::wstring MapHtmlTemplateName(const std::wstring& name, BOOL fromVersion11) {
  for (const std::wstring_view base : kTemplateBases) {
    const std::wstring older = std::wstring(base) + L".kht";
    if (name.size() < older.size() || !kp::EqualsNoCase(std::wstring_view(name).substr(0, older.size()), older)) continue;
    return std::wstring(base) + L"_" + (fromVersion11 ? L"cz" : LanguageCode()) + L".kht" + name.substr(older.size());
  }
  return name;
}

BOOL UpdateProductNamesInFile(const wchar_t* path) {
  const std::string file = kp::WideToUtf8(path ? path : L"");
  std::ifstream in(file, std::ios::binary);
  if (!in) return FALSE;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return TRUE;
  std::wstring text = kp::Utf8ToWide(bytes);
  if (kp::WideToUtf8(text) != bytes) return TRUE;  // not UTF-8: left as it is
  for (int version = 7; version <= 12; ++version) {
    ReplaceAll(text, L"Kelvo Lumiva " + std::to_wstring(version), L"Kelvo Lumiva 13");
  }
  for (int year = 2004; year <= 2009; ++year) ReplaceAll(text, L"(c) " + std::to_wstring(year), L"(c) 2010");
  const std::string updated = kp::WideToUtf8(text);
  if (updated.size() > 2 * text.size()) return TRUE;
  return kp::ReplaceFileContent(file, updated) == 0 ? TRUE : FALSE;
}

void CarryOverHtmlTemplateCache() {
  const fs::path target = TemplateCacheFolder(13);
  std::error_code error;
  fs::create_directories(target, error);
  if (!fs::is_directory(target, error)) return;
  for (int version = 12; version >= 7; --version) {
    const fs::path source = TemplateCacheFolder(version);
    if (!fs::is_directory(source, error)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file(error) || name.size() < 8 || name.substr(name.size() - 8) != ".kht.ini") continue;
      const fs::path copy = target / kp::WideToUtf8(MapHtmlTemplateName(kp::Utf8ToWide(name), version == 11));
      if (!fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing, error)) continue;
      const std::wstring copied = kp::Utf8ToWide(copy.string());
      IniWriteString(L"general", nullptr, nullptr, copied.c_str(), kUtf8);
      IniWriteString(L"preview", nullptr, nullptr, copied.c_str(), kUtf8);
      UpdateProductNamesInFile(copied.c_str());
    }
    return;
  }
}
