// SPDX-License-Identifier: GPL-3.0-or-later
// The listing of a disk folder's entries, made on the calling thread or ahead of time on a
// worker thread. A prepared listing watches its folder from before the first entry is read,
// so that the one who takes it can tell whether it still holds.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"

// One entry of a folder: its path and the status the listing read.
struct KluListedEntry {
  kp::ComPtr<IKluPath> path;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  bool IsFolder() const { return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};

// The entries of the folder in the order the system gives them ("." and ".." left out, and a
// path too long for a path object); with `files` false the files' status is not read and only
// folders are sure to come. Stops early, answering false, when `cancel` becomes true.
bool KluListFolderEntries(const std::wstring& folder, bool files, const std::atomic<bool>& cancel,
                          std::vector<KluListedEntry>* entries);

// Starts listing the folder (a path string as a path object keeps it) on a worker thread, in
// place of any earlier preparation; an untaken listing is dropped after `keepMs`.
void KluStartPreparedListing(const std::wstring& folder, DWORD keepMs);
// Takes the prepared listing of the folder, waiting for it to finish: true with its entries
// when it lists this folder and its watch saw no change since before the first entry was read.
// Each entry's path holds the object of its first item, made ahead on the worker.
// A listing that is refused is dropped; one of another folder stays for its own taker.
bool KluTakePreparedListing(const std::wstring& folder, std::vector<KluListedEntry>* entries);
// The sub-folders of the folder (named as its folder source names it, or through a link to it)
// that its prepared listing found, links to folders and hidden ones included, from the time the
// listing has them (it lists them before the files, and this waits for them) until a few
// seconds after the listing was taken: true while its watch has seen no change since before
// the first entry was read. A tree lists the start folder's folders, and asks whether it has
// any, without reading the folder again, before the listing with files takes it and after.
bool KluPreparedListingFolders(const std::wstring& folder, std::vector<KluListedEntry>* folders);
