// SPDX-License-Identifier: GPL-3.0-or-later
// Journal records built for a caller's group: one per path with the given code and scheme,
// fixed width, and nothing written while nobody listens.
#include "klu/utils/change_journal_append.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u16string Text(const KluJournalRecord& record, size_t from, size_t count) {
  return std::u16string(record.data() + from, count);
}

TEST(ChangeJournalAppend, RecordsAreBuiltIntoTheGroupAndWrittenOnlyForListeners) {
  KluJournalTransaction group;
  AppendJournalRecords(L"/a/b\0/a/c\0", TRUE, L"chng", L"file://", &group);
  ASSERT_EQ(group.records.size(), 2u);
  EXPECT_GE(group.records.capacity(), 128u);
  const KluJournalRecord& first = group.records[0];
  EXPECT_EQ(Text(first, 0, 17), u"chng,file:///a/b*");
  EXPECT_EQ(Text(first, 280, 4), u"  \r\n");
  EXPECT_EQ(Text(group.records[1], 12, 5), u"/a/c*");
  // One tick for the call.
  EXPECT_EQ(Text(first, 272, 8), Text(group.records[1], 272, 8));

  // A path of 300 characters is cut to 259.
  const std::wstring long_path = L"/" + std::wstring(299, L'x');
  AppendJournalRecords(long_path.c_str(), FALSE, L"chng", L"file://", &group);
  ASSERT_EQ(group.records.size(), 3u);
  EXPECT_EQ(Text(group.records[2], 12, 260), u"/" + std::u16string(258, u'x') + u"*");

  AppendJournalRecords(L"", FALSE, L"chng", L"file://", &group);
  AppendJournalRecords(nullptr, TRUE, L"chng", L"file://", &group);
  EXPECT_EQ(group.records.size(), 3u);

  EXPECT_EQ(WriteJournalRecords(KluJournalTransaction{}), S_FALSE);
  EXPECT_EQ(WriteJournalRecords(group), S_FALSE);  // nobody listens in this test's fresh folders
}

}  // namespace
