// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/directory_monitor_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "kba/directory_monitor.h"
#include "kba/media/util.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

// The watched folder itself was deleted, moved away or unmounted, or its watch ended.
constexpr uint32_t kGoneMask = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
constexpr size_t kPathLimit = 259;
constexpr size_t kReadBytes = 65536;

// A rescan status always wins; another error wins over success.
void RaiseStatus(HRESULT& held, HRESULT status) {
  if (status == KLU_E_RESCAN || (FAILED(status) && held != KLU_E_RESCAN)) held = status;
}

KluPendingChange::Type TypeOf(uint32_t mask) {
  if (mask & IN_DELETE) return KluPendingChange::kRemoved;
  if (mask & IN_MOVED_FROM) return KluPendingChange::kRenameSource;
  if (mask & IN_MOVED_TO) return KluPendingChange::kRenameTarget;
  if (mask & (IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB)) return KluPendingChange::kChanged;
  return KluPendingChange::kCancelled;
}

}  // namespace

// The watchers of one thread and the inotify queue they share.
class KluThreadWatchers {
 public:
  explicit KluThreadWatchers(int queue) : queue_(queue) {}
  KluThreadWatchers(const KluThreadWatchers&) = delete;
  KluThreadWatchers& operator=(const KluThreadWatchers&) = delete;
  ~KluThreadWatchers() { close(queue_); }

  KluFolderWatcher* Add(const std::wstring& folder);
  // Removes the watch and frees the watcher; true when the thread has no watcher left.
  bool Remove(KluFolderWatcher* watcher);
  bool Empty() const { return watchers_.empty(); }
  void Poll();

 private:
  KluFolderWatcher* Find(int descriptor);
  void Drain();
  void Dispatch(const inotify_event& event, DWORD tick);
  // Numbers the halves of renames; the new name of a rename whose old name came just before
  // (the same cookie) gets the old name's number plus one, and only that one.
  uint32_t NumberRenameHalf(const inotify_event& event);

  int queue_;
  std::vector<std::unique_ptr<KluFolderWatcher>> watchers_;
  uint32_t rename_counter_ = 1;
  bool source_waiting_ = false;
  uint32_t source_cookie_ = 0;
  uint32_t source_number_ = 0;
};

namespace {

thread_local std::unique_ptr<KluThreadWatchers> t_watchers;

}  // namespace

KluFolderWatcher* KluThreadWatchers::Add(const std::wstring& folder) {
  const int descriptor = inotify_add_watch(queue_, kp::WideToUtf8(folder).c_str(), kKluFolderWatchMask);
  if (descriptor < 0) return nullptr;
  if (KluFolderWatcher* existing = Find(descriptor)) {
    ++existing->references_;
    return existing;
  }
  watchers_.push_back(std::unique_ptr<KluFolderWatcher>(new KluFolderWatcher(descriptor, folder)));
  return watchers_.back().get();
}

bool KluThreadWatchers::Remove(KluFolderWatcher* watcher) {
  inotify_rm_watch(queue_, watcher->descriptor_);
  std::erase_if(watchers_, [&](const auto& held) { return held.get() == watcher; });
  return Empty();
}

KluFolderWatcher* KluThreadWatchers::Find(int descriptor) {
  const auto found = std::find_if(watchers_.begin(), watchers_.end(),
                                  [&](const auto& watcher) { return watcher->descriptor_ == descriptor; });
  return found == watchers_.end() ? nullptr : found->get();
}

void KluThreadWatchers::Poll() {
  for (const auto& watcher : watchers_) {
    watcher->work_.clear();
    watcher->status_ = S_OK;
  }
  Drain();
  for (const auto& watcher : watchers_) watcher->HandOver();
}

void KluThreadWatchers::Drain() {
  alignas(inotify_event) char buffer[kReadBytes];
  for (;;) {
    const ssize_t read_bytes = read(queue_, buffer, sizeof buffer);
    if (read_bytes < 0 && errno == EINTR) continue;
    if (read_bytes < 0 && errno == EAGAIN) return;
    if (read_bytes <= 0) {
      for (const auto& watcher : watchers_) RaiseStatus(watcher->status_, E_FAIL);
      return;
    }
    const DWORD tick = GetTickCount();
    for (const char* at = buffer; at < buffer + read_bytes;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      Dispatch(*event, tick);
      at += sizeof(inotify_event) + event->len;
    }
  }
}

void KluThreadWatchers::Dispatch(const inotify_event& event, DWORD tick) {
  if (event.mask & IN_Q_OVERFLOW) {
    for (const auto& watcher : watchers_) RaiseStatus(watcher->status_, KLU_E_RESCAN);
    return;
  }
  KluFolderWatcher* watcher = Find(event.wd);
  if (!watcher) return;
  if (event.mask & kGoneMask) {
    watcher->gone_ = true;
    return;
  }
  KluPendingChange change;
  change.type = TypeOf(event.mask);
  if (event.len == 0 || !event.name[0] || change.type == KluPendingChange::kCancelled) return;
  change.tick = tick;
  change.scheme = L"file://";
  change.path = watcher->folder_;
  KdaUtilWStringAddBackslash(&change.path);
  change.path = (change.path + kp::Utf8ToWide(event.name)).substr(0, kPathLimit);
  if (change.type != KluPendingChange::kChanged && change.type != KluPendingChange::kRemoved) {
    change.sequence = NumberRenameHalf(event);
  }
  MergePendingChange(watcher->work_, std::move(change));
}

uint32_t KluThreadWatchers::NumberRenameHalf(const inotify_event& event) {
  if ((event.mask & IN_MOVED_TO) && source_waiting_ && event.cookie == source_cookie_) {
    source_waiting_ = false;
    return source_number_ + 1;
  }
  const uint32_t number = rename_counter_;
  rename_counter_ += 2;
  source_waiting_ = (event.mask & IN_MOVED_FROM) != 0;
  source_cookie_ = event.cookie;
  source_number_ = number;
  return number;
}

KluFolderWatcher* KluFolderWatcher::Acquire(const std::wstring& folder) {
  if (!t_watchers) {
    const int queue = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (queue < 0) return nullptr;
    t_watchers = std::make_unique<KluThreadWatchers>(queue);
  }
  KluFolderWatcher* watcher = t_watchers->Add(folder);
  if (!watcher && t_watchers->Empty()) t_watchers.reset();
  return watcher;
}

void KluFolderWatcher::Release() {
  if (--references_ > 0) return;
  if (t_watchers->Remove(this)) t_watchers.reset();
}

void KluFolderWatcher::AddSink(KluWatcherSink* sink) { sinks_.push_back(sink); }

void KluFolderWatcher::RemoveSink(KluWatcherSink* sink) { std::erase(sinks_, sink); }

void KluFolderWatcher::PollThread() {
  if (t_watchers) t_watchers->Poll();
}

void KluFolderWatcher::HandOver() {
  for (KluWatcherSink* sink : sinks_) {
    for (const KluPendingChange& change : work_) {
      if (change.type != KluPendingChange::kCancelled) sink->pending.push_back(change);
    }
    RaiseStatus(sink->status, status_);
    sink->gone = sink->gone || gone_;
  }
}
