// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/site_state_file.h"

#include <sys/stat.h>
#include <wchar.h>

#include <cstdio>
#include <cstring>
#include <cwctype>
#include <filesystem>

#include "klu/publish/html/script_engine.h"
#include "klu/utils/ini_registry.h"
#include "klu/utils/md5_checksum.h"
#include "platform/win/profile.h"
#include "platform/win/text.h"

namespace {

// Keeps the site's sections of an album data file: short settings go key by key through
// ReadSiteValue and WriteSiteValue, while the long file lists are built in memory by SectionLines
// and replaced in one write. SiteSection reads a whole section back into a map.
// TemplateSourceEntries gathers paths, SiteEntryChecksum fingerprints them, and the two WriteSite
// functions store the numbered pairs, asking the caller between entries whether to go on.
constexpr UINT kUtf8 = 65001;
constexpr DWORD kValueLength = 260;

bool IsFolder(const std::wstring& path) {
  struct stat info {};
  return ::stat(kp::WideToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::wstring Lowered(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(towlower(static_cast<wint_t>(c)));
  return text;
}

std::wstring Trimmed(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// The lines of a section, each "key=value" and ended by a zero, as the file's section write
// takes them.
class SectionLines {
 public:
  void Add(const std::wstring& key, const std::wstring& value) { text_ += key + L"=" + value + L'\0'; }
  // c_str() adds one more zero after the last line's own, and that double zero is what ends the
  // list for the section write.
  bool WriteTo(const std::wstring& file, const wchar_t* section) const {
    return IniWriteSection(section, text_.c_str(), file.c_str(), kUtf8) != FALSE;
  }

 private:
  std::wstring text_;
};

// Adds each entry's path and checksum; the progress is told of each entry done. False when
// stopped.
bool AddEntries(SectionLines& lines, const std::vector<std::wstring>& entries, const SiteWriteContinue& keepGoing,
                const std::function<void(size_t)>& written) {
  for (size_t i = 0; i < entries.size(); ++i) {
    lines.Add(SiteIndexedKey(L"FileName", i), entries[i]);
    lines.Add(SiteIndexedKey(L"FileChecksum", i), SiteEntryChecksum(entries[i]));
    if (written) written(i);
    // The entry is complete and reported before this question is asked, so a stop at index 2 still
    // leaves three whole pairs in the lines.
    if (keepGoing && !keepGoing()) return false;
  }
  return true;
}

void AddTree(const std::filesystem::path& folder, std::vector<std::wstring>& entries) {
  std::error_code error;
  // With the error code, a folder that cannot be opened gives an empty range instead of an
  // exception, so it adds nothing below itself.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    entries.push_back(kp::Utf8ToWide(entry.path().string()));
    // A linked folder is listed but not entered; a link back to a parent would otherwise recurse
    // without end.
    if (entry.is_directory(error) && !entry.is_symlink(error)) AddTree(entry.path(), entries);
  }
}

}  // namespace

SiteSection::SiteSection(const std::wstring& file, const wchar_t* section) {
  const std::string name = kp::WideToUtf8(file), narrowSection = kp::WideToUtf8(section);
  std::vector<char> buffer(1 << 16);
  DWORD length = 0;
  // A return of the buffer size less 2 is the call's sign of a cut section: with 65536 bytes,
  // 65534 means double and read again. Doubling ends once the buffer has reached 1 GiB.
  while ((length = GetPrivateProfileSectionA(narrowSection.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                             name.c_str())) + 2 >= buffer.size() &&
         buffer.size() < (1u << 30)) {
    buffer.resize(buffer.size() * 2);
  }
  for (const char* line = buffer.data(); *line != 0 && line < buffer.data() + length; line += std::strlen(line) + 1) {
    const std::wstring text = kp::Utf8ToWide(line);
    const size_t equals = text.find(L'=');
    if (equals == std::wstring::npos) continue;
    // emplace keeps the first of two equal keys. Keys are stored in lower case, which Get relies
    // on when it lowers the key it looks up.
    values_.emplace(Lowered(Trimmed(text.substr(0, equals))), Trimmed(text.substr(equals + 1)));
  }
}

std::wstring SiteSection::Get(const std::wstring& key, const wchar_t* defaultValue) const {
  const auto found = values_.find(Lowered(key));
  return found != values_.end() ? found->second : std::wstring(defaultValue);
}

std::wstring SiteIndexedKey(const wchar_t* stem, size_t index) {
  wchar_t key[32] = {};
  // Four digits are a minimum: index 12 gives 0012 and 10000 gives five digits. Stem, digits and
  // the final zero must fit in 32 characters.
  std::swprintf(key, std::size(key), L"%ls%04d", stem, static_cast<int>(index));
  return key;
}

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
  // Text that does not start with a number reads as 0, so the next version is 1; "7" becomes 8.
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
  SectionLines lines;
  lines.Add(L"IniFileName", stateFile);
  lines.Add(L"FilesCount", std::to_wstring(entries.size()));
  const bool whole = AddEntries(lines, entries, keepGoing, nullptr);
  lines.WriteTo(stateFile, kSiteSourceFilesSection);
  return whole;
}

bool WriteSiteGeneratedFiles(const std::wstring& stateFile, const std::wstring& configVer,
                             const std::vector<std::wstring>& entries, const std::list<SSpecialFile>& rules,
                             const SiteWriteContinue& keepGoing, const SiteWriteProgress& progress) {
  const size_t total = entries.size() + rules.size();
  const auto tell = [&](size_t done) {
    // The number done is an index, so the last call is for total - 1: three entries and one rule
    // report 0, 25, 50 and 75. The test on total prevents a division by zero.
    if (progress && total > 0) progress(static_cast<int>(done * 100 / total));
  };
  SectionLines lines;
  lines.Add(L"ConfigVer", configVer);
  lines.Add(L"FilesCount", std::to_wstring(entries.size()));
  const bool whole = AddEntries(lines, entries, keepGoing, tell);
  lines.WriteTo(stateFile, kSiteGeneratedFilesSection);
  // A stop among the entries leaves the rules section as it was.
  if (!whole) return false;
  // The count tells how many numbered rules are current, as keys of a longer earlier list stay in
  // the section.
  WriteSiteValue(stateFile, kSiteSpecialFilesSection, L"SpecialFilesCount", std::to_wstring(rules.size()).c_str());
  size_t j = 0;
  for (const SSpecialFile& rule : rules) {
    WriteSiteValue(stateFile, kSiteSpecialFilesSection, SiteIndexedKey(L"DirMask", j).c_str(), rule.dirMask.c_str());
    WriteSiteValue(stateFile, kSiteSpecialFilesSection, SiteIndexedKey(L"FileMask", j).c_str(), rule.fileMask.c_str());
    WriteSiteValue(stateFile, kSiteSpecialFilesSection, SiteIndexedKey(L"Mode", j).c_str(), std::to_wstring(rule.mode).c_str());
    tell(entries.size() + j);
    ++j;
    if (keepGoing && !keepGoing()) return false;
  }
  return true;
}
