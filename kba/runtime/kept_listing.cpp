// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/kept_listing.h"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <mutex>

#include "platform/win/files.h"

namespace {

// Lists a folder's file names and keeps the result, so that a repeated search costs one stat call
// while the folder is unchanged. KbaKeptFileNames reads the folder's state, looks for a kept
// listing of the same folder and pattern, and searches the disk only when there is none or its
// state differs. One mutex guards the shared listings and is held during the search too. A search
// that finds nothing gives an empty list.
std::vector<std::string> ListFileNames(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + pattern).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return names;
}

// A folder's identity and the time its entries or status last changed, which no program can set.
struct FolderState {
  dev_t device = 0;
  ino_t inode = 0;
  timespec changed{};

  bool operator==(const FolderState& other) const {
    return device == other.device && inode == other.inode && changed.tv_sec == other.changed.tv_sec &&
           changed.tv_nsec == other.changed.tv_nsec;
  }
};

constexpr int64_t kSettledNanoseconds = 1'000'000'000;

int64_t Nanoseconds(const timespec& time) { return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

bool HasSettled(const FolderState& state) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // A change time ahead of the clock gives a negative difference and counts as not settled.
  return Nanoseconds(now) - Nanoseconds(state.changed) > kSettledNanoseconds;
}

struct KeptListing {
  std::string folder;
  std::string pattern;
  FolderState state;
  std::vector<std::string> names;
};

struct KeptListings {
  std::mutex mutex;
  std::vector<KeptListing> listings;  // a few: one for each kind of file searched for
};

KeptListings& Kept() {
  static auto* const kept = new KeptListings;  // outlives every static destructor
  return *kept;
}

}  // namespace

std::vector<std::string> KbaKeptFileNames(const std::string& folder, const std::string& pattern) {
  struct stat status {};
  if (stat(folder.c_str(), &status) != 0) return ListFileNames(folder, pattern);
  // The state is read before the search: if the folder changes in between, the listing is kept
  // under the older state and the next call searches again.
  const FolderState state{status.st_dev, status.st_ino, status.st_ctim};
  KeptListings& kept = Kept();
  std::lock_guard lock(kept.mutex);
  auto listing = kept.listings.begin();
  while (listing != kept.listings.end() && (listing->folder != folder || listing->pattern != pattern)) ++listing;
  if (listing != kept.listings.end() && listing->state == state) return listing->names;
  std::vector<std::string> names = ListFileNames(folder, pattern);
  // A stale listing goes even when the new one is too fresh to keep, so a folder and pattern have
  // at most one entry.
  if (listing != kept.listings.end()) kept.listings.erase(listing);
  if (HasSettled(state)) kept.listings.push_back({folder, pattern, state, names});
  return names;
}
