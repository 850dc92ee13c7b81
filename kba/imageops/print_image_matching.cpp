// SPDX-License-Identifier: GPL-3.0-or-later
// Print jobs in a printer's image-matching mode. Preparing the printer is the first step, and the
// platform layer offers no printer handle, so every job stops there with -2.
#include "kba/print_image_matching.h"

#include <cstdio>

namespace {

constexpr int kPrinterNotPrepared = -2;

}  // namespace

extern "C" KBA_API int PIMPrintBegin(wchar_t* /*printerName*/, wchar_t* /*documentName*/, DEVMODEW** /*devMode*/,
                                     EpsonPrintInfo* info) {
  if (info) *info = {};
  std::fputs("Failed in calling OpenPrinter()\n", stdout);
  std::fflush(stdout);
  return kPrinterNotPrepared;
}

// No job is ever opened here, so no record holds one of ours to close.
extern "C" KBA_API int PIMPrintEnd(EpsonPrintInfo* /*info*/) { return 0; }
