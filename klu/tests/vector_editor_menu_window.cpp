// SPDX-License-Identifier: GPL-3.0-or-later
// The vector editor's context menu in the running program on a real desktop under a window
// manager, driven through the X server (xdotool): "klu /e" with a page package opens it in the
// Vector editor tab; a right click over the page opens the context menu (the editors' menu
// option is on at the first start; photographed), Down and Right open its File menu with the
// commands on the document's file and the module switches (photographed), and Escape twice
// closes both again. The program runs with user folders of its own.
#include <QImage>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/main_tab_strip.h"
#include "klu/tests/page_packages.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using namespace editor_screen;
using window_program::WaitFor;
using std::chrono::seconds;

constexpr int kMinColours = 8;
// The middle of the module area, on the fitted page.
constexpr POINT kOnPage{640, 540};
// Where the context menu's first level opens (below and right of the click, where
// OpensContextMenu looks too), and where its File menu opens beside it.
constexpr RECT kFirstLevel{kOnPage.x + 10, kOnPage.y + 10, kOnPage.x + 60, kOnPage.y + 30};
constexpr RECT kBeside{kOnPage.x + 150, kOnPage.y + 10, kOnPage.x + 260, kOnPage.y + 60};

void Menu(const std::string& screenshot, const fs::path& files, std::vector<std::string>& failures) {
  const std::string shot = Sibling(screenshot, "vector_editor_menu_step.png");
  if (!screen_area::Drawn(shot, main_tab_strip::kModuleOnScreen, kMinColours, kPatience) ||
      !screen_area::Stands(shot, main_tab_strip::kModuleOnScreen, kPatience, [](const QImage&) { return true; })) {
    failures.push_back("the vector editor was not drawn");
    return;
  }
  const QImage closed = screen_area::Now(shot, kFirstLevel);
  const QImage besideClosed = screen_area::Now(shot, kBeside);
  if (!OpensContextMenu(kOnPage, shot, files)) {
    failures.push_back("the right click opened no context menu");
    return;
  }
  PhotographScreen(Sibling(screenshot, "vector_editor_menu_first.png"), kMinColours, failures);
  // Down takes the first item (File), Right opens it beside the first level.
  if (!KeysEachAnswered({"Down"}, files) || !Keys({"Right"}, files) ||
      !screen_area::Changes(shot, kBeside, besideClosed, kPatience)) {
    failures.push_back("the context menu's File menu did not open");
  } else {
    PhotographScreen(screenshot, kMinColours, failures);
  }
  // Each Escape once the one before was answered: one too many would reach the editor, whose
  // Escape closes its tab.
  KeysEachAnswered({"Escape", "Escape"}, files);
  const bool gone = WaitFor(kPatience, [&] {
    return screen_area::Now(shot, kFirstLevel) == closed && screen_area::Now(shot, kBeside) == besideClosed;
  });
  if (!gone) failures.push_back("Escape did not close the context menu");
}

void Steps(const std::string& screenshot, std::vector<std::string>& failures) {
  page_packages::Engine engine;
  const fs::path package =
      page_packages::PackageInOwnFolders(engine, "kelvo-vector-editor-menu", screenshot, failures);
  if (package.empty()) return;
  const fs::path files = package.parent_path(), root = files.parent_path();
  const std::vector<std::string> found = window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/e", package.string()}, "the communication window", seconds(120),
      [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; },
      [&](std::vector<std::string>& steps) { Menu(screenshot, files, steps); }, "vector_editor_menu_window");
  failures.insert(failures.end(), found.begin(), found.end());
}

int Run(const std::string& screenshot) {
  std::vector<std::string> failures;
  Steps(screenshot, failures);
  return window_program::ReportFailures("vector_editor_menu_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "vector_editor_menu_window", Run); }
