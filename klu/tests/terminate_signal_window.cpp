// SPDX-License-Identifier: GPL-3.0-or-later
// A running "klu /b <folder>" asked to end by SIGTERM, as a session's end or a service manager
// asks: once its window stands over a folder of photos ImageMagick makes, ImageMagick
// photographs the screen and the test sends SIGTERM. The program must close as at the user's
// close, ending with status 0 (not by the signal) and without a sanitizer's report on its error
// output; what its frame stores at a normal end (the window's placement, the Manager's layout)
// stands in its settings afterwards, read with sqlite3, and did not before the signal.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/program_end.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using window_program::Child;
using window_program::FrameStateInStore;
using window_program::OutputOf;
using window_program::WaitFor;
// The screen with the photos' thumbnails has at least this many colours.
constexpr int kThumbnailColours = 10000;

std::vector<std::string> Steps(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-terminate");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "photos";
  if (const std::string failure = window_program::MakePlasmaPhotos(photos, 3); !failure.empty()) return {failure};
  const fs::path errors = root / "klu-errors.txt";
  const fs::path store = root / "home" / ".config" / "kelvo" / "registry.db";
  const std::string klu = (fs::path(KELVO_BIN_DIR) / "klu").string();
  const std::string noBus = "unix:path=" + (root / "no-bus").string();
  // The shell gives its process to klu, so the signal reaches klu itself.
  Child program({"sh", "-c", "exec \"$0\" /b \"$1\" 2>\"$2\"", klu, photos.string(), errors.string()},
                {.environment = {{"DBUS_SESSION_BUS_ADDRESS", noBus}}, .folder = photos});
  const auto windowStands = [] {
    return OutputOf({"xwininfo", "-root", "-children"}).find("(\"kelvo\" \"kelvo\")") != std::string::npos;
  };
  std::vector<std::string> failures;
  fs::create_directories(fs::path(screenshot).parent_path());
  if (!WaitFor(seconds(120), windowStands)) {
    failures.push_back("the browser's window did not appear");
  } else {
    // The thumbnails arrive before the signal.
    if (!window_program::PhotographedWithColours(screenshot, "", kThumbnailColours)) {
      failures.push_back("ImageMagick's import did not photograph the photos' thumbnails");
    }
  }
  if (!FrameStateInStore(store).empty()) failures.push_back("the frame's state was stored before the signal");
  if (!program.Stop(seconds(120))) failures.push_back("the program did not end after SIGTERM; it was killed");
  const int code = program.ExitCode();
  if (code != 0) failures.push_back("the program ended with " + std::to_string(code) + " after SIGTERM, not 0");
  window_program::CheckWhatTheEndLeft(store, errors, "terminate_signal_window", failures);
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
  return window_program::ReportFailures("terminate_signal_window", Steps(argv[1]));
}
