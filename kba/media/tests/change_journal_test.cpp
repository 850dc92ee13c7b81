// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/change_journal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "kba/media/tests/journal_listener.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::JournalPath;
using kelvo::test::Listener;
using kelvo::test::ReadFileBytes;
using kelvo::test::ReadJournal;
using kelvo::test::Record;

namespace {

// Checks the change journal, a file in the runtime folder through which programs tell listeners
// about changed files and index entries. A notification becomes one or more fixed-length records,
// written at once or gathered in a transaction until it is flushed. The journal exists only while
// somebody listens, so cases that expect records open a listener before they post. All cases use
// the same path, and the fixture removes the file afterwards so that leftovers cannot reach the
// next case.
class ChangeJournalTest : public testing::Test {
 protected:
  void TearDown() override { fs::remove(JournalPath()); }
};

}  // namespace

TEST_F(ChangeJournalTest, PathLiesInTheRuntimeFolder) {
  // XDG_RUNTIME_DIR has to be set for this test, since getenv gives null otherwise and no path can
  // be built from that.
  EXPECT_EQ(JournalPath(), fs::path(std::getenv("XDG_RUNTIME_DIR")) / "kelvo" /
                               "{646C2AAE-2BE6-404d-A622-CA1B07A7B497}.kelvo-change-journal");
}

TEST_F(ChangeJournalTest, PostingWithoutListenerLeavesNoJournal) {
  KluJournalNotifyChangeOrAddFileOrFolder(L"/photos/a.jpg", 0, nullptr);
  EXPECT_FALSE(fs::exists(JournalPath()));

  // A journal left behind by a listener that is gone is removed by the next post.
  fs::create_directories(JournalPath().parent_path());
  // An empty file with no listener behind it stands in for the leftover journal.
  kelvo::test::WriteFileBytes(JournalPath(), "");
  KluJournalNotifyRemoveFileOrFolderA("/photos/a.jpg");
  EXPECT_FALSE(fs::exists(JournalPath()));
}

TEST_F(ChangeJournalTest, AppendsWholeRecordsInOrder) {
  const Listener listener;
  KluJournalNotifyChangeOrAddFileOrFolder(L"/photos/a.jpg", 0, nullptr);
  // With the flag 1 the text is a list of names, each ended by a null, and an empty name ends the
  // list. So /x and /y are posted, and /z after the double null is not.
  KluJournalNotifyRemoveFileOrFolder(L"/x\0/y\0\0/z\0", 1, nullptr);
  KluJournalNotifyChangeOrAddFileOrFolderA("/photos/\xC3\xA9t\xC3\xA9.jpg");
  // An empty name and a null one post nothing, which is why five calls give only four records.
  KluJournalNotifyChangeOrAddFileOrFolder(L"", 0, nullptr);
  KluJournalNotifyRemoveFileOrFolder(nullptr, 0, nullptr);

  const std::vector<Record> records = ReadJournal();
  ASSERT_EQ(records.size(), 4u);
  const struct {
    const wchar_t* operation;
    const wchar_t* subject;
  } expected[] = {{L"chng", L"/photos/a.jpg"}, {L"remf", L"/x"}, {L"remf", L"/y"}, {L"chng", L"/photos/été.jpg"}};
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].operation, expected[i].operation) << i;
    EXPECT_EQ(records[i].scheme, L"file://") << i;
    EXPECT_EQ(records[i].subject, expected[i].subject) << i;
    EXPECT_EQ(records[i].line[4], L',');
    // A record has 284 units: 4 for the operation, a comma, 7 for the scheme, 260 for the subject
    // starting at unit 12, then the tick, and this ending from unit 280.
    EXPECT_EQ(records[i].line.substr(280), L"  \r\n");
    EXPECT_EQ(records[i].tick.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
    EXPECT_EQ(records[i].line.find(L'\0'), std::wstring::npos);
  }
  // The subject is padded with asterisks to 260 units. "/photos/a.jpg" takes 13, which leaves 247.
  EXPECT_EQ(records[0].line.substr(12 + 13, 260 - 13), std::wstring(247, L'*'));
  // Names posted by a single call share one tick.
  EXPECT_EQ(records[1].tick, records[2].tick);
}

TEST_F(ChangeJournalTest, LongPathKeepsItsFirst259Units) {
  const Listener listener;
  // 300 units, more than the field takes. 259 are kept, so at least one padding asterisk always
  // follows the subject.
  const std::wstring path = L"/" + std::wstring(299, L'p');
  KluJournalNotifyChangeOrAddFileOrFolder(path.c_str(), 0, nullptr);
  // A character outside the basic plane is never cut in half.
  const std::wstring wide = L"/" + std::wstring(257, L'q') + L"\U0001F600";
  // The slash and 257 letters make 258 units, and in UTF-16 the last character needs two more. A
  // cut at 259 would keep only its first half, so the whole character is dropped and 258 units
  // remain.
  KluJournalNotifyChangeOrAddFileOrFolder(wide.c_str(), 0, nullptr);

  const std::vector<Record> records = ReadJournal();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].subject, path.substr(0, 259));
  EXPECT_EQ(records[1].subject, wide.substr(0, 258));
}

TEST_F(ChangeJournalTest, TransactionPublishesOnFlush) {
  const Listener listener;
  KluJournalTransaction transaction;
  KluJournalNotifyRemoveFileOrFolder(L"/old.jpg", 0, &transaction);
  // The literal's own terminator supplies the second null that ends the list. This call adds two
  // records to the one above, three in total, and none of them reaches the file before the flush.
  KluJournalNotifyChangeOrAddFileOrFolder(L"/new.jpg\0/new.wav\0", 1, &transaction);
  EXPECT_EQ(transaction.records.size(), 3u);
  EXPECT_TRUE(ReadJournal().empty());

  KluJournalNotifyFlushTransaction(&transaction);
  EXPECT_TRUE(transaction.records.empty());
  const std::vector<Record> records = ReadJournal();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].subject, L"/old.jpg");
  EXPECT_EQ(records[2].subject, L"/new.wav");

  // The transaction is empty by now, so flushing it again must not repeat the earlier records. The
  // cleared one below adds nothing either, and the journal stays at three.
  KluJournalNotifyFlushTransaction(&transaction);
  KluJournalNotifyChangeOrAddFileOrFolder(L"/dropped.jpg", 0, &transaction);
  KluJournalNotifyClearTransactionBuffer(&transaction);
  KluJournalNotifyFlushTransaction(&transaction);
  EXPECT_EQ(ReadJournal().size(), 3u);
}

TEST_F(ChangeJournalTest, FlushWithoutListenerStillEmptiesTransaction) {
  KluJournalTransaction transaction;
  KluJournalNotifyChangeOrAddFileOrFolder(L"/a.jpg", 0, &transaction);
  // Flushing empties the transaction even when nobody listens: the records are dropped, not kept
  // for a later listener.
  KluJournalNotifyFlushTransaction(&transaction);
  EXPECT_TRUE(transaction.records.empty());
  EXPECT_FALSE(fs::exists(JournalPath()));
}

TEST_F(ChangeJournalTest, TwoProcessesAppendWithoutTearingRecords) {
  // Keeps the journal in existence for both writers; without a listener their posts would leave no
  // file.
  const Listener listener;
  constexpr int kCount = 300;
  const fs::path writer = kelvo::test::TestBinDir() / "kba_journal_writer";
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and both are read after the joins, so no lock is
  // needed. The -1 shows up if a program never ran.
  int exit_codes[2] = {-1, -1};
  const char* names[2] = {"first", "second"};
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&, i] {
      exit_codes[i] = kelvo::test::RunProgram(writer, {names[i], std::to_string(kCount)}).exit_code;
    });
  }
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(exit_codes[0], 0);
  ASSERT_EQ(exit_codes[1], 0);

  const std::vector<Record> records = ReadJournal();
  ASSERT_EQ(records.size(), 2u * kCount);
  // The next number expected from each writer. Records of the two may interleave in any way, but
  // those of one writer must arrive as 0, 1, 2 and so on, so a lost, repeated or swapped record
  // fails the comparison.
  int next[2] = {0, 0};
  for (const Record& record : records) {
    ASSERT_EQ(record.line.substr(280), L"  \r\n");
    const int who = record.subject.starts_with(L"/first/") ? 0 : 1;
    EXPECT_EQ(record.subject, L"/" + kp::Utf8ToWide(names[who]) + L"/" + std::to_wstring(next[who]));
    ++next[who];
  }
  EXPECT_EQ(next[0], kCount);
  EXPECT_EQ(next[1], kCount);
}

TEST_F(ChangeJournalTest, EveryNotificationPostsItsOperationAndScheme) {
  const Listener listener;
  KluJournalTransaction transaction;
  KluJournalNotifyValidateFileOrFolder(L"/a.jpg", 0, &transaction);
  KluJournalNotifyValidatePathBranch(L"/tree", 0, &transaction);
  KluJournalNotifyRemoveIndex(L"IndexCookie=1,ITM_ID=5,ITM_CreationTime=7", 0, &transaction);
  KluJournalNotifyChangeOrAddIndex(L"IndexCookie=1,ITM_ID=6,ITM_CreationTime=8", 0, &transaction);
  // The asterisk is also the padding character, so one at the end of a subject cannot be told from
  // padding: this reads back as "IndexCookie=2,ITM_ID=".
  KluJournalNotifyRemoveIndex(L"IndexCookie=2,ITM_ID=*", 0, &transaction);
  KluJournalNotifyRefreshIndex(L"IndexCookie=2", 0, &transaction);
  KluJournalNotifyValidateFavorites(&transaction);
  KluJournalNotifyFlushTransaction(&transaction);

  const struct {
    const wchar_t* operation;
    const wchar_t* scheme;
    const wchar_t* subject;
  } expected[] = {{L"vldt", L"file://", L"/a.jpg"},
                  {L"vlpb", L"file://", L"/tree"},
                  {L"remf", L"indx://", L"IndexCookie=1,ITM_ID=5,ITM_CreationTime=7"},
                  {L"chng", L"indx://", L"IndexCookie=1,ITM_ID=6,ITM_CreationTime=8"},
                  {L"remf", L"indx://", L"IndexCookie=2,ITM_ID="},
                  {L"vldt", L"indx://", L"IndexCookie=2"},
                  {L"vldt", L"favr://", L"klu13"}};
  const std::vector<Record> records = ReadJournal();
  ASSERT_EQ(records.size(), std::size(expected));
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].operation, expected[i].operation) << i;
    EXPECT_EQ(records[i].scheme, expected[i].scheme) << i;
    EXPECT_EQ(records[i].subject, expected[i].subject) << i;
  }
}

TEST_F(ChangeJournalTest, RenamePostsBothNamesWithOneTick) {
  const Listener listener;
  // A rename needs both names. If either is empty or null, neither half is posted, so a reader
  // never sees a start without its end.
  KluJournalNotifyRenameFileOrFolder(L"/old.jpg", L"", nullptr);
  KluJournalNotifyRenameFileOrFolder(nullptr, L"/new.jpg", nullptr);
  EXPECT_TRUE(ReadJournal().empty());

  KluJournalNotifyRenameFileOrFolder(L"/old.jpg", L"/new.jpg", nullptr);
  const std::vector<Record> records = ReadJournal();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].operation, L"rens");
  EXPECT_EQ(records[0].subject, L"/old.jpg");
  EXPECT_EQ(records[1].operation, L"rend");
  EXPECT_EQ(records[1].subject, L"/new.jpg");
  // The shared tick ties the two halves together as one rename.
  EXPECT_EQ(records[0].tick, records[1].tick);
}

TEST_F(ChangeJournalTest, ListenerReadsBackWhatWasPostedAfterItOpened) {
  auto first = KluJournalListener::Open();
  ASSERT_TRUE(first);
  KluJournalNotifyChangeOrAddFileOrFolder(L"/before.jpg", 0, nullptr);
  // Opened after the first post, so this listener starts behind /before.jpg and sees one entry
  // where the first listener sees two.
  auto second = KluJournalListener::Open();
  ASSERT_TRUE(second);
  // Taken before the post, so the entry's tick cannot be smaller.
  const DWORD earliest = GetTickCount();
  KluJournalNotifyRemoveIndex(L"IndexCookie=3*", 0, nullptr);

  std::vector<KluJournalEntry> entries;
  EXPECT_EQ(first->Read(entries), S_OK);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].subject, L"/before.jpg");
  // Emptied first, so that the count below covers only what the second listener reads.
  entries.clear();
  EXPECT_EQ(second->Read(entries), S_OK);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].operation, L"remf");
  EXPECT_EQ(entries[0].scheme, L"indx://");
  EXPECT_EQ(entries[0].subject, L"IndexCookie=3");
  EXPECT_GE(entries[0].tick, earliest);
  // Each listener keeps its own position; with nothing new since its last read, the answer is
  // S_FALSE.
  EXPECT_EQ(second->Read(entries), S_FALSE);
}

TEST_F(ChangeJournalTest, ReaderSkipsAStretchThatAFailedWriteLeft) {
  auto listener = KluJournalListener::Open();
  ASSERT_TRUE(listener);
  KluJournalNotifyChangeOrAddFileOrFolder(L"/whole.jpg", 0, nullptr);
  // Half a record, as a writer that failed half way leaves it.
  const std::string half = ReadFileBytes(JournalPath()).substr(0, 301);
  // These 301 bytes are not a whole number of records, so stepping through the file by record
  // length from the start would land in the wrong place for /after.jpg. Both whole records must
  // still come out, and nothing from the stretch between them.
  std::ofstream(JournalPath(), std::ios::binary | std::ios::app) << half;
  KluJournalNotifyChangeOrAddFileOrFolder(L"/after.jpg", 0, nullptr);

  std::vector<KluJournalEntry> entries;
  EXPECT_EQ(listener->Read(entries), S_OK);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].subject, L"/whole.jpg");
  EXPECT_EQ(entries[1].subject, L"/after.jpg");
}

TEST_F(ChangeJournalTest, LastListenerToCloseRemovesTheJournal) {
  auto first = KluJournalListener::Open();
  auto second = KluJournalListener::Open();
  ASSERT_TRUE(first && second);
  // One listener remains, so the journal has to stay and keep taking posts.
  first.reset();
  EXPECT_TRUE(fs::exists(JournalPath()));
  KluJournalNotifyChangeOrAddFileOrFolder(L"/kept.jpg", 0, nullptr);
  EXPECT_EQ(ReadJournal().size(), 1u);

  // Closing the last listener deletes the file, and the post after it must not create it again.
  second.reset();
  EXPECT_FALSE(fs::exists(JournalPath()));
  KluJournalNotifyChangeOrAddFileOrFolder(L"/dropped.jpg", 0, nullptr);
  EXPECT_FALSE(fs::exists(JournalPath()));
}
