// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/foreign_window.h"

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/user.h"
#include "platform/ui/window_host.h"
#include "platform/win/errors.h"

namespace kp::ui {
namespace {

// X window ids leave their three top bits clear.
constexpr uint64_t kLargestWindowId = 0x1FFFFFFF;

}  // namespace

std::unique_ptr<ForeignWindow> EmbedForeignWindow(HWND child, uint64_t window_id) {
  return RunGuarded(std::unique_ptr<ForeignWindow>(), [&]() -> std::unique_ptr<ForeignWindow> {
    if (!IsWindow(child)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return nullptr;
    }
    if (window_id == 0 || window_id > kLargestWindowId) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    WindowHost* const host = CurrentWindowHost();
    SetLastError(ERROR_NOT_SUPPORTED);
    if (!host) return nullptr;
    return host->EmbedForeignWindow(child, static_cast<uint32_t>(window_id));
  });
}

}  // namespace kp::ui
