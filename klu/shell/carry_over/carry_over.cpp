// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/carry_over/carry_over.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "kba/album.h"
#include "kba/archive.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/ini_registry.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/shell/carry_over/steps_progress.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/file_replace.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// Carries a user's data over from an earlier version: general data subfolders, HTML site projects,
// the archive and the HTML template settings. The CarryOver functions for folders and the archive
// pick the source: a given previous data folder is the only one tried, otherwise the older
// versions' documents folders are searched newest first, if the shared choices allow it, until one
// has the data. The CopyEarlier functions check that the source exists and report this to end the
// search. The copying itself ignores file errors, and copied site projects and template settings
// are then rewritten for the current version.
constexpr UINT kUtf8 = 65001;
// The folder names are texts read through LoadText, so the folder that is looked for depends on
// the loaded resources.
constexpr UINT kFirstSubfolderName = 30986, kSecondSubfolderName = 30987, kHtmlSitesName = 30988, kArchiveName = 30992;
constexpr UINT kCopyingDatabaseText = 30565, kCopyingFoldersText = 30566;
constexpr wchar_t kArchiveDatabase[] = L"kdadb.mdb";
constexpr wchar_t kAlbumDataFile[] = L"_@KdaAlbumData.kda";
constexpr char kProjectOutput[] = "_!_Output";
constexpr const wchar_t* kGeneratedSections[] = {L"HtmlSite_SourceFiles", L"HtmlSite_GeneratedFiles",
                                                 L"HtmlSite_SpecialFiles"};
// The older versions' data folders in the documents folder, newest first; the archives of
// the first four keep their subfolders.
constexpr const wchar_t* kVersionFolders[] = {L"KLU12", L"KLU11", L"KLU10", L"KLU9", L"KLU8", L"KLU7", L"KDA6"};
// Parallel to kVersionFolders: the same index gives a folder and its number, so index 1 is KLU11
// and 11. An entry added to one must be added to the other at the same place.
constexpr int kVersionNumbers[] = {12, 11, 10, 9, 8, 7, 6};
// A count from the front of kVersionFolders: indexes 0 to 3, KLU12 down to KLU9. A newer version
// put in front shifts the limit.
constexpr int kArchivesWithFolders = 4;
// The HTML site projects come from versions 12 down to 8 only.
constexpr int kVersionsWithHtmlSites = 5;
// As is, each subfolder is copied whole; for HTML sites, each subfolder is a project that is
// copied without its output and then corrected.
constexpr int kModeAsIs = 0, kModeHtmlSites = 1;
// Names without language or extension. MapHtmlTemplateName compares them with ".kht" appended, so
// "blue" does not catch "bluephp.kht" and the order of the entries does not matter.
constexpr std::wstring_view kTemplateBases[] = {
    L"asian",   L"autoviewer", L"autumn",  L"blue",      L"bluephp",        L"book1",
    L"buttons", L"compact",    L"compactphp", L"glimmer", L"exblack",       L"plain",
    L"postcardviewer", L"simpleviewer", L"slideshow", L"snowwhite", L"soft_shadow", L"tiltviewer"};

// The extension of the loaded language module, lower case; the default module is English.
std::wstring LanguageCode() {
  // A module named "x.DEU" gives "deu"; a missing extension, a lone dot, ".res" or a failed call
  // gives "en".
  wchar_t module[MAX_PATH] = {};
  if (!::GetModuleFileNameW(AfxGetResourceHandle(), module, MAX_PATH)) return L"en";
  const fs::path path(kp::WideToUtf8(module));
  const std::wstring extension = kp::ToLowerSimple(kp::Utf8ToWide(path.extension().string()));
  return extension.size() < 2 || extension == L".res" ? L"en" : extension.substr(1);
}

// The search goes on behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, as an empty text is found at every position and the
// loop would not end.
void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The template settings folder of a version in the user's data folder.
fs::path TemplateCacheFolder(int version) {
  // For version 12 this ends in "Kelvo/KLU 12/IniCache/kht". The folder is only named here, not
  // created.
  return fs::path(kp::WideToUtf8(kp::shell::DataHomeFolder())) / "Kelvo" / ("KLU " + std::to_string(version)) /
         "IniCache" / "kht";
}


// The user's documents folder; empty when there is none.
fs::path DocumentsFolder() {
  wchar_t folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, folder))) return {};
  return fs::path(kp::WideToUtf8(folder));
}

// A null path becomes an empty one, which lets callers build their paths first and check the
// arguments afterwards.
fs::path PathOf(const wchar_t* path) { return fs::path(kp::WideToUtf8(path ? path : L"")); }

// Copies a folder with everything in it into `destination`, files there replaced; copy errors
// are not shown and do not stop the other copies.
void CopyFolderInto(const fs::path& folder, const fs::path& destination) {
  // A plain file is accepted too, which CopyHtmlSiteProject relies on for the loose files of a
  // project. The source keeps its own name below `destination`.
  std::error_code ignored;
  if (fs::is_directory(folder, ignored)) {
    fs::copy(folder, destination / folder.filename(), fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             ignored);
  } else {
    fs::copy_file(folder, destination / folder.filename(), fs::copy_options::overwrite_existing, ignored);
  }
}

// The subfolders of a folder, in listing order.
std::vector<fs::path> Subfolders(const fs::path& folder) {
  // The list is complete before the caller copies anything, so its size can set a progress range.
  // A folder that cannot be opened gives an empty list.
  std::vector<fs::path> subfolders;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_directory(error)) subfolders.push_back(entry.path());
  }
  return subfolders;
}

// One step of a folder copy's progress (text 30566); true once the user cancelled.
bool FolderStepCancelled(CBrowseProgress* progress) {
  // Without a progress window nothing can be cancelled. The step is taken before the copy it
  // announces, so a cancel leaves the earlier copies in place and skips this one.
  if (!progress) return false;
  progress->StepWithTextW(LoadText(kCopyingFoldersText).c_str());
  return progress->IsCancelled();
}

// The templates of the current version: "HTMLPublish" beside the program's folder.
std::wstring CurrentTemplatesFolder() {
  return kp::Utf8ToWide((PathOf(ProgramFolderPath().c_str()).parent_path() / "HTMLPublish").string());
}

// Fills a general subfolder: from the previous data folder, else from the newest older
// version's folder when the user chose it.
// `versions` of the older versions' folders are tried, newest first; `mode` as for
// CopyDataFolderContents, handed the version whose folder is copied (0 for the previous one).
void CarryOverDataSubfolder(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder, UINT nameId,
                            bool chosen, int mode, int versions) {
  const std::wstring name = LoadText(nameId);
  // A previous data folder settles the matter: the user's choice is not asked for, and the older
  // versions are not tried even when the subfolder is missing there.
  if (previousDataFolder && *previousDataFolder) {
    CopyEarlierDataFolder(parent, newFolder, previousDataFolder, name.c_str(), mode, 0);
    return;
  }
  // An empty name would make the whole folder of the older version the source.
  if (!chosen || !newFolder || !*newFolder || name.empty()) return;
  for (int i = 0; i < versions; ++i) {
    // The first version that has the subfolder ends the search, so data of several versions is
    // never mixed.
    if (CopyEarlierDocumentsFolder(parent, newFolder, kVersionFolders[i], name.c_str(), mode, kVersionNumbers[i])) {
      return;
    }
  }
}

}  // namespace

// One object for the whole process, made at the first call. Callers get a reference, so what is
// set through it is what the CarryOver functions read later.
CarryOverChoices& GetCarryOverChoices() {
  static CarryOverChoices choices;
  return choices;
}

// With the English module "blue.kht.ini" becomes "blue_en.kht.ini", and from version 11
// "blue_cz.kht.ini"; whatever follows ".kht" is kept. Case is ignored in the comparison, but the
// result takes the base's lower-case spelling. Names outside the list, and names that already
// carry a language such as "blue_en.kht", come back unchanged.
std::wstring MapHtmlTemplateName(const std::wstring& name, BOOL fromVersion11) {
  for (const std::wstring_view base : kTemplateBases) {
    const std::wstring older = std::wstring(base) + L".kht";
    if (name.size() < older.size() || !kp::EqualsNoCase(std::wstring_view(name).substr(0, older.size()), older)) continue;
    return std::wstring(base) + L"_" + (fromVersion11 ? L"cz" : LanguageCode()) + L".kht" + name.substr(older.size());
  }
  return name;
}

// FALSE means that the file could not be opened or replaced. A file deliberately left alone, such
// as an empty one, counts as success.
BOOL UpdateProductNamesInFile(const wchar_t* path) {
  const std::string file = kp::WideToUtf8(path ? path : L"");
  std::ifstream in(file, std::ios::binary);
  if (!in) return FALSE;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) return TRUE;
  std::wstring text = kp::Utf8ToWide(bytes);
  // Converting there and back must give the same bytes; otherwise writing the text would damage
  // parts of the file that have nothing to do with the names.
  if (kp::WideToUtf8(text) != bytes) return TRUE;  // not UTF-8: left as it is
  // "Kelvo Lumiva 9" becomes "Kelvo Lumiva 13". The loop ends at 12, so text already changed is
  // not matched again.
  for (int version = 7; version <= 12; ++version) {
    ReplaceAll(text, L"Kelvo Lumiva " + std::to_wstring(version), L"Kelvo Lumiva 13");
  }
  for (int year = 2004; year <= 2009; ++year) ReplaceAll(text, L"(c) " + std::to_wstring(year), L"(c) 2010");
  const std::string updated = kp::WideToUtf8(text);
  if (updated.size() > 2 * text.size()) return TRUE;
  return kp::ReplaceFileContent(file, updated) == 0 ? TRUE : FALSE;
}

// Only the newest older version with a settings folder is used, even if that folder holds no
// matching file. Settings of the same name already in the target are overwritten.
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
      // The suffix ".kht.ini" has 8 characters; the length check comes first because substr would
      // throw when the start, a wrapped unsigned difference, lies past the end.
      if (!entry.is_regular_file(error) || name.size() < 8 || name.substr(name.size() - 8) != ".kht.ini") continue;
      const fs::path copy = target / kp::WideToUtf8(MapHtmlTemplateName(kp::Utf8ToWide(name), version == 11));
      // The edits below work on the copy, so the older version's own file stays as it was.
      if (!fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing, error)) continue;
      const std::wstring copied = kp::Utf8ToWide(copy.string());
      IniWriteString(L"general", nullptr, nullptr, copied.c_str(), kUtf8);
      IniWriteString(L"preview", nullptr, nullptr, copied.c_str(), kUtf8);
      UpdateProductNamesInFile(copied.c_str());
    }
    return;
  }
}

// TRUE says that the source subfolder exists, not that every copy succeeded; callers use it to
// stop looking in older versions.
BOOL CopyEarlierDataFolder(HWND /*parent*/, const wchar_t* newFolder, const wchar_t* sourceRoot,
                           const wchar_t* subfolder, int mode, int version) {
  const fs::path source = PathOf(sourceRoot) / PathOf(subfolder);
  std::error_code error;
  if (!sourceRoot || !*sourceRoot || !fs::is_directory(source, error)) return FALSE;
  CopyDataFolderContents(kp::Utf8ToWide(source.string()).c_str(), newFolder, nullptr, mode, version);
  return TRUE;
}

// Only subfolders are carried over; files lying directly in `source` are not. Existing subfolders
// in the destination are merged with the copies, not emptied first.
void CopyDataFolderContents(const wchar_t* source, const wchar_t* destination, CBrowseProgress* progress, int mode,
                            int version) {
  if (!source || !*source || !destination || !*destination) return;
  const fs::path target = PathOf(destination);
  const std::vector<fs::path> subfolders = Subfolders(PathOf(source));
  // The range matches the one step taken for each subfolder below.
  if (progress) progress->SetRange(static_cast<int>(subfolders.size()));
  for (const fs::path& subfolder : subfolders) {
    if (FolderStepCancelled(progress)) return;
    if (mode == kModeHtmlSites) {
      CopyHtmlSiteProject(kp::Utf8ToWide(subfolder.filename().string()).c_str(), source, destination, version);
    } else {
      CopyFolderInto(subfolder, target);
    }
  }
}

void CopyHtmlSiteProject(const wchar_t* project, const wchar_t* sourceRoot, const wchar_t* destinationRoot,
                         int version) {
  const fs::path source = PathOf(sourceRoot) / PathOf(project), copy = PathOf(destinationRoot) / PathOf(project);
  std::error_code error;
  fs::create_directories(copy, error);
  const std::wstring copied = kp::Utf8ToWide(copy.string());
  KdaAlbumMakeSystemFolderW(copied.c_str());
  for (const fs::directory_entry& entry : fs::directory_iterator(source, error)) {
    // Only a folder of this name directly in the project is left out; a file so named is copied.
    if (entry.is_directory(error) && entry.path().filename() == kProjectOutput) continue;
    CopyFolderInto(entry.path(), copy);
  }
  // Must follow the copying, since it edits the album data in the copy and walks the copied
  // subfolders.
  FixCopiedHtmlSite(copied.c_str(), destinationRoot, version);
}

// Points the album data of a copied site at the current templates, then does the same for every
// folder below it. `destinationRoot` is only handed down the recursion.
void FixCopiedHtmlSite(const wchar_t* folder, const wchar_t* destinationRoot, int version) {
  const std::wstring albumData = kp::Utf8ToWide((PathOf(folder) / PathOf(kAlbumDataFile)).string());
  wchar_t templatePath[MAX_PATH] = {};
  IniGetString(L"HtmlSite", L"TemplatePath", L"", templatePath, MAX_PATH, albumData.c_str(), kUtf8);
  for (const wchar_t* section : kGeneratedSections) IniWriteString(section, nullptr, nullptr, albumData.c_str(), kUtf8);
  UpdateProductNamesInFile(albumData.c_str());
  if (*templatePath) {
    // Older versions wrote Windows paths: the name follows the last separator of either kind.
    const std::wstring path = templatePath;
    // For "C:\Sites\blue.kht" the name is "blue.kht". Without a separator npos + 1 wraps to 0 and
    // the whole text is the name. From version 12 with the English module the new path ends in
    // "HTMLPublish/blue_en.kht".
    const std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    const std::wstring current = CurrentTemplatesFolder() + L"/" + MapHtmlTemplateName(name, version == 11);
    IniWriteString(L"HtmlSite", L"TemplatePath", current.c_str(), albumData.c_str(), kUtf8);
  }
  for (const fs::path& subfolder : Subfolders(PathOf(folder))) {
    FixCopiedHtmlSite(kp::Utf8ToWide(subfolder.string()).c_str(), destinationRoot, version);
  }
}

void CopyArchiveSubfolders(const wchar_t* source, const wchar_t* destination, CBrowseProgress* progress) {
  for (const fs::path& subfolder : Subfolders(PathOf(source))) {
    // Folders with a leading dot, hidden by Unix custom, stay behind and take no progress step.
    if (subfolder.filename().string().front() == '.') continue;
    if (FolderStepCancelled(progress)) return;
    CopyFolderInto(subfolder, PathOf(destination));
  }
}

// Resolves a version's folder name, such as "KLU10", below the documents folder and leaves the
// rest to CopyEarlierDataFolder.
BOOL CopyEarlierDocumentsFolder(HWND parent, const wchar_t* newFolder, const wchar_t* versionFolder,
                                const wchar_t* subfolder, int mode, int version) {
  const fs::path documents = DocumentsFolder();
  if (documents.empty() || !versionFolder) return FALSE;
  const std::wstring root = kp::Utf8ToWide((documents / PathOf(versionFolder)).string());
  return CopyEarlierDataFolder(parent, newFolder, root.c_str(), subfolder, mode, version);
}

void CarryOverDataSubfolderA(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder) {
  CarryOverDataSubfolder(parent, newFolder, previousDataFolder, kFirstSubfolderName,
                         GetCarryOverChoices().firstDataSubfolder, kModeAsIs, std::size(kVersionFolders));
}

void CarryOverDataSubfolderB(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder) {
  CarryOverDataSubfolder(parent, newFolder, previousDataFolder, kSecondSubfolderName,
                         GetCarryOverChoices().secondDataSubfolder, kModeAsIs, std::size(kVersionFolders));
}

// The limit of five versions stops the search at KLU8; KLU7 and KDA6 are never looked at.
void CarryOverHtmlSites(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder) {
  CarryOverDataSubfolder(parent, newFolder, previousDataFolder, kHtmlSitesName, GetCarryOverChoices().htmlSites,
                         kModeHtmlSites, kVersionsWithHtmlSites);
}

// TRUE means that the archive's database file was found; the outcome of the copying does not
// change it. Without `withFolders` the database alone is copied.
BOOL CopyEarlierArchive(HWND /*parent*/, const wchar_t* newFolder, const wchar_t* sourceRoot,
                        const wchar_t* databaseName, BOOL withFolders) {
  const WaitCursor wait;
  const fs::path archive = PathOf(sourceRoot) / PathOf(LoadText(kArchiveName).c_str());
  const fs::path database = archive / PathOf(databaseName);
  std::error_code error;
  if (!sourceRoot || !*sourceRoot || !databaseName || !*databaseName || !fs::is_regular_file(database, error)) {
    return FALSE;
  }
  // Two steps, one for the database and one for the folders; the second is shown even when no
  // folders are copied.
  StepsProgress progress(2);
  progress.Step(kCopyingDatabaseText);
  const fs::path target = PathOf(newFolder);
  KdaArchiveCopyDatabase(kp::Utf8ToWide(database.string()).c_str(),
                         kp::Utf8ToWide((target / PathOf(databaseName)).string()).c_str());
  progress.Step(kCopyingFoldersText);
  if (withFolders) {
    CopyArchiveSubfolders(kp::Utf8ToWide(archive.string()).c_str(), newFolder, progress.Window());
  }
  return TRUE;
}

BOOL CopyEarlierArchiveFromDocuments(HWND parent, const wchar_t* newFolder, const wchar_t* versionFolder,
                                     const wchar_t* databaseName, BOOL withFolders) {
  const fs::path documents = DocumentsFolder();
  if (documents.empty() || !versionFolder) return FALSE;
  const std::wstring root = kp::Utf8ToWide((documents / PathOf(versionFolder)).string());
  return CopyEarlierArchive(parent, newFolder, root.c_str(), databaseName, withFolders);
}

// Follows the same order of sources as the data subfolders, with the presence of the database file
// deciding whether a version counts. From KLU12 down to KLU9 the archive's subfolders come along;
// from KLU8, KLU7 and KDA6 only the database does.
void CarryOverArchive(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder) {
  if (previousDataFolder && *previousDataFolder) {
    CopyEarlierArchive(parent, newFolder, previousDataFolder, kArchiveDatabase, TRUE);
    return;
  }
  if (!GetCarryOverChoices().archiveDatabase) return;
  for (int i = 0; i < static_cast<int>(std::size(kVersionFolders)); ++i) {
    if (CopyEarlierArchiveFromDocuments(parent, newFolder, kVersionFolders[i], kArchiveDatabase,
                                        i < kArchivesWithFolders)) {
      return;
    }
  }
}
