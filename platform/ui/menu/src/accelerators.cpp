// SPDX-License-Identifier: GPL-3.0-or-later
// Accelerator tables and their translation of key messages into commands.
#include "platform/ui/accelerators.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"
#include "platform/win/resource.h"
#include "platform/win/src/resource_template.h"

namespace kp::ui {

namespace {

constexpr WORD kLastEntry = 0x80;
constexpr BYTE kModifiers = FSHIFT | FCONTROL | FALT;
constexpr LPARAM kAltContext = 0x20000000;

using Table = std::vector<ACCEL>;

struct Tables {
  std::mutex lock;
  std::map<HACCEL, Table> by_handle;
  uintptr_t last_serial = 0;
};

Tables& TheTables() {
  static Tables tables;
  return tables;
}

HACCEL AddTable(Table table) {
  Tables& tables = TheTables();
  const std::lock_guard lock(tables.lock);
  const auto handle = reinterpret_cast<HACCEL>(++tables.last_serial);
  tables.by_handle.emplace(handle, std::move(table));
  return handle;
}

// A copy of a table, so that no lock is held while a command is sent; nothing with the error.
std::optional<Table> CopyOf(HACCEL handle) {
  Tables& tables = TheTables();
  const std::lock_guard lock(tables.lock);
  const auto found = tables.by_handle.find(handle);
  if (found != tables.by_handle.end()) return found->second;
  SetLastError(ERROR_INVALID_ACCEL_HANDLE);
  return std::nullopt;
}

// The entries of an accelerator resource, up to the one flagged as last.
std::optional<Table> ParseResource(std::span<const std::byte> bytes) {
  resfile::TemplateReader reader(bytes);
  Table table;
  for (WORD flags = 0; !(flags & kLastEntry);) {
    flags = reader.Word();
    const WORD key = reader.Word();
    const WORD command = reader.Word();
    reader.Word();
    if (!reader.ok()) return std::nullopt;
    table.push_back(ACCEL{static_cast<BYTE>(flags & ~kLastEntry), key, command});
  }
  return table;
}

bool IsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

BYTE HeldModifiers(const MSG& msg) {
  const bool system = msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSCHAR;
  BYTE held = 0;
  if (IsDown(VK_SHIFT)) held |= FSHIFT;
  if (IsDown(VK_CONTROL)) held |= FCONTROL;
  if (IsDown(VK_MENU) || (system && (msg.lParam & kAltContext))) held |= FALT;
  return held;
}

bool Matches(const ACCEL& entry, const MSG& msg, BYTE held) {
  if (entry.key != msg.wParam) return false;
  if (entry.fVirt & FVIRTKEY) {
    const bool key_down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    return key_down && (entry.fVirt & kModifiers) == held;
  }
  if (msg.message == WM_CHAR) return !(entry.fVirt & FALT);
  return msg.message == WM_SYSCHAR && (entry.fVirt & FALT);
}

std::optional<WORD> CommandFor(const Table& table, const MSG& msg) {
  const BYTE held = HeldModifiers(msg);
  const auto found =
      std::find_if(table.begin(), table.end(), [&](const ACCEL& entry) { return Matches(entry, msg, held); });
  if (found == table.end()) return std::nullopt;
  return found->cmd;
}

}  // namespace

}  // namespace kp::ui

HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName) {
  return kp::ui::RunGuarded<HACCEL>(nullptr, [&]() -> HACCEL {
    const HRSRC resource = FindResourceW(hInstance, lpTableName, RT_ACCELERATOR);
    if (!resource) return nullptr;
    const auto* bytes = static_cast<const std::byte*>(LockResource(LoadResource(hInstance, resource)));
    if (!bytes) return nullptr;
    std::optional<kp::ui::Table> table = kp::ui::ParseResource({bytes, SizeofResource(hInstance, resource)});
    if (!table) {
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    return kp::ui::AddTable(std::move(*table));
  });
}

HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel) {
  return kp::ui::RunGuarded<HACCEL>(nullptr, [&]() -> HACCEL {
    if (!paccel || cAccel <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    return kp::ui::AddTable(kp::ui::Table(paccel, paccel + cAccel));
  });
}

int CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
  return kp::ui::RunGuarded(0, [&] {
    const std::optional<kp::ui::Table> table = kp::ui::CopyOf(hAccelSrc);
    if (!table) return 0;
    if (!lpAccelDst) return static_cast<int>(table->size());
    const size_t count = std::min(table->size(), static_cast<size_t>(std::max(cAccelEntries, 0)));
    std::copy_n(table->begin(), count, lpAccelDst);
    return static_cast<int>(count);
  });
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) {
  return kp::ui::RunGuarded<BOOL>(FALSE, [&] {
    kp::ui::Tables& tables = kp::ui::TheTables();
    const std::lock_guard lock(tables.lock);
    if (tables.by_handle.erase(hAccel) == 1) return TRUE;
    SetLastError(ERROR_INVALID_ACCEL_HANDLE);
    return FALSE;
  });
}

int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
  return kp::ui::RunGuarded(0, [&] {
    if (!lpMsg) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    const std::optional<kp::ui::Table> table = kp::ui::CopyOf(hAccTable);
    if (!table) return 0;
    if (!IsWindow(hWnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    const std::optional<WORD> command = kp::ui::CommandFor(*table, *lpMsg);
    if (!command) return 0;
    SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(*command, 1), 0);
    return 1;
  });
}
