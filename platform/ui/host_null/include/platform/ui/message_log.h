// SPDX-License-Identifier: GPL-3.0-or-later
// A window class whose procedure writes down every message it receives, for tests that
// check message order. Each message is logged before it is handled: by the test's handler
// when it answers, else by DefWindowProcW.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/user.h"
#include "platform/win/export.h"

namespace kp::ui::null_host {

struct LoggedMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class KPLATFORM_API MessageLog {
 public:
  // Answers a message instead of DefWindowProcW, or passes (nullopt).
  using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

  // Registers the class `class_name` (unregistered again by the destructor, after which
  // windows of it must be gone).
  explicit MessageLog(std::wstring class_name, UINT class_style = 0, HBRUSH background = nullptr);
  ~MessageLog();
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  const std::wstring& ClassName() const { return class_name_; }
  void SetHandler(Handler handler) { handler_ = std::move(handler); }

  // Everything logged, in order; optionally only these message numbers.
  std::vector<LoggedMessage> Entries() const { return entries_; }
  std::vector<UINT> Messages(const std::vector<UINT>& only = {}) const;
  // The messages of one window, optionally only these numbers.
  std::vector<UINT> MessagesOf(HWND hwnd, const std::vector<UINT>& only = {}) const;
  void Clear() { entries_.clear(); }

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  std::wstring class_name_;
  Handler handler_;
  std::vector<LoggedMessage> entries_;
};

}  // namespace kp::ui::null_host
