// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine starts and stops with the main program: a copy of klu runs from a program
// folder of its own with the debug log's start-up and shut-down lines switched on, shows its
// window (photographed), and is asked to end by SIGTERM. It must end with status 0 and without a
// sanitizer's report, and its log must show the engine started once, step by step, and stopped
// once, each step undone in the reverse order.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/program_end.h"
#include "klu/tests/program_folder.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using window_program::Child;
using window_program::OutputOf;
using window_program::WaitFor;

// The steps of the engine's start, in their order.
const std::vector<std::string> kSteps = {"component engine", "fault handler",     "language module", "own module",
                                         "clipboard viewer", "thread service",    "main thread",     "tool hooks",
                                         "tool descriptions", "document texts",   "stock objects",   "global object",
                                         "tool plug-ins"};

// The engine's lines of the log ("start <step>", "stop <step>"), in the order they stand.
std::vector<std::string> EngineLines(const fs::path& log) {
  std::ifstream in(log);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    for (const auto& [label, kind] : {std::pair{"Kvd::KvdInit - ", "start "}, std::pair{"Kvd::KvdDone - ", "stop "}}) {
      const size_t at = line.find(label);
      if (at != std::string::npos) lines.push_back(kind + line.substr(at + std::string(label).size()));
    }
  }
  return lines;
}

std::vector<std::string> ExpectedLines() {
  std::vector<std::string> lines;
  for (const std::string& step : kSteps) lines.push_back("start " + step);
  for (auto step = kSteps.rbegin(); step != kSteps.rend(); ++step) lines.push_back("stop " + *step);
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

std::vector<std::string> Steps(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-page-engine");
  if (root.empty()) return {"no scratch folder"};
  const fs::path program =
      window_program::MakeProgramFolder(root, "[DebugLog]\nDltLogEnabled=1\nDltStartUp=1\nDltAppShutdown=1\n");
  const fs::path errors = root / "klu-errors.txt";
  const std::string noBus = "unix:path=" + (root / "no-bus").string();
  // The shell gives its process to klu, so the signal reaches klu itself.
  Child klu({"sh", "-c", "exec \"$0\" 2>\"$1\"", (program / "klu").string(), errors.string()},
            {.environment = {{"DBUS_SESSION_BUS_ADDRESS", noBus}}, .folder = program});
  std::vector<std::string> failures;
  fs::create_directories(fs::path(screenshot).parent_path());
  const auto windowStands = [] {
    return OutputOf({"xwininfo", "-root", "-children"}).find("(\"kelvo\" \"kelvo\")") != std::string::npos;
  };
  if (!WaitFor(seconds(120), windowStands)) {
    failures.push_back("the main window did not appear");
  } else if (!window_program::PhotographedWithColours(screenshot, "", 16)) {
    failures.push_back("ImageMagick's import did not photograph the main window");
  }
  if (!klu.Stop(seconds(120))) failures.push_back("klu did not end after SIGTERM; it was killed");
  if (const int code = klu.ExitCode(); code != 0) failures.push_back("klu ended with " + std::to_string(code));
  const std::vector<std::string> lines = EngineLines(program / "logfile.txt");
  if (lines != ExpectedLines()) {
    failures.push_back("the engine's lines of the log are\n" + Joined(lines) + "not\n" + Joined(ExpectedLines()));
  }
  const std::string errorText = window_program::FileText(errors);
  for (const std::string& fault : window_program::FaultsIn(errorText)) {
    failures.push_back("klu wrote \"" + fault + "\":\n" + errorText);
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
  return window_program::ReportFailures("page_engine_window", Steps(argv[1]));
}
