// SPDX-License-Identifier: GPL-3.0-or-later
// Files handed to the running program on a real desktop under a window manager: the program
// starts with its Manager tab; a later "klu /e plan.kvp" hands a page document over, which
// opens in a vector editor tab, and a later "klu /e photo.jpg" hands a photo over, which opens
// in an editor tab of its own; each later start ends with 0 at once. The screenshot shows the
// three tabs with the photo's editor in front; a click on the second tab through the X server
// brings the vector editor with the page document forward (module_opening_vector.png). The
// programs run with user folders of their own.
#include <unistd.h>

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
      const POINT tab = TabCentre(1);
      kp::ui::qt_host::FakeMouse(tab, 1, true);
      kp::ui::qt_host::FakeMouse(tab, 1, false);
      kp::ui::qt_host::FakeMouse(POINT{tab.x, 600}, 0, false);
      std::this_thread::sleep_for(seconds(2));
      const fs::path vector = fs::path(screenshot).replace_filename("module_opening_vector.png");
      PhotographScreen(vector.string(), kMinColours, failures);
      if (FileBytes(vector) == FileBytes(screenshot)) failures.push_back("the click on the vector editor's tab changed nothing");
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
