// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's thumbnails selecting photos with a rubber band on a real desktop: in a folder
// of eight photos, the left button goes down through the X server on empty space beside the
// first cell and the pointer moves across the cells of the first two rows; the screen is
// photographed with the band drawn, and the release selects exactly the photos whose cells the
// band met. Exits 0 only when every check passes.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/browser_in_frame.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{760, 460};
constexpr int kPhotos = 8;

class BandFrame : public ScriptedFrame {
 public:
  explicit BandFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}

  CKluBrowser browser;

  CKluBrowserThumbCtrl& Thumbs() { return browser.Thumbs(); }
  std::vector<KDAITEM> Items() const { return browser.Folder().GetItemArray(KDA_LIST_ITEMS); }
  SThumbLayoutEntry Entry(KDAITEM item) {
    SThumbLayoutEntry entry;
    Thumbs().GetItemEntry(item, &entry);
    return entry;
  }
  // The first cell of the second row: the band reaches into it.
  KDAITEM SecondRowStart() {
    const std::vector<KDAITEM> items = Items();
    for (KDAITEM item : items)
      if (Entry(item).top > Entry(items.front()).bottom) return item;
    return nullptr;
  }
  bool Laid() { return Items().size() == kPhotos && Thumbs().GetItemEntry(Items().back(), nullptr) && SecondRowStart(); }
  // Content space: just right of the first cell, in the gap before the second one.
  POINT Start() {
    const SThumbLayoutEntry first = Entry(Items().front());
    POINT at{first.right + 2, first.top + 8};
    POINT client = at;
    Thumbs().ConvertPoint(&client, kThumbSpaceContent, kThumbSpaceClient, nullptr);
    if (Thumbs().HitTest(client, kThumbSpaceClient, nullptr)) problems.push_back("the band starts on a cell");
    return at;
  }
  // Content space: the middle of the second row's second cell, else of its first one.
  POINT End() {
    const std::vector<KDAITEM> items = Items();
    size_t index = 0;
    while (items[index] != SecondRowStart()) ++index;
    const SThumbLayoutEntry cell = Entry(items[std::min(index + 1, items.size() - 1)]);
    return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  }
  POINT Screen(POINT content) {
    Thumbs().ConvertPoint(&content, kThumbSpaceContent, kThumbSpaceScreen, nullptr);
    return content;
  }
  // The items whose cells meet the rectangle from the start to the end point, edges included.
  std::set<KDAITEM> Expected() {
    const POINT a = Start(), b = End();
    const RECT band{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    std::set<KDAITEM> met;
    for (KDAITEM item : Items()) {
      const SThumbLayoutEntry e = Entry(item);
      if (e.left <= band.right && e.right >= band.left && e.top <= band.bottom && e.bottom >= band.top) met.insert(item);
    }
    return met;
  }
  std::set<KDAITEM> Selected() {
    const std::vector<KDAITEM> selection = browser.Folder().GetItemArray(KDA_LIST_SELECTION);
    return std::set<KDAITEM>(selection.begin(), selection.end());
  }
  std::set<KDAITEM> Marked() {
    std::set<KDAITEM> marked;
    for (KDAITEM item : Items())
      if (Thumbs().GetEntryFlags(item) & kThumbEntryBanded) marked.insert(item);
    return marked;
  }

  std::vector<std::string> problems;
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_browser_band_window");
  const fs::path folder = scratch.path() / "photos";
  fs::create_directories(folder);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoBrowserBandWindow", .media = true, .scheme = 0, .language = true});
  window_program::MakePhotoSeries(folder, kPhotos, 47, 3);
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator, .mediaContext = session.media()});
  SetAppMediaContext(session.media());
  const std::string stem = screenshot.substr(0, screenshot.size() - 4);
  std::vector<std::string> failures;
  {
    BandFrame frame(screenshot);
    window_program::CreateBrowserInFrame(frame, frame.browser, L"Band selection", kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    std::set<KDAITEM> expected;
    int step = 0;
    constexpr int kSteps = 6;
    frame.SetSteps({
        {"the browser lays out the eight photos", [] {}, [&] { return frame.Laid(); }},
        {"the left button pressed on empty space beside the first photo",
         [&] {
           expected = frame.Expected();
           const POINT from = frame.Screen(frame.Start());
           kp::ui::qt_host::FakeMouse(from, 0, false);
           kp::ui::qt_host::FakeMouse(from, 1, true);
         },
         [&] { return frame.Thumbs().GetMouseTool() != nullptr; }},
        {"the pointer drawn across the first two rows",
         [&] {},
         [&] {
           if (step < kSteps) {
             ++step;
             const POINT a = frame.Start(), b = frame.End();
             kp::ui::qt_host::FakeMouse(
                 frame.Screen({a.x + (b.x - a.x) * step / kSteps, a.y + (b.y - a.y) * step / kSteps}), 0, false);
             return false;
           }
           return frame.Marked() == expected;
         }},
        {"the band photographed", [&] { frame.Photograph(stem + "_band.png"); }, [] { return true; }},
        {"the button released", [&] { kp::ui::qt_host::FakeMouse(frame.Screen(frame.End()), 1, false); },
         [&] { return frame.Thumbs().GetMouseTool() == nullptr; }},
    });
    failures = frame.Run(true);
    const std::set<KDAITEM> selected = frame.Selected();
    if (expected.size() < 2 || expected.size() >= kPhotos) failures.push_back("the band does not cover a part of the photos");
    if (selected != expected)
      failures.push_back("the release selected " + std::to_string(selected.size()) + " photos, not the " +
                         std::to_string(expected.size()) + " the band met");
    if (!frame.Marked().empty()) failures.push_back("marks stayed after the release");
    for (const std::string& problem : frame.problems) failures.push_back(problem);
    frame.browser.DestroyWindow();
    frame.DestroyWindow();
  }
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  return window_program::ReportFailures("klu_browser_band_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_browser_band_window", Run); }
