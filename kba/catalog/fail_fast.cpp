// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/fail_fast.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kba/crash_report.h"
#include "kba/debug_log.h"
#include "platform/win/text.h"

void KluFailFast(std::wstring_view report) {
  const std::wstring line = std::wstring(report) + L"\n";
  // The report goes to the crash report where the system keeps one, and always to the log and
  // the standard error stream.
  KdaWerRegisterMemoryBlock(const_cast<wchar_t*>(line.c_str()), static_cast<DWORD>(line.size() * sizeof(wchar_t)));
  Kba::DebugLogPrintW(Kba::DltException, line.c_str());
  const std::string text = kp::WideToUtf8(line);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  std::abort();
}
