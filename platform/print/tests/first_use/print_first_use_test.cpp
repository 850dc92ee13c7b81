// SPDX-License-Identifier: GPL-3.0-or-later
// The CUPS client library loads with the first printer list and cairo with the first document
// printed, not at the start: a program of its own, so that no earlier test has printed in it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/dc.h"
#include "platform/print/print_job.h"
#include "platform/print/printers.h"
#include "tests/support/print_server.h"
#include "tests/support/shared_objects.h"
#include "tests/support/test_support.h"

namespace {

TEST(PrintFirstUse, ThePrinterListLoadsCupsAndTheFirstDocumentCairo) {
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

  EXPECT_FALSE(kelvo::test::SharedObjectMapped(KP_LIBCAIRO_FILE));
  HDC dc = CreateDCW(nullptr, L"kelvo-pdf", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  const std::wstring output = (kelvo::test::MakeTempDir("first-page") / "page.pdf").wstring();
  const DOCINFOW info{sizeof(DOCINFOW), L"first", output.c_str(), nullptr, 0};
  ASSERT_GT(StartDocW(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_TRUE(kelvo::test::SharedObjectMapped(KP_LIBCAIRO_FILE));
  EXPECT_EQ(kelvo::test::ReadFileBytes(output).substr(0, 5), "%PDF-");
}

}  // namespace
