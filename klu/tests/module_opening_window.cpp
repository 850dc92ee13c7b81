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
#include <string>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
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
constexpr RECT kModule = main_tab_strip::kModuleOnScreen;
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

// One click on a tab, the pointer then moved off, so that nothing stays hot.
void Click(POINT point) {
  kp::ui::qt_host::FakeMouse(point, 1, true);
  kp::ui::qt_host::FakeMouse(point, 1, false);
  kp::ui::qt_host::FakeMouse(POINT{point.x, 600}, 0, false);
}

// One click on a main bar button, which takes a click only while hot and acts on the release
// of a press it has shown: each input once the button has drawn its answer to the one before
// (grabbed into `png`); false when it did not.
bool ClickButton(POINT point, const std::string& png) {
  const RECT button{point.x - 16, point.y - 8, point.x + 16, point.y + 8};
  const QImage cold = screen_area::Now(png, button);
  kp::ui::qt_host::FakeMouse(point, 0, false);
  const bool hot = screen_area::Changes(png, button, cold, kPatience);
  const QImage hotLook = screen_area::Of(png, button);
  kp::ui::qt_host::FakeMouse(point, 1, true);
  const bool pressed = hot && screen_area::Changes(png, button, hotLook, kPatience);
  kp::ui::qt_host::FakeMouse(point, 1, false);
  kp::ui::qt_host::FakeMouse(POINT{point.x, 600}, 0, false);
  return pressed;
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
    } else if (!screen_area::Drawn(screenshot, kTabStrip, kMinColours, kPatience)) {
      failures.push_back("the first instance's tab strip was not drawn");
    } else {
      for (const char* file : {"plan.kvp", "photo.jpg"}) {
        const QImage before = screen_area::Now(screenshot, kTabStrip);
        const int code = Child({klu, "/e", file}, {.folder = files}).ExitCodeWithin(seconds(60));
        if (code != 0) failures.push_back(std::string("the start for ") + file + " ended with " + std::to_string(code));
        // The new tab shows once the first instance has handled the hand-off.
        if (!screen_area::Changes(screenshot, kTabStrip, before, kPatience)) {
          failures.push_back(std::string("no tab showed for ") + file);
        }
      }
      if (first.ExitCode() != -1) failures.push_back("the first instance ended");
      PhotographScreen(screenshot, kMinColours, failures);
      // The vector editor's tab, clicked, shows the page document instead of the photo.
      Click(TabCentre(1));
      const fs::path vector = fs::path(screenshot).replace_filename("module_opening_vector.png");
      if (!screen_area::Changes(vector.string(), kModule, screen_area::Of(screenshot, kModule), kPatience)) {
        failures.push_back("the click on the vector editor's tab changed nothing");
      }
      PhotographScreen(vector.string(), kMinColours, failures);
      // The photo's editor again, then the Viewer button: the photo leaves the editor for a viewer.
      Click(TabCentre(2));
      if (!screen_area::Changes((root / "again.png").string(), kModule, screen_area::Of(vector.string(), kModule), kPatience)) {
        failures.push_back("the click on the photo editor's tab changed nothing");
      }
      const std::vector<POINT> buttons = ModuleButtonCentres(vector.string());
      if (buttons.size() != 4) {
        failures.push_back("the main bar shows " + std::to_string(buttons.size()) + " module buttons, not 4");
      } else {
        if (!ClickButton(buttons[1], (root / "hot.png").string())) failures.push_back("the Viewer button did not show itself hot and pressed");
        // The tab strip: the third tab is now the viewer's, drawn active like the editor's was.
        const fs::path switched = fs::path(screenshot).replace_filename("module_opening_switch.png");
        if (!screen_area::Changes(switched.string(), kTabStrip, screen_area::Of(screenshot, kTabStrip), kPatience)) {
          failures.push_back("the Viewer button left the tabs as they were");
        }
        PhotographScreen(switched.string(), kMinColours, failures);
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
