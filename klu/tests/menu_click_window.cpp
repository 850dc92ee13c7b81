// SPDX-License-Identifier: GPL-3.0-or-later
// Menus of the main program chosen with the mouse on a real desktop under a window manager
// (openbox), as a user does: a click on the main bar's View item drops its menu down, and a
// click on its Navigator row closes the navigator (the row's check mark is gone when the menu
// drops down again); a right click on the information panel's caption opens the panel menu,
// whose Navigator row shows the navigator again (the check mark is back); the View menu dropped
// down by a click takes the keys: Down and Return choose its Navigator row, which closes the
// navigator again. Every press, release and key goes through the X server, where the window
// manager sees it before the program does.
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "klu/tests/child_program.h"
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
using window_program::Uniform;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr auto kPatience = std::chrono::seconds(60);
// In the main window's client area: the main bar's View item; the menu it drops down, its
// rows' texts, its first row (Navigator) and that row's check mark; the information panel's
// caption at the right, the menu its right click opens at the pointer and that menu's first
// row (Navigator).
constexpr POINT kViewItem{86, 46};
constexpr RECT kViewMenu{68, 58, 268, 250};
constexpr RECT kViewMenuTexts{96, 62, 240, 240};
constexpr POINT kNavigatorRow{128, 71};
constexpr RECT kNavigatorCheck{68, 62, 92, 80};
constexpr POINT kInformationCaption{1026, 100};
constexpr RECT kContextMenu{1026, 100, 1226, 230};
constexpr POINT kFirstContextRow{1066, 112};
// X key symbols.
constexpr unsigned kF4 = 0xFFC1, kAlt = 0xFFE9, kDown = 0xFF54, kReturn = 0xFF0D;

std::string Output(const std::vector<std::string>& argv) {
  std::string out;
  OutputOf(argv, out);
  return out;
}

bool HasMainWindow() {
  return Output({"xwininfo", "-root", "-tree"}).find("\"" + std::string(kTitle) + "\"") != std::string::npos;
}

// Whether a window of the suite's menu levels is on the screen, as the X server has it: a level
// is made when it opens and destroyed when it closes.
bool MenuLevelShows() { return Output({"xwininfo", "-root", "-tree"}).find("\"ExtMenuPopup\"") != std::string::npos; }

RECT Offset(const RECT& rect, POINT by) {
  return RECT{rect.left + by.x, rect.top + by.y, rect.right + by.x, rect.bottom + by.y};
}

class MenuClickRun {
 public:
  explicit MenuClickRun(std::string screenshot) : screenshot_(std::move(screenshot)) {}

  std::vector<std::string> Run() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelvo-menu-click-XXXXXX";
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

  // The client area's region as it shows once it stays the same for two grabs.
  QImage Settled(const char* name, const RECT& client) const {
    const RECT area = Offset(client, client_);
    QImage last;
    WaitFor(kPatience, [&] {
      const QImage now = Region(Grab(name), area);
      const bool same = now == last;
      last = now;
      return same;
    });
    return last;
  }

  POINT Screen(POINT client) const { return POINT{client_.x + client.x, client_.y + client.y}; }

  // The pointer moves onto the point (twice: a level highlights nothing on the move that finds
  // it there), rests a moment as a hand does, presses and releases the button and stays: the
  // panel menu opens where the pointer is.
  void Click(POINT client, int button) const {
    const POINT at = Screen(client);
    kp::ui::qt_host::FakeMouse(POINT{at.x - 2, at.y}, 0, false);
    kp::ui::qt_host::FakeMouse(at, 0, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kp::ui::qt_host::FakeMouse(at, button, true);
    kp::ui::qt_host::FakeMouse(at, button, false);
  }

  // Clicks once and waits until a level of the suite's menus shows on the screen and the
  // region, painted over, stays the same (a level not painted yet shows what was under it);
  // answers the region, empty when no level showed.
  QImage Opened(POINT client, int button, const RECT& menu, const char* name) {
    const QImage before = Settled("before", menu);
    Click(client, button);
    if (!WaitFor(kPatience, MenuLevelShows)) return {};
    QImage open;
    return WaitFor(kPatience, [&] { return (open = Settled(name, menu)) != before; }) ? open : QImage();
  }

  // A second click on the View item takes the drop-down away again.
  void CloseTheBarMenu() {
    Click(kViewItem, 1);
    if (!WaitFor(kPatience, [] { return !MenuLevelShows(); })) Fail("a click on the View item left its menu open");
  }

  // The Navigator row's check mark as the View menu shows it once its rows' texts show as they
  // did the first time, the menu closed again after; empty when the menu did not drop down.
  QImage NavigatorCheck(const char* name) {
    Click(kViewItem, 1);
    const RECT texts = Offset(kViewMenuTexts, client_);
    if (!WaitFor(kPatience, [&] { return Region(Grab(name), texts) == texts_; })) return {};
    const QImage check = Region(Grab(name), Offset(kNavigatorCheck, client_));
    CloseTheBarMenu();
    return check;
  }

  // Whether the View menu, dropped down again until the patience runs out, shows the Navigator
  // row's mark as `checked` says: the panels change a moment after the command.
  bool MarkBecomes(bool checked) {
    return WaitFor(kPatience, [&] {
      const QImage check = NavigatorCheck("view-menu-again");
      return !check.isNull() && (check == checked_) == checked;
    });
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
    if (!WaitFor(kPatience, [this] { return !Uniform(Settled("painted", kViewMenu)); })) {
      return Fail("the main window was not painted");
    }
    ChooseFromTheBarMenu();
    if (failures_.empty()) ChooseFromTheContextMenu();
    if (failures_.empty()) ChooseWithKeys();
    PhotographScreen(screenshot_, 8, failures_);
    kp::ui::qt_host::FakeKey(kF4, kAlt);
    const int code = klu.ExitCodeWithin(kPatience);
    if (code != 0) Fail("klu ended with " + std::to_string(code) + " after Alt+F4 (-1: it did not end)");
  }

  // The first drop-down shows the rows' texts and the Navigator row's check mark; a click on
  // that row takes the mark away.
  void ChooseFromTheBarMenu() {
    if (Opened(kViewItem, 1, kViewMenu, "view-menu").isNull()) {
      return Fail("a click on the main bar's View item dropped no menu down");
    }
    const std::string shot = Grab("view-menu");
    fs::copy_file(shot, fs::path(screenshot_).replace_filename("menu_click_view_menu.png"),
                  fs::copy_options::overwrite_existing);
    texts_ = Region(shot, Offset(kViewMenuTexts, client_));
    checked_ = Region(shot, Offset(kNavigatorCheck, client_));
    Click(kNavigatorRow, 1);
    if (!MarkBecomes(false)) Fail("a click on the View menu's Navigator row did not close the navigator");
  }

  // The panel menu opens at the pointer; a click on its Navigator row puts the mark back.
  void ChooseFromTheContextMenu() {
    if (Opened(kInformationCaption, 3, kContextMenu, "panel-menu").isNull()) {
      return Fail("a right click on the information panel's caption opened no menu");
    }
    fs::copy_file(Grab("panel-menu-shot"), fs::path(screenshot_).replace_filename("menu_click_panel_menu.png"),
                  fs::copy_options::overwrite_existing);
    Click(kFirstContextRow, 1);
    if (!MarkBecomes(true)) Fail("a click on the panel menu's Navigator row did not show the navigator again");
  }

  // A drop-down opened with the mouse goes on with the keys: the first Down makes its first row
  // hot and Return chooses it.
  void ChooseWithKeys() {
    if (Opened(kViewItem, 1, kViewMenu, "view-menu-keys").isNull()) {
      return Fail("a click on the main bar's View item dropped no menu down for the keys");
    }
    kp::ui::qt_host::FakeKey(kDown);
    kp::ui::qt_host::FakeKey(kReturn);
    if (!WaitFor(kPatience, [] { return !MenuLevelShows(); })) return Fail("Return left the View menu open");
    if (!MarkBecomes(false)) Fail("Down and Return in the View menu did not close the navigator");
  }

  const std::string screenshot_;
  fs::path root_;
  std::vector<std::string> failures_;
  POINT client_{};
  QImage texts_;
  QImage checked_;
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  std::error_code ignored;
  fs::create_directories(fs::path(screenshot).parent_path(), ignored);
  return window_program::ReportFailures("menu_click_window", MenuClickRun(screenshot).Run());
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "menu_click_window", Run); }
