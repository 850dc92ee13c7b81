// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/site_state_file.h"

#include <sys/stat.h>
#include <wchar.h>

#include <cstdio>
#include <filesystem>

#include "klu/publish/html/script_engine.h"
#include "klu/utils/ini_registry.h"
#include "klu/utils/md5_checksum.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kUtf8 = 65001;
constexpr DWORD kValueLength = 260;

std::wstring Indexed(const wchar_t* stem, size_t index) {
  wchar_t key[32] = {};
  std::swprintf(key, std::size(key), L"%ls%04d", stem, static_cast<int>(index));
  return key;
}

bool IsFolder(const std::wstring& path) {
  struct stat info {};
  return ::stat(kp::WideToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void EmptySection(const std::wstring& file, const wchar_t* section) {
  IniWriteSection(section, L"", file.c_str(), kUtf8);
}

// Writes each entry's path and checksum; the progress is told from `done` of `total`.
bool WriteEntries(const std::wstring& file, const wchar_t* section, const std::vector<std::wstring>& entries,
                  const SiteWriteContinue& keepGoing, const std::function<void(size_t)>& written) {
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::wstring checksum = SiteEntryChecksum(entries[i]);
    WriteSiteValue(file, section, Indexed(L"FileName", i).c_str(), entries[i].c_str());
    WriteSiteValue(file, section, Indexed(L"FileChecksum", i).c_str(), checksum.c_str());
    if (written) written(i);
    if (keepGoing && !keepGoing()) return false;
  }
  return true;
}

void AddTree(const std::filesystem::path& folder, std::vector<std::wstring>& entries) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    entries.push_back(kp::Utf8ToWide(entry.path().string()));
    if (entry.is_directory(error) && !entry.is_symlink(error)) AddTree(entry.path(), entries);
  }
}

}  // namespace

std::wstring ReadSiteValue(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                           const wchar_t* defaultValue) {
  wchar_t value[kValueLength] = {};
  IniGetString(section, key, defaultValue, value, kValueLength, file.c_str(), kUtf8);
  return value;
}

bool WriteSiteValue(const std::wstring& file, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  return IniWriteString(section, key, value, file.c_str(), kUtf8) != FALSE;
}

std::wstring SiteSettingsFile(const std::wstring& galleryFile, const std::wstring& rootFile) {
  const std::wstring local = ReadSiteValue(galleryFile, kSiteSection, L"LocalConfig", L"false");
  return wcscasecmp(local.c_str(), L"true") == 0 ? galleryFile : rootFile;
}

void BumpSiteConfigVer(const std::wstring& settingsFile) {
  const int version = static_cast<int>(wcstol(ReadSiteValue(settingsFile, kSiteSection, L"ConfigVer", L"0").c_str(),
                                              nullptr, 10));
  WriteSiteValue(settingsFile, kSiteSection, L"ConfigVer", std::to_wstring(version + 1).c_str());
}

std::wstring SiteEntryChecksum(const std::wstring& path) {
  if (IsFolder(path)) return kSiteFolderChecksum;
  return CMD5Checksum::GetMD5(path.c_str());
}

std::vector<std::wstring> TemplateSourceEntries(const std::wstring& templatePath) {
  std::vector<std::wstring> entries{templatePath};
  if (IsFolder(templatePath)) AddTree(kp::WideToUtf8(templatePath), entries);
  return entries;
}

bool WriteSiteSourceFiles(const std::wstring& stateFile, const std::vector<std::wstring>& entries,
                          const SiteWriteContinue& keepGoing) {
  EmptySection(stateFile, kSiteSourceFilesSection);
  WriteSiteValue(stateFile, kSiteSourceFilesSection, L"IniFileName", stateFile.c_str());
  WriteSiteValue(stateFile, kSiteSourceFilesSection, L"FilesCount", std::to_wstring(entries.size()).c_str());
  return WriteEntries(stateFile, kSiteSourceFilesSection, entries, keepGoing, nullptr);
}

bool WriteSiteGeneratedFiles(const std::wstring& stateFile, const std::wstring& configVer,
                             const std::vector<std::wstring>& entries, const std::list<SSpecialFile>& rules,
                             const SiteWriteContinue& keepGoing, const SiteWriteProgress& progress) {
  const size_t total = entries.size() + rules.size();
  const auto tell = [&](size_t done) {
    if (progress && total > 0) progress(static_cast<int>(done * 100 / total));
  };
  EmptySection(stateFile, kSiteGeneratedFilesSection);
  WriteSiteValue(stateFile, kSiteGeneratedFilesSection, L"ConfigVer", configVer.c_str());
  WriteSiteValue(stateFile, kSiteGeneratedFilesSection, L"FilesCount", std::to_wstring(entries.size()).c_str());
  if (!WriteEntries(stateFile, kSiteGeneratedFilesSection, entries, keepGoing, tell)) return false;
  WriteSiteValue(stateFile, kSiteSpecialFilesSection, L"SpecialFilesCount", std::to_wstring(rules.size()).c_str());
  size_t j = 0;
  for (const SSpecialFile& rule : rules) {
    WriteSiteValue(stateFile, kSiteSpecialFilesSection, Indexed(L"DirMask", j).c_str(), rule.dirMask.c_str());
    WriteSiteValue(stateFile, kSiteSpecialFilesSection, Indexed(L"FileMask", j).c_str(), rule.fileMask.c_str());
    WriteSiteValue(stateFile, kSiteSpecialFilesSection, Indexed(L"Mode", j).c_str(), std::to_wstring(rule.mode).c_str());
    tell(entries.size() + j);
    ++j;
    if (keepGoing && !keepGoing()) return false;
  }
  return true;
}
