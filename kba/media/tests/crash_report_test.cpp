// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/crash_report.h"

#include <gtest/gtest.h>

#include "platform/com/hresult.h"

// Without a crash reporting service no block is taken, whatever it is.
TEST(KdaWerRegisterMemoryBlock, AnswersNotImplementedWithoutAReportingService) {
  char text[] = "WerCommitError: 13, WerRollbackError: 10.";
  EXPECT_EQ(KdaWerRegisterMemoryBlock(text, sizeof text), E_NOTIMPL);
  EXPECT_EQ(KdaWerRegisterMemoryBlock(nullptr, 0), E_NOTIMPL);
}
