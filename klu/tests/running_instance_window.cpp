// SPDX-License-Identifier: GPL-3.0-or-later
// The running instance on a real desktop under a window manager: "klu /panorama" ends with 0
// without staying; the program starts, and a later "klu /v photo.jpg" (a path relative to its
// own folder) hands the photo to it and ends with 0 at once; the first instance, still running,
// shows the photo in a new viewer tab, which the screenshot photographs. Without a running
// instance the same start runs as one itself. The programs run with user folders of their own.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

// The steps; answers what failed.
std::vector<std::string> Steps(const std::string& screenshot) {
  std::vector<std::string> failures;
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-instance");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  if (Child({"convert", "-size", "320x200", "gradient:orange-navy", "photo.jpg"}, {.folder = photos})
          .ExitCodeWithin(seconds(60)) != 0) {
    return {"ImageMagick's convert did not make the photo"};
  }
  const std::string klu = (fs::path(KELVO_BIN_DIR) / "klu").string();
  const auto found = [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; };

  Child manager({"openbox"}, {.folder = root});
  const kp::ui::qt_host::Scope desktop;
  const int panorama = Child({klu, "/panorama"}, {.folder = photos}).ExitCodeWithin(seconds(120));
  if (panorama != 0) failures.push_back("the panorama start ended with " + std::to_string(panorama) + ", not 0");
  {
    Child first({klu}, {.folder = photos});
    if (!WaitFor(seconds(120), found)) {
      failures.push_back("the first instance's communication window was not found");
    } else {
      constexpr RECT strip = main_tab_strip::kStripOnScreen;
      const bool drawn = screen_area::Drawn(screenshot, strip, kMinColours, main_tab_strip::kFirstDrawing);
      if (!drawn) failures.push_back("the first instance's tab strip was not drawn");
      const QImage before = screen_area::Of(screenshot, strip);
      const int code = Child({klu, "/v", "photo.jpg"}, {.folder = photos}).ExitCodeWithin(seconds(60));
      if (code != 0) failures.push_back("the later start ended with " + std::to_string(code) + ", not 0");
      if (first.ExitCode() != -1) failures.push_back("the first instance ended");
      // The viewer tab shows once the first instance has handled the hand-off.
      if (drawn && !screen_area::Changes(screenshot, strip, before, kPatience)) {
        failures.push_back("no viewer tab showed for the handed photo");
      }
      PhotographScreen(screenshot, kMinColours, failures);
    }
    if (!first.Stop(seconds(10))) std::fprintf(stderr, "running_instance_window: the first instance did not end\n");
  }
  {
    Child alone({klu, "/v", "photo.jpg"}, {.folder = photos});
    if (!WaitFor(seconds(120), found)) {
      failures.push_back("without a running instance, the viewer start did not run as one");
    }
    if (!alone.Stop(seconds(10))) std::fprintf(stderr, "running_instance_window: the viewer start did not end\n");
  }
  manager.Stop(seconds(10));
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return failures;
}

int Run(const std::string& screenshot) {
  return window_program::ReportFailures("running_instance_window", Steps(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "running_instance_window", Run); }
