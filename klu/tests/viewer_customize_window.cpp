// SPDX-License-Identifier: GPL-3.0-or-later
// The customize sheet opened from the viewer on a real desktop: "klu /b" on a folder of three
// plain-coloured photos made at test time; through the X server a double click on the red
// photo's thumbnail opens it in the viewer, a right click on the viewer's tool bar opens the
// bar's context menu and its "Customize..." item (C) opens the customize sheet, photographed.
// The sheet shows its last tab, the tool-bar page, selected: compared with the two other pages
// Ctrl+Tab shows, its tab strip differs from both at the right-most tab. Both button lists of
// the page show a label on every row, and icons beside them. Escape closes the sheet. Every
// key and click waits for the screen's answer to the one before.
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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
using editor_screen::RunTool;
using editor_screen::WindowActive;
using editor_screen::WindowShown;
using std::chrono::seconds;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kSheetTitle[] = "Customize";
constexpr auto kPatience = seconds(120);
// The browser's thumbnail area in the Manager.
constexpr RECT kThumbnails{250, 165, 1015, 990};
// A free place of the viewer's tool bar, right of its last item.
constexpr POINT kViewerBar{1000, 100};
// The tab strip of the customize sheet as the window manager places it over the viewer.
constexpr RECT kSheetTabs{370, 326, 620, 350};
// The tool-bar page's two button lists inside their frames, without their scroll bars: the
// icon column, and the label column right of it.
struct ButtonList {
  const char* name;
  RECT icons;
  RECT labels;
};
constexpr ButtonList kButtonLists[] = {{"available", {398, 430, 424, 644}, {426, 430, 586, 644}},
                                       {"current", {680, 430, 706, 644}, {708, 430, 834, 644}}};
// A list row is at least this high; the gap between the labels of two rows is less.
constexpr int kRowHeight = 22;

// The centre of the red photo's thumbnail on the screen, {-1, -1} while none shows.
POINT RedCentre(const QImage& area) {
  const editor_screen::Box red = coloured_photos::RedBox(area);
  if (red.left < 0) return POINT{-1, -1};
  return POINT{kThumbnails.left + (red.left + red.right) / 2, kThumbnails.top + (red.top + red.bottom) / 2};
}

bool OpenRedInViewer(const fs::path& root, std::vector<std::string>& failures) {
  POINT red{-1, -1};
  const std::string shot = (root / "thumbnails.png").string();
  if (!screen_area::Stands(shot, kThumbnails, kPatience, [&](const QImage& area) { return (red = RedCentre(area)).x >= 0; })) {
    failures.push_back("the browser showed no red thumbnail");
    return false;
  }
  if (!editor_screen::Answered([&] {
        return RunTool({"xdotool", "mousemove", std::to_string(red.x), std::to_string(red.y), "click", "--repeat", "2",
                        "--delay", "80", "1"},
                       root);
      }, root)) {
    failures.push_back("a double click on the red thumbnail changed nothing");
    return false;
  }
  return true;
}

// The columns of the tab strip where the two pictures differ.
std::vector<bool> DifferingColumns(const QImage& a, const QImage& b) {
  std::vector<bool> columns(static_cast<size_t>(a.width()), false);
  for (int x = 0; x < a.width(); ++x) {
    for (int y = 0; y < a.height() && !columns[static_cast<size_t>(x)]; ++y) columns[static_cast<size_t>(x)] = a.pixel(x, y) != b.pixel(x, y);
  }
  return columns;
}

// Whether the tab strip of the first picture shows its last tab selected: a selected tab is
// drawn unlike the others, so the columns where the first picture differs from both other
// pages' pictures are its selected tab's, and they reach furthest right.
bool LastTabSelected(const QImage& first, const QImage& second, const QImage& third) {
  const std::vector<bool> fromSecond = DifferingColumns(first, second);
  const std::vector<bool> fromThird = DifferingColumns(first, third);
  for (size_t x = fromSecond.size(); x-- > 0;) {
    if (fromSecond[x] || fromThird[x]) return fromSecond[x] && fromThird[x];
  }
  return false;
}

bool Ink(QRgb pixel) { return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 300; }

bool Coloured(QRgb pixel) {
  return std::abs(qRed(pixel) - qGreen(pixel)) + std::abs(qGreen(pixel) - qBlue(pixel)) > 80;
}

// The most lines one after another without a dark pixel, between the first and the last line
// that has one: a row drawn without its label leaves a gap of more than a row's height.
int LongestGapBetweenLabels(const QImage& labels) {
  int first = -1, last = -1, gap = 0, longest = 0;
  for (int y = 0; y < labels.height(); ++y) {
    bool ink = false;
    for (int x = 0; x < labels.width() && !ink; ++x) ink = Ink(labels.pixel(x, y));
    if (!ink) {
      ++gap;
      continue;
    }
    if (first < 0) first = y;
    if (last >= 0) longest = std::max(longest, gap);
    last = y;
    gap = 0;
  }
  return first < 0 ? labels.height() : longest;
}

int ColouredPixels(const QImage& icons) {
  int count = 0;
  for (int y = 0; y < icons.height(); ++y) {
    for (int x = 0; x < icons.width(); ++x) count += Coloured(icons.pixel(x, y)) ? 1 : 0;
  }
  return count;
}

// Every row of both button lists shows its label, and the icon columns show icons.
void ButtonRowsShown(const std::string& screenshot, std::vector<std::string>& failures) {
  for (const ButtonList& list : kButtonLists) {
    const int gap = LongestGapBetweenLabels(screen_area::Of(screenshot, list.labels));
    if (gap >= kRowHeight) {
      failures.push_back(std::string("the ") + list.name + " button list shows a row without a label (" +
                         std::to_string(gap) + " lines without text)");
    }
    if (ColouredPixels(screen_area::Of(screenshot, list.icons)) == 0) {
      failures.push_back(std::string("the ") + list.name + " button list shows no icons");
    }
  }
}

// The sheet opened on its tool-bar page, the last of its three tabs; Ctrl+Tab twice shows the
// other two for comparison.
bool OpenedOnToolBarPage(const fs::path& root) {
  const std::string shot = (root / "tabs.png").string();
  const QImage first = screen_area::Now(shot, kSheetTabs);
  if (!KeysEachAnswered({"ctrl+Tab"}, root)) return false;
  const QImage second = screen_area::Now(shot, kSheetTabs);
  if (!KeysEachAnswered({"ctrl+Tab"}, root)) return false;
  return LastTabSelected(first, second, screen_area::Now(shot, kSheetTabs));
}

void Steps(const std::string& screenshot, const fs::path& root, std::vector<std::string>& failures) {
  if (!OpenRedInViewer(root, failures)) return;
  if (!editor_screen::OpensContextMenu(kViewerBar, (root / "menu.png").string(), root)) {
    return failures.push_back("a right click on the viewer's tool bar opened no menu");
  }
  if (!KeysEachAnswered({"c"}, root) || !WaitFor(kPatience, [&] { return WindowActive(kSheetTitle, root); })) {
    return failures.push_back("the menu's Customize item opened no customize sheet");
  }
  // The lists are photographed once they show labels and stand drawn.
  const RECT lists{kButtonLists[0].icons.left, kButtonLists[0].icons.top, kButtonLists[1].labels.right,
                   kButtonLists[1].labels.bottom};
  screen_area::Stands((root / "lists.png").string(), lists, kPatience,
                      [](const QImage& area) { return LongestGapBetweenLabels(area) < area.height(); });
  Photograph(screenshot, failures);
  ButtonRowsShown(screenshot, failures);
  if (!OpenedOnToolBarPage(root)) failures.push_back("the customize sheet did not open on its tool-bar page");
  if (!KeysEachAnswered({"Escape"}, root) || !WaitFor(kPatience, [&] { return WindowActive(kTitle, root); })) {
    failures.push_back("Escape did not close the customize sheet");
  }
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-viewer-customize");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "shoot";
  if (!coloured_photos::Make(photos)) return {"ImageMagick did not make the photos"};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", photos.string()}, kTitle, kPatience,
      [&] { return WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) { Steps(screenshot, root, failures); }, "viewer_customize_window");
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("viewer_customize_window", Session(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "viewer_customize_window", Main); }
