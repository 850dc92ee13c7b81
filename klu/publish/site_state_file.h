// SPDX-License-Identifier: GPL-3.0-or-later
// What a published web site remembers in the album data file of each gallery folder: the
// settings (in the gallery's own file when it keeps its own, else in the root gallery's), and
// in each gallery's own file the fingerprints of the sources and of the output of its last
// generation and the template's rules for files on the server. Every text is stored as UTF-8;
// a value read by itself is cut to 259 characters, one read with its whole section is not.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

struct SSpecialFile;

inline constexpr wchar_t kSiteSection[] = L"HtmlSite";
inline constexpr wchar_t kSitePublishSettingsSection[] = L"HtmlSite_PublishSettings";
inline constexpr wchar_t kSiteSourceFilesSection[] = L"HtmlSite_SourceFiles";
inline constexpr wchar_t kSiteGeneratedFilesSection[] = L"HtmlSite_GeneratedFiles";
inline constexpr wchar_t kSiteSpecialFilesSection[] = L"HtmlSite_SpecialFiles";
// What a missing settings version and a missing checksum read as: neither is ever written.
inline constexpr wchar_t kSiteConfigVerMissing[] = L"!must_be_set";
inline constexpr wchar_t kSiteChecksumMissing[] = L"!missing";
inline constexpr wchar_t kSiteFolderChecksum[] = L"!DIR";

// A key's value (default when absent) and a key written; a null value removes the key.
std::wstring ReadSiteValue(const std::wstring& file, const wchar_t* section, const wchar_t* key,
                           const wchar_t* defaultValue);
bool WriteSiteValue(const std::wstring& file, const wchar_t* section, const wchar_t* key, const wchar_t* value);

// A section of the file read in one go, for the long sections of files: each key's value (keys
// without regard to letter case) or the default.
class SiteSection {
 public:
  SiteSection(const std::wstring& file, const wchar_t* section);
  std::wstring Get(const std::wstring& key, const wchar_t* defaultValue) const;

 private:
  std::map<std::wstring, std::wstring> values_;
};

// The key of an entry's field: the stem and the index in four digits or more ("FileName0012").
std::wstring SiteIndexedKey(const wchar_t* stem, size_t index);

// The gallery's settings file: its own album data file when its "LocalConfig" is "true" (any
// letter case), else the root gallery's.
std::wstring SiteSettingsFile(const std::wstring& galleryFile, const std::wstring& rootFile);
// Raises the settings version ("ConfigVer", 0 when absent) by one.
void BumpSiteConfigVer(const std::wstring& settingsFile);

// "!DIR" for a folder, else the MD5 digest of the file's bytes in lowercase hexadecimal; empty
// when the file cannot be read.
std::wstring SiteEntryChecksum(const std::wstring& path);
// The template's source entries: the template folder, then everything below it, depth first
// in the order the folders list them (a sub-folder, then its contents); a template file alone.
std::vector<std::wstring> TemplateSourceEntries(const std::wstring& templatePath);

// Asked after each entry written (it lets waiting messages through); false stops the writing,
// leaving fewer pairs than the count says.
using SiteWriteContinue = std::function<bool()>;
// Told the position (0 to 100) while the output and the rules are written.
using SiteWriteProgress = std::function<void(int percent)>;

// Replaces the sources section by the state file's own path, the count and each entry's path
// and checksum, written as one section; false when stopped, with the entries done until then.
bool WriteSiteSourceFiles(const std::wstring& stateFile, const std::vector<std::wstring>& entries,
                          const SiteWriteContinue& keepGoing);
// Replaces the output section by the settings version the generation used (as read), the count
// and each entry (the gallery's output folder first); then writes the count and the rules into
// the special-files section, which is not emptied. False when stopped.
bool WriteSiteGeneratedFiles(const std::wstring& stateFile, const std::wstring& configVer,
                             const std::vector<std::wstring>& entries, const std::list<SSpecialFile>& rules,
                             const SiteWriteContinue& keepGoing, const SiteWriteProgress& progress);
