// SPDX-License-Identifier: GPL-3.0-or-later
// The settings of the import dialog, as its last used settings and its presets keep them.
#pragma once

#include <string>

#include "platform/win/types.h"

enum ImportSubfolder : int { kNoSubfolder = 0, kSubfolderByTransferDate = 1, kSubfolderByPhotoDate = 2 };
enum ImportDestinationChoice : int { kRememberedDestination = 0, kBrowserFolderDestination = 1 };

struct ImportSettings {
  BOOL excludeExistingItems = TRUE;
  BOOL transformByExif = FALSE;
  BOOL setReadOnly = FALSE;
  BOOL loadThumbnails = TRUE;
  BOOL loadRecursive = FALSE;
  BOOL author = FALSE;
  BOOL copyright = FALSE;
  BOOL closeAfterTransfer = TRUE;
  std::wstring authorText;
  std::wstring copyrightText;
  std::wstring subfolderText = L"{Y}-{M}-{D}";
  int dstSubFolderRadio = kSubfolderByPhotoDate;
  int dstFolderRadio = kRememberedDestination;
  int deviceFilenameConv = 0;
  std::wstring srcFolder;
  std::wstring dstFolder;

  bool operator==(const ImportSettings&) const = default;
};

// The key of the dialog below the application's settings root.
extern const wchar_t* const kImportSettingsKey;

// Each value read from the key (a path below the root), the current value where one is missing.
void LoadImportSettings(const wchar_t* key, ImportSettings* settings);
// All sixteen values written under the key.
void SaveImportSettings(const wchar_t* key, const ImportSettings& settings);
// Values that older versions kept directly under the dialog's key move into its last used key.
void MigrateOldImportSettings();
