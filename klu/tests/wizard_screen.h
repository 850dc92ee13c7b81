// SPDX-License-Identifier: GPL-3.0-or-later
// What the window programs that run a task wizard from the main program's browser share: the
// thumbnails waited for, the photos selected and the Tasks panel's photo-combining category
// opened; the wizard's Next button; and the finish page's save through Save As and the format
// page until the file is written and the wizard closed.
#pragma once

#include <QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/screen_area.h"

namespace wizard_screen {

constexpr auto kPatience = std::chrono::seconds(120);
// On the 1280 x 1024 screen with the Manager's default layout: the first thumbnail cell, and in
// the Tasks panel the category that lists the photo-combining tasks.
constexpr RECT kCell{260, 172, 420, 300};
constexpr POINT kCellMiddle{(kCell.left + kCell.right) / 2, (kCell.top + kCell.bottom) / 2};
constexpr POINT kCombiningCategory{1082, 916};

inline void Pause(int ms = 600) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

inline RECT ActiveWindowRect() {
  const std::string shell = window_program::CommandOutput({"xdotool", "getactivewindow", "getwindowgeometry", "--shell"});
  int x = 0, y = 0, w = 0, h = 0;
  std::sscanf(shell.c_str(), "WINDOW=%*d\nX=%d\nY=%d\nWIDTH=%d\nHEIGHT=%d", &x, &y, &w, &h);
  return RECT{x, y, x + w, y + h};
}

// The sheet's Next button, at its place from the wizard's bottom-right corner (the image page's
// "Tick none" holds Alt+N).
inline bool ClickNext(const std::filesystem::path& root) {
  const RECT wizard = ActiveWindowRect();
  return editor_screen::RunTool(
      {"xdotool", "mousemove", std::to_string(wizard.right - 130), std::to_string(wizard.bottom - 27), "click", "1"},
      root);
}

// What a window program's run of a wizard keeps: the scratch folder, the screenshot's path and
// the failures, with the failure noted and the Next button.
struct WizardRun {
  const std::filesystem::path& root;
  std::string screenshot;
  std::vector<std::string>& failures;
  bool Fail(const std::string& what) {
    failures.push_back(what);
    return false;
  }
  bool Next() const { return ClickNext(root); }
};

// Once the thumbnails show, a click on the first one (and Ctrl+A for all when asked) selects
// the photos, the View menu (Alt+V, T) opens the Tasks panel and a click opens its
// photo-combining category. Empty, or what did not happen.
inline std::string OpenCombiningTasks(const std::filesystem::path& root, bool all) {
  using editor_screen::KeysEachAnswered;
  const std::string shot = (root / "step.png").string();
  if (!screen_area::Stands(shot, kCell, kPatience, [](const QImage& cell) { return screen_area::Colours(cell) > 100; })) {
    return "the browser did not show the photos' thumbnails";
  }
  if (!editor_screen::ClickAnswered(kCellMiddle, 1, root) || (all && !KeysEachAnswered({"ctrl+a"}, root))) {
    return "a click (and Ctrl+A) did not select the photos";
  }
  if (!KeysEachAnswered({"alt+v"}, root) || !KeysEachAnswered({"t"}, root)) {
    return "the View menu's Tasks (Alt+V, T) did not open the Tasks panel";
  }
  Pause(1500);
  if (!editor_screen::ClickAnswered(kCombiningCategory, 1, root)) return "the Tasks panel's category did not answer";
  Pause();
  return {};
}

// The combining tasks opened (all photos selected), their list scrolled to its end and back by
// that many lines with the scroll bar's arrows, the task at that place clicked; then the wizard
// of that title is waited for and put at (120, 100) in 1000 x 720. Empty, or what did not happen.
inline std::string OpenTaskFromListEnd(int linesBack, POINT task, const std::string& wizardTitle,
                                       const std::filesystem::path& root) {
  using editor_screen::RunTool;
  constexpr POINT kDown{1264, 1006}, kUp{1264, 967};
  constexpr int kSteps = 12;
  if (std::string failure = OpenCombiningTasks(root, true); !failure.empty()) return failure;
  const auto click = [&](POINT at) {
    RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"}, root);
  };
  for (int i = 0; i < kSteps; ++i) click(kDown);
  Pause(1000);
  for (int i = 0; i < linesBack; ++i) click(kUp);
  if (linesBack > 0) Pause(1000);
  click(task);
  if (!window_program::WaitFor(kPatience, [&] { return editor_screen::WindowActive(wizardTitle, root); })) {
    return "the Tasks panel's task did not open the wizard " + wizardTitle;
  }
  RunTool({"xdotool", "getactivewindow", "windowsize", "1000", "720", "windowmove", "120", "100"}, root);
  Pause(3000);
  return {};
}

// The finish page's save button (Alt+S), the path typed into Save As, Return on the format
// page; then the file is written and the wizard of that title gone. Empty, or what did not
// happen.
inline std::string SaveFromFinishPage(const std::filesystem::path& saved, const std::string& wizardTitle,
                                      const std::filesystem::path& root) {
  using editor_screen::Keys;
  using window_program::WaitFor;
  if (!Keys({"alt+s"}, root) || !WaitFor(kPatience, [&] { return editor_screen::WindowActive("Save As", root); })) {
    return "the finish page's save button (Alt+S) did not open Save As";
  }
  Pause();
  if (!Keys({"ctrl+a"}, root) || !editor_screen::RunTool({"xdotool", "type", "--delay", "10", saved.string()}, root) ||
      !Keys({"Return"}, root)) {
    return "xdotool did not type the name";
  }
  const auto formatPage = [&] {
    const std::string name = window_program::CommandOutput({"xdotool", "getactivewindow", "getwindowname"});
    return !name.empty() && name != "Save As\n" && name != wizardTitle + "\n";
  };
  if (!WaitFor(kPatience, formatPage) || !Keys({"Return"}, root)) return "no format page to take";
  if (!WaitFor(kPatience, [&] {
        return std::filesystem::exists(saved) && !editor_screen::WindowShown(wizardTitle, root);
      })) {
    return "the wizard did not save and close";
  }
  return {};
}

}  // namespace wizard_screen
