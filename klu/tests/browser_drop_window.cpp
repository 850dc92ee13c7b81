// SPDX-License-Identifier: GPL-3.0-or-later
// Photos dragged onto the main program's browser on a real desktop under a window manager
// (openbox): "klu /b <folder>" shows a folder of three photos; another program drags two more
// from a folder on another file system, as the desktop's file managers offer them, through the
// X server onto the empty space below the thumbnails. The program checks that they were copied
// into the folder with their bytes (the originals stay) and that the browser shows them as
// thumbnails, and photographs the browser with the five photos.
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"

namespace fs = std::filesystem;

namespace {

using window_program::Child;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr auto kPatience = std::chrono::seconds(60);
// The other program's window over the Manager's information column, and the drop's place in the
// browser's empty space below the first row of thumbnails.
constexpr POINT kPeerPlace{1060, 760};
constexpr POINT kDropPlace{640, 700};
// The fifth thumbnail cell (the first of the second row), empty before the drop.
constexpr RECT kFifthCell{262, 342, 420, 458};

std::string Output(const std::vector<std::string>& argv) { return window_program::CommandOutput(argv); }

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int Colours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

class BrowserDropRun {
 public:
  explicit BrowserDropRun(std::string screenshot) : screenshot_(std::move(screenshot)) {}

  int Run() {
    root_ = fs::temp_directory_path() / ("klu-browser-drop-" + std::to_string(getpid()));
    elsewhere_ = fs::path("/dev/shm") / ("kelvo-browser-drop-" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(elsewhere_);
    const std::map<std::string, std::string> env = window_program::MakeUserFolders(root_);
    const fs::path program = window_program::MakeProgramFolder(root_);
    Steps(program, env);
    fs::remove_all(root_);
    fs::remove_all(elsewhere_);
    return window_program::ReportFailures("browser_drop_window", failures_);
  }

 private:
  void Fail(const std::string& what) { failures_.push_back(what); }

  std::string Grab(const std::string& name) {
    const std::string png = (root_ / (name + ".png")).string();
    kp::ui::qt_host::GrabScreenPng(png);
    return png;
  }
  int CellColours(const std::string& name) {
    const RECT& r = kFifthCell;
    return Colours(QImage(QString::fromStdString(Grab(name))).copy(r.left, r.top, r.right - r.left, r.bottom - r.top));
  }

  void Steps(const fs::path& program, const std::map<std::string, std::string>& env) {
    const fs::path photos = root_ / "trip" / "photos";
    fs::create_directories(photos);
    for (int i = 0; i < 3; ++i) {
      window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 20 + i),
                                     photos / ("beach " + std::to_string(i + 1) + ".jpg"));
    }
    std::vector<std::string> dragged;
    for (int i = 0; i < 2; ++i) {
      dragged.push_back(fs::path(window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 30 + i),
                                                                elsewhere_ / ("harbour " + std::to_string(i + 1) + ".jpg")))
                            .string());
    }
    Child openbox({"openbox", "--sm-disable"}, {.environment = env});
    if (!openbox.Started()) return Fail("openbox did not start");
    if (!WaitFor(kPatience, [] {
          return Output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") != std::string::npos;
        })) {
      return Fail("the window manager did not take the screen");
    }
    Child klu({(program / "klu").string(), "/b", photos.string()}, {.environment = env});
    if (!klu.Started()) return Fail("klu did not start");
    if (!WaitFor(kPatience, [] {
          return Output({"xwininfo", "-root", "-tree"}).find("\"" + std::string(kTitle) + "\"") != std::string::npos;
        })) {
      return Fail("no window titled " + std::string(kTitle));
    }
    // The three photos are shown (their third thumbnail drawn) before anything is dragged.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const int before = CellColours("before");
    if (before > 200) Fail("the fifth cell shows something before the drop (" + std::to_string(before) + " colours)");

    std::vector<std::string> arguments = {(fs::read_symlink("/proc/self/exe").parent_path() / "file_drag_peer").string(),
                                          std::to_string(kPeerPlace.x), std::to_string(kPeerPlace.y)};
    arguments.insert(arguments.end(), dragged.begin(), dragged.end());
    Child peer(arguments, {.environment = env, .keepOutput = true});
    if (!peer.Started()) return Fail("the dragging program could not be started");
    if (!WaitFor(kPatience, [&] { return peer.Output().find("ready") != std::string::npos; })) {
      return Fail("the dragging program never showed its window");
    }
    // One step at a time, so the other program's drag sees every move.
    const POINT start{kPeerPlace.x + 80, kPeerPlace.y + 60};
    kp::ui::qt_host::FakeMouse(start, 0, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kp::ui::qt_host::FakeMouse(start, 1, true);
    constexpr int kSteps = 10;
    for (int step = 1; step <= kSteps; ++step) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      kp::ui::qt_host::FakeMouse({start.x + (kDropPlace.x - start.x) * step / kSteps,
                                  start.y + (kDropPlace.y - start.y) * step / kSteps},
                                 0, false);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kp::ui::qt_host::FakeMouse(kDropPlace, 1, false);
    if (peer.ExitCodeWithin(kPatience) != 0) Fail("the drop was not taken: " + peer.Output());
    const bool arrived = WaitFor(kPatience, [&] {
      for (const std::string& source : dragged) {
        if (Bytes(photos / fs::path(source).filename()) != Bytes(source)) return false;
      }
      return true;
    });
    if (!arrived) Fail("the dragged photos did not arrive in the browser's folder with their bytes");
    for (const std::string& source : dragged) {
      if (!fs::exists(source)) Fail(source + " was taken away: a drop from another file system copies");
    }
    if (peer.Output().find("copy") == std::string::npos) Fail("the other program saw no copy: " + peer.Output());
    // The browser shows the new photos as thumbnails.
    const bool shown = WaitFor(kPatience, [&] { return CellColours("after") > 1000; });
    fs::copy_file(Grab("shot"), screenshot_, fs::copy_options::overwrite_existing);
    if (!shown) Fail("the browser shows no thumbnail of the dropped photos");
    // Alt+F4: the window manager asks the window to close.
    kp::ui::qt_host::FakeKey(0xFFC1, 0xFFE9);
    const int code = klu.ExitCodeWithin(kPatience);
    if (code != 0) Fail("klu ended with " + std::to_string(code) + " after Alt+F4 (-1: it did not end)");
  }

  const std::string screenshot_;
  fs::path root_;
  fs::path elsewhere_;
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  std::error_code ignored;
  fs::create_directories(fs::path(screenshot).parent_path(), ignored);
  return BrowserDropRun(screenshot).Run();
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_drop_window", Run); }
