// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/prepared_listing.h"

#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "kba/prepared_listing.h"
#include "kba/media/directory_monitor_watcher.h"
#include "kba/media/shell_path.h"
#include "kba/media/util.h"
#include "platform/win/text.h"

namespace {

// How long a listing waits for its taker before it is dropped.
constexpr DWORD kKeepMs = 5000;

// One folder listed ahead: filled by its worker, then taken, refused, replaced or expired
// (claimed) exactly once.
struct Preparation {
  explicit Preparation(std::wstring listed) : folder(std::move(listed)) {}
  ~Preparation() {
    if (queue >= 0) close(queue);
  }

  const std::wstring folder;
  std::atomic<bool> cancel{false};
  std::mutex lock;
  std::condition_variable changed;
  bool foldersListed = false;  // the worker is done listing the sub-folders
  bool listed = false;   // the worker is done listing
  bool claimed = false;  // someone took the listing or dropped it
  bool foldersComplete = false;  // as `complete`, for the listing of the sub-folders
  bool complete = false;  // the watch stood before the first entry was read and the listing ran to its end
  bool taken = false;     // the listing went to its taker
  bool released = false;  // the listing no longer answers for its sub-folders
  bool stale = false;     // the watch saw a change since the listing began
  int queue = -1;        // the inotify queue watching the folder
  struct stat status {};  // the folder's own, which tells it under other names
  bool statusRead = false;  // the worker read `status`, which it then no longer writes
  std::vector<KluListedEntry> entries;
  // The folder's sub-folders (links to folders and hidden ones too), listed before the entries
  // with their files and kept while the listing answers, for the trees that list the folder's
  // folders alone or ask whether it has any.
  std::vector<KluListedEntry> folders;
};

// Whether the watch saw nothing: its queue has no event to read.
bool WatchIsQuiet(int queue) {
  alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
  return read(queue, event, sizeof event) < 0 && errno == EAGAIN;
}

// Whether the preparation's watch has seen no change since the listing began; a change seen
// once stays seen, as reading the event takes it from the queue.
bool StillHolds(Preparation& preparation) {
  if (!preparation.stale && !WatchIsQuiet(preparation.queue)) preparation.stale = true;
  return !preparation.stale;
}

// Whether the path names the listed folder, through links or "." and ".." too: its status is
// the folder's own. A listing whose worker has not read the folder's status yet names none.
bool NamesListedFolder(Preparation& preparation, const std::wstring& folder) {
  {
    std::lock_guard guard(preparation.lock);
    if (!preparation.statusRead) return false;
  }
  struct stat status {};
  return stat(kp::WideToUtf8(folder).c_str(), &status) == 0 && status.st_dev == preparation.status.st_dev &&
         status.st_ino == preparation.status.st_ino;
}

// The folder a path string names once its links are followed, as a folder source names it.
std::wstring BoundFolder(const std::wstring& folder) {
  return CKluPath_Shell(KluBoundLocation(CKluPath_Shell(folder).PathString())).PathString();
}

// The preparation under way and the workers still running; the program's end stops them.
class Preparations {
 public:
  ~Preparations() {
    std::unique_lock guard(lock_);
    if (current_) Claim(*current_);
    current_.reset();
    ReleaseKept();
    ended_.wait(guard, [this] { return running_ == 0; });
  }

  void Start(std::shared_ptr<Preparation> next, DWORD keepMs) {
    std::lock_guard guard(lock_);
    if (current_) Claim(*current_);
    ReleaseKept();
    current_ = next;
    ++running_;
    try {
      std::thread([this, next = std::move(next), keepMs]() mutable { Run(std::move(next), keepMs); }).detach();
    } catch (...) {
      --running_;
      current_.reset();
    }
  }

  // The preparation of the folder, now no longer anyone else's; null when there is none.
  std::shared_ptr<Preparation> Take(const std::wstring& folder) {
    std::lock_guard guard(lock_);
    if (!current_ || current_->folder != folder) return nullptr;
    return std::move(current_);
  }

  // Keeps a taken listing to answer for its folder's sub-folders, in place of the one kept before.
  void Keep(std::shared_ptr<Preparation> taken) {
    std::lock_guard guard(lock_);
    ReleaseKept();
    kept_ = std::move(taken);
  }

  // The listing of the folder (named as a folder source names it, or through a link to it)
  // that answers for its sub-folders: the one under way, else the one kept; null when neither
  // lists it.
  std::shared_ptr<Preparation> Answering(const std::wstring& folder) {
    std::shared_ptr<Preparation> candidates[2];
    {
      std::lock_guard guard(lock_);
      candidates[0] = current_;
      candidates[1] = kept_;
    }
    for (std::shared_ptr<Preparation>& candidate : candidates) {
      if (candidate && (candidate->folder == folder || NamesListedFolder(*candidate, folder))) return candidate;
    }
    return nullptr;
  }

 private:
  // Marks the listing as claimed and wakes its worker, which then stops listing or waiting.
  static void Claim(Preparation& preparation) {
    preparation.cancel.store(true);
    std::lock_guard guard(preparation.lock);
    preparation.claimed = true;
    preparation.changed.notify_all();
  }

  // Ends the answers of the kept listing and wakes its worker, which then drops it.
  void ReleaseKept() {
    if (!kept_) return;
    {
      std::lock_guard guard(kept_->lock);
      kept_->released = true;
      kept_->changed.notify_all();
    }
    kept_.reset();
  }

  // Lists, waits for the taker, drops what nobody took, and lets a taken listing answer for its
  // sub-folders as long again; the worker lets go of the preparation before it tells the
  // registry that it ended.
  void Run(std::shared_ptr<Preparation> preparation, DWORD keepMs) {
    pthread_setname_np(pthread_self(), "folder listing");
    List(*preparation);
    std::vector<KluListedEntry> dropped;
    std::vector<KluListedEntry> folders;
    {
      std::unique_lock guard(preparation->lock);
      preparation->listed = true;
      preparation->changed.notify_all();
      const auto keep = std::chrono::milliseconds(keepMs);
      preparation->changed.wait_for(guard, keep, [&] { return preparation->claimed; });
      // A taken listing was moved out by its taker; anything left goes.
      preparation->claimed = true;
      dropped = std::move(preparation->entries);
      preparation->changed.wait_for(guard, keep, [&] { return preparation->released || !preparation->taken; });
      preparation->released = true;
      folders = std::move(preparation->folders);
    }
    dropped.clear();
    folders.clear();
    std::lock_guard guard(lock_);
    if (current_ == preparation) current_.reset();
    if (kept_ == preparation) kept_.reset();
    preparation.reset();
    --running_;
    ended_.notify_all();
  }

  // Watches the folder, then lists its sub-folders (a tree that walks to the folder asks for
  // them soon, and they come without the status of every file), then all its entries.
  static void List(Preparation& preparation) {
    const std::string folder = kp::WideToUtf8(preparation.folder);
    preparation.queue = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const bool watched = preparation.queue >= 0 &&
                         inotify_add_watch(preparation.queue, folder.c_str(), kKluFolderWatchMask) >= 0 &&
                         stat(folder.c_str(), &preparation.status) == 0;
    {
      std::lock_guard guard(preparation.lock);
      preparation.statusRead = watched;
    }
    ListFolders(preparation, watched);
    if (!watched) return;
    preparation.complete = KluListFolderEntries(preparation.folder, true, preparation.cancel, &preparation.entries);
    for (const KluListedEntry& entry : preparation.entries) KluShellPathOf(entry.path.Get())->MakeItemAhead(entry.data);
  }

  // Lists the sub-folders and hands them to the trees that wait for them.
  static void ListFolders(Preparation& preparation, bool watched) {
    std::vector<KluListedEntry> listed;
    const bool complete = watched && KluListFolderEntries(preparation.folder, false, preparation.cancel, &listed);
    std::erase_if(listed, [](const KluListedEntry& entry) { return !entry.IsFolder(); });
    std::lock_guard guard(preparation.lock);
    preparation.folders = std::move(listed);
    preparation.foldersComplete = complete;
    preparation.foldersListed = true;
    preparation.changed.notify_all();
  }

  std::mutex lock_;
  std::condition_variable ended_;
  std::shared_ptr<Preparation> current_;
  std::shared_ptr<Preparation> kept_;  // the last listing taken, while it answers for its sub-folders
  int running_ = 0;
};

Preparations& ThePreparations() {
  static Preparations preparations;
  return preparations;
}

// The folder a start location names, as its folder source names it: the string of its path
// object where the folder is bound; empty when nothing is there.
std::wstring FolderOfLocation(const wchar_t* location) {
  const DWORD attributes = GetFileAttributesW(location);
  if (attributes == INVALID_FILE_ATTRIBUTES) return L"";
  const CKluPath_Shell path(location);
  const std::wstring folder =
      attributes & FILE_ATTRIBUTE_DIRECTORY ? path.PathString() : kba::media::ParentFolder(path.PathString());
  return BoundFolder(folder);
}

}  // namespace

bool KluListFolderEntries(const std::wstring& folder, bool files, const std::atomic<bool>& cancel,
                          std::vector<KluListedEntry>* entries) {
  std::wstring prefix = folder;
  if (prefix.back() != L'/') prefix.push_back(L'/');
  WIN32_FIND_DATAW entry{};
  // A listing of folders alone (a folder tree's) need not read the status of every file.
  HANDLE find = FindFirstFileExW((prefix + L"*").c_str(), FindExInfoBasic, &entry,
                                 files ? FindExSearchNameMatch : FindExSearchLimitToDirectories, nullptr, 0);
  // Each entry's path is written over the one before, after the folder's prefix.
  std::wstring entryPath = prefix;
  bool more = find != INVALID_HANDLE_VALUE;
  for (; more && !cancel.load(std::memory_order_relaxed); more = FindNextFileW(find, &entry)) {
    const std::wstring_view name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    entryPath.resize(prefix.size());
    entryPath += name;
    // A path longer than a path object holds is left out: a cut path would name another file.
    kp::ComPtr<IKluPath> path;
    if (FAILED(KluCreateShellPathFromPath(entryPath.c_str(), path.Put()))) continue;
    entries->push_back({std::move(path), {entry.dwFileAttributes, entry.ftCreationTime, entry.ftLastAccessTime,
                                          entry.ftLastWriteTime, entry.nFileSizeHigh, entry.nFileSizeLow}});
  }
  if (find != INVALID_HANDLE_VALUE) FindClose(find);
  return !more;
}

void KluStartPreparedListing(const std::wstring& folder, DWORD keepMs) {
  ThePreparations().Start(std::make_shared<Preparation>(folder), keepMs);
}

bool KluTakePreparedListing(const std::wstring& folder, std::vector<KluListedEntry>* entries) {
  const std::shared_ptr<Preparation> preparation = ThePreparations().Take(folder);
  if (!preparation) return false;
  std::unique_lock guard(preparation->lock);
  preparation->changed.wait(guard, [&] { return preparation->listed || preparation->claimed; });
  if (preparation->claimed) return false;
  preparation->claimed = true;
  preparation->changed.notify_all();
  if (!preparation->complete || !StillHolds(*preparation)) return false;
  *entries = std::move(preparation->entries);
  preparation->taken = true;
  guard.unlock();
  ThePreparations().Keep(preparation);
  return true;
}

bool KluPreparedListingFolders(const std::wstring& folder, std::vector<KluListedEntry>* folders) {
  const std::shared_ptr<Preparation> answering = ThePreparations().Answering(folder);
  if (!answering) return false;
  std::unique_lock guard(answering->lock);
  answering->changed.wait(guard, [&] { return answering->foldersListed || answering->released; });
  if (answering->released || !answering->foldersComplete || !StillHolds(*answering)) return false;
  *folders = answering->folders;
  return true;
}

void KluPrepareFolderListingW(const wchar_t* location) {
  try {
    if (location == nullptr || *location == L'\0') return;
    if (const std::wstring folder = FolderOfLocation(location); !folder.empty()) KluStartPreparedListing(folder, kKeepMs);
  } catch (...) {
    // Without memory the folder is simply listed when it opens.
  }
}
