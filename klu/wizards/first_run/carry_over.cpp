// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/first_run/carry_over.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "kba/archive.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/ini_registry.h"
#include "klu/utils/wait_cursor.h"
#include "klu/wizards/first_run/first_run.h"
#include "klu/wizards/first_run/steps_progress.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/file_replace.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// Brings the data of older versions into the current one along two paths. Cached template settings
// are copied from the newest version folder that exists, renamed, stripped of two sections and
// updated in their text. Data subfolders and the archive come from a given previous data folder
// or, without one, from the older versions' folders under the user's documents, tried newest
// first. That search depends on GetCarryOverChoices, which has to be filled in beforehand. The
// BOOL results of the copy functions say that a source was found, not that its files arrived, and
// this is what ends the search.
constexpr UINT kUtf8 = 65001;
constexpr UINT kFirstSubfolderName = 30986, kSecondSubfolderName = 30987, kArchiveName = 30992;
constexpr UINT kCopyingDatabaseText = 30565, kCopyingFoldersText = 30566;
constexpr wchar_t kArchiveDatabase[] = L"kdadb.mdb";
// The older versions' data folders in the documents folder, newest first; the archives of
// the first four keep their subfolders.
constexpr const wchar_t* kVersionFolders[] = {L"KLU12", L"KLU11", L"KLU10", L"KLU9", L"KLU8", L"KLU7", L"KDA6"};
// Counts from the front of kVersionFolders: indices 0 to 3, KLU12 down to KLU9. A folder put in
// front of the list shifts this border.
constexpr int kArchivesWithFolders = 4;
// The names are compared with ".kht" attached, so "blue" does not catch "bluephp.kht" and the
// order does not matter. The spelling here is the one that ends up in the new file name.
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
  // Drops the dot: a module ending in ".DEU" gives "deu". No extension, a lone dot and ".res" all
  // give "en".
  return extension.size() < 2 || extension == L".res" ? L"en" : extension.substr(1);
}

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would not end.
void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The template settings folder of a version in the user's data folder.
fs::path TemplateCacheFolder(int version) {
  // The folder name has a space here, "KLU 12", unlike the "KLU12" of the documents folders.
  return fs::path(kp::WideToUtf8(kp::shell::DataHomeFolder())) / "Kelvo" / ("KLU " + std::to_string(version)) /
         "IniCache" / "kht";
}


// The user's documents folder; empty when there is none.
fs::path DocumentsFolder() {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, folder))) return {};
  return fs::path(kp::WideToUtf8(folder));
}

// Null becomes an empty path, so callers can build their paths first and test the pointers
// afterwards.
fs::path PathOf(const wchar_t* path) { return fs::path(kp::WideToUtf8(path ? path : L"")); }

// Copies each subfolder of `source` (without loose files) into `destination`, files there
// replaced; with a progress window text 30566 per folder, ending when the user cancels. Copy
// errors are not shown and do not stop the other folders. `skipDotted` leaves out the
// subfolders whose name begins with a dot.
void CopySubfolders(const fs::path& source, const fs::path& destination, StepsProgress* progress, bool skipDotted) {
  // With an error code a missing or unreadable source gives an empty loop instead of an exception.
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_directory(error) || (skipDotted && name.front() == '.')) continue;
    if (progress) {
      progress->Step(kCopyingFoldersText);
      // Asked before the copy, so the folder just announced is left out; folders copied earlier
      // stay.
      if (progress->Cancelled()) return;
    }
    // Kept apart from the loop's error code, as a failed copy concerns this one folder. fs::copy
    // creates the subfolder but not its parents, so `destination` has to exist already.
    std::error_code ignored;
    fs::copy(entry.path(), destination / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             ignored);
  }
}

// Fills a general subfolder: from the previous data folder, else from the newest older
// version's folder when the user chose it.
void CarryOverGeneralSubfolder(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder, UINT nameId,
                               bool chosen) {
  const std::wstring name = LoadText(nameId);
  // A given previous folder settles the matter: it is used whatever `chosen` says, and the older
  // versions are not tried even when it lacks the subfolder.
  if (previousDataFolder && *previousDataFolder) {
    CopyEarlierDataFolder(parent, newFolder, previousDataFolder, name.c_str(), 0, 0);
    return;
  }
  // An empty name has to stop here, since joined to a version folder it would mean that folder
  // itself, and every subfolder in it would be copied.
  if (!chosen || !newFolder || !*newFolder || name.empty()) return;
  for (const wchar_t* version : kVersionFolders) {
    // Stops at the first version that has the subfolder, even an empty one, so data of two
    // versions is not mixed.
    if (CopyEarlierDocumentsFolder(parent, newFolder, version, name.c_str(), 0, 0)) return;
  }
}

}  // namespace

std::wstring MapHtmlTemplateName(const std::wstring& name, BOOL fromVersion11) {
  for (const std::wstring_view base : kTemplateBases) {
    const std::wstring older = std::wstring(base) + L".kht";
    if (name.size() < older.size() || !kp::EqualsNoCase(std::wstring_view(name).substr(0, older.size()), older)) continue;
    // For example, "Blue.kht.ini" from version 11 becomes "blue_cz.kht.ini": the base in the
    // table's spelling, then the code, then whatever followed ".kht".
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
  // Converting back must give the same bytes. Invalid sequences would not survive the round trip,
  // and writing the text back would damage the file.
  if (kp::WideToUtf8(text) != bytes) return TRUE;  // not UTF-8: left as it is
  // The search text carries the version number, so the "Kelvo Lumiva 13" put in by one round is
  // not touched by the next ones.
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
  // Tests the folder itself, because create_directories also returns false when the folder was
  // already there.
  if (!fs::is_directory(target, error)) return;
  for (int version = 12; version >= 7; --version) {
    const fs::path source = TemplateCacheFolder(version);
    if (!fs::is_directory(source, error)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
      const std::string name = entry.path().filename().string();
      // The ending ".kht.ini" has 8 characters and is compared with regard to case; the length
      // test keeps substr within the name.
      if (!entry.is_regular_file(error) || name.size() < 8 || name.substr(name.size() - 8) != ".kht.ini") continue;
      const fs::path copy = target / kp::WideToUtf8(MapHtmlTemplateName(kp::Utf8ToWide(name), version == 11));
      // A file that cannot be copied is skipped. The edits below work on the copy, so the older
      // version's file stays unchanged.
      if (!fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing, error)) continue;
      const std::wstring copied = kp::Utf8ToWide(copy.string());
      IniWriteString(L"general", nullptr, nullptr, copied.c_str(), kUtf8);
      IniWriteString(L"preview", nullptr, nullptr, copied.c_str(), kUtf8);
      UpdateProductNamesInFile(copied.c_str());
    }
    // Leaves after the first version that has the folder, even if no file in it matched.
    return;
  }
}

BOOL CopyEarlierDataFolder(HWND /*parent*/, const wchar_t* newFolder, const wchar_t* sourceRoot,
                           const wchar_t* subfolder, int /*mode*/, int /*version*/) {
  const fs::path source = PathOf(sourceRoot) / PathOf(subfolder);
  std::error_code error;
  if (!sourceRoot || !*sourceRoot || !fs::is_directory(source, error)) return FALSE;
  // Without a new folder the call just reports whether the source exists. Folders whose name
  // begins with a dot are copied too, unlike in the archive.
  if (newFolder && *newFolder) CopySubfolders(source, PathOf(newFolder), nullptr, false);
  return TRUE;
}

BOOL CopyEarlierDocumentsFolder(HWND parent, const wchar_t* newFolder, const wchar_t* versionFolder,
                                const wchar_t* subfolder, int mode, int version) {
  const fs::path documents = DocumentsFolder();
  if (documents.empty() || !versionFolder) return FALSE;
  const std::wstring root = kp::Utf8ToWide((documents / PathOf(versionFolder)).string());
  return CopyEarlierDataFolder(parent, newFolder, root.c_str(), subfolder, mode, version);
}

void CarryOverDataSubfolderA(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder) {
  CarryOverGeneralSubfolder(parent, newFolder, previousDataFolder, kFirstSubfolderName,
                            GetCarryOverChoices().firstDataSubfolder);
}

void CarryOverDataSubfolderB(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder) {
  CarryOverGeneralSubfolder(parent, newFolder, previousDataFolder, kSecondSubfolderName,
                            GetCarryOverChoices().secondDataSubfolder);
}

BOOL CopyEarlierArchive(HWND /*parent*/, const wchar_t* newFolder, const wchar_t* sourceRoot,
                        const wchar_t* databaseName, BOOL withFolders) {
  const WaitCursor wait;
  const fs::path archive = PathOf(sourceRoot) / PathOf(LoadText(kArchiveName).c_str());
  const fs::path database = archive / PathOf(databaseName);
  std::error_code error;
  // Tested before the progress object is made, so trying one older version after another brings up
  // no progress for those without a database.
  if (!sourceRoot || !*sourceRoot || !databaseName || !*databaseName || !fs::is_regular_file(database, error)) {
    return FALSE;
  }
  StepsProgress progress(2);
  progress.Step(kCopyingDatabaseText);
  const fs::path target = PathOf(newFolder);
  KdaArchiveCopyDatabase(kp::Utf8ToWide(database.string()).c_str(),
                         kp::Utf8ToWide((target / PathOf(databaseName)).string()).c_str());
  progress.Step(kCopyingFoldersText);
  // Of the files directly in the archive folder just the database is carried over; CopySubfolders
  // passes over loose files and, with `true`, over dotted folders.
  if (withFolders) CopySubfolders(archive, target, &progress, true);
  return TRUE;
}

BOOL CopyEarlierArchiveFromDocuments(HWND parent, const wchar_t* newFolder, const wchar_t* versionFolder,
                                     const wchar_t* databaseName, BOOL withFolders) {
  const fs::path documents = DocumentsFolder();
  if (documents.empty() || !versionFolder) return FALSE;
  const std::wstring root = kp::Utf8ToWide((documents / PathOf(versionFolder)).string());
  return CopyEarlierArchive(parent, newFolder, root.c_str(), databaseName, withFolders);
}

void CarryOverArchive(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder) {
  if (previousDataFolder && *previousDataFolder) {
    CopyEarlierArchive(parent, newFolder, previousDataFolder, kArchiveDatabase, TRUE);
    return;
  }
  if (!GetCarryOverChoices().archiveDatabase) return;
  for (int i = 0; i < static_cast<int>(std::size(kVersionFolders)); ++i) {
    // Ends at the first version whose database exists. KLU12 to KLU9 bring their subfolders along;
    // KLU8, KLU7 and KDA6 bring the database alone.
    if (CopyEarlierArchiveFromDocuments(parent, newFolder, kVersionFolders[i], kArchiveDatabase,
                                        i < kArchivesWithFolders)) {
      return;
    }
  }
}
