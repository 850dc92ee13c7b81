// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/src/kernel_handles.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <new>
#include <unordered_map>
#include <utility>

#include "platform/win/src/slot_table.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace kp::kernel {
namespace {

// A handle value is (generation << 20) | ((index + 1) << 2): a multiple of 4 below 2^31,
// as Windows handles are, so that it survives a trip through 32 bits. A freed slot goes to
// the back of the free queue and comes back with the next generation, so a stale handle
// names nothing for a long time after it was closed.
constexpr unsigned kIndexBits = 18;
constexpr unsigned kGenerationBits = 11;
constexpr uint32_t kMaxSlots = (1u << kIndexBits) - 1;
constexpr uint32_t kGenerationMask = (1u << kGenerationBits) - 1;

const HANDLE kCurrentProcessPseudo = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
const HANDLE kCurrentThreadPseudo = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));

// Storage for a process-wide table that is never destroyed: detached threads may still use
// it while the process exits and runs static destructors.
template <class T>
class Immortal {
 public:
  template <class... Args>
  explicit Immortal(Args&&... args) {
    new (storage_) T(std::forward<Args>(args)...);
  }
  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

using Table = SlotTable<Object>;

HANDLE EncodeHandle(const Table::Ref& ref) {
  const uintptr_t value = (uintptr_t{ref.generation} << (kIndexBits + 2)) | (uintptr_t{ref.index + 1} << 2);
  return reinterpret_cast<HANDLE>(value);
}

std::optional<Table::Ref> DecodeHandle(HANDLE handle) {
  const auto value = reinterpret_cast<uintptr_t>(handle);
  const uintptr_t field = (value >> 2) & kMaxSlots;
  if ((value & 3) != 0 || field == 0 || (value >> (kIndexBits + 2)) > kGenerationMask) return std::nullopt;
  return Table::Ref{static_cast<uint32_t>(field - 1), static_cast<uint32_t>(value >> (kIndexBits + 2)), 0};
}

Table& Handles() {
  // Closed slots are taken again before the table grows; their next generation keeps stale
  // handles apart.
  static Immortal<Table> table(kMaxSlots, kGenerationMask, 0);
  return table.get();
}

// Names of kernel objects. Entries of objects that died are swept out whenever the table
// has doubled since the last sweep.
class NameTable {
 public:
  static NameTable& Instance() {
    static Immortal<NameTable> table;
    return table.get();
  }

  NamedObject FindOrCreate(const std::string& name, const std::function<std::shared_ptr<Object>()>& make) {
    std::lock_guard lock(mutex_);
    if (auto found = Find(name)) return {std::move(found), true};
    NamedObject created{make(), false};
    if (created.object) Record(name, created.object);
    return created;
  }

 private:
  std::shared_ptr<Object> Find(const std::string& name) {
    const auto entry = entries_.find(name);
    return entry == entries_.end() ? nullptr : entry->second.lock();
  }

  void Record(const std::string& name, const std::shared_ptr<Object>& object) {
    entries_[name] = object;
    if (entries_.size() < sweep_at_) return;
    std::erase_if(entries_, [](const auto& entry) { return entry.second.expired(); });
    sweep_at_ = std::max<size_t>(64, 2 * entries_.size());
  }

  std::mutex mutex_;
  std::unordered_map<std::string, std::weak_ptr<Object>> entries_;
  size_t sweep_at_ = 64;
};

thread_local pid_t t_thread_id = 0;

// The child of a fork is one thread with a new id; its cached id must not survive.
[[maybe_unused]] const int g_fork_handler = pthread_atfork(nullptr, nullptr, [] { t_thread_id = 0; });

// Keeps a waiter registered on every object of one wait while the kernel lock is held.
class WaitRegistration {
 public:
  WaitRegistration(std::span<Waitable* const> objects, Waiter& waiter) : objects_(objects), waiter_(waiter) {
    for (Waitable* object : objects_) object->AddWaiter(waiter_);
  }
  ~WaitRegistration() {
    for (Waitable* object : objects_) object->RemoveWaiter(waiter_);
  }
  WaitRegistration(const WaitRegistration&) = delete;
  WaitRegistration& operator=(const WaitRegistration&) = delete;

 private:
  std::span<Waitable* const> objects_;
  Waiter& waiter_;
};

DWORD ResultFor(Acquisition acquisition, size_t index) {
  const DWORD base = acquisition == Acquisition::kAbandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
  return base + static_cast<DWORD>(index);
}

// The lowest ready index wins, and only that object is taken.
std::optional<DWORD> TryTakeAny(std::span<Waitable* const> objects, pid_t tid) {
  for (size_t i = 0; i < objects.size(); ++i) {
    Waitable& object = *objects[i];
    if (object.IsReady(tid) && object.Reserve(tid)) return ResultFor(object.Acquire(tid), i);
  }
  return std::nullopt;
}

// Either every object is taken or none.
std::optional<DWORD> TryTakeAll(std::span<Waitable* const> objects, pid_t tid) {
  const auto ready = [tid](Waitable* object) { return object->IsReady(tid); };
  if (!std::all_of(objects.begin(), objects.end(), ready)) return std::nullopt;
  size_t reserved = 0;
  while (reserved < objects.size() && objects[reserved]->Reserve(tid)) ++reserved;
  if (reserved < objects.size()) {
    for (size_t i = 0; i < reserved; ++i) objects[i]->CancelReservation(tid);
    return std::nullopt;
  }
  std::optional<DWORD> abandoned;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->Acquire(tid) == Acquisition::kAbandoned && !abandoned) abandoned = WAIT_ABANDONED_0 + i;
  }
  return abandoned.value_or(WAIT_OBJECT_0);
}

// How long a wait that includes objects of other processes sleeps between looks.
constexpr auto kFirstPollInterval = std::chrono::milliseconds(1);
constexpr auto kLongestPollInterval = std::chrono::milliseconds(32);

using Clock = std::chrono::steady_clock;

// When a wait of `milliseconds` from now ends; none for INFINITE.
std::optional<Clock::time_point> DeadlineAfter(DWORD milliseconds) {
  if (milliseconds == INFINITE) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(milliseconds);
}

// Whether a wait for `objects` has to look again now and then.
bool AnyChangesUnseen(std::span<Waitable* const> objects) {
  return std::any_of(objects.begin(), objects.end(), [](Waitable* o) { return o->ChangesUnseen(); });
}

std::optional<std::string> NormalisedName(std::string name) {
  if (name.empty()) return std::nullopt;
  constexpr std::string_view kLocalPrefix = "Local\\";
  if (name.starts_with(kLocalPrefix)) name.erase(0, kLocalPrefix.size());
  return name;
}

}  // namespace

void Waitable::AddWaiter(Waiter& waiter) { waiters_.push_back(&waiter); }

void Waitable::RemoveWaiter(Waiter& waiter) {
  const auto found = std::find(waiters_.begin(), waiters_.end(), &waiter);
  if (found != waiters_.end()) waiters_.erase(found);
}

void Waitable::WakeWaiters() {
  for (Waiter* waiter : waiters_) {
    waiter->wake.notify_one();
    const uint64_t one = 1;
    // Only a full counter refuses this, and then the fd is readable anyway.
    if (waiter->wake_fd >= 0) [[maybe_unused]] const ssize_t written = write(waiter->wake_fd, &one, sizeof one);
  }
}

std::mutex& KernelLock() {
  static std::mutex lock;
  return lock;
}

pid_t CurrentThreadId() {
  if (t_thread_id == 0) t_thread_id = gettid();
  return t_thread_id;
}

HANDLE InsertHandle(std::shared_ptr<Object> object) {
  const std::optional<Table::Ref> ref = Handles().Insert(std::move(object));
  if (!ref) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return EncodeHandle(*ref);
}

std::shared_ptr<Object> LookupHandle(HANDLE handle) {
  if (handle == kCurrentProcessPseudo) return CurrentProcessObject();
  if (handle == kCurrentThreadPseudo) return CurrentThreadObject();
  const std::optional<Table::Ref> ref = DecodeHandle(handle);
  auto object = ref ? Handles().Find(*ref) : nullptr;
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

bool CloseHandleEntry(HANDLE handle) {
  if (handle == kCurrentProcessPseudo || handle == kCurrentThreadPseudo) return true;
  const std::optional<Table::Ref> ref = DecodeHandle(handle);
  if (ref && Handles().Remove(*ref)) return true;
  SetLastError(ERROR_INVALID_HANDLE);
  return false;
}

DWORD WaitForObjects(std::span<Waitable* const> objects, bool wait_all, DWORD milliseconds) {
  const pid_t tid = CurrentThreadId();
  const std::optional<Clock::time_point> deadline = DeadlineAfter(milliseconds);
  std::unique_lock lock(KernelLock());
  const bool polls = AnyChangesUnseen(objects);
  Waiter waiter;
  const WaitRegistration registration(objects, waiter);
  auto poll_interval = std::chrono::duration_cast<Clock::duration>(kFirstPollInterval);
  for (;;) {
    if (auto result = wait_all ? TryTakeAll(objects, tid) : TryTakeAny(objects, tid)) return *result;
    const auto now = Clock::now();
    if (deadline && now >= *deadline) return WAIT_TIMEOUT;
    if (polls) {
      const auto next_look = deadline ? std::min(*deadline, now + poll_interval) : now + poll_interval;
      waiter.wake.wait_until(lock, next_look);
      poll_interval = std::min<Clock::duration>(2 * poll_interval, kLongestPollInterval);
    } else if (deadline) {
      waiter.wake.wait_until(lock, *deadline);
    } else {
      waiter.wake.wait(lock);
    }
  }
}

DWORD WaitForObjectsAlso(std::span<Waitable* const> objects, bool wait_all, DWORD milliseconds,
                         const WaitAlso& also) {
  const pid_t tid = CurrentThreadId();
  const std::optional<Clock::time_point> deadline = DeadlineAfter(milliseconds);
  std::unique_lock lock(KernelLock());
  const bool polls = AnyChangesUnseen(objects);
  Waiter waiter;
  waiter.wake_fd = also.wake_fd;
  const WaitRegistration registration(objects, waiter);
  auto poll_interval = std::chrono::milliseconds(kFirstPollInterval);
  for (;;) {
    // `ready` consumes the fd's wake-ups before the objects are looked at, so a change after
    // the look still ends the sleep below.
    lock.unlock();
    const bool also_ready = also.ready();
    lock.lock();
    if (wait_all) {
      if (also_ready) {
        if (auto result = TryTakeAll(objects, tid)) return *result;
      }
    } else {
      if (auto result = TryTakeAny(objects, tid)) return *result;
      if (also_ready) return WAIT_OBJECT_0 + static_cast<DWORD>(objects.size());
    }
    const auto now = Clock::now();
    if (deadline && now >= *deadline) return WAIT_TIMEOUT;
    std::optional<std::chrono::milliseconds> sleep;
    if (deadline) sleep = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
    if (polls) {
      sleep = sleep ? std::min(*sleep, poll_interval) : poll_interval;
      poll_interval = std::min(2 * poll_interval, std::chrono::milliseconds(kLongestPollInterval));
    }
    lock.unlock();
    also.sleep(sleep ? static_cast<int>(sleep->count()) : -1);
    lock.lock();
  }
}

std::optional<std::string> ObjectName(LPCWSTR name) {
  if (!name) return std::nullopt;
  return NormalisedName(WideToUtf8(name));
}

std::optional<std::string> ObjectName(LPCSTR name) {
  if (!name) return std::nullopt;
  return NormalisedName(name);
}

NamedObject FindOrCreateNamed(const std::string& name, const std::function<std::shared_ptr<Object>()>& make) {
  return NameTable::Instance().FindOrCreate(name, make);
}

}  // namespace kp::kernel
