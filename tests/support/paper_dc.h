// SPDX-License-Identifier: GPL-3.0-or-later
// A printer device context on a queue of the test's print server, with the paper given.
#pragma once

#include "platform/print/print_job.h"

namespace kelvo::test {

inline HDC CreatePaperDC(short paper, const wchar_t* queue = L"kelvo-pdf") {
  DEVMODEW devmode{};
  devmode.dmFields = DM_PAPERSIZE;
  devmode.dmPaperSize = paper;
  return CreateDCW(nullptr, queue, nullptr, &devmode);
}

}  // namespace kelvo::test
