// SPDX-License-Identifier: GPL-3.0-or-later
// The libraries that only some jobs need are not mapped by starting the support library: each
// loads with the first job that needs it, and that job answers as with the library linked. A
// program of its own, which links none of them; the start is checked before any job runs, and
// no job touches another's library.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kba/custom_info_file.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::SharedObjectMapped;

struct FirstUseCase {
  const char* file;               // the library's file name
  std::function<bool()> job;      // true when the job answers as with the library linked
};

// A custom information file of one row.
bool CustomInfoRowRead() {
  const auto rows = KimParseCustomInfoRows("<custompanel><element type=\"text\" label=\"Place\"/></custompanel>");
  return rows.size() == 1 && rows[0].label == L"Place";
}

const FirstUseCase kCases[] = {
    {KBA_EXPAT_FILE, CustomInfoRowRead},
};

class StartFirstUse : public StartedLibrary {};

TEST_F(StartFirstUse, StartingTheLibraryMapsNone) {
  for (const FirstUseCase& c : kCases) EXPECT_FALSE(SharedObjectMapped(c.file)) << c.file;
}

TEST_F(StartFirstUse, EachLoadsWithTheFirstJobThatNeedsIt) {
  for (const FirstUseCase& c : kCases) {
    EXPECT_FALSE(SharedObjectMapped(c.file)) << c.file;
    EXPECT_TRUE(c.job()) << c.file;
    EXPECT_TRUE(SharedObjectMapped(c.file)) << c.file;
  }
}

}  // namespace
