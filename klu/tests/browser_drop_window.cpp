// SPDX-License-Identifier: GPL-3.0-or-later
// Photos dragged onto the main program's browser on a real desktop under a window manager
// (openbox): "klu /b <folder>" shows a folder of three photos; another program drags two more
// from a folder on another file system, as the desktop's file managers offer them, through the
// X server onto the empty space below the thumbnails. The program checks that they were copied
// into the folder with their bytes (the originals stay) and that the browser shows them as
// thumbnails, and photographs the browser with the five photos. Then the browser is put in user
// order through its context menu and the other program drags one more photo together with a
// block in the browser's own drag format (its registered name, marker 0, handles that mean
// nothing here) onto the first thumbnail: the drop is a copy of the file or refused, never a
// move, the five photos keep their bytes and their order on the screen.
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_area.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "tests/support/window_manager.h"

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
constexpr RECT kScreen{0, 0, 1280, 1024};
// The picture of a thumbnail cell, four to a row.
RECT Cell(int index) {
  const int left = 262 + index % 4 * 170;
  const int top = 195 + index / 4 * 147;
  return RECT{left, top, left + 158, top + 116};
}
// The fifth cell (the first of the second row), empty before the first drop.
constexpr int kFifthCell = 4;
// The browser's context menu key for its sort rows and for user order in them.
constexpr unsigned kSortByKey = 's';
constexpr unsigned kUserOrderKey = 'u';
// The largest mean channel difference of two pictures of one thumbnail.
constexpr int kSamePicture = 12;

std::string Output(const std::vector<std::string>& argv) { return window_program::CommandOutput(argv); }

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The mean difference of the pictures' channels, 255 when their sizes differ.
int Difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size() || a.isNull()) return 255;
  int64_t sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return static_cast<int>(sum / (3 * int64_t{a.width()} * a.height()));
}

using screen_area::Colours;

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
  // The pictures of the first cells on the screen now.
  std::vector<QImage> Cells(const std::string& name, int count) {
    const QImage screen(QString::fromStdString(Grab(name)));
    std::vector<QImage> cells;
    for (int i = 0; i < count; ++i) {
      const RECT r = Cell(i);
      cells.push_back(screen.copy(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }
    return cells;
  }
  int CellColours(const std::string& name) { return Colours(Cells(name, kFifthCell + 1)[kFifthCell]); }

  // The other program shows its window and drags the paths from it: the pointer goes to each
  // place in turn once the drag runs, the drop comes at the last one. At the first place the
  // browser must have taken the drag before the pointer goes on. Answers the other program's
  // exit code, its output in `said`.
  int DragFromPeer(const std::vector<std::string>& options, const std::vector<std::string>& paths,
                   const std::vector<POINT>& places, const std::map<std::string, std::string>& env, std::string* said) {
    std::vector<std::string> arguments = {(fs::read_symlink("/proc/self/exe").parent_path() / "file_drag_peer").string()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(std::to_string(kPeerPlace.x));
    arguments.push_back(std::to_string(kPeerPlace.y));
    arguments.insert(arguments.end(), paths.begin(), paths.end());
    Child peer(arguments, {.environment = env, .keepOutput = true});
    if (!peer.Started()) return -1;
    const auto says = [&peer](const char* line) {
      return [&peer, line] { return peer.Output().find(line) != std::string::npos; };
    };
    if (!WaitFor(kPatience, says("ready"))) return -1;
    const POINT start{kPeerPlace.x + 80, kPeerPlace.y + 60};
    kp::ui::qt_host::FakeMouse(start, 0, false);
    kp::ui::qt_host::FakeMouse(start, 1, true);
    if (WaitFor(kPatience, says("dragging"))) {
      kp::ui::qt_host::FakeMouse(places.front(), 0, false);
      if (!WaitFor(kPatience, says("taken"))) Fail("the browser did not take the drag over its empty space");
      for (const POINT& place : places) kp::ui::qt_host::FakeMouse(place, 0, false);
    }
    kp::ui::qt_host::FakeMouse(places.back(), 1, false);
    const int code = peer.ExitCodeWithin(kPatience);
    *said = peer.Output();
    return code;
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
    if (!WaitFor(kPatience, kelvo::test::WindowManagerRunning)) {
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
    if (!WaitFor(kPatience, [&] { return Colours(Cells("shown", kFifthCell)[2]) > 1000; })) {
      Fail("the browser does not show the folder's third photo");
    }
    const int before = CellColours("before");
    if (before > 200) Fail("the fifth cell shows something before the drop (" + std::to_string(before) + " colours)");

    std::string said;
    if (DragFromPeer({}, dragged, {kDropPlace}, env, &said) != 0) Fail("the drop was not taken: " + said);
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
    if (said.find("copy") == std::string::npos) Fail("the other program saw no copy: " + said);
    // The browser shows the new photos as thumbnails.
    const bool shown = WaitFor(kPatience, [&] { return CellColours("after") > 1000; });
    fs::copy_file(Grab("shot"), screenshot_, fs::copy_options::overwrite_existing);
    if (!shown) Fail("the browser shows no thumbnail of the dropped photos");
    ForeignBlockDrop(photos, env);
    // Alt+F4: the window manager asks the window to close.
    kp::ui::qt_host::FakeKey(0xFFC1, 0xFFE9);
    const int code = klu.ExitCodeWithin(kPatience);
    if (code != 0) Fail("klu ended with " + std::to_string(code) + " after Alt+F4 (-1: it did not end)");
  }

  // The browser in user order; another program's drag with a block in the browser's own format
  // onto the first thumbnail is a copy of its file or refused, and the photos stay as they were.
  void ForeignBlockDrop(const fs::path& photos, const std::map<std::string, std::string>& env) {
    // Each input once the menu has answered the one before: the menu, its sort rows, the order.
    const std::string menus = (root_ / "menus.png").string();
    QImage shown = screen_area::Now(menus, kScreen);
    kp::ui::qt_host::FakeMouse(kDropPlace, 3, true);
    kp::ui::qt_host::FakeMouse(kDropPlace, 3, false);
    for (const unsigned key : {kSortByKey, kUserOrderKey}) {
      if (!screen_area::Changes(menus, kScreen, shown, kPatience)) return Fail("the context menu did not answer");
      shown = screen_area::Of(menus, kScreen);
      kp::ui::qt_host::FakeKey(key);
    }
    if (!screen_area::Changes(menus, kScreen, shown, kPatience)) return Fail("the menu did not close on user order");
    std::map<fs::path, std::string> before;
    for (const auto& entry : fs::directory_iterator(photos)) before[entry.path()] = Bytes(entry.path());
    const std::vector<QImage> shownBefore = Cells("user-order", 5);
    const fs::path extra =
        window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 40), elsewhere_ / "harbour 3.jpg");
    const RECT first = Cell(0);
    std::string said;
    const int code = DragFromPeer({"--block", "0"}, {extra.string()},
                                  {kDropPlace, {(first.left + first.right) / 2, (first.top + first.bottom) / 2}}, env,
                                  &said);
    const bool copied = code == 0 && said.find("copy") != std::string::npos;
    if (!copied && !(code == 1 && said.find("none") != std::string::npos)) {
      return Fail("a foreign block was neither copied as a file nor refused: " + said);
    }
    const fs::path arrived = photos / extra.filename();
    if (copied && !WaitFor(kPatience, [&] { return Bytes(arrived) == Bytes(extra); })) {
      Fail("the copied photo did not arrive with its bytes");
    }
    if (!copied && fs::exists(arrived)) Fail("a refused drop left its photo in the folder");
    if (!fs::exists(extra)) Fail("the other program's photo was taken away");
    std::set<fs::path> files;
    for (const auto& entry : fs::directory_iterator(photos)) files.insert(entry.path());
    for (const auto& [path, bytes] : before) {
      if (Bytes(path) != bytes) Fail(path.string() + " changed with a foreign block's drop");
      files.erase(path);
    }
    if (files != (copied ? std::set<fs::path>{arrived} : std::set<fs::path>{})) {
      Fail("the folder holds other files than the photos before and the copy");
    }
    // Each photo shown before is shown after, in the same order (the copy may stand among them,
    // shown before the look).
    if (copied && !WaitFor(kPatience, [&] { return Colours(Cells("copy-shown", 6)[5]) > 1000; })) {
      Fail("the browser shows no sixth thumbnail after the copy");
    }
    const std::vector<QImage> shownAfter = Cells("after-block", 6);
    fs::copy_file(root_ / "after-block.png", fs::path(screenshot_).replace_filename("browser_drop_block.png"),
                  fs::copy_options::overwrite_existing);
    size_t next = 0;
    for (size_t i = 0; i < shownBefore.size(); ++i) {
      while (next < shownAfter.size() && Difference(shownBefore[i], shownAfter[next]) >= kSamePicture) ++next;
      if (next == shownAfter.size()) return Fail("the thumbnail of cell " + std::to_string(i + 1) + " moved or went");
      ++next;
    }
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
