// SPDX-License-Identifier: GPL-3.0-or-later
// Files handed to the running program on a real desktop under a window manager: the program
// starts with its Manager tab; a later "klu /e plan.kvp" hands a page document over, which
// opens in a vector editor tab, and a later "klu /e photo.jpg" hands a photo over, which opens
// in an editor tab of its own; each later start ends with 0 at once. The screenshot shows the
// three tabs with the photo's editor in front; a click on the second tab through the X server
// brings the vector editor with the page document forward (module_opening_vector.png). Then a
// module switch: with the photo's editor in front, a click on the main bar's Viewer button moves
// the photo into a viewer tab (module_opening_switch.png). The programs run with user folders of
// their own.
#include <unistd.h>

#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
#include "klu/tests/main_tab_strip.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using window_program::Child;
using window_program::WaitFor;
using std::chrono::seconds;
constexpr int kMinColours = 8;
// The middle of the tab at the index on the screen, for the main window maximised over it.
POINT TabCentre(int index) {
  namespace strip = main_tab_strip;
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  return POINT{-frame.left + strip::kTabLeft + index * strip::kTabWidth + strip::kTabWidth / 2,
               -frame.top + strip::kTabTop + strip::kTabHeight / 2};
}

// The main bar's module buttons (Manager, Viewer, Editor, RAW) on the screen: the last four runs of columns
// of the upper row's right part that hold caption pixels (lighter than the dark row), thin
// separator lines and the window's border left out.
std::vector<POINT> ModuleButtonCentres(const std::string& png) {
  const QImage screen(QString::fromStdString(png));
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const int top = -frame.top + 4;
  const int bottom = -frame.top + 28;
  const auto light = [&](int x) {
    for (int y = top; y < bottom; ++y) {
      if (qGray(screen.pixel(x, y)) > 90) return true;
    }
    return false;
  };
  std::vector<POINT> centres;
  int start = -1;
  int last = -1;
  const auto close = [&] {
    if (start >= 0 && last - start >= 8) centres.push_back(POINT{(start + last) / 2, (top + bottom) / 2});
    start = -1;
  };
  for (int x = screen.width() / 2; x < screen.width() + frame.right - 2; ++x) {
    if (!light(x)) {
      if (start >= 0 && x - last > 6) close();
      continue;
    }
    if (start < 0) start = x;
    last = x;
  }
  close();
  // The buttons stand at the right end; the new-tab button may come before them.
  if (centres.size() > 4) centres.erase(centres.begin(), centres.end() - 4);
  return centres;
}

// One click, one input at a time with time for the program to take each: the pointer rests on
// the point first (a button takes a click only while hot), and moves off at the end, so that
// nothing stays hot.
void Click(POINT point) {
  constexpr auto kSettle = std::chrono::milliseconds(700);
  kp::ui::qt_host::FakeMouse(point, 0, false);
  std::this_thread::sleep_for(kSettle);
  kp::ui::qt_host::FakeMouse(point, 1, true);
  std::this_thread::sleep_for(kSettle);
  kp::ui::qt_host::FakeMouse(point, 1, false);
  std::this_thread::sleep_for(kSettle);
  kp::ui::qt_host::FakeMouse(POINT{point.x, 600}, 0, false);
}

std::string FileBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The steps; answers what failed.
std::vector<std::string> Steps(const std::string& screenshot) {
  std::vector<std::string> failures;
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-opening");
  if (root.empty()) return {"no scratch folder"};
  const fs::path files = root / "files";
  fs::create_directories(files);
  if (Child({"convert", "-size", "320x200", "gradient:teal-white", "photo.jpg"}, {.folder = files})
          .ExitCodeWithin(seconds(60)) != 0) {
    return {"ImageMagick's convert did not make the photo"};
  }
  std::ofstream(files / "plan.kvp") << "page";
  const std::string klu = (fs::path(KELVO_BIN_DIR) / "klu").string();
  const auto found = [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; };

  Child manager({"openbox"}, {.folder = root});
  const kp::ui::qt_host::Scope desktop;
  {
    Child first({klu}, {.folder = files});
    if (!WaitFor(seconds(120), found)) {
      failures.push_back("the first instance's communication window was not found");
    } else {
      for (const char* file : {"plan.kvp", "photo.jpg"}) {
        const int code = Child({klu, "/e", file}, {.folder = files}).ExitCodeWithin(seconds(60));
        if (code != 0) failures.push_back(std::string("the start for ") + file + " ended with " + std::to_string(code));
        // The new tab paints once the first instance has handled the hand-off; give it a moment.
        std::this_thread::sleep_for(seconds(2));
      }
      if (first.ExitCode() != -1) failures.push_back("the first instance ended");
      PhotographScreen(screenshot, kMinColours, failures);
      // The vector editor's tab, clicked, shows the page document instead of the photo.
      Click(TabCentre(1));
      std::this_thread::sleep_for(seconds(2));
      const fs::path vector = fs::path(screenshot).replace_filename("module_opening_vector.png");
      PhotographScreen(vector.string(), kMinColours, failures);
      if (FileBytes(vector) == FileBytes(screenshot)) failures.push_back("the click on the vector editor's tab changed nothing");
      // The photo's editor again, then the Viewer button: the photo leaves the editor for a viewer.
      Click(TabCentre(2));
      std::this_thread::sleep_for(seconds(2));
      const std::vector<POINT> buttons = ModuleButtonCentres(vector.string());
      if (buttons.size() != 4) {
        failures.push_back("the main bar shows " + std::to_string(buttons.size()) + " module buttons, not 4");
      } else {
        Click(buttons[1]);
        std::this_thread::sleep_for(seconds(2));
        const fs::path switched = fs::path(screenshot).replace_filename("module_opening_switch.png");
        PhotographScreen(switched.string(), kMinColours, failures);
        // The tab strip: the third tab is now the viewer's, drawn active like the editor's was.
        const QImage before = QImage(QString::fromStdString(screenshot)).copy(0, 0, 700, 60);
        const QImage after = QImage(QString::fromStdString(switched.string())).copy(0, 0, 700, 60);
        if (before == after) failures.push_back("the Viewer button left the tabs as they were");
      }
    }
    if (!first.Stop(seconds(10))) std::fprintf(stderr, "module_opening_window: the first instance did not end\n");
  }
  manager.Stop(seconds(10));
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return failures;
}

int Run(const std::string& screenshot) {
  return window_program::ReportFailures("module_opening_window", Steps(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "module_opening_window", Run); }
