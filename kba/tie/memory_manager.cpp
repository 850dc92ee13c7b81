// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/memory_manager.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>
#include <utility>

#include "platform/com/hresult.h"
#include "platform/win/text.h"

namespace {

constexpr uint64_t kPlentyFree = uint64_t{4} << 30;
constexpr uint64_t kReserveBeyondBlock = uint64_t{256} << 20;
constexpr int kSpinsBeforeBlocking = 64;

uint64_t VolumeFreeBytes(const std::string& folder) {
  struct statvfs volume {};
  if (statvfs(folder.c_str(), &volume) != 0) return 0;
  return static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
}

uint32_t MonotonicTicks() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::string DefaultSwapDirectory() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  std::filesystem::path base;
  if (cache && *cache) base = cache;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::filesystem::path(home) / ".cache";
  else base = std::filesystem::temp_directory_path();
  return (base / "kelvo" / "swap").string();
}

// Storage whose every byte is reserved before it is mapped: a sparse file mapped over a full
// disk would kill the process with SIGBUS at the first write instead of failing here.
int ReservedStorage(int fd, uint32_t size) {
  if (fd < 0) return -1;
  if (posix_fallocate(fd, 0, size) == 0) return fd;
  close(fd);
  return -1;
}

}  // namespace

STIEMemorySystem STIEMemorySystem::Real() { return {VolumeFreeBytes, MonotonicTicks}; }

// An entry's state is its own lock: 0 free, 1 in use, 2 held by one thread.
struct CTIEMemoryManager::Entry {
  std::atomic<int32_t> state{0};
  std::atomic<int32_t> owners{0};
  uint32_t size = 0;
  int fd = -1;  // the reserved storage, -1 while there is none
  std::atomic<int32_t> locks{0};
  // Read without holding the entry by the idle pass's first look; changed only while held.
  std::atomic<void*> view{nullptr};
  std::atomic<uint32_t> last_unlock{0};
};

// Holds an entry (1 to 2) for its lifetime and hands it back with the state it is given. A
// holder spins briefly and then sleeps until the entry is handed back, so a thread that
// holds an entry while it creates a swap file is not starved by the threads that wait.
class CTIEMemoryManager::EntryHold {
 public:
  explicit EntryHold(Entry& entry) : entry_(entry) {
    for (int spins = 0;; ++spins) {
      int32_t expected = 1;
      if (entry_.state.compare_exchange_weak(expected, 2, std::memory_order_acquire)) return;
      if (spins >= kSpinsBeforeBlocking) entry_.state.wait(2, std::memory_order_relaxed);
    }
  }
  EntryHold(const EntryHold&) = delete;
  EntryHold& operator=(const EntryHold&) = delete;
  ~EntryHold() {
    entry_.state.store(final_state_, std::memory_order_release);
    entry_.state.notify_all();
  }
  void FreeOnRelease() { final_state_ = 0; }

 private:
  Entry& entry_;
  int32_t final_state_ = 1;
};

CTIEMemoryManager* CTIEMemoryManager::Create(const wchar_t* swapDirectory, const wchar_t* name, int tag,
                                             STIEMemorySystem system) {
  std::string folder = swapDirectory ? kp::WideToUtf8(swapDirectory) : DefaultSwapDirectory();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::unique_ptr<Entry[]> table(new (std::nothrow) Entry[kBlockCount]);
  if (!table) return nullptr;
  auto* manager = new (std::nothrow) CTIEMemoryManager(std::move(folder), name, tag, std::move(system), std::move(table));
  if (!manager) return nullptr;
  try {
    manager->idle_thread_ = std::thread(&CTIEMemoryManager::IdleLoop, manager);
  } catch (const std::system_error&) {
    manager->Release();
    return nullptr;
  }
  return manager;
}

CTIEMemoryManager::CTIEMemoryManager(std::string swapDirectory, const wchar_t* name, int tag, STIEMemorySystem system,
                                     std::unique_ptr<Entry[]> table)
    : CTIEReferenceable(name, tag), swap_directory_(std::move(swapDirectory)), system_(std::move(system)),
      table_(std::move(table)) {}

CTIEMemoryManager::~CTIEMemoryManager() {
  {
    std::lock_guard guard(stop_lock_);
    stop_ = true;
  }
  stop_signal_.notify_all();
  if (idle_thread_.joinable()) idle_thread_.join();
  UnmapIdleBlocks(0);
}

void CTIEMemoryManager::AddTotal(uint64_t& total, int64_t bytes) {
  std::lock_guard guard(totals_lock_);
  total += static_cast<uint64_t>(bytes);
}

HRESULT CTIEMemoryManager::CreateStorage(Entry& entry) {
  const uint64_t free_bytes = system_.freeBytes(swap_directory_);
  const bool swap_file = free_bytes >= kPlentyFree || free_bytes >= entry.size + kReserveBeyondBlock;
  // A swap file has no name: it disappears with its last descriptor, also when the process ends.
  const int fd = swap_file ? open(swap_directory_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)
                           : memfd_create("TIE", MFD_CLOEXEC);
  entry.fd = ReservedStorage(fd, entry.size);
  if (entry.fd < 0) return E_FAIL;
  AddTotal(mapping_total_, entry.size);
  return S_OK;
}

void* CTIEMemoryManager::MapView(Entry& entry) {
  void* view = mmap(nullptr, entry.size, PROT_READ | PROT_WRITE, MAP_SHARED, entry.fd, 0);
  if (view == MAP_FAILED) {
    UnmapIdleBlocks(0);  // skips this entry: it is held
    view = mmap(nullptr, entry.size, PROT_READ | PROT_WRITE, MAP_SHARED, entry.fd, 0);
  }
  if (view == MAP_FAILED) return nullptr;
  AddTotal(view_total_, entry.size);
  return view;
}

void CTIEMemoryManager::Unmap(void* view, uint32_t size) {
  if (!view) return;
  AddTotal(view_total_, -static_cast<int64_t>(size));
  munmap(view, size);
}

uint32_t CTIEMemoryManager::TakeLowestFreeIndex() {
  std::lock_guard guard(in_use_lock_);
  for (uint32_t word = 0; word < in_use_.size(); ++word) {
    const uint64_t free_bits = ~in_use_[word];
    if (free_bits == 0) continue;
    const uint32_t bit = static_cast<uint32_t>(__builtin_ctzll(free_bits));
    in_use_[word] |= uint64_t{1} << bit;
    return word * 64 + bit;
  }
  return 0;
}

void CTIEMemoryManager::GiveBackIndex(uint32_t index) {
  std::lock_guard guard(in_use_lock_);
  in_use_[index / 64] &= ~(uint64_t{1} << (index % 64));
}

uint32_t CTIEMemoryManager::AllocateBlock(uint32_t size, bool createNow) {
  const uint32_t index = TakeLowestFreeIndex();
  if (index == 0) return 0;
  Entry& entry = table_[index];
  entry.state.store(2, std::memory_order_relaxed);
  entry.owners.store(1);
  entry.size = size;
  entry.fd = -1;
  entry.view.store(nullptr);
  entry.locks.store(0);
  if (createNow) CreateStorage(entry);
  entry.state.store(1, std::memory_order_release);
  entry.state.notify_all();
  return index;
}

void CTIEMemoryManager::AddRefBlock(uint32_t block) {
  EntryHold hold(table_[block]);
  table_[block].owners.fetch_add(1);
}

void CTIEMemoryManager::ReleaseBlock(uint32_t block) {
  Entry& entry = table_[block];
  void* view = nullptr;
  int fd = -1;
  uint32_t size = 0;
  {
    EntryHold hold(entry);
    if (entry.owners.fetch_sub(1) > 1) return;
    size = entry.size;
    view = entry.view.exchange(nullptr);
    fd = std::exchange(entry.fd, -1);
    entry.locks.store(0);
    hold.FreeOnRelease();
  }
  GiveBackIndex(block);
  Unmap(view, size);
  if (fd < 0) return;
  AddTotal(mapping_total_, -static_cast<int64_t>(size));
  close(fd);
}

void* CTIEMemoryManager::LockBlock(uint32_t block, int /*access*/) {
  Entry& entry = table_[block];
  EntryHold hold(entry);
  if (entry.fd < 0 && CreateStorage(entry) != S_OK) return nullptr;
  if (!entry.view.load()) entry.view.store(MapView(entry));
  void* view = entry.view.load();
  if (view) entry.locks.fetch_add(1);
  return view;
}

void* CTIEMemoryManager::UnlockBlock(uint32_t block, bool unmapNow) {
  Entry& entry = table_[block];
  void* unmapped = nullptr;
  void* remaining = nullptr;
  const uint32_t size = entry.size;
  {
    EntryHold hold(entry);
    int32_t locks = entry.locks.load();
    if (entry.fd >= 0 && entry.view.load()) locks = entry.locks.fetch_sub(1) - 1;
    entry.last_unlock.store(system_.ticks());
    if (locks == 0 && unmapNow) unmapped = entry.view.exchange(nullptr);
    remaining = entry.view.load();
  }
  Unmap(unmapped, size);
  return remaining;
}

void CTIEMemoryManager::UnmapIdleBlocks(uint32_t age) {
  const uint32_t limit = system_.ticks() - age;
  const auto idle = [limit](const Entry& entry) {
    return entry.state.load() == 1 && entry.locks.load() == 0 && entry.view.load() &&
           static_cast<int32_t>(entry.last_unlock.load() - limit) <= 0;
  };
  for (uint32_t index = 1; index < kBlockCount; ++index) {
    Entry& entry = table_[index];
    if (!idle(entry)) continue;
    int32_t expected = 1;
    if (!entry.state.compare_exchange_strong(expected, 2, std::memory_order_acquire)) continue;
    void* view = nullptr;
    if (entry.locks.load() == 0 && static_cast<int32_t>(entry.last_unlock.load() - limit) <= 0)
      view = entry.view.exchange(nullptr);
    const uint32_t size = entry.size;
    entry.state.store(1, std::memory_order_release);
    entry.state.notify_all();
    Unmap(view, size);
  }
}

HRESULT CTIEMemoryManager::GetStatistics(STIEMemoryStatistics& out) {
  {
    std::lock_guard guard(totals_lock_);
    out.mappingBytes = static_cast<int64_t>(mapping_total_);
    out.viewBytes = static_cast<int64_t>(view_total_);
  }
  const uint64_t free_bytes = system_.freeBytes(swap_directory_);
  out.freeBytes = static_cast<int64_t>(std::min<uint64_t>(free_bytes, std::numeric_limits<int64_t>::max()));
  return S_OK;
}

void CTIEMemoryManager::IdleLoop() {
  // Idle priority: unmapping never takes time from the work that uses the blocks.
  sched_param parameters{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
  pthread_setname_np(pthread_self(), "TIEMemIdle");
  std::unique_lock guard(stop_lock_);
  while (!stop_) {
    guard.unlock();
    UnmapIdleBlocks(kIdleAge);
    guard.lock();
    stop_signal_.wait_for(guard, std::chrono::milliseconds(100), [this] { return stop_; });
  }
}
