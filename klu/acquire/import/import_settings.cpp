// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/import/import_settings.h"

#include "kba/registry.h"
#include "platform/win/text.h"

namespace {

// The values in the order of the settings table.
constexpr const wchar_t* kValueNames[] = {L"ExcludeExistingItems",
                                          L"TransformByExif",
                                          L"SetReadOnly",
                                          L"LoadThumbnails",
                                          L"LoadRecursive",
                                          L"Author",
                                          L"Copyright",
                                          L"CloseAfterTransfer",
                                          L"AuthorText",
                                          L"CopyrightText",
                                          L"SubfolderText",
                                          L"DstSubFolderRadio",
                                          L"DstFolderRadio",
                                          L"DeviceFilenameConv",
                                          L"SrcFolder",
                                          L"DstFolder"};

// The value passed in doubles as the default. The result is brought to exactly TRUE or FALSE, so
// that the memberwise == of ImportSettings does not see two different "true" numbers as a change.
void LoadBool(const wchar_t* key, const wchar_t* name, BOOL* value) {
  *value = KbaLoadRegBOOLW(key, name, *value, 0) ? TRUE : FALSE;
}

// The bounds 0 and maximum go along with the current value; callers pass the highest choice the
// setting knows.
void LoadInt(const wchar_t* key, const wchar_t* name, int* value, int maximum) {
  *value = KbaLoadRegIntW(key, name, *value, 0, maximum, 0);
}

void LoadText(const wchar_t* key, const wchar_t* name, std::wstring* value) {
  // The current text serves as the default and is not touched until the call has returned, so the
  // pointer stays valid.
  wchar_t* loaded = KbaLoadRegStringW(key, name, value->c_str(), 0);
  if (loaded == nullptr) return;
  *value = loaded;
  // The text has been copied into the setting by now; the loaded buffer is this function's to
  // free.
  KbaFreeLoadedStringW(loaded);
}

}  // namespace

const wchar_t* const kImportSettingsKey = L"Dialogs\\DiskDevice";

// The indexes are positions in kValueNames: 0 to 7 are flags, 8 to 10 texts, 11 to 13 numbers, 14
// and 15 folders. A name inserted there shifts the ones behind it, so this function and
// SaveImportSettings must change with it. As missing values keep what the struct holds, the caller
// decides by its starting values whether they end up as defaults.
void LoadImportSettings(const wchar_t* key, ImportSettings* s) {
  LoadBool(key, kValueNames[0], &s->excludeExistingItems);
  LoadBool(key, kValueNames[1], &s->transformByExif);
  LoadBool(key, kValueNames[2], &s->setReadOnly);
  LoadBool(key, kValueNames[3], &s->loadThumbnails);
  LoadBool(key, kValueNames[4], &s->loadRecursive);
  LoadBool(key, kValueNames[5], &s->author);
  LoadBool(key, kValueNames[6], &s->copyright);
  LoadBool(key, kValueNames[7], &s->closeAfterTransfer);
  LoadText(key, kValueNames[8], &s->authorText);
  LoadText(key, kValueNames[9], &s->copyrightText);
  LoadText(key, kValueNames[10], &s->subfolderText);
  LoadInt(key, kValueNames[11], &s->dstSubFolderRadio, kSubfolderByPhotoDate);
  LoadInt(key, kValueNames[12], &s->dstFolderRadio, kBrowserFolderDestination);
  // 2 is the upper case choice of ImportNameWithCase, the highest it knows.
  LoadInt(key, kValueNames[13], &s->deviceFilenameConv, 2);
  LoadText(key, kValueNames[14], &s->srcFolder);
  LoadText(key, kValueNames[15], &s->dstFolder);
}

void SaveImportSettings(const wchar_t* key, const ImportSettings& s) {
  // Stands in the order of the first eight names, as the loop pairs flag i with name i:
  // closeAfterTransfer, at index 7, goes to "CloseAfterTransfer".
  const BOOL flags[] = {s.excludeExistingItems, s.transformByExif, s.setReadOnly, s.loadThumbnails,
                        s.loadRecursive,        s.author,          s.copyright,   s.closeAfterTransfer};
  for (size_t i = 0; i < std::size(flags); ++i) KbaSaveRegBOOLW(key, kValueNames[i], flags[i], 0);
  KbaSaveRegStringW(key, kValueNames[8], s.authorText.c_str(), 0);
  KbaSaveRegStringW(key, kValueNames[9], s.copyrightText.c_str(), 0);
  KbaSaveRegStringW(key, kValueNames[10], s.subfolderText.c_str(), 0);
  KbaSaveRegIntW(key, kValueNames[11], s.dstSubFolderRadio, 0);
  KbaSaveRegIntW(key, kValueNames[12], s.dstFolderRadio, 0);
  KbaSaveRegIntW(key, kValueNames[13], s.deviceFilenameConv, 0);
  KbaSaveRegStringW(key, kValueNames[14], s.srcFolder.c_str(), 0);
  KbaSaveRegStringW(key, kValueNames[15], s.dstFolder.c_str(), 0);
}

void MigrateOldImportSettings() {
  const std::string key = kp::WideToUtf8(kImportSettingsKey);
  const std::string lastUsed = key + "\\LastUsed";
  for (const wchar_t* name : kValueNames) {
    // Runs over the whole name table, so a name added there is moved too. For example,
    // SubfolderText goes from Dialogs\DiskDevice to Dialogs\DiskDevice\LastUsed.
    KbaMoveRegKey(key.c_str(), kp::WideToUtf8(name).c_str(), lastUsed.c_str(), 0);
  }
}
