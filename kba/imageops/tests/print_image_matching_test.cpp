// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/print_image_matching.h"

#include <gtest/gtest.h>

namespace {

// Checks the failing start of a print job: PIMPrintBegin must answer -2, print exactly one trace
// line and null the handles left in the caller's EpsonPrintInfo, after which PIMPrintEnd must
// return 0 for that emptied info and for a null pointer.
TEST(PrintImageMatching, NoPrinterCanBePreparedSoTheJobAnswersMinusTwoWithItsTraceAndEmptyInfo) {
  EpsonPrintInfo info;
  info.job = &info;  // stale values from the caller are cleared
  info.deviceContext = reinterpret_cast<HDC>(&info);
  wchar_t printer[] = L"Photo printer";
  testing::internal::CaptureStdout();
  EXPECT_EQ(PIMPrintBegin(printer, nullptr, nullptr, &info), -2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Failed in calling OpenPrinter()\n");
  EXPECT_EQ(info.job, nullptr);
  EXPECT_EQ(info.deviceContext, nullptr);
  EXPECT_EQ(info.deviceMode, nullptr);
  EXPECT_EQ(PIMPrintEnd(&info), 0);
  EXPECT_EQ(PIMPrintEnd(nullptr), 0);
}

}  // namespace
