// SPDX-License-Identifier: GPL-3.0-or-later
// The vector editor in the running program on a real desktop under a window manager, driven
// through the X server (xdotool): "klu /e" with a page package opens it in the Vector editor
// tab, the page fitted into the view between the option bar and the status bar (photographed);
// Ctrl+S writes the package in place, which the page engine of this program reads back with its
// object and packs as the same document at every further save and open. The program runs with
// user folders of its own.
#include <QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/main_tab_strip.h"
#include "klu/tests/page_packages.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using namespace editor_screen;
using window_program::Child;
using window_program::WaitFor;
using std::chrono::seconds;

constexpr int kMinColours = 8;

// The packed document inside a package, read with unzip.
std::string Packed(const fs::path& package) {
  return window_program::CommandOutput({"unzip", "-p", package.string(), "content.kvd"});
}

// The page's box on the screen: inside the dark frame line that the view draws round the paper,
// found from the middle of the module area outwards (the view's own background may be white).
Box PageBox(const QImage& screen) {
  const int cx = screen.width() / 2, cy = (main_tab_strip::kModuleOnScreen.top + screen.height()) / 2;
  const auto dark = [&](int x, int y) { return qGray(screen.pixel(x, y)) < 128; };
  Box box{cx, cy, cx, cy};
  while (box.left > 0 && !dark(box.left - 1, cy)) --box.left;
  while (box.right < screen.width() - 1 && !dark(box.right + 1, cy)) ++box.right;
  while (box.top > 0 && !dark(cx, box.top - 1)) --box.top;
  while (box.bottom < screen.height() - 1 && !dark(cx, box.bottom + 1)) ++box.bottom;
  return box;
}

struct Desk {
  std::string screenshot;
  fs::path files;
  std::vector<std::string>& failures;
  Box page;

  std::string Shot() const { return Sibling(screenshot, "vector_editor_step.png"); }
  bool Fail(const std::string& failure) const {
    failures.push_back(failure);
    return false;
  }
};

// The page fitted into the view: the whole page on the screen below the bars, with the view's
// background around it, and the status bar's text below the view.
bool OpensFitted(Desk& desk) {
  if (!screen_area::Drawn(desk.Shot(), main_tab_strip::kModuleOnScreen, kMinColours, kPatience)) {
    return desk.Fail("the vector editor was not drawn");
  }
  Box last;
  const bool stands = WaitFor(kPatience, [&] {
    const Box now = PageBox(Grab(desk.Shot()));
    const bool ok = now.Height() > 400 && now == last;
    last = now;
    return ok;
  });
  desk.page = last;
  if (!stands) return desk.Fail("no page was shown: its box is " + BoxText(desk.page));
  const QImage screen = Grab(desk.Shot());
  // Fitted: the page's whole height shows inside the view, with some of the view around it.
  const bool framed = desk.page.top > main_tab_strip::kModuleOnScreen.top + 40 &&
                      desk.page.bottom < screen.height() - 60 && desk.page.left > 100 &&
                      desk.page.right < screen.width() - 100;
  if (!framed) return desk.Fail("the page is not fitted into the view: " + BoxText(desk.page));
  // The option bar above the view and the status bar below it are drawn.
  const RECT bars{0, main_tab_strip::kModuleOnScreen.top, 600, desk.page.top - 10};
  const RECT status{0, screen.height() - 24, 400, screen.height()};
  if (screen_area::Colours(Area(screen, bars)) < 4) return desk.Fail("the option bar is not drawn");
  if (screen_area::Colours(Area(screen, status)) < 2) return desk.Fail("the status bar is not drawn");
  return true;
}

void Steps(const std::string& screenshot, std::vector<std::string>& failures) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-vector-editor");
  if (root.empty()) {
    failures.push_back("no scratch folder");
    return;
  }
  const fs::path files = root / "files";
  fs::create_directories(files);
  std::error_code ignored;
  fs::create_directories(fs::path(screenshot).parent_path(), ignored);
  page_packages::Engine engine;
  const fs::path package = files / "plan.kvp";
  if (!engine.MakeDocument({package})) {
    failures.push_back("the page engine did not make the documents");
    return;
  }
  Child manager({"openbox"}, {.folder = root});
  const kp::ui::qt_host::Scope desktop;
  {
    Child klu({(fs::path(KELVO_BIN_DIR) / "klu").string(), "/e", package.string()}, {.folder = files});
    Desk desk{screenshot, files, failures, {}};
    if (!WaitFor(seconds(120), [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; })) {
      failures.push_back("the program's communication window was not found");
    } else if (OpensFitted(desk)) {
      PhotographScreen(screenshot, kMinColours, failures);
      // Ctrl+S writes the package in place; it reads back with its object and packs the same
      // document at every further save and open.
      const auto written = fs::last_write_time(package);
      Keys({"ctrl+s"}, files);
      if (!WaitFor(kPatience, [&] { return fs::last_write_time(package) != written; })) {
        failures.push_back("Ctrl+S did not write the package");
      } else {
        const fs::path again = files / "again.kvp", third = files / "third.kvp";
        const int objects = engine.Objects(package, again);
        if (objects != 1) failures.push_back("the saved package holds " + std::to_string(objects) + " objects, not 1");
        if (engine.Objects(again, third) != 1 || Packed(again).empty() || Packed(again) != Packed(third)) {
          failures.push_back("the saved package does not pack the same document again");
        }
      }
    }
    if (!klu.Stop(seconds(10))) std::fprintf(stderr, "vector_editor_window: the program did not end\n");
  }
  manager.Stop(seconds(10));
  fs::remove_all(root, ignored);
}

int Run(const std::string& screenshot) {
  std::vector<std::string> failures;
  Steps(screenshot, failures);
  return window_program::ReportFailures("vector_editor_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "vector_editor_window", Run); }
