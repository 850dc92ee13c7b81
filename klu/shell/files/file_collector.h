// SPDX-License-Identifier: GPL-3.0-or-later
// What a file command works on: every file and folder below a path, with the companion files
// of a photo when asked.
#pragma once

#include <vector>

#include "klu/shell/aligned_array.h"
#include "klu/utils/path_helpers.h"
#include "platform/win/files.h"
#include "platform/win/types.h"

// One file or folder found: its path (new[], owned by the entry) and its directory entry.
struct SCollectedFile {
  wchar_t* path;
  WIN32_FIND_DATAW data;
};

// Answers 0 to stop the walk.
using CollectFilesCallback = int (*)(void* data, const wchar_t* path);

// Appends the path itself (a folder too) and, for a folder, every file below it, in the order
// found; each folder met below it goes into `folders` (when given; new[] paths the caller
// frees), parents before their children. `depth` 0 lists a folder as itself only, a negative
// depth has no limit; `allowance` is the number of files still to collect (-1: no limit).
// Symbolic links are entries like any other and never descended into unless `followLinks`;
// commands that delete or move must not follow them. A followed link that leads back into a
// folder of the walk's own path is left out, so that loops end. TRUE when the path exists
// and the walk ran to its end.
BOOL CollectFiles(const wchar_t* path, CAlignedArray<SCollectedFile>* files, std::vector<wchar_t*>* folders,
                  BOOL addCompanions, const CompanionFileOptions* companionOptions, BOOL followLinks,
                  CollectFilesCallback callback, void* callbackData, int depth, int allowance);
// Frees the entries' paths and empties the array.
void FreeCollectedFiles(CAlignedArray<SCollectedFile>* files);
