// SPDX-License-Identifier: GPL-3.0-or-later
// The scanner bridge program through its client, against SANE's test device configured in a
// private SANE_CONFIG_DIR: the devices listed, a page scanned into a file of the frame's scan
// target equal to scanimage's page of the same device and options (ImageMagick's compare) and
// stamped with the scanner's name and resolution (exiftool), after which the bridge ends; a page
// from a process other than the frame's bridge is refused; a killed bridge is seen as ended.
// The scan command: the bridge closed after a cancelled dialog and after "no scanner", and the
// free PDF name of the dialog's template and counter; the question before closing during a scan;
// a bridge nobody greets ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/kim_format_ids.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/acquire/scan_command.h"
#include "klu/acquire/scan_delivery.h"
#include "klu/acquire/scanner_dialogs.h"
#include "klu/utils/twain_helper.h"
#include "platform/ui/host_null.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/language_module.h"
#include "platform/ui/ipc.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/tests/dialog_items.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;

constexpr wchar_t kFrameClass[] = L"KelvoScanBridgeTestFrame";
// The longest a wait may take before it counts as failed; a condition that comes true earlier ends
// the wait at once.
constexpr auto kPatience = std::chrono::seconds(60);

// The window the bridge delivers to, as the main frame: it takes the pages of its bridge into
// the scan target.
struct FrameStandIn {
  // Not owned. A page is judged against the helper this points to, so a test can point it
  // elsewhere to have a page refused.
  CTwainHelper* bridge = nullptr;
  ScanDestination destination;
  int delivered = 0;
};
// Gives the window procedure its way to the running fixture. It is null outside SetUp and
// TearDown, and the procedure then leaves the message to the default handling.
FrameStandIn* g_frame = nullptr;

// Runs on the test's thread while messages are pumped. The page is counted before
// ReceiveScannedPage decides about it, so a refused page counts as delivered too. The editor
// callback refuses the image, which leaves the scan target as the place where a page can arrive.
LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != CTwainHelper::kImageFile || !g_frame) return DefWindowProcW(hwnd, message, wParam, lParam);
  ++g_frame->delivered;
  ReceiveScannedPage(hwnd, wParam, *g_frame->bridge, g_frame->destination, [](HIMAGE) { return FALSE; });
  return 0;
}

// Pumps this thread's messages until the condition holds; false when it never did.
bool PumpUntil(const std::function<bool()>& condition) {
  // The steady clock keeps the limit right when the system time is changed.
  const auto end = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < end) {
    // Messages are pumped before the condition is tested, because the deliveries it waits for are
    // handled on this thread. Without the pump a page would never reach FrameProc.
    null_host::PumpMessages();
    if (condition()) return true;
    usleep(10000);
  }
  return false;
}

// The values go into the device's configuration as they stand. The picture name is put in quotes
// there because it may contain spaces.
struct TestDevice {
  const char* mode;
  const char* depth;
  const char* picture;
};

// SetUp builds a frame window that pages can be delivered to. A test then configures SANE, starts
// the bridge and pumps messages until the awaited effect shows. The configuration has to come
// before the start, since the bridge takes it from the environment it is started with.
class ScanBridge : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoScanBridgeTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = FrameProc;
    windowClass.lpszClassName = kFrameClass;
    RegisterClassW(&windowClass);
    ASSERT_TRUE(kp::ui::ipc::PublishWindowClass(kFrameClass));
    // The class must be registered by now, or the window cannot be created.
    frameWindow_ = CreateWindowExW(0, kFrameClass, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frameWindow_, nullptr);
    // The helper is entered before g_frame is set, so FrameProc does not find a frame without a
    // bridge.
    frame_.bridge = &bridge_;
    g_frame = &frame_;
  }
  void TearDown() override {
    // Cleared first, so that a page arriving during the pumping below is no longer taken into the
    // target.
    g_frame = nullptr;
    if (bridge_.IsRunning()) {
      bridge_.Close();
      // Close is not taken to end the process at once: the end is awaited here, while the frame
      // window still exists for late messages.
      PumpUntil([&] { return !bridge_.IsRunning(); });
    }
    DestroyWindow(frameWindow_);
    KbaDone();
  }

  // SANE's test device alone (or no backend at all), with the options as its configuration's
  // defaults, which both the bridge and scanimage read.
  void ConfigureSane(const TestDevice& device, bool backend = true) {
    const fs::path config = kelvo::test::MakeTempDir("sane");
    // With an empty dll.conf no backend is loaded and no device is found. The test.conf written
    // next has no effect then.
    kelvo::test::WriteFileBytes(config / "dll.conf", backend ? "test\n" : "");
    kelvo::test::WriteFileBytes(config / "test.conf", std::string("number_of_devices 2\nmode ") + device.mode +
                                                          "\ndepth " + device.depth + "\nresolution 75\n" +
                                                          "test-picture \"" + device.picture + "\"\n" +
                                                          "br_x 40.0\nbr_y 30.0\n");
    // Replaces the directory of an earlier call. Child processes inherit the variable, so a bridge
    // or scanimage started from here on reads this configuration.
    setenv("SANE_CONFIG_DIR", config.c_str(), 1);
  }

  // Replaces the frame's target by a new one with its counter at the default, so every case that
  // calls this starts again at page1.tif. The folder ends in a slash because the file name is
  // appended to it.
  void TargetFiles() {
    auto target = std::make_unique<ScanToFileTarget>();
    target->folder = pages_.wstring() + L"/";
    target->nameTemplate = L"page{C}";
    target->extension = L".tif";
    target->format = tagKbaFormatInfo{kKimFormatTIFF, 0, 0, 0, 0, 0, 0};
    target->digits = 1;
    frame_.destination.files = std::move(target);
  }

  // Scans the reference page with the configuration set last. It goes into a folder of its own, so
  // that pages_ holds nothing but what the bridge delivered.
  fs::path ScanimagePage(const char* device) const {
    const fs::path page = kelvo::test::MakeTempDir("scanimage") / "page.tif";
    const auto run = kelvo::test::RunProgram("/usr/bin/scanimage", {"-d", device, "--format=tiff", "-o", page.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return page;
  }

  // Joins both output streams, because ImageMagick's compare prints its metric to the error
  // stream.
  static std::string Run(const std::string& program, const std::vector<std::string>& args) {
    const auto run = kelvo::test::RunProgram(program, args);
    std::string out = run.out + run.err;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  CTwainHelper bridge_;
  FrameStandIn frame_;
  HWND frameWindow_ = nullptr;
  const fs::path pages_ = kelvo::test::MakeTempDir("pages");
  null_host::Scope host_;
  const KluLanguageModule texts_;
};

TEST_F(ScanBridge, ThePagesOfTheTestDeviceEqualScanimagesAndCarryTheScanner) {
  const TestDevice cases[] = {
      {"Color", "8", "Color pattern"},
      {"Gray", "8", "Grid"},
  };
  for (const TestDevice& c : cases) {
    SCOPED_TRACE(c.mode);
    ConfigureSane(c);
    TargetFiles();
    ASSERT_TRUE(bridge_.Start(frameWindow_));
    // The number comes from number_of_devices in the configuration.
    EXPECT_EQ(bridge_.QuerySourcesAvailable(), 2);
    const std::vector<std::wstring> names = ScannerSourceNames(bridge_);
    ASSERT_EQ(names, (std::vector<std::wstring>{L"Noname frontend-tester (test:0)",
                                                 L"Noname frontend-tester (test:1)"}));
    // The source to scan is chosen by index, but the Model tag checked below is taken from this
    // setting. Both must therefore mean the second device.
    KbaSaveRegStringW(L"Preferences", L"LastTWAINSource", names[1].c_str(), 0);
    ASSERT_EQ(bridge_.Acquire(1, FALSE, FALSE), 0);
    const fs::path page = pages_ / "page1.tif";
    // FrameProc runs inside the pump on this same thread, so the condition is not tested while a
    // page is still being received.
    ASSERT_TRUE(PumpUntil([&] { return fs::exists(page); })) << "the page arrived";
    // The AE metric is the number of differing pixels, so "0" means that the two pages are equal.
    EXPECT_EQ(Run("/usr/bin/compare", {"-metric", "AE", page.string(), ScanimagePage("test:1").string(), "null:"}),
              "0");
    EXPECT_EQ(Run("/usr/bin/exiftool", {"-s3", "-Model", page.string()}), "Noname frontend-tester (test:1)");
    EXPECT_EQ(Run("/usr/bin/identify", {"-units", "PixelsPerInch", "-format", "%x", page.string()}), "75");
    // The next case starts the same helper again, so the process has to be gone first.
    EXPECT_TRUE(PumpUntil([&] { return !bridge_.IsRunning(); })) << "a scan into files ends with its page";
    // A page left over would satisfy the next case's wait before its scan had arrived.
    fs::remove(page);
  }
}

TEST_F(ScanBridge, APageFromAnotherProcessThanTheFramesBridgeIsNotTaken) {
  ConfigureSane({"Gray", "8", "Solid white"});
  TargetFiles();
  ASSERT_TRUE(bridge_.Start(frameWindow_));
  CTwainHelper stranger;
  // This helper was never started, so the page from bridge_ does not come from the process the
  // frame expects.
  frame_.bridge = &stranger;
  ASSERT_EQ(bridge_.QuerySourcesAvailable(), 2);
  bridge_.Acquire(0, FALSE, FALSE);
  // A refused page leaves no file to wait for, so the wait goes by the message count. It also
  // makes sure that the empty folder is not merely a page that has yet to come.
  ASSERT_TRUE(PumpUntil([&] { return frame_.delivered == 1; }));
  EXPECT_TRUE(fs::is_empty(pages_));
  // The stranger ends with this test body, before TearDown runs, so the frame must not keep
  // pointing to it.
  frame_.bridge = &bridge_;
}

TEST_F(ScanBridge, AKilledBridgeIsSeenAsEndedAndItsWindowIsGone) {
  ConfigureSane({"Gray", "8", "Solid black"});
  ASSERT_TRUE(bridge_.Start(frameWindow_));
  EXPECT_TRUE(CTwainHelper::IsHelperWindowPresent());
  // SIGKILL cannot be handled, so the bridge has no chance to say goodbye or remove its window.
  // The client has to notice the end by itself.
  ASSERT_EQ(kill(static_cast<pid_t>(bridge_.ProcessId()), SIGKILL), 0);
  EXPECT_TRUE(PumpUntil([&] { return !bridge_.IsRunning(); }));
  EXPECT_EQ(bridge_.IsReady(), 0);
  EXPECT_EQ(bridge_.QuerySourcesAvailable(), 0);
  EXPECT_FALSE(CTwainHelper::IsHelperWindowPresent());
}

TEST_F(ScanBridge, TheScanCommandClosesTheBridgeWhenItEndsEarly) {
  const struct {
    const char* what;
    bool backend;
    std::wstring told;  // the message shown, empty for none
  } cases[] = {
      {"the scan dialog cancelled", true, L""},
      {"no scanner", false, LoadText(31362)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConfigureSane({"Gray", "8", "Solid black"}, c.backend);
    std::wstring told;
    // Set before the command because its dialogs hold the call until they are answered. A message
    // box is looked for first; otherwise the scan dialog is recognised by its source list and
    // cancelled. In the cancelled case no box appears and the text stays empty.
    null_host::WhenIdle([&] {
      if (const HWND box = ActiveMessageBox()) {
        told = BoxText(box);
        Press(box, IDOK);
      } else if (const HWND dialog = GetActiveWindow(); dialog && GetDlgItem(dialog, CScanDialog::kSourceId)) {
        Press(dialog, IDCANCEL);
      }
    });
    ScanDestination destination;
    RunScanCommand(nullptr, pages_.wstring().c_str(), frameWindow_, bridge_, destination);
    EXPECT_EQ(told, c.told);
    EXPECT_TRUE(PumpUntil([&] { return !bridge_.IsRunning(); })) << "the bridge was closed";
    EXPECT_FALSE(destination.files) << "nothing was prepared";
  }
}

TEST_F(ScanBridge, ThePdfNameIsTheFirstFreeOneOfTheTemplateAndCounter) {
  const fs::path folder = pages_ / "pdf";
  fs::create_directories(folder);
  kelvo::test::WriteFileBytes(folder / "Scan005.pdf", "taken");
  kelvo::test::WriteFileBytes(folder / "Scan006.pdf", "taken");
  kelvo::test::WriteFileBytes(folder / "Fixed.pdf", "taken");
  const std::wstring prefix = folder.wstring() + L"/";
  // Counting starts at 5 with three digits: Scan005 and Scan006 are taken, Scan007 is returned and
  // 8 is stored.
  EXPECT_EQ(FindFreeScanPdfPath(prefix, L"Scan{C}.pdf", 5, 1, 3), prefix + L"Scan007.pdf");
  EXPECT_EQ(KbaLoadRegIntW(CScanDialog::kSettingsKey, L"PDFCounterStart", -1, 0, 0, 0), 8) << "the number after it";
  // Without {C} the counter cannot change the name, so a taken name gives an empty path instead of
  // an endless search. The next line shows that such a name is fine while it is free.
  EXPECT_EQ(FindFreeScanPdfPath(prefix, L"Fixed.pdf", 1, 1, 3), L"") << "the same name every try";
  EXPECT_EQ(FindFreeScanPdfPath(prefix, L"Free.pdf", 1, 1, 3), prefix + L"Free.pdf");
}

TEST_F(ScanBridge, ClosingWhileTheBridgeRunsIsAsked) {
  // No idle handler is set yet, so a question asked here would find nobody to answer it.
  EXPECT_TRUE(MayCloseWhileScanning(frameWindow_, bridge_)) << "no bridge, no question";
  ConfigureSane({"Gray", "8", "Solid black"});
  ASSERT_TRUE(bridge_.Start(frameWindow_));
  // No comes first. The question being asked again for Yes shows that the bridge was still running
  // after the refusal.
  for (const int answer : {IDNO, IDYES}) {
    std::wstring asked;
    null_host::WhenIdle([&] {
      if (const HWND box = ActiveMessageBox()) {
        asked = BoxText(box);
        Press(box, answer);
      }
    });
    EXPECT_EQ(MayCloseWhileScanning(frameWindow_, bridge_), answer == IDYES);
    EXPECT_EQ(asked, LoadText(kCloseWhileScanningText));
  }
}

TEST_F(ScanBridge, ABridgeThatNobodyGreetsEndsByItself) {
  ConfigureSane({"Gray", "8", "Solid black"});
  // The bridge program is expected in the folder of the test executable, whatever the current
  // directory is.
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / "scanbox";
  const int pid = kelvo::test::StartTiedProcess({program.string()}, {}, true);
  ASSERT_GT(pid, 0);
  // The program is started directly and not through CTwainHelper, so no frame makes contact. It
  // must end with exit code 0 within the two minutes.
  EXPECT_EQ(kelvo::test::WaitForProcessExit(pid, std::chrono::minutes(2)), 0);
}

}  // namespace
