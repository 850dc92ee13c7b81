// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests that end a real "klu /b" share: the folder of photos it browses, what its
// frame stored at its end as sqlite3 finds it in the settings store, and the fault reports its
// error output must not hold.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"

namespace window_program {

// Photos "photo1.jpg" ... of 480 by 360 that ImageMagick makes in the folder; the failure, or
// empty when all were made.
inline std::string MakePlasmaPhotos(const std::filesystem::path& folder, int count) {
  std::filesystem::create_directories(folder);
  for (int seed = 1; seed <= count; ++seed) {
    const std::string name = "photo" + std::to_string(seed) + ".jpg";
    if (Child({"convert", "-size", "480x360", "-seed", std::to_string(seed), "plasma:fractal", "-blur", "0x2", name},
              {.folder = folder})
            .ExitCodeWithin(std::chrono::seconds(60)) != 0) {
      return "ImageMagick's convert did not make " + name;
    }
  }
  return {};
}

// Everything a command writes on its standard output once it has ended; empty when it failed.
inline std::string OutputOf(const std::vector<std::string>& argv) {
  Child child(argv, {.keepOutput = true});
  if (child.ExitCodeWithin(std::chrono::seconds(30)) != 0) return {};
  return child.Output();
}

// Photographs the screen of the X display (the test's own when empty) into `png` with
// ImageMagick's import until ImageMagick counts at least `colours` colours on it; answers
// whether it did within two minutes. The browser's bare window has under two thousand colours,
// the thumbnails of a few photos bring tens of thousands.
inline bool PhotographedWithColours(const std::string& png, const std::string& display, int colours) {
  std::vector<std::string> import{"import"};
  if (!display.empty()) import.insert(import.end(), {"-display", display});
  import.insert(import.end(), {"-window", "root", png});
  return WaitFor(std::chrono::seconds(120), [&] {
    if (Child(import).ExitCodeWithin(std::chrono::seconds(60)) != 0) return false;
    return std::atoi(OutputOf({"convert", png, "-format", "%k", "info:"}).c_str()) >= colours;
  });
}

inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The settings that the frame writes at a normal end, as sqlite3 finds them in the settings
// store: "MAIN/NORMALPOSITIONRIGHT" (the placement) and "MANAGER/VERSION" (the layout), one a
// line; empty when the store or both are missing.
inline std::string FrameStateInStore(const std::filesystem::path& store) {
  return OutputOf({"sqlite3", "-cmd", ".timeout 5000", store.string(),
                   "SELECT k.folded || '/' || v.folded FROM key_values v JOIN keys k ON v.key = k.id "
                   "WHERE (k.folded = 'MAIN' AND v.folded = 'NORMALPOSITIONRIGHT') "
                   "OR (k.folded = 'MANAGER' AND v.folded = 'VERSION') ORDER BY 1"});
}


// The fault reports (a sanitizer's, a heap's, a refused image release) that an error output
// holds, each once.
inline std::vector<std::string> FaultsIn(const std::string& errorText) {
  static constexpr const char* kFaultTexts[] = {"AddressSanitizer", "LeakSanitizer", "runtime error:",
                                                "double free",      "corruption",    "KIM32: PERMISSION"};
  std::vector<std::string> found;
  for (const char* fault : kFaultTexts) {
    if (errorText.find(fault) != std::string::npos) found.emplace_back(fault);
  }
  return found;
}

// After the program's end: its frame stored its placement and layout, and its error output
// (printed for the failures' reader when anything failed) holds no fault report.
inline void CheckWhatTheEndLeft(const std::filesystem::path& store, const std::filesystem::path& errors,
                                const char* test, std::vector<std::string>& failures) {
  const std::string kept = FrameStateInStore(store);
  if (kept != "MAIN/NORMALPOSITIONRIGHT\nMANAGER/VERSION\n") {
    failures.push_back("the settings hold \"" + kept + "\" of the frame's state, not its placement and layout");
  }
  const std::string errorText = FileText(errors);
  for (const std::string& fault : FaultsIn(errorText)) failures.push_back("the program wrote \"" + fault + "\"");
  if (!failures.empty()) std::fprintf(stderr, "%s: the program's error output:\n%s\n", test, errorText.c_str());
}

}  // namespace window_program
