// SPDX-License-Identifier: GPL-3.0-or-later
// The support library starts and stops without ICU's common library: the first catalogue index
// version loads it, for the LCID of ICU's default locale.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "kba/catalog/catalogue_database.h"
#include "kba/runtime.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::SharedObjectMapped;

TEST(IcuFirstUse, TheLibraryStartsWithoutIcuAndTheFirstIndexVersionLoadsIt) {
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  KbaInit();
  KbaDone();
  EXPECT_FALSE(SharedObjectMapped(KBA_ICU_UC_FILE));
  EXPECT_EQ(KluIndexVersionText("v"), "IndexVersion:21;CollationLCID:1031;v");
  EXPECT_TRUE(SharedObjectMapped(KBA_ICU_UC_FILE));
}

}  // namespace
