// SPDX-License-Identifier: GPL-3.0-or-later
// The CUPS client library loads with the first printer list, not at the start: a program of
// its own, so that no earlier test has printed in it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/print/printers.h"
#include "tests/support/print_server.h"
#include "tests/support/shared_objects.h"
#include "tests/support/test_support.h"

namespace {

TEST(CupsFirstUse, TheFirstPrinterListLoadsTheClientLibrary) {
  kelvo::test::PrintServer server(kelvo::test::MakeTempDir("cups"));
  ASSERT_TRUE(server.Running());
  EXPECT_FALSE(kelvo::test::SharedObjectMapped(KP_LIBCUPS_FILE));
  DWORD needed = 0, count = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(), needed, &needed,
                            &count));
  EXPECT_EQ(count, 1u);
  EXPECT_TRUE(kelvo::test::SharedObjectMapped(KP_LIBCUPS_FILE));
}

}  // namespace
