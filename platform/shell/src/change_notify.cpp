// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/change_notify.h"

#include <atomic>
#include <optional>
#include <string>

#include "platform/win/text.h"

namespace {

std::atomic<kp::shell::ChangeNotifySink> g_sink{nullptr};

// The item as a wide path, or nothing when it names none.
std::optional<std::wstring> ItemPath(UINT type, LPCVOID item) {
  if (!item) return std::nullopt;
  if (type == SHCNF_PATHW) return std::wstring(static_cast<const wchar_t*>(item));
  if (type == SHCNF_PATHA) return kp::Utf8ToWide(static_cast<const char*>(item));
  return std::nullopt;
}

}  // namespace

void SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2) {
  const kp::shell::ChangeNotifySink sink = g_sink.load();
  if (!sink) return;
  try {
    const UINT type = uFlags & SHCNF_TYPE;
    const std::optional<std::wstring> first = ItemPath(type, dwItem1);
    const std::optional<std::wstring> second = ItemPath(type, dwItem2);
    sink(wEventId, first ? first->c_str() : nullptr, second ? second->c_str() : nullptr);
  } catch (...) {
    // The call reports nothing back; a report that cannot be made is dropped.
  }
}

namespace kp::shell {

void SetChangeNotifySink(ChangeNotifySink sink) { g_sink.store(sink); }

}  // namespace kp::shell
