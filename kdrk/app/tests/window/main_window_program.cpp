// SPDX-License-Identifier: GPL-3.0-or-later
// The converter itself on a real desktop under a window manager (openbox): `kdrk photo.dng`
// with a DNG of the library's writer (kba_dng_maker), in user folders of its own. Its main window
// maps with its title and its menu bar, lists the photo in the film strip with the photo
// selected, hides the left pane on a click in the window's left edge strip and shows it again
// on a second click, does the same on the left pane's hot key F8, drops down its View menu on a
// click in the bar (photographed) and closes it on Escape, all through the X server; it is
// photographed, closes on Alt+F4 and the program ends with 0.
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace fs = std::filesystem;

namespace {

using window_program::Child;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo RAW Converter";
constexpr auto kPatience = std::chrono::seconds(60);
// The film strip's part of the client area that every layout keeps: below the menu bar's strip
// and left of the preview.
constexpr RECT kFilmStripArea{20, 30, 140, 300};

std::string Output(const std::vector<std::string>& argv) { return window_program::CommandOutput(argv); }

using window_program::WindowInfo;

// How many pixels of the area are white (the list's background) and how many are the blue of a
// selected line.
struct AreaColours {
  int white = 0;
  int selection = 0;
};

class MainWindowRun {
 public:
  explicit MainWindowRun(std::string screenshot) : screenshot_(std::move(screenshot)) {}

  int Run() {
    root_ = fs::temp_directory_path() / ("kdrk-main-window-" + std::to_string(getpid()));
    fs::remove_all(root_);
    const std::map<std::string, std::string> env = window_program::MakeUserFolders(root_);
    Steps(env);
    if (failures_.empty()) fs::remove_all(root_);
    return window_program::ReportFailures("kdrk_main_window", failures_);
  }

 private:
  void Fail(const std::string& what) { failures_.push_back(what); }

  // A DNG of the library's writer, beside the user folders.
  fs::path MakePhoto() {
    const fs::path photo = root_ / "photo.dng";
    Child maker({std::string(KELVO_TEST_DIR) + "/kba_dng_maker", photo.string()});
    if (maker.ExitCodeWithin(kPatience) != 0 || !fs::exists(photo)) Fail("no DNG was written to " + photo.string());
    return photo;
  }

  void Steps(const std::map<std::string, std::string>& env) {
    const fs::path photo = MakePhoto();
    if (!failures_.empty()) return;
    Child openbox({"openbox", "--sm-disable"}, {.environment = env});
    if (!openbox.Started()) return Fail("openbox did not start");
    if (!WaitFor(kPatience, [] {
          return Output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
        })) {
      return Fail("the window manager did not take the screen");
    }
    Child kdrk({std::string(KELVO_BIN_DIR) + "/kdrk", photo.string()}, {.environment = env, .folder = root_});
    if (!kdrk.Started()) return Fail("kdrk did not start");
    std::string id;
    if (!WaitFor(kPatience, [&id] { return !(id = window_program::WindowWithTitle(kTitle)).empty(); }))
      return Fail(std::string("no window titled ") + kTitle);
    std::string info;
    if (!WaitFor(kPatience, [&] {
          info = Output({"xwininfo", "-id", id});
          return info.find("Map State: IsViewable") != std::string::npos;
        })) {
      return Fail("the main window was not mapped: " + info);
    }
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
    client_ = POINT{WindowInfo(info, "Absolute upper-left X") - frame.left,
                    WindowInfo(info, "Absolute upper-left Y") - frame.top};
    height_ = WindowInfo(info, "Height") - (frame.bottom - frame.top);
    CheckFilmStrip();
    if (failures_.empty()) ToggleLeftPane();
    if (failures_.empty()) ToggleLeftPaneByKey();
    if (failures_.empty()) OpenTheViewMenu();
    PhotographScreen(screenshot_, 50, failures_);
    kp::ui::qt_host::FakeKey(0xFFC1, 0xFFE9);  // Alt+F4: the window manager asks the window to close
    const int code = kdrk.ExitCodeWithin(kPatience);
    if (code != 0) Fail("kdrk ended with " + std::to_string(code) + " after Alt+F4 (-1: it did not end)");
  }

  AreaColours FilmStripColours() {
    const std::string png = (root_ / "grab.png").string();
    kp::ui::qt_host::GrabScreenPng(png);
    const QImage image(QString::fromStdString(png));
    AreaColours colours;
    for (int y = kFilmStripArea.top; y < kFilmStripArea.bottom; ++y) {
      for (int x = kFilmStripArea.left; x < kFilmStripArea.right; ++x) {
        const QRgb pixel = image.pixel(client_.x + x, client_.y + y);
        if (qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255) ++colours.white;
        if (qBlue(pixel) - qRed(pixel) > 100) ++colours.selection;
      }
    }
    return colours;
  }

  // The photo handed over is the film strip's one line, selected: the first selection comes
  // after the window shows.
  void CheckFilmStrip() {
    AreaColours colours;
    if (!WaitFor(kPatience, [&] {
          colours = FilmStripColours();
          return colours.white > 1000 && colours.selection > 100;
        })) {
      Fail("the film strip does not show the photo selected: " + std::to_string(colours.white) + " white, " +
           std::to_string(colours.selection) + " selected pixels");
    }
  }

  QImage Grab(const RECT& area) {
    const std::string png = (root_ / "grab.png").string();
    kp::ui::qt_host::GrabScreenPng(png);
    return QImage(QString::fromStdString(png))
        .copy(client_.x + area.left, client_.y + area.top, area.right - area.left, area.bottom - area.top);
  }

  // "View" is the menu bar's third item; its menu drops below it over the preview's corner.
  void OpenTheViewMenu() {
    const RECT below{90, 30, 330, 230};
    const QImage closed = Grab(below);
    const POINT view{client_.x + 105, client_.y + 12};
    kp::ui::qt_host::FakeMouse(view, 1, true);
    kp::ui::qt_host::FakeMouse(view, 1, false);
    if (!WaitFor(kPatience, [&] { return Grab(below) != closed; })) return Fail("the View menu did not drop down");
    const std::string open = (root_ / "menu.png").string();
    kp::ui::qt_host::GrabScreenPng(open);
    fs::copy_file(open, fs::path(screenshot_).replace_filename("kdrk_main_window_menu.png"),
                  fs::copy_options::overwrite_existing);
    kp::ui::qt_host::FakeKey(0xFF1B);  // Escape
    if (!WaitFor(kPatience, [&] { return Grab(below) == closed; })) Fail("the View menu did not close on Escape");
  }

  // A press in the left edge strip hides the film strip (the preview takes its room), a second
  // press brings it back.
  void ToggleLeftPane() {
    const POINT strip{client_.x + 3, client_.y + height_ / 2};
    const auto click = [strip] {
      kp::ui::qt_host::FakeMouse(strip, 1, true);
      kp::ui::qt_host::FakeMouse(strip, 1, false);
    };
    click();
    if (!WaitFor(kPatience, [&] { return FilmStripColours().white == 0; })) return Fail("the left pane did not hide");
    const std::string hidden = (root_ / "hidden.png").string();
    kp::ui::qt_host::GrabScreenPng(hidden);
    fs::copy_file(hidden, fs::path(screenshot_).replace_filename("kdrk_main_window_hidden.png"),
                  fs::copy_options::overwrite_existing);
    click();
    if (!WaitFor(kPatience, [&] { return FilmStripColours().white > 1000; })) Fail("the left pane did not come back");
  }

  // F8, the left pane's hot key in the converter's context, hides and shows it.
  void ToggleLeftPaneByKey() {
    kp::ui::qt_host::FakeKey(0xFFC5);
    if (!WaitFor(kPatience, [&] { return FilmStripColours().white == 0; })) return Fail("F8 did not hide the left pane");
    kp::ui::qt_host::FakeKey(0xFFC5);
    if (!WaitFor(kPatience, [&] { return FilmStripColours().white > 1000; })) Fail("F8 did not bring the left pane back");
  }

  const std::string screenshot_;
  fs::path root_;
  std::vector<std::string> failures_;
  POINT client_{};
  int height_ = 0;
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  return MainWindowRun(screenshot).Run();
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "kdrk_main_window", Run); }
