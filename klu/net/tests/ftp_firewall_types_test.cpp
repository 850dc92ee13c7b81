// SPDX-License-Identifier: GPL-3.0-or-later
// The firewall types of the FTP connections: looked up by id in the built-in table, which ends at
// its first negative id, each named by a text of the application's language module.
#include "klu/net/ftp_firewall_types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kba/runtime.h"
#include "klu/net/ftp_connections.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"

namespace {

// Compares all six fields, so that a lookup which fills in only some of the record, or touches it
// on a miss, does not pass as equal.
bool operator==(const FtpFirewallType& a, const FtpFirewallType& b) {
  return a.id == b.id && a.nameText == b.nameText && a.proxyKind == b.proxyKind &&
         a.loginSequence == b.loginSequence && a.proxyAddressUsed == b.proxyAddressUsed &&
         a.proxyAccountUsed == b.proxyAccountUsed;
}

// The ID goes in through the record itself. A hit replaces the other five fields, a miss returns
// FALSE and must leave them alone.
TEST(FtpFirewallTypesTest, AnIdInTheTableFillsTheWholeRecordAndAnyOtherLeavesItAsItWas) {
  struct Case {
    int id;
    BOOL found;
    FtpFirewallType expected;
  };
  // The fields hold different values, 1 to 5, so a single one overwritten on a miss shows up. For
  // ID 13 the record has to remain 13, 1, 2, 3, 4, 5.
  const FtpFirewallType untouched{0, 1, 2, 3, 4, 5};
  const Case cases[] = {
      {0, TRUE, {0, 30620, 0, 0, 0, 0}},   {1, TRUE, {1, 30631, 0, 4, 1, 1}},
      {3, TRUE, {3, 30629, 2, 0, 1, 0}},   {5, TRUE, {5, 30619, 4, 0, 1, 1}},
      {9, TRUE, {9, 30627, 0, 5, 1, 0}},   {12, TRUE, {12, 30624, 0, 8, 1, 1}},
      {13, FALSE, {13, 1, 2, 3, 4, 5}},    {-1, FALSE, {-1, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    FtpFirewallType record = untouched;
    record.id = c.id;
    EXPECT_EQ(SFtpConnection::LoadById(record), c.found);
    EXPECT_TRUE(record == c.expected);
  }
}

// The lookup gets no length, so the negative ID is what ends the search. ID 40 stands before it
// and is found; ID 41 stands behind it and is not, and its nameText stays 0 instead of becoming
// 30620.
TEST(FtpFirewallTypesTest, TheTableEndsAtItsNegativeIdSoAnEntryAddedBeforeItIsFound) {
  const FtpFirewallType table[] = {{0, 30620, 0, 0, 0, 0}, {40, 30631, 2, 7, 1, 0}, {-1, 0, 0, 0, 0, 0},
                                   {41, 30620, 0, 0, 0, 0}};
  FtpFirewallType added{40};
  EXPECT_TRUE(LookUpFtpFirewallType(table, added));
  EXPECT_TRUE(added == table[1]);
  FtpFirewallType beyond{41};
  EXPECT_FALSE(LookUpFtpFirewallType(table, beyond));
  EXPECT_EQ(beyond.nameText, 0);
}

TEST(FtpFirewallTypesTest, EveryTypeHasItsOwnNameInTheLanguageModule) {
  KbaInit();
  {
    // The inner block ends the language module's lifetime before KbaDone is called.
    const KluLanguageModule texts;
    std::set<std::wstring> names;
    int count = 0;
    for (const FtpFirewallType* type = kFtpFirewallTypes; type->id >= 0; ++type, ++count) {
      // The ID has to equal the index, so the table has no gaps and no repeated IDs.
      EXPECT_EQ(type->id, count) << "the table is in id order";
      const std::wstring name = LoadText(static_cast<UINT>(type->nameText));
      EXPECT_FALSE(name.empty()) << type->nameText;
      names.insert(name);
    }
    // The set drops repeated names, so two types with the same text would make it smaller than the
    // count.
    EXPECT_EQ(names.size(), static_cast<size_t>(count));
  }
  KbaDone();
}

}  // namespace
