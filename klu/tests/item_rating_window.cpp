// SPDX-License-Identifier: GPL-3.0-or-later
// The rating menu of a thumbnail on a real desktop: in a folder of two photos, the first rated
// 2 by exiftool, a right click through the X server on the first photo's rating stars opens the
// small menu "1".."5", "-" with its mark on "2"; the open menu is photographed; the key steps
// choose "4", and exiftool then reads rating 4 from the file. Exits 0 only when every check
// passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/items/browser_item.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/tests/browser_program.h"
#include "klu/tests/run_quietly.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{760, 460};
constexpr unsigned kDownKey = 0xFF54, kReturnKey = 0xFF0D;

class RatingFrame : public window_program::ScriptedBrowserFrame {
 public:
  using ScriptedBrowserFrame::ScriptedBrowserFrame;

  std::vector<KDAITEM> Items() const { return browser.Folder().GetItemArray(KDA_LIST_ITEMS); }
  bool Laid() { return Items().size() == 2 && browser.Thumbs().GetItemEntry(Items().front(), nullptr); }
  // The middle of the first photo's rating stars on the screen.
  POINT Stars() {
    RECT stars{};
    browser.Thumbs().GetItemClass()->GetPartRect(klu::browser::kPartRating, stars);
    POINT at{(stars.left + stars.right) / 2, (stars.top + stars.bottom) / 2};
    browser.Thumbs().ConvertPoint(&at, kThumbSpaceItem, kThumbSpaceScreen, Items().front());
    return at;
  }
};

// The menu levels shown on the screen.
int MenuLevels() {
  int levels = 0;
  for (HWND level = ::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr); level;
       level = ::FindWindowExW(nullptr, level, L"KLU_WND_EXTMENUPOPUP", nullptr)) {
    if (::IsWindowVisible(level)) ++levels;
  }
  return levels;
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_item_rating_window");
  const fs::path folder = scratch.path() / "photos";
  fs::create_directories(folder);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoItemRatingWindow", .media = true, .scheme = 0, .language = true});
  const std::vector<std::wstring> photos = window_program::MakePhotoSeries(folder, 2, 11, 3);
  const fs::path rated = fs::path(kp::WideToUtf8(photos.front()));
  std::vector<std::string> failures;
  if (!RunQuietly({"exiftool", "-q", "-overwrite_original", "-XMP:Rating=2", rated.string()}))
    failures.push_back("exiftool could not rate the photo");
  const window_program::BrowserShell shell(session.media());
  const std::string stem = screenshot.substr(0, screenshot.size() - 4);
  {
    RatingFrame frame(screenshot);
    window_program::CreateBrowserFrame(frame, frame.browser, kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    frame.SetSteps({
        {"the browser lays out the two photos", [] {}, [&] { return frame.Laid(); }},
        {"a right click on the first photo's stars opens the rating menu",
         [&] {
           const POINT stars = frame.Stars();
           qt::FakeMouse(stars, 3, true);
           qt::FakeMouse(stars, 3, false);
         },
         [&] { return MenuLevels() == 1; }},
        {"the open menu photographed", [&] { frame.Photograph(stem + "_menu.png"); }, [] { return true; }},
        // Sent again only while the menu is open: in the browser the keys would move the focus and
        // open a photo, while the rating is written.
        {"the key steps choose 4",
         [&] {
           if (MenuLevels() != 1) return;
           for (int i = 0; i < 4; ++i) qt::FakeKey(kDownKey);
           qt::FakeKey(kReturnKey);
         },
         [&] { return MenuLevels() == 0 && window_program::ExiftoolRating(rated) == "4"; }},
    });
    for (const std::string& failure : frame.Run(true)) failures.push_back(failure);
    if (window_program::ExiftoolRating(rated) != "4") failures.push_back("exiftool reads rating " + window_program::ExiftoolRating(rated) + ", not 4");
    frame.browser.DestroyWindow();
    frame.DestroyWindow();
  }
  return window_program::ReportFailures("klu_item_rating_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_item_rating_window", Run); }
