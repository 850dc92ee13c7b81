// SPDX-License-Identifier: GPL-3.0-or-later
// A new hot key given on a real desktop: "klu /b" on an empty folder; through the X server
// (xdotool) the main menu (Alt+S, C) opens the customize sheet, Ctrl+Tab shows its keyboard
// page (photographed), a click into the command list and End, Up, Up pick "Save workspace...",
// Ctrl+Shift+G pressed in the key field is assigned and OK closes the sheet. Ctrl+Shift+G then
// opens the workspace dialog; after klu was ended and started again it still does. The
// program runs with user folders of its own.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/program_folder.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using editor_screen::Keys;
using editor_screen::RunTool;
using editor_screen::WindowActive;
using editor_screen::WindowShown;
using window_program::Child;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kSheetTitle[] = "Customize";
constexpr char kCommandDialog[] = "Save workspace";
constexpr auto kPatience = seconds(120);
// Inside the sheet as the window manager places it: a point of the keyboard page's command list.
constexpr POINT kInCommandList{80, 140};

bool Shown(const std::string& title) {
  return !window_program::CommandOutput({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).empty();
}

// The active window's place on the screen.
POINT ActiveWindowOrigin() {
  std::istringstream lines(window_program::CommandOutput({"xdotool", "getactivewindow", "getwindowgeometry", "--shell"}));
  POINT origin{0, 0};
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("X=", 0) == 0) origin.x = std::stoi(line.substr(2));
    if (line.rfind("Y=", 0) == 0) origin.y = std::stoi(line.substr(2));
  }
  return origin;
}

// The active window enlarged by the window manager's way, xdotool's resize.
bool EnlargeActiveWindow(int dx, int dy) {
  std::istringstream lines(window_program::CommandOutput({"xdotool", "getactivewindow", "getwindowgeometry", "--shell"}));
  int width = 0, height = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("WIDTH=", 0) == 0) width = std::stoi(line.substr(6));
    if (line.rfind("HEIGHT=", 0) == 0) height = std::stoi(line.substr(7));
  }
  if (width == 0 || height == 0) return false;
  return window_program::CommandOutput({"xdotool", "getactivewindow", "windowsize", std::to_string(width + dx),
                                        std::to_string(height + dy), "getwindowgeometry"})
             .find("Geometry") != std::string::npos;
}

void Click(POINT at) {
  kp::ui::qt_host::FakeMouse(at, 1, true);
  kp::ui::qt_host::FakeMouse(at, 1, false);
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }

void Photograph(const std::string& png, std::vector<std::string>& failures) {
  std::error_code ignored;
  fs::create_directories(fs::path(png).parent_path(), ignored);
  if (!kp::ui::qt_host::GrabScreenPng(png)) failures.push_back("the screen could not be photographed into " + png);
}

// The key opens the command's dialog, which Escape closes again.
bool KeyRunsCommand(const fs::path& root) {
  if (!Keys({"ctrl+shift+g"}, root) || !WaitFor(seconds(30), [&] { return WindowActive(kCommandDialog, root); })) {
    return false;
  }
  return Keys({"Escape"}, root) && WaitFor(seconds(30), [] { return !Shown(kCommandDialog); });
}

void AssignKey(const std::string& screenshot, const fs::path& root, std::vector<std::string>& failures) {
  if (!Keys({"alt+s"}, root) || !Keys({"c"}, root) || !WaitFor(kPatience, [&] { return WindowActive(kSheetTitle, root); })) {
    return failures.push_back("the main menu did not open the customize sheet");
  }
  Pause();
  if (!Keys({"ctrl+Tab"}, root)) return failures.push_back("xdotool did not press Ctrl+Tab");
  Pause();
  if (!EnlargeActiveWindow(240, 160)) return failures.push_back("xdotool did not enlarge the customize sheet");
  Pause();
  Photograph(fs::path(screenshot).replace_filename("customize_keys_resized.png").string(), failures);
  const POINT sheet = ActiveWindowOrigin();
  Click(POINT{sheet.x + kInCommandList.x, sheet.y + kInCommandList.y});
  Pause();
  // The last group is the Workspace menu: End reaches its last command, two rows up is the first.
  if (!Keys({"End"}, root) || !Keys({"Up"}, root) || !Keys({"Up"}, root)) {
    return failures.push_back("xdotool did not move in the command list");
  }
  Pause();
  // Back from the list past the disabled Assign button into the key field.
  if (!Keys({"shift+Tab"}, root) || !Keys({"ctrl+shift+g"}, root)) return failures.push_back("xdotool did not type the key");
  Pause();
  Photograph(screenshot, failures);
  if (!Keys({"Tab"}, root) || !Keys({"space"}, root)) return failures.push_back("xdotool did not press Assign");
  Pause();
  Photograph(fs::path(screenshot).replace_filename("customize_keys_assigned.png").string(), failures);
  if (!Keys({"Return"}, root) || !WaitFor(kPatience, [] { return !Shown(kSheetTitle); })) {
    return failures.push_back("OK did not close the customize sheet");
  }
  if (!KeyRunsCommand(root)) failures.push_back("Ctrl+Shift+G did not run the command it was given");
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-customize-keys");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "shoot";
  fs::create_directories(photos);
  std::vector<std::string> failures;
  const std::string klu = (fs::path(KELVO_BIN_DIR) / "klu").string();
  Child manager({"openbox"}, {.folder = root});
  const kp::ui::qt_host::Scope desktop;
  for (int run = 0; run < 2 && failures.empty(); ++run) {
    Child program({klu, "/b", photos.string()}, {.folder = root});
    if (!WaitFor(kPatience, [] { return Shown(kTitle); })) {
      failures.push_back("no window titled " + std::string(kTitle));
    } else {
      Pause();
      if (run == 0) {
        AssignKey(screenshot, root, failures);
      } else if (!KeyRunsCommand(root)) {
        failures.push_back("after a restart Ctrl+Shift+G no longer ran the command");
      }
    }
    if (!program.Stop(seconds(20))) failures.push_back("klu did not end when asked, so it kept nothing");
  }
  manager.Stop(seconds(10));
  std::error_code ignored;
  if (failures.empty()) fs::remove_all(root, ignored);
  return failures;
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("customize_keys_window", Session(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "customize_keys_window", Main); }
