// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/indexing_delete_queue.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "kba/change_journal.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"

namespace {

constexpr size_t kLongestPath = 259;

class DeleteQueue {
 public:
  HRESULT Add(const wchar_t* path) {
    if (!path || !*path) return E_INVALIDARG;
    const std::wstring whole(path);
    if (whole.size() > kLongestPath) return E_INVALIDARG;
    const std::lock_guard lock(mutex_);
    if (!running_) return E_UNEXPECTED;
    try {
      paths_.push_back(whole);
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
    std::vector<std::wstring> taken;
    {
      const std::lock_guard lock(mutex_);
      taken = std::exchange(paths_, {});
      if (stopping) running_ = false;
    }
    std::erase_if(taken, [](const std::wstring& path) { return DeleteNow(path); });
    if (stopping || taken.empty()) return;
    const std::lock_guard lock(mutex_);
    paths_.insert(paths_.begin(), std::make_move_iterator(taken.begin()), std::make_move_iterator(taken.end()));
  }

 private:
  // True when the file is gone: deleted now (and reported) or already removed by someone else.
  static bool DeleteNow(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(path.c_str())) return false;
    KluJournalNotifyRemoveFileOrFolder(path.c_str(), 0, nullptr);
    return true;
  }

  std::mutex mutex_;
  std::vector<std::wstring> paths_;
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
