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
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/program_end.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using window_program::Child;
using window_program::WaitFor;
// The browser's window drawn has at least this many colours; the bare screen has one.
constexpr int kDrawnColours = 1000;

using window_program::FrameStateInStore;
using window_program::OutputOf;

std::vector<std::string> Steps(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-lost-display");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "photos";
  if (const std::string failure = window_program::MakePlasmaPhotos(photos, 4); !failure.empty()) return {failure};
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
    // The browser has drawn its window before the server ends.
    if (!window_program::PhotographedWithColours(screenshot, display, kDrawnColours)) {
      failures.push_back("ImageMagick's import did not photograph the browser's window");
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
  window_program::CheckWhatTheEndLeft(store, errors, "lost_display_window", failures);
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
