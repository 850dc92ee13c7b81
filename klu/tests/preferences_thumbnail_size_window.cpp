// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail size changed in the preferences of the main program on a real desktop: "klu /b"
// on a folder of three plain-coloured photos made at test time shows them at the default size.
// Through the X server the Settings menu's Preferences item opens the sheet, a click on the
// Thumbnails row shows that page, and the size list is set to 200 x 150 (the page photographed).
// OK closes the sheet and the open browser repaints its thumbnails at the new size
// (photographed). klu is then closed and started again on the same folder with the same user
// folders: the thumbnails come back at the new size. Every key and click waits for the screen's
// answer to the one before.
#include <QImage>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/coloured_photos.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::ClickAnswered;
using editor_screen::KeysEachAnswered;
using editor_screen::Photograph;
using editor_screen::Sibling;
using editor_screen::WindowActive;
using editor_screen::WindowShown;
using std::chrono::seconds;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kPreferencesTitle[] = "Preferences";
constexpr auto kPatience = seconds(120);
// Places on the 1280 x 1024 screen as the window manager lays out klu and the sheet: the
// Settings menu of the main bar, the Thumbnails row of the page list, the page's size list and
// its "200 x 150" entry once dropped down.
constexpr POINT kSettingsMenu{1187, 72};
constexpr POINT kThumbnailsRow{393, 408};
constexpr POINT kSizeList{665, 401};
constexpr POINT kLargestSize{615, 467};
// The browser's thumbnail area in the Manager.
constexpr RECT kThumbnails{250, 165, 1015, 990};
// The photos are 4:3 like the sizes offered, so a thumbnail's picture fills its width.
constexpr int kDefaultWidth = 160;
constexpr int kChosenWidth = 200;

// The width of the red photo's thumbnail picture in the area, 0 if none.
int RedWidth(const QImage& area) {
  const editor_screen::Box red = coloured_photos::RedBox(area);
  return red.left < 0 ? 0 : red.Width();
}

// Waits until the red thumbnail shows at the width and stands so; notes the width seen if not.
bool RedThumbnailIs(int width, const fs::path& root, const char* when, std::vector<std::string>& failures) {
  const std::string shot = (root / "thumbnails.png").string();
  int seen = 0;
  if (screen_area::Stands(shot, kThumbnails, kPatience, [&](const QImage& area) { return (seen = RedWidth(area)) == width; })) {
    return true;
  }
  failures.push_back(std::string(when) + " the red thumbnail is " + std::to_string(seen) + " pixels wide, not " +
                     std::to_string(width));
  return false;
}

// The Settings menu's Preferences item, then the Thumbnails page with the largest size chosen.
bool ChooseLargestSize(const std::string& screenshot, const fs::path& root, std::vector<std::string>& failures) {
  if (!ClickAnswered(kSettingsMenu, 1, root) || !KeysEachAnswered({"p"}, root) ||
      !WaitFor(seconds(60), [&] { return WindowActive(kPreferencesTitle, root); })) {
    failures.push_back("the Settings menu's Preferences item did not open the preferences");
    return false;
  }
  // The dropped list is a window of its own, mapped some time after the click: the entry is
  // clicked once it shows, or the click would fall on the page beneath it.
  const std::string shot = (root / "size_list.png").string();
  const RECT entry{kLargestSize.x - 40, kLargestSize.y - 6, kLargestSize.x + 40, kLargestSize.y + 6};
  // The page is drawn to its end before the place of the entry is taken as it looks closed.
  if (!ClickAnswered(kThumbnailsRow, 1, root) ||
      !screen_area::Stands(shot, entry, kPatience, [](const QImage&) { return true; })) {
    failures.push_back("the preferences' page list did not answer the click");
    return false;
  }
  const QImage closed = screen_area::Of(shot, entry);
  if (!ClickAnswered(kSizeList, 1, root) || !screen_area::Changes(shot, entry, closed, kPatience) ||
      !ClickAnswered(kLargestSize, 1, root)) {
    failures.push_back("the thumbnail page's size list did not drop down and take the click");
    return false;
  }
  Photograph(screenshot, failures);
  return true;
}

// Closes klu through its window and waits until the window and the program are gone.
bool CloseKlu(const fs::path& root) {
  const std::string pid = window_program::CommandOutput({"xdotool", "search", "--onlyvisible", "--name",
                                                         std::string("^") + kTitle + "$", "getwindowpid"});
  if (pid.empty() || !KeysEachAnswered({"alt+F4"}, root)) return false;
  const std::string stat = "/proc/" + pid.substr(0, pid.find('\n')) + "/stat";
  // Ended: no such process, or one that only waits for its parent (state Z after the name).
  return WaitFor(kPatience, [&] {
    std::ifstream status(stat);
    std::string number, name, state;
    return !WindowShown(kTitle, root) && (!(status >> number >> name >> state) || state == "Z");
  });
}

void Steps(const std::string& screenshot, const fs::path& root, const fs::path& photos,
           std::vector<std::string>& failures) {
  if (!RedThumbnailIs(kDefaultWidth, root, "at the start", failures)) return;
  if (!ChooseLargestSize(screenshot, root, failures)) return;
  if (!KeysEachAnswered({"Return"}, root) || !WaitFor(kPatience, [&] { return WindowActive(kTitle, root); })) {
    return failures.push_back("OK did not close the preferences");
  }
  if (!RedThumbnailIs(kChosenWidth, root, "after OK", failures)) return;
  Photograph(Sibling(screenshot, "preferences_thumbnail_size_browser.png"), failures);
  if (!CloseKlu(root)) return failures.push_back("Alt+F4 did not end klu");
  window_program::Child again({(fs::path(KELVO_BIN_DIR) / "klu").string(), "/b", photos.string()}, {.folder = root});
  if (!WaitFor(kPatience, [&] { return WindowShown(kTitle, root); }) || again.ExitCode() != -1) {
    failures.push_back("klu started again showed no window of its own");
  } else {
    RedThumbnailIs(kChosenWidth, root, "after the restart", failures);
  }
  again.Stop(seconds(10));
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-preferences-thumbnail-size");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "shoot";
  if (!coloured_photos::Make(photos)) return {"ImageMagick did not make the photos"};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", photos.string()}, kTitle, kPatience,
      [&] { return WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) { Steps(screenshot, root, photos, failures); },
      "preferences_thumbnail_size_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("preferences_thumbnail_size_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "preferences_thumbnail_size_window", Main); }
