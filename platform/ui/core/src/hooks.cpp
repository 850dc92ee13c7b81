// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/hooks.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/hook_chain.h"
#include "platform/ui/core/src/message_queue.h"

namespace {

// A place in a thread's chain: the thread's own hooks come before the process-wide ones,
// and within each group newer hooks (higher handles) before older ones.
struct ChainPosition {
  bool process_wide = false;
  uintptr_t handle = 0;

  bool ComesBefore(const ChainPosition& other) const {
    if (process_wide != other.process_wide) return !process_wide;
    return handle > other.handle;
  }
};

struct Hook {
  uintptr_t handle;  // the HHOOK value; handles grow in install order
  int id_hook;
  HOOKPROC proc;
  DWORD target_thread;  // 0: every thread of the process
  DWORD owner_thread;
};

struct HookTable {
  std::mutex mutex;
  std::vector<Hook> hooks;
  uintptr_t last_handle = 0;
  // How many hooks of each kind are installed, changed under the mutex: a chain that has no
  // hook is passed by without taking it, as most are for most messages.
  std::array<std::atomic<int>, WH_MAX - WH_MIN + 1> installed{};

  std::atomic<int>& Installed(int id_hook) { return installed[static_cast<size_t>(id_hook - WH_MIN)]; }
  void CountRemoved(const Hook& hook) { Installed(hook.id_hook).fetch_sub(1, std::memory_order_release); }
};

// Never destroyed, like the queue table: threads may still read messages at exit.
HookTable& Hooks() {
  static HookTable* const table = new HookTable;
  return *table;
}

// The hook that the calling thread runs now. CallNextHookEx continues from here, so a hook
// may unhook itself first and still pass on.
struct ActiveHook {
  int id_hook;
  ChainPosition position;
};
thread_local std::optional<ActiveHook> t_active_hook;

class ActiveHookScope {
 public:
  explicit ActiveHookScope(const ActiveHook& hook) : saved_(t_active_hook) { t_active_hook = hook; }
  ~ActiveHookScope() { t_active_hook = saved_; }
  ActiveHookScope(const ActiveHookScope&) = delete;
  ActiveHookScope& operator=(const ActiveHookScope&) = delete;

 private:
  std::optional<ActiveHook> saved_;
};

struct ChainLink {
  HOOKPROC proc;
  ChainPosition position;
};

// The first hook of the thread's chain that comes after `after` (the head when null).
std::optional<ChainLink> FindNextHook(int id_hook, DWORD thread_id, const ChainPosition* after) {
  HookTable& table = Hooks();
  if (table.Installed(id_hook).load(std::memory_order_acquire) == 0) return std::nullopt;
  const std::lock_guard lock(table.mutex);
  std::optional<ChainLink> next;
  for (const Hook& hook : table.hooks) {
    if (hook.id_hook != id_hook || (hook.target_thread != 0 && hook.target_thread != thread_id)) continue;
    const ChainPosition position{hook.target_thread == 0, hook.handle};
    if (after && !after->ComesBefore(position)) continue;
    if (!next || position.ComesBefore(next->position)) next = ChainLink{hook.proc, position};
  }
  return next;
}

// Calls the hook after `after` without holding the table lock, so the hook may install
// and remove hooks.
LRESULT RunNextHook(int id_hook, const ChainPosition* after, int code, WPARAM wParam, LPARAM lParam) {
  const std::optional<ChainLink> next = FindNextHook(id_hook, kp::ui::CurrentThreadId(), after);
  if (!next) return 0;
  const ActiveHookScope scope(ActiveHook{id_hook, next->position});
  return next->proc(code, wParam, lParam);
}

bool IsThreadOfThisProcess(DWORD thread_id) {
  const auto tid = static_cast<pid_t>(thread_id);
  return tid > 0 && tgkill(getpid(), tid, 0) == 0;
}

HHOOK InstallHook(int id_hook, HOOKPROC proc, DWORD thread_id) {
  if (id_hook < WH_MIN || id_hook > WH_MAX) {
    SetLastError(ERROR_INVALID_HOOK_FILTER);
    return nullptr;
  }
  if (!proc) {
    SetLastError(ERROR_INVALID_FILTER_PROC);
    return nullptr;
  }
  if (thread_id != 0 && thread_id != kp::ui::CurrentThreadId() && !IsThreadOfThisProcess(thread_id)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The installing thread gets its queue, whose end also ends the thread's hooks.
  if (!kp::ui::CurrentThreadQueue()) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return nullptr;
  }
  HookTable& table = Hooks();
  const std::lock_guard lock(table.mutex);
  const uintptr_t handle = ++table.last_handle;
  table.hooks.push_back(Hook{handle, id_hook, proc, thread_id, kp::ui::CurrentThreadId()});
  table.Installed(id_hook).fetch_add(1, std::memory_order_release);
  return reinterpret_cast<HHOOK>(handle);
}

BOOL RemoveHook(HHOOK hhk) {
  HookTable& table = Hooks();
  const std::lock_guard lock(table.mutex);
  const auto handle = reinterpret_cast<uintptr_t>(hhk);
  const auto erased = std::erase_if(table.hooks, [&](const Hook& hook) {
    if (hook.handle != handle) return false;
    table.CountRemoved(hook);
    return true;
  });
  if (erased == 0) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

namespace kp::ui {

LRESULT CallHookChain(int id_hook, int code, WPARAM wParam, LPARAM lParam) {
  return RunNextHook(id_hook, nullptr, code, wParam, lParam);
}

void RemoveThreadHooks(DWORD thread_id) {
  HookTable& table = Hooks();
  const std::lock_guard lock(table.mutex);
  std::erase_if(table.hooks, [&](const Hook& hook) {
    if (hook.owner_thread != thread_id && hook.target_thread != thread_id) return false;
    table.CountRemoved(hook);
    return true;
  });
}

}  // namespace kp::ui

HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId) {
  return kp::ui::RunGuarded<HHOOK>(nullptr, [&] { return InstallHook(idHook, lpfn, dwThreadId); });
}

HHOOK SetWindowsHookExA(int idHook, HOOKPROC lpfn, HINSTANCE hmod, DWORD dwThreadId) {
  return SetWindowsHookExW(idHook, lpfn, hmod, dwThreadId);
}

BOOL UnhookWindowsHookEx(HHOOK hhk) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return RemoveHook(hhk); });
}

LRESULT CallNextHookEx(HHOOK, int nCode, WPARAM wParam, LPARAM lParam) {
  return kp::ui::RunGuarded<LRESULT>(0, [&]() -> LRESULT {
    if (!t_active_hook) return 0;
    const ActiveHook current = *t_active_hook;
    return RunNextHook(current.id_hook, &current.position, nCode, wParam, lParam);
  });
}
