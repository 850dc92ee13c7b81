// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/fail_fast.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kba/debug_log.h"
#include "platform/win/text.h"

void KluFailFast(std::wstring_view report) {
  const std::wstring line = std::wstring(report) + L"\n";
  Kba::DebugLogPrintW(Kba::DltException, line.c_str());
  const std::string text = kp::WideToUtf8(line);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  std::abort();
}
