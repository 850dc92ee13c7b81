// SPDX-License-Identifier: GPL-3.0-or-later
// The end of a running "klu /b <folder>" when its X server ends under it: the program runs on
// an X server of the test's own, browsing a folder of photos ImageMagick makes; once its
// window stands, ImageMagick photographs the screen and the test ends the server. The program
// must end by itself with status 1 (the display is gone), without a signal, and without a
// sanitizer's report, a heap's complaint or a refused image release on its error output. What
// its frame stores at a normal end (the window's placement, the Manager's layout) stands in its
// settings afterwards, read with sqlite3, and did not before the server ended.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "klu/tests/child_program.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using window_program::Child;
using window_program::WaitFor;

// What may never appear on the program's error output at its end.
constexpr const char* kFaultTexts[] = {"AddressSanitizer", "LeakSanitizer", "runtime error:",
                                       "double free",      "corruption",    "KIM32: PERMISSION"};

// Everything a command writes on its standard output once it has ended; empty when it failed.
std::string OutputOf(const std::vector<std::string>& argv) {
  Child child(argv, {.keepOutput = true});
  if (child.ExitCodeWithin(seconds(30)) != 0) return {};
  return child.Output();
}

std::string FileText(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The settings that the frame writes at a normal end, as sqlite3 finds them in the settings
// store: "MAIN/NORMALPOSITIONRIGHT" (the placement) and "MANAGER/VERSION" (the layout), one a
// line; empty when the store or both are missing.
std::string FrameStateInStore(const fs::path& store) {
  return OutputOf({"sqlite3", "-cmd", ".timeout 5000", store.string(),
                   "SELECT k.folded || '/' || v.folded FROM key_values v JOIN keys k ON v.key = k.id "
                   "WHERE (k.folded = 'MAIN' AND v.folded = 'NORMALPOSITIONRIGHT') "
                   "OR (k.folded = 'MANAGER' AND v.folded = 'VERSION') ORDER BY 1"});
}

std::vector<std::string> Steps(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-lost-display");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  for (int seed = 1; seed <= 4; ++seed) {
    const std::string name = "photo" + std::to_string(seed) + ".jpg";
    if (Child({"convert", "-size", "480x360", "-seed", std::to_string(seed), "plasma:fractal", "-blur", "0x2", name},
              {.folder = photos})
            .ExitCodeWithin(seconds(60)) != 0) {
      return {"ImageMagick's convert did not make " + name};
    }
  }
  // The server reports the display number it took on its standard output.
  Child server({"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24"},
               {.keepOutput = true});
  if (!WaitFor(seconds(30), [&server] { return server.Output().find('\n') != std::string::npos; })) {
    return {"the test's own X server did not start"};
  }
  const std::string display = ":" + server.Output().substr(0, server.Output().find('\n'));
  const fs::path errors = root / "klu-errors.txt";
  const fs::path store = root / "home" / ".config" / "kelvo" / "registry.db";
  const std::string klu = (fs::path(KELVO_BIN_DIR) / "klu").string();
  const std::string noBus = "unix:path=" + (root / "no-bus").string();
  Child program({"sh", "-c", "exec \"$0\" /b \"$1\" 2>\"$2\"", klu, photos.string(), errors.string()},
                {.environment = {{"DISPLAY", display}, {"DBUS_SESSION_BUS_ADDRESS", noBus}}, .folder = photos});
  const auto windowStands = [&display] {
    return OutputOf({"xwininfo", "-display", display, "-root", "-children"}).find("(\"kelvo\" \"kelvo\")") !=
           std::string::npos;
  };
  std::vector<std::string> failures;
  fs::create_directories(fs::path(screenshot).parent_path());
  if (!WaitFor(seconds(120), windowStands)) {
    failures.push_back("the browser's window did not appear on the test's own X server");
  } else {
    // The folder's thumbnails are being made while the server ends.
    std::this_thread::sleep_for(seconds(3));
    if (Child({"import", "-display", display, "-window", "root", screenshot}).ExitCodeWithin(seconds(60)) != 0) {
      failures.push_back("ImageMagick's import did not photograph the screen");
    }
  }
  if (!FrameStateInStore(store).empty()) {
    failures.push_back("the frame's state was stored before the display ended");
  }
  if (!server.Stop(seconds(10))) failures.push_back("the test's own X server did not end when asked");
  const int code = program.ExitCodeWithin(seconds(120));
  if (code != 1) {
    failures.push_back("the program ended with " + std::to_string(code) + " after its display ended, not 1");
  }
  const std::string kept = FrameStateInStore(store);
  if (kept != "MAIN/NORMALPOSITIONRIGHT\nMANAGER/VERSION\n") {
    failures.push_back("the settings hold \"" + kept + "\" of the frame's state, not its placement and layout");
  }
  const std::string errorText = FileText(errors);
  for (const char* fault : kFaultTexts) {
    if (errorText.find(fault) != std::string::npos) {
      failures.push_back(std::string("the program wrote \"") + fault + "\"");
    }
  }
  if (!failures.empty()) {
    std::fprintf(stderr, "lost_display_window: the program's error output:\n%s\n", errorText.c_str());
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <screenshot.png>\n", argv[0]);
    return 2;
  }
  return window_program::ReportFailures("lost_display_window", Steps(argv[1]));
}
