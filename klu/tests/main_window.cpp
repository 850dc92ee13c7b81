// SPDX-License-Identifier: GPL-3.0-or-later
// The main program on a real desktop under a window manager (openbox): a copy of klu runs
// from a program folder of its own (links to the archives and modules of the build, and a
// logfile.ini), opens its main window maximised with its title and a 640 by 480 minimum as the
// X server reports them (xwininfo, xprop) without having mapped the web engine or an OpenGL
// driver, shows the Manager's panels (navigator and preview, browser, information), opens an
// editor tab from the new-tab button,
// switches back to the Manager tab by a click and to the editor again by Ctrl+Tab through the X
// server, takes a photo from a later "klu /v" start (which ends with 0) into a viewer tab, drops
// down the module's menu from the main bar, covers the screen without its caption on F11 and
// comes back on F11, then switches tabs by clicks, shows the full-screen bar of Ctrl+F11 while the
// pointer is at the top edge, shows both bars of F12 at the top edge with the window buttons,
// closes on Alt+F4 with exit code 0, and leaves the
// start-up and shut-down lines in logfile.txt in their order (with the later start's shut-down lines among them).
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_region.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "tests/support/window_manager.h"

namespace fs = std::filesystem;

namespace {

using window_program::Child;
using window_program::Region;
using window_program::SettledRegion;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr auto kPatience = std::chrono::seconds(60);
// How long the screen must stay unchanged before a change of layout counts as finished.
constexpr auto kSettleTime = std::chrono::milliseconds(1500);
// The tab strip's geometry in the main window's client area: tabs from x 5 at y 6, 26 high,
// at most 220 wide; the new-tab button, 22 square at y 9, after the last tab.
constexpr int kTabLeft = 5;
constexpr int kTabWidth = 220;
constexpr int kTabTop = 6;
constexpr int kTabHeight = 26;
constexpr int kNewTabTop = 9;
constexpr int kNewTabSize = 22;

std::string Output(const std::vector<std::string>& argv) { return window_program::CommandOutput(argv); }

std::string WindowWithTitle() { return window_program::WindowWithTitle(kTitle); }

using window_program::WindowInfo;

// The program folder, with the debug log's switches.
fs::path MakeProgramFolder(const fs::path& root) {
  return window_program::MakeProgramFolder(root, "[DebugLog]\nDltLogEnabled=1\nDltStartUp=1\nDltAppShutdown=1\n"
                                                 "DltStartupTimeLog=1\n");
}

// The lines of the log that carry one of the labels, in the order they stand.
std::vector<std::string> LabelledLines(const fs::path& log, const std::vector<std::string>& labels) {
  std::ifstream in(log);
  std::vector<std::string> found;
  for (std::string line; std::getline(in, line);) {
    for (const std::string& label : labels) {
      if (line.find(label) != std::string::npos) found.push_back(label);
    }
  }
  return found;
}

// Whether the wanted lines stand among the found ones in their order.
bool InOrder(const std::vector<std::string>& found, const std::vector<std::string>& wanted) {
  auto at = found.begin();
  for (const std::string& line : wanted) {
    at = std::find(at, found.end(), line);
    if (at == found.end()) return false;
    ++at;
  }
  return true;
}

// The number of distinct colours of a picture.
int Colours(const QImage& image) {
  std::vector<QRgb> seen;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (std::find(seen.begin(), seen.end(), pixel) == seen.end()) seen.push_back(pixel);
    }
  }
  return static_cast<int>(seen.size());
}

class MainWindowRun {
 public:
  explicit MainWindowRun(std::string screenshot) : screenshot_(std::move(screenshot)) {}

  int Run() {
    const fs::path root = fs::temp_directory_path() / ("klu-main-window-" + std::to_string(getpid()));
    root_ = root;
    fs::remove_all(root);
    const std::map<std::string, std::string> env = window_program::MakeUserFolders(root);
    const fs::path program = MakeProgramFolder(root);
    Steps(root, program, env);
    // A failed run keeps its folder: the intermediate grabs show what the screen held.
    if (failures_.empty()) fs::remove_all(root);
    return window_program::ReportFailures("main_window", failures_);
  }

 private:
  void Fail(const std::string& what) { failures_.push_back(what); }

  void Steps(const fs::path& root, const fs::path& program, const std::map<std::string, std::string>& env) {
    Child openbox({"openbox", "--sm-disable"}, {.environment = env});
    if (!openbox.Started()) return Fail("openbox did not start");
    if (!WaitFor(kPatience, kelvo::test::WindowManagerRunning)) {
      return Fail("the window manager did not take the screen");
    }
    Child klu({(program / "klu").string()}, {.environment = env});
    if (!klu.Started()) return Fail("klu did not start");
    std::string id;
    if (!WaitFor(kPatience, [&id] { return !(id = WindowWithTitle()).empty(); }))
      return Fail("no window titled " + std::string(kTitle));
    CheckWindow(id);
    // The start maps no part of the web engine, nor an OpenGL driver (a GLX vendor library) for
    // the context its pages share: the first page loads them. Nor GIO, which the first type
    // name loads, nor libxml2, which the first template's settings load, nor the JavaScript
    // engine, which the first gallery script's module loads.
    for (const char* later : {"libkplatform_web_engine.so", "libQt6WebEngineCore.so", "libGLX_", "libgio-2.0.so",
                              "libxml2.so", "libkluscript.so", "libmozjs-102.so"}) {
      if (klu.HasMapped(later)) Fail(std::string("the start mapped ") + later);
    }
    if (!klu.HasMapped("libkba.so")) Fail("the maps of klu were not read");
    if (!failures_.empty()) return;
    ClickTabs();
    if (failures_.empty()) OpenTheModuleMenu();
    if (failures_.empty()) SwitchFullScreen(id);
    if (failures_.empty()) ClickTheTabsAgain();
    if (failures_.empty()) ShowTheFullScreenBar(kModeOne);
    if (failures_.empty()) BackToTheManager();
    if (failures_.empty()) ShowTheFullScreenBar(kModeTwo);
    if (failures_.empty()) HandOffToTheRunningInstance(root, program, env);
    PhotographScreen(screenshot_, 200, failures_);
    // Alt+F4: the window manager asks the window to close.
    kp::ui::qt_host::FakeKey(0xFFC1, 0xFFE9);
    const int code = klu.ExitCodeWithin(kPatience);
    if (code != 0) Fail("klu ended with " + std::to_string(code) + " after Alt+F4 (-1: it did not end)");
    CheckLog(program / "logfile.txt");
  }

  // Maximised over the screen, the title, the minimum size; the client origin for the clicks.
  void CheckWindow(const std::string& id) {
    // The window shows before it is placed; its hints follow once it is.
    const std::string title = "_NET_WM_NAME(UTF8_STRING) = \"" + std::string(kTitle) + "\"";
    const std::vector<std::string> wanted{title, "program specified minimum size: 640 by 480",
                                          "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"};
    std::string hints;
    const bool complete = WaitFor(kPatience, [&] {
      hints = Output({"xprop", "-id", id, "_NET_WM_NAME", "WM_NORMAL_HINTS", "_NET_WM_STATE"});
      return std::all_of(wanted.begin(), wanted.end(),
                         [&hints](const std::string& text) { return hints.find(text) != std::string::npos; });
    });
    if (!complete) Fail("the title, the 640 by 480 minimum or the maximised state is missing: " + hints);
    // The window manager gives the maximised window the whole screen; the program draws its own
    // frame inside it, around the client area.
    std::string info;
    const bool covers = WaitFor(kPatience, [&info, id] {
      info = Output({"xwininfo", "-id", id});
      return WindowInfo(info, "Absolute upper-left X") == 0 && WindowInfo(info, "Absolute upper-left Y") == 0 &&
             WindowInfo(info, "Width") == kScreenWidth && WindowInfo(info, "Height") == kScreenHeight;
    });
    if (!covers) Fail("not over the screen: " + info);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    client_ = POINT{-frame.left, -frame.top};
    // The module's tool bar row only: the panel captions below it change colour with the
    // keyboard focus, which a folder tree following other programs' folders may take.
    heading_ = RECT{client_.x, client_.y + 60, client_.x + 400, client_.y + 88};
  }

  POINT Screen(int x, int y) const { return POINT{client_.x + x, client_.y + y}; }

  // One click, the pointer then moved off the strip, so that nothing stays hot.
  static void Click(POINT point) {
    kp::ui::qt_host::FakeMouse(point, 1, true);
    kp::ui::qt_host::FakeMouse(point, 1, false);
    kp::ui::qt_host::FakeMouse(POINT{point.x, 600}, 0, false);
  }

  std::string Grab(const char* name) {
    const std::string png = (root_ / (std::string(name) + ".png")).string();
    kp::ui::qt_host::GrabScreenPng(png);
    return png;
  }

  // The region once it differs from `before` and has stayed as it is for the settle time; null
  // when it never settles.
  QImage SettledAway(const char* name, const RECT& region, const QImage& before) {
    return SettledRegion(
        kPatience, kSettleTime, [&] { return Region(Grab(name), region); },
        [&](const QImage& now) { return now != before; });
  }

  // The new-tab button opens an editor tab (the module's heading changes); a click on the
  // first tab brings the Manager back (its heading shows again).
  void ClickTabs() {
    const RECT& heading = heading_;
    const RECT strip{client_.x, client_.y, client_.x + 700, client_.y + kTabTop + kTabHeight};
    // The picture once the window has painted its heading and kept it for half a second: the
    // Manager's tool bars may take their place a moment after the first paint.
    QImage manager, managerStrip;
    int unchanged = 0;
    const bool painted = WaitFor(kPatience, [&] {
      const std::string png = Grab("manager");
      const QImage now = Region(png, heading);
      unchanged = !manager.isNull() && now == manager && Colours(now) > 1 ? unchanged + 1 : 0;
      const bool settled = unchanged >= 5;
      manager = now;
      managerStrip = Region(png, strip);
      return settled;
    });
    if (!painted) return Fail("the Manager tab's window was not painted");
    managerHeading_ = manager;
    // The Manager's panels: the browser's status bar, lighter than the column above it, along the
    // bottom of the middle column only, between the navigator and information columns (each
    // column is judged against its own middle, as the panels paint their own backgrounds).
    const std::string managerPng = Grab("manager");
    fs::copy_file(managerPng, fs::path(screenshot_).replace_filename("main_window_manager.png"),
                  fs::copy_options::overwrite_existing);
    const QImage panels(QString::fromStdString(managerPng));
    const auto light = [&panels](int x) {
      const int panel = qGray(panels.pixel(x, kScreenHeight / 2));
      for (int y = kScreenHeight - 30; y < kScreenHeight - 8; ++y) {
        if (qGray(panels.pixel(x, y)) > panel + 12) return true;
      }
      return false;
    };
    if (!light(kScreenWidth / 2) || light(kScreenWidth / 10) || light(kScreenWidth * 9 / 10)) {
      Fail("the Manager tab does not show the browser between the navigator and the information panels");
    }
    Click(Screen(kTabLeft + kTabWidth + kNewTabSize / 2, kNewTabTop + kNewTabSize / 2));
    editorHeading_ = SettledAway("editor", heading, manager);
    if (editorHeading_.isNull()) return Fail("no editor tab opened");
    if (Region(Grab("editor"), strip) == managerStrip) Fail("the tab strip did not change for the editor tab");
    Click(Screen(kTabLeft + kTabWidth / 2, kTabTop + kTabHeight / 2));
    if (!WaitFor(kPatience, [&] { return Region(Grab("back"), heading) == manager; })) {
      return Fail("the Manager tab did not come back");
    }
    // Ctrl+Tab and the release of Ctrl: the tab used before, the editor, again.
    kp::ui::qt_host::FakeKey(0xFF09, 0xFFE3);
    if (!WaitFor(kPatience, [&] { return Region(Grab("cycled"), heading) == editorHeading_; })) {
      Fail("Ctrl+Tab did not bring the editor tab back");
    }
  }

  // After full screen on and off, clicks still land where the X server shows the tabs: the
  // Manager tab's, then the editor tab's.
  // The window may still be taking its framed layout back when the caption shows again, and a
  // click in that moment lands on the old layout; a tab's click changes nothing when its tab
  // is already shown, so it is repeated every few seconds until the heading shows.
  void ClickTheTabsAgain() {
    if (!ClickUntilShown(Screen(kTabLeft + kTabWidth / 2, kTabTop + kTabHeight / 2), "manager-clicked",
                         managerHeading_)) {
      return Fail("after full screen a click on the Manager tab did not bring it back");
    }
    if (!ClickUntilShown(Screen(kTabLeft + kTabWidth * 3 / 2, kTabTop + kTabHeight / 2), "editor-clicked",
                         editorHeading_)) {
      Fail("after full screen a click on the editor tab did not bring it back");
    }
  }

  bool ClickUntilShown(POINT tab, const char* name, const QImage& heading) {
    constexpr auto kAgainAfter = std::chrono::seconds(5);
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      Click(tab);
      if (WaitFor(kAgainAfter, [&] { return Region(Grab(name), heading_) == heading; })) return true;
    }
    return false;
  }

  // A later start in viewer mode gives its photo to the running instance and ends with 0; the
  // running instance shows it in a new viewer tab.
  void HandOffToTheRunningInstance(const fs::path& root, const fs::path& program,
                                   const std::map<std::string, std::string>& env) {
    const std::string photo = (root / "photo.jpg").string();
    Output({"convert", "rose:", "-resize", "320x240!", photo});
    if (!fs::exists(photo)) return Fail("ImageMagick made no photo");
    const QImage before = Region(Grab("before-hand-off"), heading_);
    Child second({(program / "klu").string(), "/v", photo}, {.environment = env});
    const int code = second.ExitCodeWithin(kPatience);
    if (code != 0) return Fail("the second start ended with " + std::to_string(code) + " (-1: it did not end)");
    if (!WaitFor(kPatience, [&] { return Region(Grab("viewer"), heading_) != before; })) Fail("no viewer tab showed the photo");
  }

  // F11: the window covers the screen without its caption (the top row shows the tabs); F11
  // again brings the caption back.
  void SwitchFullScreen(const std::string& id) {
    const RECT caption{0, 0, 600, 20};
    const QImage framed = Region(Grab("framed"), caption);
    const auto coversTheScreen = [&id] {
      const std::string info = Output({"xwininfo", "-id", id});
      return WindowInfo(info, "Absolute upper-left X") == 0 && WindowInfo(info, "Absolute upper-left Y") == 0 &&
             WindowInfo(info, "Width") == kScreenWidth && WindowInfo(info, "Height") == kScreenHeight;
    };
    kp::ui::qt_host::FakeKey(0xFFC8);
    if (!WaitFor(kPatience, [&] { return Region(Grab("full-screen"), caption) != framed && coversTheScreen(); })) {
      return Fail("F11 did not cover the screen without the caption");
    }
    kp::ui::qt_host::FakeKey(0xFFC8);
    std::string again;
    const auto framedAgain = [&] { return Region(again = Grab("framed-again"), caption) == framed && coversTheScreen(); };
    if (!WaitFor(kPatience, framedAgain)) {
      return Fail("a second F11 did not bring the maximised window with its caption back");
    }
    fs::copy_file(again, fs::path(screenshot_).replace_filename("main_window_after_f11.png"),
                  fs::copy_options::overwrite_existing);
  }

  // A full-screen mode of the keys: Ctrl+F11 puts the main bar into the full-screen bar, F12 both
  // bars.
  struct FullScreenKeys {
    const char* name;
    unsigned key, modifier;
    const char* photo;
  };
  static constexpr FullScreenKeys kModeOne{"mode-1", 0xFFC8, 0xFFE3, "main_window_fs_bar.png"};
  static constexpr FullScreenKeys kModeTwo{"mode-2", 0xFFC9, 0, "main_window_fs_mode2.png"};

  // The keys take the caption away; the full-screen bar shows while the pointer touches the top
  // edge (photographed), with the window buttons at its right end pushing the module buttons
  // left, and goes once the pointer is well below it; the keys again bring the caption back.
  void ShowTheFullScreenBar(const FullScreenKeys& keys) {
    const std::string name = keys.name;
    const int clientWidth = kScreenWidth - 2 * client_.x;
    const RECT framedEnd{client_.x + clientWidth - 120, client_.y, client_.x + clientWidth, client_.y + 32};
    // The top of the screen right of the navigator: its folder tree shows the temporary folder,
    // which other programs change while this one runs.
    const RECT top{260, 0, 860, 60};
    const std::string framedPng = Grab(("framed-before-" + name).c_str());
    const QImage framed = Region(framedPng, top);
    kp::ui::qt_host::FakeMouse(POINT{400, 600}, 0, false);
    kp::ui::qt_host::FakeKey(keys.key, keys.modifier);
    const QImage hidden = SettledAway(name.c_str(), top, framed);
    if (hidden.isNull()) {
      return Fail(name + ": the keys did not take the caption away");
    }
    kp::ui::qt_host::FakeMouse(POINT{400, 0}, 0, false);
    std::string shown;
    if (!WaitFor(kPatience, [&] { return Region(shown = Grab((name + "-bar").c_str()), top) != hidden; })) {
      return Fail(name + ": the pointer at the top edge did not show the full-screen bar");
    }
    const fs::path photo = fs::path(screenshot_).replace_filename(keys.photo);
    fs::create_directories(photo.parent_path());
    fs::copy_file(shown, photo, fs::copy_options::overwrite_existing);
    if (Region(shown, RECT{kScreenWidth - 120, 0, kScreenWidth, 32}) == Region(framedPng, framedEnd)) {
      Fail(name + ": the full-screen bar's right end shows no window buttons");
    }
    kp::ui::qt_host::FakeMouse(POINT{400, 600}, 0, false);
    if (!WaitFor(kPatience, [&] { return Region(Grab((name + "-hidden").c_str()), top) == hidden; })) {
      return Fail(name + ": the full-screen bar stayed with the pointer well below it");
    }
    kp::ui::qt_host::FakeKey(keys.key, keys.modifier);
    if (!WaitFor(kPatience, [&] { return Region(Grab(("framed-after-" + name).c_str()), top) == framed; })) {
      Fail(name + ": the keys again did not bring the caption back");
    }
  }

  // Ctrl+Tab brings the Manager back, the module with a rebar, which mode 2 takes into the
  // full-screen bar too.
  void BackToTheManager() {
    kp::ui::qt_host::FakeKey(0xFF09, 0xFFE3);
    if (!WaitFor(kPatience, [&] { return Region(Grab("manager-again"), heading_) == managerHeading_; })) {
      Fail("Ctrl+Tab did not bring the Manager tab back");
    }
  }

  // A click on the first item of the module's menu bar in the main bar's lower row drops its
  // menu down below it (photographed); Escape closes it.
  void OpenTheModuleMenu() {
    const RECT below{client_.x, client_.y + 62, client_.x + 400, client_.y + 400};
    // What the menu will cover, once it stands: on a loaded desktop thumbnails may still be
    // arriving there, and the closed menu is known by this picture again.
    QImage closed;
    WaitFor(kPatience, [&] {
      const QImage now = Region(Grab("menu-closed"), below);
      const bool standing = now == closed;
      closed = now;
      return standing;
    });
    Click(Screen(16, 46));
    std::string open;
    if (!WaitFor(kPatience, [&] { return Region(open = Grab("menu-open"), below) != closed; })) {
      return Fail("a click on the menu bar's first item opened no menu");
    }
    fs::copy_file(open, fs::path(screenshot_).replace_filename("main_window_menu.png"),
                  fs::copy_options::overwrite_existing);
    // Escape closes the drop-down (sent again, late, if a loaded desktop lost it) and a second
    // one leaves the bar.
    const auto gone = [&] { return Region(Grab("menu-gone"), below) == closed; };
    kp::ui::qt_host::FakeKey(0xFF1B);
    if (!WaitFor(kPatience / 3, gone)) {
      kp::ui::qt_host::FakeKey(0xFF1B);
      if (!WaitFor(kPatience, gone)) Fail("Escape left the menu open");
    }
    kp::ui::qt_host::FakeKey(0xFF1B);
  }

  void CheckLog(const fs::path& log) {
    const std::vector<std::string> labels{"InitInstance() - Position 1",
                                          "InitInstance() - Position 2",
                                          "InitInstance() - Position 3",
                                          "InitInstance() - Position 4",
                                          "InitInstance() - Before return",
                                          "CKluApp::ExitInstance - begin",
                                          "CKluApp::ExitInstance - after KdaDone",
                                          "CKluApp::ExitInstance - before KbaDone",
                                          "Kba::KbaDone - end"};
    // The later start that handed its photo over ends through the shut-down steps as well.
    const std::vector<std::string> found = LabelledLines(log, labels);
    if (!InOrder(found, labels) || std::count(found.begin(), found.end(), labels[5]) != 2) {
      std::ifstream in(log);
      std::stringstream text;
      text << in.rdbuf();
      Fail("logfile.txt lacks the start-up and shut-down lines in order:\n" + text.str());
    }
  }

  const std::string screenshot_;
  fs::path root_;
  std::vector<std::string> failures_;
  POINT client_{};
  // Where the active module window shows its name and the paths it opened.
  RECT heading_{};
  QImage managerHeading_;
  QImage editorHeading_;
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  // The run copies its intermediate pictures beside the last one, so the folder must exist
  // before the first of them, also in a fresh build tree.
  std::error_code ignored;
  fs::create_directories(fs::path(screenshot).parent_path(), ignored);
  return MainWindowRun(screenshot).Run();
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "main_window", Run); }
