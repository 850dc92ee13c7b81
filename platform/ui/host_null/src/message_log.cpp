// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/message_log.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

namespace kp::ui::null_host {
namespace {

// Which log a class atom belongs to; the procedure finds its log through the window's class.
std::mutex g_lock;
// Read and written under g_lock. The pointers are not owned: a constructor adds its log once
// registration has succeeded, and the destructor takes it out again.
std::map<ATOM, MessageLog*> g_logs;

// Gives null for a window whose class has no log here. The lock covers the lookup alone, so the
// log has to outlive its use by Procedure.
MessageLog* LogOf(HWND hwnd) {
  const auto atom = static_cast<ATOM>(GetClassLongPtrW(hwnd, GCW_ATOM));
  const std::lock_guard lock(g_lock);
  const auto found = g_logs.find(atom);
  return found == g_logs.end() ? nullptr : found->second;
}

bool Wanted(UINT message, const std::vector<UINT>& only) {
  return only.empty() || std::find(only.begin(), only.end(), message) != only.end();
}

}  // namespace

MessageLog::MessageLog(std::wstring class_name, UINT class_style, HBRUSH background)
    : class_name_(std::move(class_name)) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = class_style;
  wc.lpfnWndProc = &MessageLog::Procedure;
  wc.hbrBackground = background;
  wc.lpszClassName = class_name_.c_str();
  const ATOM atom = RegisterClassExW(&wc);
  // Thrown before the map is touched, so a failed registration leaves no entry behind.
  if (!atom) throw std::runtime_error("cannot register the logging window class");
  const std::lock_guard lock(g_lock);
  g_logs[atom] = this;
}

MessageLog::~MessageLog() {
  {
    const std::lock_guard lock(g_lock);
    // Searched by value because the atom is not looked up again. The entry goes before the class
    // does, so a message arriving in between finds no log and gets the default handling.
    std::erase_if(g_logs, [this](const auto& entry) { return entry.second == this; });
  }
  UnregisterClassW(class_name_.c_str(), nullptr);
}

std::vector<UINT> MessageLog::Messages(const std::vector<UINT>& only) const {
  std::vector<UINT> messages;
  for (const LoggedMessage& entry : entries_) {
    if (Wanted(entry.message, only)) messages.push_back(entry.message);
  }
  return messages;
}

std::vector<UINT> MessageLog::MessagesOf(HWND hwnd, const std::vector<UINT>& only) const {
  std::vector<UINT> messages;
  for (const LoggedMessage& entry : entries_) {
    if (entry.hwnd == hwnd && Wanted(entry.message, only)) messages.push_back(entry.message);
  }
  return messages;
}

LRESULT MessageLog::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MessageLog* const log = LogOf(hwnd);
  if (!log) return DefWindowProcW(hwnd, message, wParam, lParam);
  // Recorded before the handler runs, so a message that the handler itself sends to a logged
  // window is listed after the one that caused it.
  log->entries_.push_back(LoggedMessage{hwnd, message, wParam, lParam});
  if (log->handler_) {
    // The test is whether there is an answer, not its value: a handler returning 0 still keeps the
    // message from DefWindowProcW.
    if (const auto answer = log->handler_(hwnd, message, wParam, lParam)) return *answer;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace kp::ui::null_host
