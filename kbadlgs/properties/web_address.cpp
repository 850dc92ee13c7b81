// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/web_address.h"

#include <cwchar>

#include "klu/utils/shell_open_url.h"
#include "platform/shell/shell_execute.h"

namespace {

bool IsHttpAddress(const wchar_t* address) {
  return wcsncasecmp(address, L"http://", 7) == 0 || wcsncasecmp(address, L"https://", 8) == 0;
}

}  // namespace

intptr_t OpenWebAddress(const wchar_t* address, int showCommand) {
  if (!address || !IsHttpAddress(address)) return SE_ERR_NOASSOC;
  return ShellOpenUrl(address, showCommand);
}
