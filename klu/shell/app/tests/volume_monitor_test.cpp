// SPDX-License-Identifier: GPL-3.0-or-later
// The volume monitor on the headless host: the order of its notifications decides when the
// import is offered (once per connected volume, never during an open offer), and the media
// layer's real medium events, replayed from a mount table, bring the Manager of the running
// application forward and open the import of the card when one is mounted.
#include "klu/shell/app/volume_monitor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/media_events.h"
#include "kba/removable_media.h"
#include "kba/thread_calls.h"
#include "klu/acquire/import/disk_device_dialog.h"
#include "klu/shell/app/klu_app.h"
#include "klu/shell/frame/main_frame.h"
#include "klu/shell/frame/module_tab_set.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kCard[] = L"/media/kelvo/card/";

TEST(VolumeMonitor, TheImportIsOfferedAtTheSecondOfArrivalAndDeviceChange) {
  kp::ui::null_host::Scope host;
  const WPARAM arrival = CVolumeMonitor::kArrival, removal = CVolumeMonitor::kRemoveComplete,
               devices = CVolumeMonitor::kDevNodesChanged;
  const struct Case {
    const char* what;
    std::vector<WPARAM> events;
    int offers;
  } cases[] = {
      // A card reader that reports the volume first gets the offer at the device change...
      {"arrival, then device change", {arrival, devices}, 1},
      // ...one that reports the device change first, at the arrival; neither twice.
      {"device change, then arrival", {devices, arrival, devices}, 1},
      {"a second card while the first stays", {arrival, devices, arrival, devices}, 1},
      {"removed and connected again", {arrival, devices, removal, arrival, devices}, 2},
      {"a removal alone", {removal, devices, devices}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CVolumeMonitor monitor;
    std::vector<std::wstring> offered;
    ASSERT_TRUE(monitor.Create(nullptr, [] { return TRUE; },
                               [&offered](const wchar_t* root) { offered.emplace_back(root); }));
    for (const WPARAM event : c.events) {
      const wchar_t* root = event == devices ? nullptr : kCard;
      SendMessageW(monitor.GetSafeHwnd(), CVolumeMonitor::kDeviceChange, event, reinterpret_cast<LPARAM>(root));
    }
    EXPECT_EQ(offered, std::vector<std::wstring>(static_cast<size_t>(c.offers), kCard));
  }

  // Without the main window nothing counts; the window has the class and the title it is known by.
  CVolumeMonitor early;
  int offers = 0;
  ASSERT_TRUE(early.Create(nullptr, [] { return FALSE; }, [&offers](const wchar_t*) { ++offers; }));
  for (const WPARAM event : {arrival, devices}) {
    SendMessageW(early.GetSafeHwnd(), CVolumeMonitor::kDeviceChange, event, reinterpret_cast<LPARAM>(kCard));
  }
  EXPECT_EQ(offers, 0);
  EXPECT_EQ(FindWindowW(CVolumeMonitor::kClassName, CVolumeMonitor::kTitle), early.GetSafeHwnd());
}

TEST(VolumeMonitor, NotificationsDuringAnOpenOfferOfferNothing) {
  kp::ui::null_host::Scope host;
  CVolumeMonitor monitor;
  std::vector<std::wstring> offered;
  ASSERT_TRUE(monitor.Create(nullptr, [] { return TRUE; }, [&](const wchar_t* root) {
    offered.emplace_back(root);
    // The offer's own loop sees the card go and another one come.
    const HWND window = monitor.GetSafeHwnd();
    SendMessageW(window, CVolumeMonitor::kDeviceChange, CVolumeMonitor::kRemoveComplete,
                 reinterpret_cast<LPARAM>(kCard));
    SendMessageW(window, CVolumeMonitor::kDeviceChange, CVolumeMonitor::kDevNodesChanged, 0);
    SendMessageW(window, CVolumeMonitor::kDeviceChange, CVolumeMonitor::kArrival,
                 reinterpret_cast<LPARAM>(L"/media/kelvo/other/"));
    SendMessageW(window, CVolumeMonitor::kDeviceChange, CVolumeMonitor::kDevNodesChanged, 0);
    // The root the offer was given stays its own.
    offered.emplace_back(root);
  }));
  SendMessageW(monitor.GetSafeHwnd(), CVolumeMonitor::kDeviceChange, CVolumeMonitor::kArrival,
               reinterpret_cast<LPARAM>(kCard));
  SendMessageW(monitor.GetSafeHwnd(), CVolumeMonitor::kDeviceChange, CVolumeMonitor::kDevNodesChanged, 0);
  EXPECT_EQ(offered, (std::vector<std::wstring>{kCard, kCard}));
}

// Counts the medium events this thread was told of; registered after the application's monitor,
// so it hears of each event after the monitor did.
HRESULT CountEvent(void* user, tagKdaContext*, int32_t, KdaOperation*, void*) {
  ++*static_cast<size_t*>(user);
  return S_OK;
}

std::string DiscLine(int id, const std::string& name) {
  return std::to_string(id) + " 28 11:" + std::to_string(id) + " / /media/kelvo/" + name + " ro - iso9660 /dev/sr" +
         std::to_string(id) + " ro\n";
}

const std::string kBaseTable =
    "22 28 0:21 / /proc rw - proc proc rw\n"
    "28 1 254:0 / / rw - ext4 /dev/vda rw\n";

class VolumeMonitorInTheApplication : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app_.InitInstance());
    // The monitor follows a mount table this test rewrites instead of the process's own.
    KdaMediumMonitorStop();
    table_ = kelvo::test::MakeTempDir("volume-mounts") / "mountinfo";
    kelvo::test::WriteFileBytes(table_, kBaseTable);
    ASSERT_TRUE(KdaMediumMonitorStartFromFile(table_.c_str()));
    counter_ = KdaNotifyCreateFromCallback(app_.GetMediaContext(), CountEvent, &events_);
    ASSERT_TRUE(KdaMediumAddNotify(counter_));
  }
  void TearDown() override {
    KdaMediumRemoveNotify(counter_);
    KdaNotifyClose(counter_);
    KdaMediumMonitorStop();
    ::SendMessageW(app_.GetFrame()->GetSafeHwnd(), WM_CLOSE, 0, 0);
    app_.ExitInstance();
  }
  // Rewrites the table and runs the monitor's hand-overs until this many more events came.
  void Mount(const std::string& lines, size_t events) {
    const size_t target = events_ + events;
    kelvo::test::WriteFileBytes(table_, kBaseTable + lines);
    KdaMediumMonitorRecheck();
    while (events_ < target) {
      ASSERT_EQ(tcCallAvaiable(1), 1);
      tcProcessCalls(0);
    }
  }

  // The offer is the import dialog of the card: once it shows, its source is noted and it is closed.
  void CloseImportWhenShown() {
    kp::ui::null_host::WhenIdle([this] {
      const HWND shown = ::GetActiveWindow();
      wchar_t text[MAX_PATH] = {};
      if (::GetDlgItem(shown, CDiskDeviceDlg::kListId)) ::GetDlgItemTextW(shown, CDiskDeviceDlg::kSourceId, text, MAX_PATH);
      imported_.emplace_back(text);
      ::SendMessageW(shown, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
  }

  kp::ui::null_host::Scope host_;
  CKluApp app_;
  std::vector<std::wstring> imported_;
  fs::path table_;
  KdaNotify* counter_ = nullptr;
  size_t events_ = 0;
};

TEST_F(VolumeMonitorInTheApplication, AMountedCardBringsTheManagerForwardOncePerCard) {
  app_.GetCoordinatorRecord().bDeviceChangeNotify = TRUE;
  const auto viewerActive = [] { return theModuleTabSet.GetActiveKind() == ModuleTab::kViewer; };
  theModuleTabSet.OpenViewerTab();
  ASSERT_TRUE(viewerActive());

  // Two volumes in one report: the lowest is the one offered.
  CloseImportWhenShown();
  Mount(DiscLine(50, "card-b") + DiscLine(51, "card-a"), 2);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kManager);
  EXPECT_EQ(std::wstring(app_.GetVolumeMonitor().GetVolumeRoot()), L"/media/kelvo/card-a/");

  // Another card while those stay is not offered; after the removal the next card is.
  const int viewer = theModuleTabSet.GetOrder()[1];
  theModuleTabSet.Activate(viewer, FALSE);
  Mount(DiscLine(50, "card-b") + DiscLine(51, "card-a") + DiscLine(52, "card-c"), 1);
  EXPECT_TRUE(viewerActive());
  Mount("", 3);
  EXPECT_STREQ(app_.GetVolumeMonitor().GetVolumeRoot(), L"");
  CloseImportWhenShown();
  Mount(DiscLine(53, "card-d"), 1);
  EXPECT_EQ(theModuleTabSet.GetActiveKind(), ModuleTab::kManager);
  EXPECT_EQ(imported_, (std::vector<std::wstring>{L"/media/kelvo/card-a/", L"/media/kelvo/card-d/"}));

  // With the option off a card leaves the tabs alone.
  app_.GetCoordinatorRecord().bDeviceChangeNotify = FALSE;
  Mount("", 1);
  theModuleTabSet.Activate(viewer, FALSE);
  Mount(DiscLine(54, "card-e"), 1);
  EXPECT_TRUE(viewerActive());
}

}  // namespace
