// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/shell_open_url.h"

#include <cwchar>

#include "platform/shell/shell_execute.h"

namespace {

// The scheme (without case) followed by something to open.
bool HasScheme(const wchar_t* address, const wchar_t* scheme) {
  const size_t length = std::wcslen(scheme);
  return wcsncasecmp(address, scheme, length) == 0 && address[length] != 0;
}

bool IsWebAddress(const wchar_t* address) {
  return HasScheme(address, L"http://") || HasScheme(address, L"https://") || HasScheme(address, L"mailto:");
}

}  // namespace

intptr_t ShellOpenUrl(const wchar_t* address, int showCommand) {
  if (!address || !IsWebAddress(address)) return SE_ERR_NOASSOC;
  return reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, showCommand));
}
