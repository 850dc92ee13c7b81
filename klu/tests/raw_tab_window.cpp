// SPDX-License-Identifier: GPL-3.0-or-later
// The RAW converter inside the main window's RAW tab on a real desktop under a window manager,
// both programs real: with a photo of the Manager chosen, a click on the main bar's RAW button
// starts the converter, whose X window the server then shows inside the main window's
// (photographed: raw_tab.png). A click on the converter's second film-strip photo opens it and
// the tab's caption follows; Ctrl+Tab typed in the converter brings the Manager tab forward; a
// second converter gets a second RAW tab, and its tab closes once its process is killed. Then,
// with a photo queued in the first converter, Ctrl+F4 typed in it closes its tab only after the
// main window asked, and the converter ends. The programs run with user folders of their own.
#include <signal.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
#include "klu/tests/main_bar_buttons.h"
#include "klu/tests/main_tab_strip.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using window_program::Child;
using window_program::WaitFor;
using std::chrono::seconds;
constexpr int kMinColours = 8;
constexpr auto kPatience = seconds(60);
constexpr RECT kTabStrip = main_tab_strip::kStripOnScreen;
constexpr char kMainTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kConverterTitle[] = "Kelvo RAW Converter";
constexpr unsigned kTab = 0xFF09, kF4 = 0xFFC1, kReturn = 0xFF0D, kControl = 0xFFE3;
// Within the converter's window: its film strip's second photo, its preview, its Queue button.
constexpr POINT kSecondPhoto{79, 207};
constexpr POINT kPreview{700, 400};
constexpr POINT kQueueButtonFromBottomRight{-215, -28};

// What an X tool prints; empty when it fails.
std::string ToolOutput(const std::vector<std::string>& argv) {
  Child tool(argv, {.keepOutput = true});
  return tool.ExitCodeWithin(seconds(30)) == 0 ? tool.Output() : std::string();
}

// The converter windows (their X ids) that the server shows inside the main window.
std::vector<std::string> ConvertersInside() {
  std::vector<std::string> ids;
  std::istringstream tree(ToolOutput({"xwininfo", "-name", kMainTitle, "-tree"}));
  for (std::string line; std::getline(tree, line);) {
    if (line.find(std::string("\"") + kConverterTitle) == std::string::npos) continue;
    std::istringstream words(line);
    std::string id;
    words >> id;
    ids.push_back(id);
  }
  return ids;
}

// A number that `xwininfo -id` reports after the label, or -1.
int WindowNumber(const std::string& id, const std::string& label) {
  const std::string info = ToolOutput({"xwininfo", "-id", id});
  const size_t at = info.find(label);
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
}

POINT Inside(const std::string& id, POINT offset) {
  return POINT{WindowNumber(id, "Absolute upper-left X:") + offset.x, WindowNumber(id, "Absolute upper-left Y:") + offset.y};
}

bool IsViewable(const std::string& id) { return ToolOutput({"xwininfo", "-id", id}).find("IsViewable") != std::string::npos; }

std::string Title(const std::string& id) { return ToolOutput({"xprop", "-id", id, "WM_NAME"}); }

int Process(const std::string& id) {
  const std::string text = ToolOutput({"xprop", "-id", id, "_NET_WM_PID"});
  const size_t at = text.find("= ");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 2);
}

// The main program's message boxes on the screen (captioned with the suite's name).
int MessageBoxes() {
  std::istringstream tree(ToolOutput({"xwininfo", "-root", "-tree"}));
  int count = 0;
  for (std::string line; std::getline(tree, line);) {
    if (line.find(" \"Kelvo\": ") != std::string::npos) ++count;
  }
  return count;
}

void Click(POINT point) {
  kp::ui::qt_host::FakeMouse(point, 0, false);
  kp::ui::qt_host::FakeMouse(point, 1, true);
  kp::ui::qt_host::FakeMouse(point, 1, false);
}

// A click on the photo, then on the main bar's RAW button, until the server shows `count`
// converter windows inside the main window; false when it did not.
bool OpenInConverter(POINT photo, size_t count, const fs::path& scratch) {
  Click(photo);
  const std::string shot = (scratch / "bar.png").string();
  screen_area::Now(shot, kTabStrip);
  const std::vector<POINT> buttons = main_bar_buttons::ModuleButtonCentres(shot);
  if (buttons.size() != 4 || !main_bar_buttons::ClickButton(buttons[3], shot, kPatience)) return false;
  return WaitFor(seconds(120), [count] { return ConvertersInside().size() == count; });
}

std::vector<std::string> Steps(const std::string& screenshot) {
  std::vector<std::string> failures;
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-raw-tab");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  for (const char* name : {"IMG_0001.dng", "IMG_0002.dng"}) {
    if (Child({(fs::path(KELVO_TEST_DIR) / "kba_dng_maker").string(), (photos / name).string()})
            .ExitCodeWithin(seconds(60)) != 0) {
      return {"the DNG maker did not make the photos"};
    }
  }
  const auto found = [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; };
  Child manager({"openbox"}, {.folder = root});
  const kp::ui::qt_host::Scope desktop;
  Child klu({(fs::path(KELVO_BIN_DIR) / "klu").string(), "/b", photos.string()}, {.folder = root});
  const auto steps = [&]() -> std::string {
    if (!WaitFor(seconds(120), found)) return "the main window's communication window was not found";
    if (!screen_area::Drawn(screenshot, kTabStrip, kMinColours, main_tab_strip::kFirstDrawing)) return "the tab strip was not drawn";
    // The Manager's thumbnails: the first at (342, 230), the second beside it.
    const POINT first{342, 230}, second{512, 230};
    if (!OpenInConverter(first, 1, root)) return "the converter's window did not go inside the main window";
    const std::string converter = ConvertersInside().front();
    if (!WaitFor(kPatience, [&] { return IsViewable(converter); })) return "the converter's window does not show";
    PhotographScreen(screenshot, kMinColours, failures);

    const QImage tabs = screen_area::Now((root / "tabs.png").string(), kTabStrip);
    Click(Inside(converter, kSecondPhoto));
    if (!WaitFor(kPatience, [&] { return Title(converter).find("IMG_0002.dng") != std::string::npos; })) {
      return "a click on the film strip's second photo did not open it";
    }
    if (!screen_area::Changes((root / "caption.png").string(), kTabStrip, tabs, kPatience)) {
      return "the RAW tab's caption did not follow the photo";
    }

    Click(Inside(converter, kPreview));
    kp::ui::qt_host::FakeKey(kTab, kControl);
    if (!WaitFor(kPatience, [&] { return !IsViewable(converter); })) return "Ctrl+Tab in the converter left its tab in front";

    if (!OpenInConverter(second, 2, root)) return "a second converter got no tab of its own";
    std::vector<std::string> both = ConvertersInside();
    const std::string other = both.front() == converter ? both.back() : both.front();
    const int killed = Process(other);
    if (killed <= 0 || kill(killed, SIGKILL) != 0) return "the second converter's process was not found";
    if (!WaitFor(kPatience, [&] { return ConvertersInside().size() == 1; })) return "a killed converter's tab stayed";

    // The first converter's tab again; a photo queued there is work the main window asks about.
    Click(main_tab_strip::TabCentre(1));
    if (!WaitFor(kPatience, [&] { return IsViewable(converter); })) return "the first RAW tab did not come back";
    const int first_process = Process(converter);
    const POINT corner = Inside(converter, POINT{WindowNumber(converter, "Width:"), WindowNumber(converter, "Height:")});
    Click(POINT{corner.x + kQueueButtonFromBottomRight.x, corner.y + kQueueButtonFromBottomRight.y});
    const int boxes = MessageBoxes();
    Click(Inside(converter, kPreview));
    kp::ui::qt_host::FakeKey(kF4, kControl);
    if (!WaitFor(kPatience, [&] { return MessageBoxes() > boxes; })) return "closing the tab asked nothing";
    if (ConvertersInside().size() != 1) return "the tab closed before the answer";
    kp::ui::qt_host::FakeKey(kReturn);
    if (!WaitFor(kPatience, [&] { return ConvertersInside().empty(); })) return "the answered tab did not close";
    if (!WaitFor(kPatience, [&] { return kill(first_process, 0) != 0; })) return "the closed tab's converter did not end";
    return {};
  };
  if (const std::string failure = steps(); !failure.empty()) failures.push_back(failure);
  if (klu.ExitCode() != -1) failures.push_back("the main window's program ended");
  if (!klu.Stop(seconds(10))) std::fprintf(stderr, "raw_tab_window: the main program did not end\n");
  manager.Stop(seconds(10));
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return failures;
}

int Run(const std::string& screenshot) { return window_program::ReportFailures("raw_tab_window", Steps(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "raw_tab_window", Run); }
