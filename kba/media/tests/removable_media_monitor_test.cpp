// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/media/notify.h"
#include "kba/media/shell_change_reports.h"
#include "kba/media/tests/journal_listener.h"
#include "kba/media/removable_media.h"
#include "kba/removable_media.h"
#include "kba/thread_calls.h"
#include "platform/shell/change_notify.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

struct Event {
  int32_t code;
  std::wstring root;
  DWORD serial;
  DWORD last;

  bool operator==(const Event&) const = default;
};

struct Listener {
  std::vector<Event> events;
  bool remove_self = false;
  KdaNotify* notify = nullptr;
};

HRESULT OnMediumEvent(void* user_data, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
  auto* listener = static_cast<Listener*>(user_data);
  const auto* record = static_cast<const KdaMediumEvent*>(data);
  listener->events.push_back(Event{code, record->root, record->serial, record->last});
  if (listener->remove_self) KdaMediumRemoveNotify(listener->notify);
  return S_OK;
}

const std::string kBaseTable =
    "22 28 0:21 / /proc rw - proc proc rw\n"
    "28 1 254:0 / / rw - ext4 /dev/vda rw\n";

std::string DiscLine(int id, const std::string& name) {
  return std::to_string(id) + " 28 11:" + std::to_string(id) + " / /media/kelvo/" + name + " ro - iso9660 /dev/sr" +
         std::to_string(id) + " ro\n";
}

// The monitor reads a mount table that the test rewrites; changes come to this thread.
class MediumMonitor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tcInit(), 1);
    ASSERT_EQ(tcAttachThread(), 1);
    table_ = kelvo::test::MakeTempDir("mounts") / "mountinfo";
    kelvo::test::WriteFileBytes(table_, kBaseTable);
    ASSERT_TRUE(KdaMediumMonitorStartFromFile(table_.c_str()));
  }

  void TearDown() override {
    KdaMediumMonitorStop();
    for (Listener& listener : listeners_) {
      if (listener.notify && !listener.remove_self) KdaMediumRemoveNotify(listener.notify);
      KdaNotifyRelease(listener.notify);
    }
    tcDetachThread();
    tcDone();
  }

  Listener& AddListener() {
    Listener& listener = listeners_.emplace_back();
    listener.notify = KdaNotifyNew(nullptr, OnMediumEvent, &listener);
    EXPECT_TRUE(KdaMediumAddNotify(listener.notify));
    return listener;
  }

  // Rewrites the table and runs the monitor's hand-overs until the listener holds `events`
  // events (one run may take several hand-overs).
  void Mount(const std::string& lines, const Listener& listener, size_t events) {
    kelvo::test::WriteFileBytes(table_, kBaseTable + lines);
    KdaMediumMonitorRecheck();
    while (listener.events.size() < events) {
      ASSERT_EQ(tcCallAvaiable(1), 1);
      tcProcessCalls(0);
    }
  }

  static DWORD SerialOf(const std::wstring& root) {
    DWORD serial = 0;
    KdaMediumGetTypeW(root.c_str(), &serial, nullptr, 0);
    return serial;
  }

  std::filesystem::path table_;
  std::deque<Listener> listeners_;
};

TEST_F(MediumMonitor, ReportsOneEventPerVolumeTheLastMarked) {
  Listener& listener = AddListener();
  const std::wstring a = L"/media/kelvo/card-a/", b = L"/media/kelvo/card-b/";
  Mount(DiscLine(50, "card-b") + DiscLine(51, "card-a"), listener, 2);
  const std::vector<Event> arrived = {{400, a, SerialOf(a), 0}, {400, b, SerialOf(b), 1}};
  // New volumes take the lowest free slots in root order; events go from the lowest slot up.
  EXPECT_EQ(listener.events, arrived);
  EXPECT_GT(KdaMediumDriveFromRoot(b.c_str()), KdaMediumDriveFromRoot(a.c_str()));

  listener.events.clear();
  Mount(DiscLine(51, "card-a"), listener, 1);
  EXPECT_EQ(listener.events, (std::vector<Event>{{401, b, 0, 1}}));

  listener.events.clear();
  Mount(DiscLine(52, "card-c"), listener, 2);
  const std::wstring c = L"/media/kelvo/card-c/";
  EXPECT_EQ(listener.events, (std::vector<Event>{{401, a, 0, 1}, {400, c, SerialOf(c), 1}}));
}

TEST_F(MediumMonitor, ListenerThatUnregistersDuringAnEventLeavesTheOthersTold) {
  Listener& first = AddListener();
  Listener& leaving = AddListener();
  Listener& last = AddListener();
  leaving.remove_self = true;
  Mount(DiscLine(60, "one"), first, 1);
  Mount("", first, 2);
  for (const Listener* listener : {&first, &last}) {
    ASSERT_EQ(listener->events.size(), 2u);
    EXPECT_EQ(listener->events[0].code, 400);
    EXPECT_EQ(listener->events[1].code, 401);
  }
  ASSERT_EQ(leaving.events.size(), 1u);
  // The list's reference went with the removal; the purged entry is not removed twice.
  EXPECT_EQ(leaving.notify->references, 1u);
  KdaMediumRemoveNotify(leaving.notify);
  EXPECT_EQ(leaving.notify->references, 1u);
}

TEST_F(MediumMonitor, WatchesMountedDrivesWhileRunning) {
  Mount(DiscLine(70, "watched"), AddListener(), 1);
  const wchar_t letter = KdaMediumDriveFromRoot(L"/media/kelvo/watched");
  ASSERT_NE(letter, 0);
  EXPECT_TRUE(KdaMediumWatchDrive(letter));
  EXPECT_FALSE(KdaMediumWatchDrive(L'['));
  KdaMediumMonitorStop();
  EXPECT_FALSE(KdaMediumWatchDrive(letter));
}

// The shell hears of a medium put in before the listeners do, with its mount path, so that the
// journal asks every folder view to check the branch there; taking it out reports the removal.
TEST_F(MediumMonitor, TellsTheShellOfAMediumBeforeItsEventAndTheJournalChecksItsBranch) {
  kp::shell::SetChangeNotifySink(&KluJournalPostShellChange);
  const kelvo::test::Listener view;  // the journal takes records while a folder view listens
  const size_t before = kelvo::test::ReadJournal().size();
  const auto records = [before] {
    std::vector<std::pair<std::wstring, std::wstring>> taken;
    const std::vector<kelvo::test::Record> all = kelvo::test::ReadJournal();
    for (size_t at = before; at < all.size(); ++at) taken.emplace_back(all[at].operation, all[at].subject);
    return taken;
  };
  Listener& listener = AddListener();
  Mount(DiscLine(80, "holiday"), listener, 1);
  const kelvo::test::RunResult found =
      kelvo::test::RunProgram("/usr/bin/findmnt", {"-F", table_.string(), "-n", "-o", "TARGET", "-S", "/dev/sr80"});
  ASSERT_EQ(found.exit_code, 0) << found.err;
  const std::wstring root = kp::Utf8ToWide(found.out.substr(0, found.out.find('\n'))) + L"/";
  EXPECT_EQ(listener.events, (std::vector<Event>{{400, root, SerialOf(root), 1}}));
  // The branch check first (the shell's report), then the medium's own change report.
  using Records = std::vector<std::pair<std::wstring, std::wstring>>;
  EXPECT_EQ(records(), (Records{{L"vlpb", root}, {L"chng", root}}));
  // A disc taken out is reported removed by the shell; its event reports the drive changed.
  Mount("", listener, 2);
  EXPECT_EQ(records(), (Records{{L"vlpb", root}, {L"chng", root}, {L"remf", root}, {L"chng", root}}));
  kp::shell::SetChangeNotifySink(nullptr);
}

TEST(MediumMonitorLifetime, StartsAndStopsTwice) {
  ASSERT_EQ(tcInit(), 1);
  ASSERT_EQ(tcAttachThread(), 1);
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(KdaMediumMonitorStart());
    EXPECT_TRUE(KdaMediumMonitorStart());
    KdaMediumMonitorRecheck();
    KdaMediumMonitorStop();
    KdaMediumMonitorStop();
  }
  EXPECT_FALSE(KdaMediumMonitorStartFromFile(nullptr));
  tcDetachThread();
  tcDone();
}

// A process that ends while the monitor runs, without stopping it, ends with its own exit code.
TEST(MediumMonitorLifetime, AProcessEndingWhileItRunsEndsWithItsOwnCode) {
  EXPECT_EXIT(
      {
        if (tcInit() == 1 && tcAttachThread() == 1 && KdaMediumMonitorStart()) std::exit(3);
        std::exit(1);
      },
      ::testing::ExitedWithCode(3), "");
}

}  // namespace
