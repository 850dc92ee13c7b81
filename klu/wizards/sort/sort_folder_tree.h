// SPDX-License-Identifier: GPL-3.0-or-later
// The folder tree the sort wizard scans from the source folder and shows on its folder page:
// scanning (the target folder, the cache and trash folders, hidden folders, symbolic links
// and other file systems are never entered), counting the files that match the chosen types
// and minimum size, and pruning the folders that hold none.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "klu/controls/trees/folder_check_tree.h"
#include "platform/win/types.h"

struct KdaExtFilter;

// One folder; its sub-folders lie one after another in an array it owns, the root's name is
// the whole source path. The tree record holds the root and the two totals the tree control
// writes back.
using SortFolderNode = FolderRecord;
using SortFolderTree = FolderTreeData;

// Which files take part: the extension filter (null: every file; empty: none) and the
// minimum size in bytes when `sizeLimited`.
struct SortFilter {
  const KdaExtFilter* extensions = nullptr;
  BOOL sizeLimited = FALSE;
  ULONGLONG minimumSize = 0;
};

// Called with a folder's name while scanning or counting; TRUE cancels.
using SortScanCallback = std::function<BOOL(const wchar_t* name)>;

// Whether the file name's extension is in the filter.
bool MatchesSortExtension(const wchar_t* name, const KdaExtFilter* extensions);
// Whether a file of these attributes and size passes the filter's attribute and size rules:
// a file that is both system and hidden never does.
bool PassesSortLimits(DWORD attributes, ULONGLONG size, const SortFilter& filter);

// The folders no scan enters, as full paths without a closing separator: the target folder,
// the user's cache folder and the trash folder.
std::vector<std::wstring> SortExcludedFolders(const std::wstring& target);
bool IsExcludedSortFolder(const std::vector<std::wstring>& excluded, const std::wstring& parent,
                          const wchar_t* child);

// Scans the source into the tree (freeing what it held): every file counts. With `prune` the
// folders without files become unchecked, those without files below too become excluded.
// A depth limit of 1 or more stops below that depth; the callback is asked for the folders
// down to depth 3. 0 with at least one included folder, 1 without, E_ABORT when cancelled,
// E_FAIL or E_OUTOFMEMORY (the tree then freed). `folders` receives the included folders.
HRESULT BuildSortFolderTree(const std::wstring& source, const std::wstring& target, BOOL prune, int depthLimit,
                            const SortScanCallback& callback, SortFolderTree* tree, int* folders);
// Marks every folder included and checked, then recounts the tree under the filter with
// pruning; the totals of the tree record are the files of checked folders and the included
// folders. The result as for the scan.
HRESULT ApplySortFilter(SortFolderTree* tree, const SortFilter& filter, const SortScanCallback& callback);

void FreeSortFolderNode(SortFolderNode* node);
void FreeSortFolderTree(SortFolderTree* tree);
