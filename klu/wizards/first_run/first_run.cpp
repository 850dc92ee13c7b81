// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/first_run/first_run.h"

#include <string>
#include <string_view>
#include <vector>

#include "kba/registry.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/shell/carry_over/carry_over.h"
#include "klu/wizards/first_run/first_run_wizard.h"
#include "klu/shell/carry_over/steps_progress.h"
#include "klu/wizards/first_run/older_versions.h"
#include "platform/shell/change_notify.h"
#include "platform/ui/property_sheet.h"
#include "platform/win/registry.h"

namespace {

// Runs the first-run wizard and puts its answers into effect: settings of the newest older version
// are copied in the registry, choices for later copying are recorded, and the picked file types
// are taken over. Two values under Preferences remember that the wizard or the import is done
// with, and both entry points check theirs first. The import goes through CopyRegistryTree, which
// walks the old tree recursively and leaves out keys and values by the ending of their path. In
// the wizard the import comes first and the user's own picks are written after it.
constexpr wchar_t kPreferences[] = L"Preferences";
constexpr wchar_t kPreventWizard[] = L"PreventFirstRunWizard";
constexpr wchar_t kPreventImport[] = L"PreventImportFromPreviousVersions";
constexpr UINT kImportingText = 30568, kFileTypesText = 30567, kExtensionText = 30569;
constexpr UINT kImportFailedText = 30796, kImportQuestion = 30797, kWriteFailedText = 31101;
// The name limit counts characters without the closing zero, which is why the buffers have one
// more; the data limit counts bytes.
constexpr DWORD kLongestName = 16383, kLargestData = 32767;

// What each older version keeps to itself.
const wchar_t* const kExcludedKeys12[] = {L"Dialogs\\Slideshow\\LastUsed\\Effect", L"Workspaces0", L"GalleryRoot0",
                                          L"OfflineArchiveDefragment", L"Preferences\\FileTypes",
                                          L"Preferences\\Cache", nullptr};
// Entries are compared with the end of the destination path, not with the old version's own path.
// The closing nullptr ends the search in IsExcludedKey and must stay last.
const wchar_t* const kExcludedKeys9To11[] = {
    L"Workspaces", L"Workspaces0", L"GalleryRoot", L"GalleryRoot0", L"CD Viewer", L"OfflineArchiveDefragment",
    L"UpdateInfo", L"Preferences\\FileTypes", L"Preferences\\Cache", L"Preferences\\FClient",
    L"Preferences\\FClientFS", L"Preferences\\FClientFL", nullptr};
const wchar_t* const kExcludedKeys7And8[] = {
    L"Workspaces", L"Workspaces0", L"GalleryRoot", L"GalleryRoot0", L"CD Viewer", L"OfflineArchiveDefragment",
    L"ToolBars", L"UpdateInfo", L"Preferences\\FileTypes", L"Preferences\\Cache", L"Preferences\\FClient",
    L"Preferences\\FClientFS", L"Preferences\\FClientFL", nullptr};

// Version 10 gets the list for 9 to 11, version 8 the one for 7 and 8; anything below 9 falls to
// the last list.
const wchar_t* const* ExcludedKeysOf(int version) {
  if (version == 12) return kExcludedKeys12;
  return version >= 9 ? kExcludedKeys9To11 : kExcludedKeys7And8;
}

bool EndsWith(std::wstring_view text, std::wstring_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// Case matters here, and a null list excludes nothing. A path ending in "Preferences\\Cache"
// matches; keys below it need no entry of their own, because the copy does not descend into an
// excluded key.
bool IsExcludedKey(const std::wstring& path, const wchar_t* const* keys) {
  for (; keys != nullptr && *keys != nullptr; ++keys) {
    if (EndsWith(path, *keys)) return true;
  }
  return false;
}

// Both the key's ending and the exact value name must match, so the same name under another key is
// still copied. A null keyEnding closes the table.
bool IsExcludedValue(const std::wstring& path, const wchar_t* name, const SRegExcludedValue* values) {
  for (; values != nullptr && values->keyEnding != nullptr; ++values) {
    if (EndsWith(path, values->keyEnding) && std::wstring_view(name) == values->name) return true;
  }
  return false;
}

// Copies the key's values in enumeration order; a name or data past the limits ends the list.
bool CopyValues(HKEY source, HKEY destination, const std::wstring& path, const SRegExcludedValue* excluded) {
  std::vector<wchar_t> name(kLongestName + 1);
  std::vector<BYTE> data(kLargestData);
  for (DWORD index = 0;; ++index) {
    // Set anew in every round: RegEnumValueW replaces both sizes with the lengths it found, and a
    // short value would otherwise leave too little room for the next one.
    DWORD nameLength = kLongestName + 1, dataSize = kLargestData, type = 0;
    const LSTATUS status = RegEnumValueW(source, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
    // The end of the list arrives here as well, so this is the normal way out; a failed write is
    // the one thing that gives false.
    if (status != ERROR_SUCCESS) return true;
    if (IsExcludedValue(path, name.data(), excluded)) continue;
    if (RegSetValueExW(destination, name.data(), 0, type, data.data(), dataSize) != ERROR_SUCCESS) return false;
  }
}

void SavePreference(const wchar_t* name) { KbaSaveRegIntW(kPreferences, name, 1, 0); }

bool Preference(const wchar_t* name) { return KbaLoadRegIntW(kPreferences, name, 0, 0, 1, 0) == 1; }

// The chosen file types become the suite's; the previous handlers are kept to give back.
void TakeOverFileTypes(CFirstRunWizard& wizard) {
  // The caller has made sure that the registrar and the entries are not null.
  CFileTypeRegistrar& registrar = *wizard.fileTypeRegistrar;
  // The shared registration comes before the single extensions. If it fails the user is told, and
  // the extensions are still processed.
  BOOL written = registrar.RegisterBaseProgIdAndApplication(CFileTypeRegistrar::LookupIconIndex(nullptr), FALSE);
  if (!written) AppMessageBoxId(nullptr, kWriteFailedText, MB_OK | MB_ICONERROR, -1);
  // Bounded by the count and by the array's size, whichever is smaller.
  for (int i = 0; i < wizard.fileTypeCount && i < CFirstRunWizard::kMostFileTypes; ++i) {
    const FileTypeEntry& entry = wizard.fileTypes[i];
    if (!entry.takeOver || entry.extension[0] == 0) continue;
    // An extension the suite already holds just gets its open command renewed. The others are
    // taken over, and the entry's previousProgId goes along as the handler to give back.
    if (registrar.IsAssociated(entry.extension)) {
      registrar.UpdateOpenCommand(entry.extension, FALSE);
    } else {
      registrar.TakeOverExtension(entry.extension, static_cast<UINT>(entry.formatId), entry.previousProgId);
    }
  }
  // Sent once after the loop, so the shell reloads its associations a single time.
  SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

}  // namespace

// Copies one key with its values, then calls itself for each subkey, with `path` growing along.
// The first failure below ends the whole copy with FALSE, and what was written until then stays.
BOOL CopyRegistryTree(HKEY sourceRoot, const wchar_t* sourceKey, HKEY destinationParent, const wchar_t* destinationKey,
                      std::wstring* path, const wchar_t* const* excludedKeys, const SRegExcludedValue* excludedValues) {
  if (!sourceRoot || !destinationParent || !sourceKey || !*sourceKey || !destinationKey || !*destinationKey) return FALSE;
  std::wstring own;
  // The outermost call may pass null and then uses its own string; the recursive calls share it by
  // reference.
  std::wstring& where = path ? *path : own;
  if (where.empty()) {
    where = destinationKey;
  } else {
    where += L'\\';
    where += destinationKey;
  }
  HKEY source = nullptr;
  if (RegOpenKeyExW(sourceRoot, sourceKey, 0, KEY_READ, &source) != ERROR_SUCCESS) return FALSE;
  // Comes before the destination key is created, so an excluded key leaves no empty key behind. It
  // counts as success, or one exclusion would stop the whole copy.
  if (IsExcludedKey(where, excludedKeys)) {
    RegCloseKey(source);
    return TRUE;
  }
  HKEY destination = nullptr;
  if (RegCreateKeyExW(destinationParent, destinationKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &destination, nullptr) !=
      ERROR_SUCCESS) {
    RegCloseKey(source);
    return FALSE;
  }
  bool copied = CopyValues(source, destination, where, excludedValues);
  std::vector<wchar_t> name(kLongestName + 1);
  for (DWORD index = 0; copied; ++index) {
    // Reset for each subkey, as RegEnumKeyExW overwrites it with the length of the name it
    // returned.
    DWORD length = kLongestName + 1;
    if (RegEnumKeyExW(source, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    // The nested call appends its key name and does not remove it. Cutting back to this length
    // turns "Tree\\Dialogs" into "Tree" again before the next subkey.
    const size_t before = where.size();
    copied = CopyRegistryTree(source, name.data(), destination, name.data(), &where, excludedKeys, excludedValues);
    where.resize(before);
  }
  RegCloseKey(destination);
  RegCloseKey(source);
  return copied ? TRUE : FALSE;
}

BOOL ImportPreviousVersionSettings(BOOL ask) {
  const WaitCursor wait;
  if (Preference(kPreventImport)) return TRUE;
  const int newest = NewestOlderVersion(DetectOlderVersions());
  // Without an older version the question is not shown, as the test for 0 comes first. Both cases
  // set the flag, so the search and the question do not come back.
  if (newest == 0 ||
      (ask && AppMessageBoxId(GetMainWindowHandle(), kImportQuestion, MB_YESNO | MB_ICONQUESTION, -1) != IDYES)) {
    SavePreference(kPreventImport);
    return TRUE;
  }
  const std::wstring source = VersionTree(newest);
  if (!CopyRegistryTree(HKEY_CURRENT_USER, source.c_str(), HKEY_CURRENT_USER, kCurrentSettingsTree, nullptr,
                        ExcludedKeysOf(newest), kSettingsExportExcludedValues)) {
    AppMessageBoxId(GetMainWindowHandle(), kImportFailedText, MB_OK | MB_ICONWARNING, -1);
    // The flag stays unset after a failure, so a later call tries the import again.
    return FALSE;
  }
  SavePreference(kPreventImport);
  return TRUE;
}

BOOL RunFirstRunWizard(HWND parent, BOOL force) {
  if (!force && Preference(kPreventWizard)) return TRUE;
  CFirstRunWizard wizard(CWnd::FromHandle(parent), 0, L"FirstRunWizard");
  // Every ending other than Finish takes this branch: none of the wizard's answers are used, and
  // the user is asked about the import separately.
  if (wizard.DoModal() != ID_WIZFINISH) {
    // Saved before the import, so the wizard stays away even if the import fails.
    SavePreference(kPreventWizard);
    ImportPreviousVersionSettings(TRUE);
    return FALSE;
  }
  const bool fileTypes = wizard.fileTypeRegistrar && wizard.fileTypes;
  StepsProgress progress((wizard.importSettings ? 1 : 0) + (wizard.setAsDefaultProgram || fileTypes ? 1 : 0) +
                            (wizard.registerExplorerExtension ? 1 : 0));
  if (wizard.importSettings) {
    progress.Step(kImportingText);
    // No question here: the user has already agreed in the wizard.
    ImportPreviousVersionSettings(FALSE);
  } else {
    // Records the refusal, so a later call with `ask` set does not raise the question again.
    SavePreference(kPreventImport);
  }
  // Replaces the whole set of choices, so nothing from an earlier run remains. Apart from the
  // template settings, which are copied right below, the choices are just recorded here.
  GetCarryOverChoices() = CarryOverChoices{.archiveDatabase = wizard.importArchive != 0,
                                           .keywordFile = wizard.importKeywords != 0,
                                           .firstDataSubfolder = wizard.importDataFileA != 0,
                                           .secondDataSubfolder = wizard.importDataFileB != 0,
                                           .htmlSites = wizard.importDataFileC != 0,
                                           .htmlTemplateSettings = wizard.importInfoCache != 0};
  if (GetCarryOverChoices().htmlTemplateSettings) CarryOverHtmlTemplateCache();
  WriteRegPath(L"Preferences\\Folders", L"MyPicturesFolder", wizard.picturesFolder);
  KbaSaveRegIntW(L"Preferences\\General", L"BrowseViewerType", wizard.browseViewerType, 0);
  if (fileTypes) {
    progress.Step(kFileTypesText);
    TakeOverFileTypes(wizard);
  }
  // The desktop has no shell extension of the suite to register: the choice is kept and
  // nothing more is done with it.
  if (wizard.registerExplorerExtension) progress.Step(kExtensionText);
  // Set last, after the other answers have been dealt with.
  SavePreference(kPreventWizard);
  return TRUE;
}
