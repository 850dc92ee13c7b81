// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/hot_keys.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/core/src/hot_keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/errors.h"

namespace kp::ui {
namespace {

// Keeps one process-wide table of hot keys and turns a matching key press into a posted WM_HOTKEY.
// Register enters a combination under g_lock and then asks the window host, if there is one, to
// grab it; removal runs the other way, first out of the table, then the grab released. PostHotKey
// looks a combination up and posts to the window that registered it.
constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

struct HotKey {
  HWND hwnd = nullptr;
  int id = 0;
  UINT modifiers = 0;
  UINT vk = 0;
};

std::mutex g_lock;
// Built on first use, so that loading the library builds nothing, and never destroyed: it
// holds only memory.
std::vector<HotKey>& HotKeys() {
  static auto* const keys = new std::vector<HotKey>;
  return *keys;
}

// Takes the entries that match out of the table and releases their grabs.
template <typename Match>
size_t RemoveHotKeys(Match match) {
  std::vector<HotKey> removed;
  {
    const std::lock_guard lock(g_lock);
    std::vector<HotKey>& keys = HotKeys();
    // Entries that stay move to the front in their old order; the matches end up from `first` on
    // and are copied out before the erase.
    const auto first = std::stable_partition(keys.begin(), keys.end(), [&](const HotKey& key) { return !match(key); });
    removed.assign(first, keys.end());
    keys.erase(first, keys.end());
  }
  // The host is called after g_lock is free, as in Register: the mutex is not recursive, so a call
  // back into this table under it would deadlock.
  if (WindowHost* host = CurrentWindowHost()) {
    for (const HotKey& key : removed) host->GrabHotKey(key.modifiers, key.vk, false);
  }
  return removed.size();
}

BOOL Register(HWND hwnd, int id, UINT modifiers, UINT vk) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const HotKey key{hwnd, id, modifiers & kModifierMask, vk};
  {
    const std::lock_guard lock(g_lock);
    std::vector<HotKey>& keys = HotKeys();
    // Both the combination and the pair of window and id must be unique. With Ctrl+F5 held as id
    // 1, the same window can register neither Ctrl+F5 as id 2 nor Ctrl+F6 as id 1.
    const bool taken = std::any_of(keys.begin(), keys.end(), [&](const HotKey& other) {
      return (other.modifiers == key.modifiers && other.vk == key.vk) || (other.hwnd == hwnd && other.id == id);
    });
    if (taken) {
      SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
      return FALSE;
    }
    keys.push_back(key);
  }
  WindowHost* const host = CurrentWindowHost();
  // The entry is already in the table, so a refused grab takes it out again; window and id
  // identify it alone. Without a host the entry is enough.
  if (host && !host->GrabHotKey(key.modifiers, key.vk, true)) {
    const std::lock_guard lock(g_lock);
    std::erase_if(HotKeys(), [&](const HotKey& other) { return other.hwnd == hwnd && other.id == id; });
    SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void RemoveWindowHotKeys(HWND hwnd) {
  RemoveHotKeys([&](const HotKey& key) { return key.hwnd == hwnd; });
}

bool PostHotKey(UINT modifiers, UINT vk) {
  HotKey found;
  {
    const std::lock_guard lock(g_lock);
    const std::vector<HotKey>& keys = HotKeys();
    const auto match = std::find_if(keys.begin(), keys.end(), [&](const HotKey& key) {
      return key.modifiers == (modifiers & kModifierMask) && key.vk == vk;
    });
    if (match == keys.end()) return false;
    // A copy, because the entry may move or go once the lock is released.
    found = *match;
  }
  // Modifiers in the low word, key in the high word: Ctrl+F5 (2, 0x74) gives 0x00740002.
  const LPARAM lParam = static_cast<LPARAM>(MAKELONG(static_cast<WORD>(found.modifiers), static_cast<WORD>(vk)));
  return PostMessageW(found.hwnd, WM_HOTKEY, static_cast<WPARAM>(found.id), lParam) != FALSE;
}

bool InjectHotKey(UINT modifiers, UINT vk) {
  return RunGuarded<bool>(false, [&] { return PostHotKey(modifiers, vk); });
}

}  // namespace kp::ui

BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] { return kp::ui::Register(hWnd, id, fsModifiers, vk); });
}

BOOL UnregisterHotKey(HWND hWnd, int id) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&]() -> BOOL {
    if (kp::ui::RemoveHotKeys([&](const kp::ui::HotKey& key) { return key.hwnd == hWnd && key.id == id; })) return TRUE;
    SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
    return FALSE;
  });
}
