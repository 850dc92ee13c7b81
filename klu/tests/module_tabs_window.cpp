// SPDX-License-Identifier: GPL-3.0-or-later
// The module tabs of the main program on a real desktop under a window manager (openbox): a
// right click on the caption of the Manager's browser panel opens the panel's context menu
// (photographed), which Escape closes again; with the Manager and two editor tabs, Ctrl+F4 on
// the editor used last brings back the Manager tab used before it, not the editor beside it,
// whole: its tool bars, the captions of its panels and the panels around the browser, with
// nothing of the closed editor's bars left over them.
// Every input goes through the X server, one at a time, and waits for the screen to answer.
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/main_tab_strip.h"
#include "klu/tests/screen_region.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "tests/support/window_manager.h"

namespace {

namespace fs = std::filesystem;
using window_program::Child;
using window_program::Region;
using window_program::SettledRegion;
using window_program::Uniform;
using window_program::WaitFor;
using namespace main_tab_strip;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kSettleTime = std::chrono::milliseconds(1500);
// The browser panel's caption, below the main bar and the Manager's tool bars, in the middle of the Manager.
constexpr int kBrowserCaptionX = 640;
constexpr int kBrowserCaptionY = 98;
// X key symbols.
constexpr unsigned kTab = 0xFF09, kEscape = 0xFF1B, kF4 = 0xFFC1, kControl = 0xFFE3, kAlt = 0xFFE9;

std::string Output(const std::vector<std::string>& argv) {
  std::string out;
  OutputOf(argv, out);
  return out;
}

bool HasMainWindow() {
  return Output({"xwininfo", "-root", "-tree"}).find("\"" + std::string(kTitle) + "\"") != std::string::npos;
}

class ModuleTabsRun {
 public:
  explicit ModuleTabsRun(std::string screenshot) : screenshot_(std::move(screenshot)) {}

  std::vector<std::string> Run() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelvo-module-tabs-XXXXXX";
    if (!mkdtemp(pattern.data())) return {"no scratch folder"};
    root_ = pattern;
    Steps(window_program::MakeUserFolders(root_));
    std::error_code ignored;
    fs::remove_all(root_, ignored);
    return failures_;
  }

 private:
  void Fail(const std::string& what) { failures_.push_back(what); }

  std::string Grab(const char* name) const {
    const std::string png = (root_ / (std::string(name) + ".png")).string();
    kp::ui::qt_host::GrabScreenPng(png);
    return png;
  }

  POINT Screen(int x, int y) const { return POINT{client_.x + x, client_.y + y}; }

  // What the Manager tab shows in a grab: the browser's page with its heading, the band of the
  // module's tool bars and the panels' captions, the rest of the address bar with the top of
  // the information panel, and the band under the navigator's folder tree to the window's
  // bottom (the preview, the lower browser and information panel). The folder tree itself is
  // left out: it shows the scratch folder's parent, which other programs fill.
  QImage ManagerLook(const std::string& png) const {
    const RECT tools{client_.x, client_.y + 55, client_.x + 1270, client_.y + 100};
    const RECT side{heading_.right, client_.y + 100, client_.x + 1270, client_.y + 140};
    const RECT lower{client_.x, client_.y + 680, client_.x + 1270, client_.y + 980};
    return Stacked({Region(png, heading_), Region(png, tools), Region(png, side), Region(png, lower)});
  }

  static QImage Stacked(const std::vector<QImage>& parts) {
    int width = 0, height = 0;
    for (const QImage& part : parts) {
      width = std::max(width, part.width());
      height += part.height();
    }
    QImage stacked(width, height, QImage::Format_RGB32);
    stacked.fill(0);
    int top = 0;
    for (const QImage& part : parts) {
      const QImage rows = part.convertToFormat(QImage::Format_RGB32);
      for (int y = 0; y < rows.height(); ++y) {
        std::copy_n(reinterpret_cast<const QRgb*>(rows.constScanLine(y)), rows.width(),
                    reinterpret_cast<QRgb*>(stacked.scanLine(top + y)));
      }
      top += rows.height();
    }
    return stacked;
  }

  // One press and release, then the pointer off the strip and the panels' captions.
  void Click(POINT point, int button) const {
    kp::ui::qt_host::FakeMouse(point, button, true);
    kp::ui::qt_host::FakeMouse(point, button, false);
    kp::ui::qt_host::FakeMouse(Screen(kBrowserCaptionX, 600), 0, false);
  }

  void Steps(const std::map<std::string, std::string>& env) {
    Child openbox({"openbox", "--sm-disable"}, {.environment = env});
    if (!openbox.Started()) return Fail("openbox did not start");
    if (!WaitFor(kPatience, kelvo::test::WindowManagerRunning)) {
      return Fail("the window manager did not take the screen");
    }
    Child klu({(fs::path(KELVO_BIN_DIR) / "klu").string()}, {.environment = env});
    if (!klu.Started()) return Fail("klu did not start");
    if (!WaitFor(kPatience, HasMainWindow)) return Fail("no window titled " + std::string(kTitle));
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    client_ = POINT{-frame.left, -frame.top};
    heading_ = RECT{client_.x + 250, client_.y + 90, client_.x + 700, client_.y + 200};
    // The Manager as it stays once painted: unchanged for a second and a half, since a loaded
    // machine may show two equal grabs of a browser still filling.
    manager_ = SettledRegion(
        kPatience, kSettleTime, [&] { return ManagerLook(Grab("manager")); },
        [&](const QImage& now) { return !Uniform(now.copy(0, 0, heading_.right - heading_.left, heading_.bottom - heading_.top)); });
    if (manager_.isNull()) return Fail("the Manager tab's browser was not painted");
    OpenThePanelMenu();
    if (failures_.empty()) CloseTheLastUsedTab();
    PhotographScreen(screenshot_, 8, failures_);
    kp::ui::qt_host::FakeKey(kF4, kAlt);
    const int code = klu.ExitCodeWithin(kPatience);
    if (code != 0) Fail("klu ended with " + std::to_string(code) + " after Alt+F4 (-1: it did not end)");
  }

  // The menu opens beside the click over the browser's page and goes on Escape.
  void OpenThePanelMenu() {
    const POINT caption = Screen(kBrowserCaptionX, kBrowserCaptionY);
    const RECT below{caption.x, caption.y + 5, caption.x + 200, caption.y + 60};
    const QImage before = Region(Grab("before-menu"), below);
    kp::ui::qt_host::FakeMouse(caption, 3, true);
    kp::ui::qt_host::FakeMouse(caption, 3, false);
    std::string shown;
    if (!WaitFor(kPatience, [&] { return Region(shown = Grab("menu"), below) != before; })) {
      return Fail("a right click on the browser panel's caption opened no menu");
    }
    const fs::path photo = fs::path(screenshot_).replace_filename("module_tabs_panel_menu.png");
    fs::create_directories(photo.parent_path());
    fs::copy_file(shown, photo, fs::copy_options::overwrite_existing);
    kp::ui::qt_host::FakeKey(kEscape);
    if (!WaitFor(kPatience, [&] { return Region(Grab("menu-closed"), below) == before; })) {
      Fail("Escape did not close the panel menu");
    }
  }

  // Two editor tabs from the new-tab button, the Manager clicked, Ctrl+Tab back to the second
  // editor, then Ctrl+F4: the Manager comes back.
  void CloseTheLastUsedTab() {
    // Each new tab widens the strip; the first also shows an editor instead of the browser.
    const RECT strip{client_.x, client_.y, client_.x + 900, client_.y + kTabTop + kTabHeight};
    for (int tabs = 1; tabs <= 2; ++tabs) {
      const std::string before = Grab("before-new-tab");
      Click(Screen(kTabLeft + tabs * kTabWidth + kNewTabSize / 2, kNewTabTop + kNewTabSize / 2), 1);
      const bool opened = WaitFor(kPatience, [&] {
        const std::string now = Grab("new-tab");
        return Region(now, strip) != Region(before, strip) && ManagerLook(now) != manager_;
      });
      if (!opened) return Fail("the new-tab button opened no editor tab " + std::to_string(tabs));
    }
    // The editor's look once its bars show their commands' states, which they take when the
    // program next sits idle: on a busy machine that comes after the tab shows.
    QImage editor;
    const bool settled = WaitFor(kPatience, [&] {
      const QImage first = Region(Grab("second-editor"), heading_);
      usleep(500 * 1000);
      editor = Region(Grab("second-editor"), heading_);
      return editor == first;
    });
    if (!settled) return Fail("the second editor's look did not settle");
    Click(Screen(kTabLeft + kTabWidth / 2, kTabTop + kTabHeight / 2), 1);
    if (!WaitFor(kPatience, [&] { return ManagerLook(Grab("manager-again")) == manager_; })) {
      return Fail("a click on the Manager tab did not bring it back");
    }
    // Keys go where the X server's keyboard focus is: on a busy machine the window manager may
    // still be handing it back after the click, and the program may still be taking the focus
    // events of the click, which end a Ctrl+Tab walk. The focus has to stay for a second.
    const auto hasKeyboard = [] {
      return Output({"xdotool", "getwindowfocus", "getwindowname"}) == std::string(kTitle) + "\n";
    };
    const auto keepsKeyboard = [&] {
      if (!hasKeyboard()) return false;
      usleep(1000 * 1000);
      return hasKeyboard();
    };
    if (!WaitFor(kPatience, keepsKeyboard)) {
      return Fail("the main window did not keep the keyboard after the click on the Manager tab");
    }
    kp::ui::qt_host::FakeKey(kTab, kControl);
    std::string cycled;
    if (!WaitFor(kPatience, [&] { return Region(cycled = Grab("cycled"), heading_) == editor; })) {
      const fs::path photo = fs::path(screenshot_).replace_filename("module_tabs_cycle_failed.png");
      fs::copy_file(cycled, photo, fs::copy_options::overwrite_existing);
      return Fail("Ctrl+Tab did not bring the editor used last back (the screen: " + photo.string() + ")");
    }
    kp::ui::qt_host::FakeKey(kF4, kControl);
    if (!WaitFor(kPatience, [&] { return ManagerLook(Grab("closed")) == manager_; })) {
      Fail("closing the active editor did not bring back the Manager used before it");
    }
  }

  const std::string screenshot_;
  fs::path root_;
  std::vector<std::string> failures_;
  POINT client_{};
  // Part of the active module's window: the browser's page with its heading, or the editor's page.
  RECT heading_{};
  // The Manager's look (`ManagerLook`) as it stays.
  QImage manager_;
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  return window_program::ReportFailures("module_tabs_window", ModuleTabsRun(screenshot).Run());
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "module_tabs_window", Run); }
