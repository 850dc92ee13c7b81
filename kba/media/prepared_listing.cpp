// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/prepared_listing.h"

#include <pthread.h>
#include <sys/inotify.h>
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
  bool listed = false;   // the worker is done listing
  bool claimed = false;  // someone took the listing or dropped it
  bool complete = false;  // the watch stood before the first entry was read and the listing ran to its end
  int queue = -1;        // the inotify queue watching the folder
  std::vector<KluListedEntry> entries;
};

// Whether the watch saw nothing: its queue has no event to read.
bool WatchIsQuiet(int queue) {
  alignas(inotify_event) char event[sizeof(inotify_event) + NAME_MAX + 1];
  return read(queue, event, sizeof event) < 0 && errno == EAGAIN;
}

// The preparation under way and the workers still running; the program's end stops them.
class Preparations {
 public:
  ~Preparations() {
    std::unique_lock guard(lock_);
    if (current_) Claim(*current_);
    current_.reset();
    ended_.wait(guard, [this] { return running_ == 0; });
  }

  void Start(std::shared_ptr<Preparation> next, DWORD keepMs) {
    std::lock_guard guard(lock_);
    if (current_) Claim(*current_);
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

 private:
  // Marks the listing as claimed and wakes its worker, which then stops listing or waiting.
  static void Claim(Preparation& preparation) {
    preparation.cancel.store(true);
    std::lock_guard guard(preparation.lock);
    preparation.claimed = true;
    preparation.changed.notify_all();
  }

  // Lists, waits for the taker, and drops what nobody took; the worker lets go of the
  // preparation before it tells the registry that it ended.
  void Run(std::shared_ptr<Preparation> preparation, DWORD keepMs) {
    pthread_setname_np(pthread_self(), "folder listing");
    List(*preparation);
    std::vector<KluListedEntry> dropped;
    {
      std::unique_lock guard(preparation->lock);
      preparation->listed = true;
      preparation->changed.notify_all();
      preparation->changed.wait_for(guard, std::chrono::milliseconds(keepMs), [&] { return preparation->claimed; });
      // A taken listing was moved out by its taker; anything left goes.
      preparation->claimed = true;
      dropped = std::move(preparation->entries);
    }
    dropped.clear();
    std::lock_guard guard(lock_);
    if (current_ == preparation) current_.reset();
    preparation.reset();
    --running_;
    ended_.notify_all();
  }

  static void List(Preparation& preparation) {
    preparation.queue = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (preparation.queue < 0 ||
        inotify_add_watch(preparation.queue, kp::WideToUtf8(preparation.folder).c_str(), kKluFolderWatchMask) < 0) {
      return;
    }
    preparation.complete = KluListFolderEntries(preparation.folder, true, preparation.cancel, &preparation.entries);
  }

  std::mutex lock_;
  std::condition_variable ended_;
  std::shared_ptr<Preparation> current_;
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
  return CKluPath_Shell(KluBoundLocation(CKluPath_Shell(folder).PathString())).PathString();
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
  if (!preparation->complete || !WatchIsQuiet(preparation->queue)) return false;
  *entries = std::move(preparation->entries);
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
