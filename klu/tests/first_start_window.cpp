// SPDX-License-Identifier: GPL-3.0-or-later
// klu's first start on a real desktop, in user folders that no run has touched: "klu /b" shows
// the first-run wizard before its main window, the welcome page with its picture (the picture's
// colour read back from the X server, photographed). Closed by the window manager as on Alt+F4,
// the wizard is cancelled and the main window opens; the settings store then says that the
// first start is done (read by sqlite3). Exits 0 only when every check passes.
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::WindowShown;
using std::chrono::seconds;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kWizardTitle[] = "Kelvo Lumiva 13";
constexpr auto kPatience = seconds(120);
constexpr RECT kScreen{0, 0, 1280, 1024};
// The colour of the welcome page's picture.
constexpr QRgb kWelcomeColour = qRgb(200, 30, 160);

// Whether the screen shows a patch of the colour (a picture's disc, not a stray pixel).
bool ShowsColour(const QImage& screen, QRgb colour) {
  int found = 0;
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      const QRgb pixel = screen.pixel(x, y);
      const bool near = std::abs(qRed(pixel) - qRed(colour)) + std::abs(qGreen(pixel) - qGreen(colour)) +
                            std::abs(qBlue(pixel) - qBlue(colour)) <=
                        12;
      if (near && ++found >= 400) return true;
    }
  }
  return false;
}

// Waits for the page whose picture has the colour to stand drawn, then photographs it.
void PageShows(const std::string& png, const fs::path& root, QRgb colour, const char* page,
               std::vector<std::string>& failures) {
  const std::string shot = (root / "step.png").string();
  if (!screen_area::Stands(shot, kScreen, kPatience, [colour](const QImage& now) { return ShowsColour(now, colour); })) {
    return failures.push_back(std::string("the ") + page + " page did not show its picture");
  }
  editor_screen::Photograph(png, failures);
}

// The value of "PreventFirstRunWizard" as sqlite3 reads it from the store, in hexadecimal.
std::string StoredFirstStartMark(const fs::path& root) {
  std::string hex = window_program::CommandOutput(
      {"sqlite3", (root / "home/.config/kelvo/registry.db").string(),
       "SELECT hex(data) FROM key_values WHERE folded = 'PREVENTFIRSTRUNWIZARD'"});
  while (!hex.empty() && hex.back() == '\n') hex.pop_back();
  return hex;
}

void Steps(const std::string& screenshot, const fs::path& root, std::vector<std::string>& failures) {
  PageShows(screenshot, root, kWelcomeColour, "welcome", failures);
  if (WindowShown(kTitle, root)) failures.push_back("the main window showed before the first-run wizard ended");
  if (!editor_screen::RunTool({"wmctrl", "-F", "-c", kWizardTitle}, root)) {
    return failures.push_back("wmctrl could not ask the window manager to close the wizard");
  }
  if (!WaitFor(kPatience, [&] { return WindowShown(kTitle, root); })) {
    return failures.push_back("the main window did not open after the wizard was closed");
  }
  if (const std::string mark = StoredFirstStartMark(root); mark != "01000000") {
    failures.push_back("the store holds \"" + mark + "\" for PreventFirstRunWizard, not 1");
  }
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-first-start", window_program::FirstStart::kAhead);
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", photos.string()}, kWizardTitle, kPatience,
      [&] { return WindowShown(kWizardTitle, root); },
      [&](std::vector<std::string>& failures) { Steps(screenshot, root, failures); }, "first_start_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("first_start_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "first_start_window", Main); }
