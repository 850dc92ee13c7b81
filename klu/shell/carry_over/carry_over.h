// SPDX-License-Identifier: GPL-3.0-or-later
// Carrying data of an older version of the suite over into a data subfolder the suite has just
// made: from the previous data folder after the user moved it, else, when the user chose it at
// the first start, from the newest older version's folder in the documents folder. Also the
// cached settings of the HTML gallery templates, renamed after the current templates, with the
// older product names brought up to date in the copies.
#pragma once

#include <string>

#include "platform/win/types.h"

class CBrowseProgress;

// The data the user chose to carry over from an older version when the suite first makes the
// folders that hold them; all false until the first-run wizard is finished.
struct CarryOverChoices {
  bool archiveDatabase = false;
  bool keywordFile = false;
  bool firstDataSubfolder = false;
  bool secondDataSubfolder = false;
  bool htmlSites = false;
  bool htmlTemplateSettings = false;
};
CarryOverChoices& GetCarryOverChoices();

// The current template name of an older one: a name that starts (without regard to case) with
// a known base name and ".kht" becomes the base name, "_", the language code and ".kht", then
// the rest of the name. The language code is "cz" for data from version 11, else the loaded
// language module's (the default module counts as "en"). Other names stay as they are.
std::wstring MapHtmlTemplateName(const std::wstring& name, BOOL fromVersion11);
// Rewrites a UTF-8 text file with the product names of versions 7 to 12 and the years of the
// old "(c)" notices replaced; an empty file or one that is not UTF-8 stays as it is. FALSE when
// the file cannot be read or written.
BOOL UpdateProductNamesInFile(const wchar_t* path);
// Copies the cached template settings of the newest older version that has them into the
// current version's folder, without their "general" and "preview" sections.
void CarryOverHtmlTemplateCache();

// The first and the second general data subfolder (named by texts 30986 and 30987): the
// subfolders of the folder of that name, without its loose files.
void CarryOverDataSubfolderA(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder);
void CarryOverDataSubfolderB(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder);
// The HTML site projects folder (text 30988): each project of the previous data folder, else of
// the newest of versions 12 to 8, copied without its output and adapted to this version.
void CarryOverHtmlSites(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder);
// The offline archive folder (text 30992): its database "kdadb.mdb", copied whole even while
// another program has it open, and from version 9 on the archive's subfolders.
void CarryOverArchive(HWND parent, const wchar_t* newFolder, const wchar_t* previousDataFolder);

// The helpers of the copies. Mode 0 copies subfolders as they are, mode 1 as HTML site
// projects of the older `version` (0: the previous data folder). FALSE when the source folder
// or database does not exist.
BOOL CopyEarlierDataFolder(HWND parent, const wchar_t* newFolder, const wchar_t* sourceRoot, const wchar_t* subfolder,
                           int mode, int version);
BOOL CopyEarlierDocumentsFolder(HWND parent, const wchar_t* newFolder, const wchar_t* versionFolder,
                                const wchar_t* subfolder, int mode, int version);
BOOL CopyEarlierArchive(HWND parent, const wchar_t* newFolder, const wchar_t* sourceRoot, const wchar_t* databaseName,
                        BOOL withFolders);
BOOL CopyEarlierArchiveFromDocuments(HWND parent, const wchar_t* newFolder, const wchar_t* versionFolder,
                                     const wchar_t* databaseName, BOOL withFolders);
// Copies each subfolder of `source` into `destination` (loose files stay behind), files there
// replaced; with a progress window its range is the number of subfolders and each takes a step,
// the copying ending when the user cancels. Copy errors are not shown and stop nothing.
void CopyDataFolderContents(const wchar_t* source, const wchar_t* destination, CBrowseProgress* progress, int mode,
                            int version);
// Copies the project folder of `sourceRoot` into `destinationRoot` without its output folder
// "_!_Output", marks the copy as an album folder and adapts it (FixCopiedHtmlSite).
void CopyHtmlSiteProject(const wchar_t* project, const wchar_t* sourceRoot, const wchar_t* destinationRoot,
                         int version);
// Adapts the album data files of a copied project and of all its sub-albums: the lists of
// source, generated and special files removed, the product names brought up to date, and the
// template path pointing to the current template of the older template's name.
void FixCopiedHtmlSite(const wchar_t* folder, const wchar_t* destinationRoot, int version);
// Copies the archive's subfolders whose names do not begin with a dot, a progress step each.
void CopyArchiveSubfolders(const wchar_t* source, const wchar_t* destination, CBrowseProgress* progress);
