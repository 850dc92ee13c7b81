// SPDX-License-Identifier: GPL-3.0-or-later
// Copying the photos of the checked folders into dated folders below the target folder. The
// source is never changed. Every copy is written beside its target under a temporary name and
// renamed into place without replacing anything, so a photo is only ever at its source alone
// or also complete at its target, whatever fails and whenever the user cancels.
#pragma once

#include <string>

#include "klu/wizards/sort/sort_folder_tree.h"
#include "platform/win/types.h"

struct tagKdaContext;

// How the user answers a failure: stop the whole sort, try again, or go on without it.
enum class SortAnswer { kAbort, kRetry, kIgnore };

// What the sort asks and tells while it runs.
class SortObserver {
 public:
  virtual ~SortObserver() = default;
  // A target folder cannot be made (or its name cannot be formed).
  virtual SortAnswer AskFolder(const std::wstring& folder) = 0;
  // A file cannot be copied to the target.
  virtual SortAnswer AskCopy(const std::wstring& target) = 0;
  // One photo is about to be sorted: TRUE cancels the sort.
  virtual BOOL Step(const std::wstring& name, int handled, int total) = 0;
};

struct SortJob {
  std::wstring target;
  // Folder names below the target, "/" between them; date and information tokens in braces.
  std::wstring folderTemplate;
  SortFilter filter;
  // The context the information tokens are read in; null leaves them as they stand.
  tagKdaContext* context = nullptr;
};

// What became of the photos (and their companion sounds).
struct SortReport {
  int copied = 0;     // copied under their own names
  int renamed = 0;    // copied under a free name, another file having theirs
  int identical = 0;  // the same file was already there: left alone
  int skipped = 0;    // hidden system files, files below the minimum size or without a folder
  int failed = 0;     // not copied, the user chose to go on
};

// The photo's date: its capture time as stored, else its file time; a date on 31 December
// 1979 (a camera without a clock) takes the date of the ".thm" file beside it, else today's.
SYSTEMTIME SortDateOf(const std::wstring& path);
// The folder a photo of the date goes to: the template's date tokens expanded, each folder
// name's information tokens replaced by the photo's values, and each name made safe (no
// separators, no reserved characters, no control characters, never "." or ".."), below the
// target, with a closing "/". Empty when the result does not lie below the target.
std::wstring SortTargetFolder(const SortJob& job, const std::wstring& photo, const SYSTEMTIME& date);
// The companion sound of a photo: "<name>.wav", else "SND<part from the last '_'>.wav" in
// the same folder; empty when neither exists.
std::wstring SortCompanionSound(const std::wstring& folder, const std::wstring& name);

// Copies the files of the tree's checked folders. 0 when at least one file was handled (also
// without a tree), 1 when none was, E_FAIL when the user chose Abort, E_ABORT when the
// observer cancelled.
HRESULT SortFiles(const SortFolderTree& tree, const SortJob& job, SortObserver& observer, SortReport* report);
