// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/user_stubs.h"

#include <string>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

// Finds top-level windows by class and title, by giving FindWindowExW no parent and no starting
// window. The narrow form converts its UTF-8 names and calls the wide one.
HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
  return kp::ui::RunGuarded<HWND>(nullptr, [&] {
    const std::wstring class_name = lpClassName ? kp::Utf8ToWide(lpClassName) : std::wstring();
    const std::wstring window_name = lpWindowName ? kp::Utf8ToWide(lpWindowName) : std::wstring();
    // Null must stay null: it matches anything, while an empty string is compared.
    return FindWindowW(lpClassName ? class_name.c_str() : nullptr, lpWindowName ? window_name.c_str() : nullptr);
  });
}
