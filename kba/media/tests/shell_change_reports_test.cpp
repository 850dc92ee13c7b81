// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/media/tests/journal_listener.h"
#include "kba/runtime.h"
#include "platform/shell/change_notify.h"

namespace {

struct ShellReport {
  LONG event;
  UINT flags;
  const void* first;
  const void* second;
  std::vector<std::wstring> operations;  // the records it posts, in order
  std::vector<std::wstring> subjects;
};

// The support library, once started, turns the shell's change reports into journal records;
// once stopped, it leaves them alone.
TEST(ShellChangeReports, ReachTheChangeJournalWhileTheSupportLibraryRuns) {
  std::filesystem::remove(kelvo::test::JournalPath());
  const kelvo::test::Listener listener;
  const ShellReport reports[] = {
      {SHCNE_CREATE, SHCNF_PATHW, L"/photos/new.jpg", nullptr, {L"chng"}, {L"/photos/new.jpg"}},
      {SHCNE_UPDATEITEM, SHCNF_PATHA | SHCNF_FLUSH, "/photos/é.jpg", nullptr, {L"chng"}, {L"/photos/é.jpg"}},
      {SHCNE_UPDATEDIR, SHCNF_PATHW, L"/photos", nullptr, {L"vldt"}, {L"/photos"}},
      {SHCNE_MEDIAINSERTED, SHCNF_PATHW, L"/media/card", nullptr, {L"vlpb"}, {L"/media/card"}},
      {SHCNE_RMDIR, SHCNF_PATHW, L"/photos/old", nullptr, {L"remf"}, {L"/photos/old"}},
      {SHCNE_RENAMEITEM, SHCNF_PATHW, L"/photos/a.jpg", L"/photos/b.jpg", {L"rens", L"rend"},
       {L"/photos/a.jpg", L"/photos/b.jpg"}},
      // Nothing to post: a rename without its new name, an item list (no path here), an event
      // without a file, a missing path.
      {SHCNE_RENAMEFOLDER, SHCNF_PATHW, L"/photos/x", nullptr, {}, {}},
      {SHCNE_DELETE, SHCNF_IDLIST, "\0\0", nullptr, {}, {}},
      {SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr, {}, {}},
      {SHCNE_CREATE, SHCNF_PATHW, nullptr, nullptr, {}, {}},
  };

  KbaInit();
  size_t seen = 0;
  for (const ShellReport& report : reports) {
    SHChangeNotify(report.event, report.flags, report.first, report.second);
    const std::vector<kelvo::test::Record> records = kelvo::test::ReadJournal();
    ASSERT_EQ(records.size(), seen + report.operations.size()) << report.event;
    for (size_t i = 0; i < report.operations.size(); ++i) {
      EXPECT_EQ(records[seen + i].operation, report.operations[i]) << report.event;
      EXPECT_EQ(records[seen + i].subject, report.subjects[i]) << report.event;
    }
    seen = records.size();
  }
  KbaDone();

  SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW, L"/photos/after.jpg", nullptr);
  EXPECT_EQ(kelvo::test::ReadJournal().size(), seen);
}

}  // namespace
