// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/user_stubs.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/ui/core/src/api_guard.h"
#include "platform/win/text.h"

namespace {

// "caption: text" as one write, the text as it stands.
std::string MessageBoxLine(std::string_view text, std::string_view caption) {
  std::string line(caption);
  line += ": ";
  line += text;
  line += '\n';
  return line;
}

// Nobody can answer the box, so it is declined: Cancel where the box has it, otherwise the
// answer that goes ahead with nothing (No, Abort). A plain OK box can only be acknowledged.
int DeclinedAnswer(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    case MB_ABORTRETRYIGNORE: return IDABORT;
    default: return IDCANCEL;
  }
}

int ShowMessageBox(std::string_view text, std::string_view caption, UINT type) {
  const std::string line = MessageBoxLine(text, caption);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return DeclinedAnswer(type);
}

constexpr std::string_view kDefaultCaption = "Error";

}  // namespace

HWND FindWindowW(LPCWSTR, LPCWSTR) {
  SetLastError(ERROR_SUCCESS);
  return nullptr;
}

HWND FindWindowA(LPCSTR, LPCSTR) {
  SetLastError(ERROR_SUCCESS);
  return nullptr;
}

int MessageBoxW(HWND, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  return kp::ui::RunGuarded<int>(0, [&] {
    const std::string text = lpText ? kp::WideToUtf8(lpText) : std::string();
    const std::string caption = lpCaption ? kp::WideToUtf8(lpCaption) : std::string(kDefaultCaption);
    return ShowMessageBox(text, caption, uType);
  });
}

int MessageBoxA(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return kp::ui::RunGuarded<int>(0, [&] {
    return ShowMessageBox(lpText ? lpText : "", lpCaption ? lpCaption : kDefaultCaption, uType);
  });
}
