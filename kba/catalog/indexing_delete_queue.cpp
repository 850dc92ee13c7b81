// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/indexing_delete_queue.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kba/change_journal.h"
#include "platform/win/clock.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"

namespace {

constexpr size_t kLongestPath = 259;
// A file that is not there yet (its writer has not renamed it into place) is looked for about
// once a second, at most this many times.
constexpr int kNotFoundTries = 60;
constexpr DWORD kNotFoundInterval = 1000;

struct Queued {
  std::wstring path;
  int missing_tries = 0;
  DWORD last_missing = 0;  // tick of the last try that did not find the file
};

class DeleteQueue {
 public:
  HRESULT Add(const wchar_t* path) {
    if (!path || !*path) return E_INVALIDARG;
    const std::wstring whole(path);
    if (whole.size() > kLongestPath) return E_INVALIDARG;
    const std::lock_guard lock(mutex_);
    if (!running_) return E_UNEXPECTED;
    try {
      paths_.push_back({whole});
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  void Start() {
    const std::lock_guard lock(mutex_);
    running_ = true;
  }

  // Deletes what it can; the rest stays queued unless the queue stops.
  void DeleteQueued(bool stopping) {
    std::vector<Queued> taken;
    {
      const std::lock_guard lock(mutex_);
      taken = std::exchange(paths_, {});
      if (stopping) running_ = false;
    }
    const DWORD now = GetTickCount();
    std::erase_if(taken, [&](Queued& queued) {
      if (!stopping && queued.missing_tries && now - queued.last_missing <= kNotFoundInterval) return false;
      switch (DeleteNow(queued.path)) {
        case Outcome::kDeleted: return true;
        case Outcome::kMissing:
          queued.last_missing = now;
          return ++queued.missing_tries >= kNotFoundTries;
        case Outcome::kFailed: return false;
      }
      return true;
    });
    if (stopping || taken.empty()) return;
    const std::lock_guard lock(mutex_);
    paths_.insert(paths_.begin(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
  }

 private:
  enum class Outcome { kDeleted, kMissing, kFailed };

  // Deleted now (and reported), not there (yet), or still refused.
  static Outcome DeleteNow(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return Outcome::kMissing;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(path.c_str())) return Outcome::kFailed;
    KluJournalNotifyRemoveFileOrFolder(path.c_str(), 0, nullptr);
    return Outcome::kDeleted;
  }

  std::mutex mutex_;
  std::vector<Queued> paths_;
  bool running_ = false;
};

DeleteQueue& Queue() {
  static DeleteQueue queue;
  return queue;
}

}  // namespace

HRESULT KluQueueFileDeletion(const wchar_t* path) { return Queue().Add(path); }

void KluIndexingDeleteQueueStart() { Queue().Start(); }

void KluIndexingDeleteQueuedFiles() { Queue().DeleteQueued(false); }

void KluIndexingDeleteQueueStop() { Queue().DeleteQueued(true); }
