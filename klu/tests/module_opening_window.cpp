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
#include <string>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
#include "klu/tests/main_bar_buttons.h"
#include "klu/tests/main_tab_strip.h"
#include "klu/tests/page_packages.h"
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

// One click on a tab, the pointer then moved off, so that nothing stays hot.
void Click(POINT point) {
  kp::ui::qt_host::FakeMouse(point, 1, true);
  kp::ui::qt_host::FakeMouse(point, 1, false);
  kp::ui::qt_host::FakeMouse(POINT{point.x, 600}, 0, false);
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
  page_packages::Engine engine;
  if (!engine.MakeDocument({files / "plan.kvp"})) return {"the page engine did not make the package"};
  const std::string klu = (fs::path(KELVO_BIN_DIR) / "klu").string();
  const auto found = [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; };

  Child manager({"openbox"}, {.folder = root});
  const kp::ui::qt_host::Scope desktop;
  {
    Child first({klu}, {.folder = files});
    if (!WaitFor(seconds(120), found)) {
      failures.push_back("the first instance's communication window was not found");
    } else if (!screen_area::Drawn(screenshot, kTabStrip, kMinColours, main_tab_strip::kFirstDrawing)) {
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
      Click(main_tab_strip::TabCentre(1));
      const fs::path vector = fs::path(screenshot).replace_filename("module_opening_vector.png");
      if (!screen_area::Changes(vector.string(), kModule, screen_area::Of(screenshot, kModule), kPatience)) {
        failures.push_back("the click on the vector editor's tab changed nothing");
      }
      PhotographScreen(vector.string(), kMinColours, failures);
      // The photo's editor again, then the Viewer button: the photo leaves the editor for a viewer.
      Click(main_tab_strip::TabCentre(2));
      if (!screen_area::Changes((root / "again.png").string(), kModule, screen_area::Of(vector.string(), kModule), kPatience)) {
        failures.push_back("the click on the photo editor's tab changed nothing");
      }
      const std::vector<POINT> buttons = main_bar_buttons::ModuleButtonCentres(vector.string());
      if (buttons.size() != 4) {
        failures.push_back("the main bar shows " + std::to_string(buttons.size()) + " module buttons, not 4");
      } else {
        if (!main_bar_buttons::ClickButton(buttons[1], (root / "hot.png").string(), kPatience)) failures.push_back("the Viewer button did not show itself hot and pressed");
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
