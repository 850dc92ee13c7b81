// SPDX-License-Identifier: GPL-3.0-or-later
// The RAW converter inside the main window's RAW tab on a real desktop under a window manager, both
// programs real: with a photo of the Manager chosen, a click on the main bar's RAW button starts
// the converter, whose X window the server then shows inside the main window's (photographed:
// raw_tab.png), with its menu bar and its rebar, X windows of its own, shown in the main window's
// bars above it; they hide with the tab and come back with it. A click on the menu bar's first menu
// drops it below the bar, and once it is closed the rebar shows as before; dropped again, Escape
// closes it. A click in the converter's exposure field then gives the field the keys, which stay
// there with the pointer on the main window's tab strip: "2" typed over its value develops the
// preview brighter. A click on the converter's second film-strip
// photo opens it and the tab's caption follows, and the rebar's previous photo button opens the
// first again; Ctrl+Tab typed in the converter brings the Manager
// tab forward; a second converter gets a second RAW tab, and its tab closes once its process is
// killed. Then, with a photo queued in the first converter, Ctrl+F4 typed in it closes its tab only
// after the main window asked, and the converter ends. The programs run with user folders of their
// own.
#include <signal.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
#include "klu/tests/main_bar_buttons.h"
#include "klu/tests/main_tab_strip.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using window_program::Child;
using window_program::WaitFor;
using std::chrono::seconds;
constexpr int kMinColours = 8;
constexpr auto kPatience = seconds(60);
constexpr RECT kTabStrip = main_tab_strip::kStripOnScreen;
constexpr char kMainTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kConverterTitle[] = "Kelvo RAW Converter";
constexpr unsigned kTab = 0xFF09, kF4 = 0xFFC1, kReturn = 0xFF0D, kControl = 0xFFE3, kEscape = 0xFF1B, kEnd = 0xFF57,
                   kBackSpace = 0xFF08;
// Within the converter's window: its film strip's second photo, its preview, its Queue button.
constexpr POINT kSecondPhoto{79, 153};
constexpr POINT kPreview{700, 400};
constexpr POINT kQueueButtonFromBottomRight{-215, -28};
// Within the converter's window, from its top-right corner: the exposure's field; and the part of
// the preview that the photo fills.
constexpr POINT kExposureFieldFromTopRight{-75, 267};
constexpr RECT kPhotoInPreview{300, 300, 800, 600};
// Within its menu bar the first menu's name, within its rebar the previous photo button.
constexpr POINT kFirstMenu{15, 14};
constexpr POINT kPreviousPhotoButton{22, 14};

// What an X tool prints; empty when it fails.
std::string ToolOutput(const std::vector<std::string>& argv) {
  Child tool(argv, {.keepOutput = true});
  return tool.ExitCodeWithin(seconds(30)) == 0 ? tool.Output() : std::string();
}

// The converter windows (their X ids) that the server shows inside the main window.
std::vector<std::string> ConvertersInside() {
  std::vector<std::string> ids;
  std::istringstream tree(ToolOutput({"xwininfo", "-name", kMainTitle, "-tree"}));
  for (std::string line; std::getline(tree, line);) {
    if (line.find(std::string("\"") + kConverterTitle) == std::string::npos) continue;
    std::istringstream words(line);
    std::string id;
    words >> id;
    ids.push_back(id);
  }
  return ids;
}

// A number that `xwininfo -id` reports after the label, or -1.
int WindowNumber(const std::string& id, const std::string& label) {
  const std::string info = ToolOutput({"xwininfo", "-id", id});
  const size_t at = info.find(label);
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + label.size());
}

POINT Inside(const std::string& id, POINT offset) {
  return POINT{WindowNumber(id, "Absolute upper-left X:") + offset.x, WindowNumber(id, "Absolute upper-left Y:") + offset.y};
}

void Click(POINT point) {
  kp::ui::qt_host::FakeMouse(point, 0, false);
  kp::ui::qt_host::FakeMouse(point, 1, true);
  kp::ui::qt_host::FakeMouse(point, 1, false);
}

bool IsViewable(const std::string& id) { return ToolOutput({"xwininfo", "-id", id}).find("IsViewable") != std::string::npos; }

int Process(const std::string& id);

// The converter's other X windows that the server shows inside the main window outside its
// dialog's window (its menu bar and its rebar in the main window's bars).
std::vector<std::string> ConverterBars(const std::string& converter) {
  const int process = Process(converter);
  std::vector<std::string> bars;
  std::istringstream tree(ToolOutput({"xwininfo", "-name", kMainTitle, "-tree"}));
  size_t inside_below = std::string::npos;  // the converter's line's indentation while inside it
  for (std::string line; std::getline(tree, line);) {
    const size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos || line.compare(indent, 2, "0x") != 0) continue;
    if (inside_below != std::string::npos && indent > inside_below) continue;
    inside_below = std::string::npos;
    const std::string id = line.substr(indent, line.find(' ', indent) - indent);
    if (id == converter) {
      inside_below = indent;
    } else if (Process(id) == process) {
      bars.push_back(id);
    }
  }
  return bars;
}

// Whether the converter's two bars show above its window.
bool BarsShowAbove(const std::string& converter) {
  const std::vector<std::string> bars = ConverterBars(converter);
  const int top = WindowNumber(converter, "Absolute upper-left Y:");
  return bars.size() == 2 && std::all_of(bars.begin(), bars.end(), [top](const std::string& bar) {
           return IsViewable(bar) && WindowNumber(bar, "Absolute upper-left Y:") < top;
         });
}

// The converter's menu bar and rebar: the upper and the lower of its bars.
struct Bars {
  std::string menu_bar, rebar;
};
Bars MenuBarAndRebar(const std::string& converter) {
  std::vector<std::string> bars = ConverterBars(converter);
  if (bars.size() != 2) return {};
  const auto top = [](const std::string& id) { return WindowNumber(id, "Absolute upper-left Y:"); };
  if (top(bars[0]) > top(bars[1])) std::swap(bars[0], bars[1]);
  return {bars[0], bars[1]};
}

// A click on the menu bar's first menu drops that menu below it, where the menu bar shows, and a
// second click on its name closes it, the rebar under it drawn again; dropped once more, Escape
// closes it; what went wrong, or empty.
std::string MenuDropsBelow(const std::string& menu_bar, const fs::path& scratch) {
  const POINT corner = Inside(menu_bar, POINT{0, WindowNumber(menu_bar, "Height:")});
  const RECT below{corner.x, corner.y + 2, corner.x + 200, corner.y + 60};
  const std::string shot = (scratch / "menu.png").string();
  QImage closed;
  if (!screen_area::Stands(shot, below, kPatience, [&](const QImage& now) { return !(closed = now).isNull(); })) {
    return "the bars below the menu bar did not stand drawn";
  }
  Click(Inside(menu_bar, kFirstMenu));
  if (!screen_area::Changes(shot, below, closed, kPatience)) return "the menu bar's first menu did not drop below it";
  Click(Inside(menu_bar, kFirstMenu));
  if (!screen_area::Stands(shot, below, kPatience, [&](const QImage& now) { return now == closed; })) {
    return "the menu bar's menu did not close, or left the bars below it undrawn";
  }
  Click(Inside(menu_bar, kFirstMenu));
  if (!screen_area::Changes(shot, below, closed, kPatience)) return "the menu bar's first menu did not drop again";
  kp::ui::qt_host::FakeKey(kEscape);
  if (!screen_area::Stands(shot, below, kPatience, [&](const QImage& now) { return now == closed; })) {
    return "Escape did not close the menu bar's menu";
  }
  return {};
}

// The mean of the red, green and blue values of a picture.
double Brightness(const QImage& image) {
  double sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      sum += qRed(pixel) + qGreen(pixel) + qBlue(pixel);
    }
  }
  return sum / (3.0 * image.width() * image.height());
}

// A click in the exposure's field gives it the keys: "0.0" typed over with "2" develops the
// photo two stops brighter in the preview; what went wrong, or empty.
std::string TypedExposureBrightens(const std::string& converter, const fs::path& scratch) {
  const POINT origin = Inside(converter, POINT{0, 0});
  const RECT photo{origin.x + kPhotoInPreview.left, origin.y + kPhotoInPreview.top, origin.x + kPhotoInPreview.right,
                   origin.y + kPhotoInPreview.bottom};
  const std::string shot = (scratch / "preview.png").string();
  QImage before;
  if (!screen_area::Stands(shot, photo, kPatience, [&](const QImage& now) { return !(before = now).isNull(); })) {
    return "the converter's preview did not stand drawn";
  }
  const POINT at =
      Inside(converter, POINT{WindowNumber(converter, "Width:") + kExposureFieldFromTopRight.x, kExposureFieldFromTopRight.y});
  const RECT field{at.x - 18, at.y - 6, at.x + 18, at.y + 6};
  const QImage unfocused = screen_area::Now(shot, field);
  Click(at);
  // The field shows its caret once the converter has taken the click.
  if (!screen_area::Changes(shot, field, unfocused, kPatience)) return "a click in the exposure's field gave it no caret";
  // The keys stay with the field while the pointer rests on the main window's tab strip.
  kp::ui::qt_host::FakeMouse(POINT{(kTabStrip.left + kTabStrip.right) / 2, (kTabStrip.top + kTabStrip.bottom) / 2}, 0, false);
  for (const unsigned key : {kEnd, kBackSpace, kBackSpace, kBackSpace, unsigned{'2'}}) kp::ui::qt_host::FakeKey(key);
  const double dark = Brightness(before);
  if (!screen_area::Stands(shot, photo, kPatience, [dark](const QImage& now) { return Brightness(now) > dark + 32; })) {
    return "an exposure typed into the converter's field did not brighten its preview";
  }
  return {};
}

bool BarsHidden(const std::string& converter) {
  const std::vector<std::string> bars = ConverterBars(converter);
  return bars.size() == 2 && std::none_of(bars.begin(), bars.end(), IsViewable);
}

std::string Title(const std::string& id) { return ToolOutput({"xprop", "-id", id, "WM_NAME"}); }

int Process(const std::string& id) {
  const std::string text = ToolOutput({"xprop", "-id", id, "_NET_WM_PID"});
  const size_t at = text.find("= ");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 2);
}

// The main program's message boxes on the screen (captioned with the suite's name).
int MessageBoxes() {
  std::istringstream tree(ToolOutput({"xwininfo", "-root", "-tree"}));
  int count = 0;
  for (std::string line; std::getline(tree, line);) {
    if (line.find(" \"Kelvo\": ") != std::string::npos) ++count;
  }
  return count;
}

// A click on the photo once its thumbnail shows, then on the main bar's RAW button, until the
// server shows `count` converter windows inside the main window; false when it did not.
bool OpenInConverter(POINT photo, size_t count, const fs::path& scratch) {
  const std::string shot = (scratch / "bar.png").string();
  // On a busy machine the tab strip shows before the folder's thumbnails: a click on the empty
  // list would select nothing for the converter to open.
  const RECT thumbnail{photo.x - 50, photo.y - 40, photo.x + 50, photo.y + 40};
  if (!screen_area::Drawn(shot, thumbnail, kMinColours, kPatience)) return false;
  Click(photo);
  screen_area::Now(shot, kTabStrip);
  const std::vector<POINT> buttons = main_bar_buttons::ModuleButtonCentres(shot);
  if (buttons.size() != 4 || !main_bar_buttons::ClickButton(buttons[3], shot, kPatience)) return false;
  return WaitFor(seconds(120), [count] { return ConvertersInside().size() == count; });
}

std::vector<std::string> Steps(const std::string& screenshot) {
  std::vector<std::string> failures;
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-raw-tab");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  for (const char* name : {"IMG_0001.dng", "IMG_0002.dng"}) {
    if (Child({(fs::path(KELVO_TEST_DIR) / "kba_dng_maker").string(), (photos / name).string()})
            .ExitCodeWithin(seconds(60)) != 0) {
      return {"the DNG maker did not make the photos"};
    }
  }
  const auto found = [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; };
  Child manager({"openbox"}, {.folder = root});
  const kp::ui::qt_host::Scope desktop;
  Child klu({(fs::path(KELVO_BIN_DIR) / "klu").string(), "/b", photos.string()}, {.folder = root});
  const auto steps = [&]() -> std::string {
    if (!WaitFor(seconds(120), found)) return "the main window's communication window was not found";
    if (!screen_area::Drawn(screenshot, kTabStrip, kMinColours, main_tab_strip::kFirstDrawing)) return "the tab strip was not drawn";
    // The Manager's thumbnails: the first at (342, 230), the second beside it.
    const POINT first{342, 230}, second{512, 230};
    if (!OpenInConverter(first, 1, root)) return "the converter's window did not go inside the main window";
    const std::string converter = ConvertersInside().front();
    if (!WaitFor(kPatience, [&] { return IsViewable(converter); })) return "the converter's window does not show";
    if (!WaitFor(kPatience, [&] { return BarsShowAbove(converter); })) return "the converter's bars do not show in the main window's";
    PhotographScreen(screenshot, kMinColours, failures);
    const Bars bars = MenuBarAndRebar(converter);
    if (const std::string failure = MenuDropsBelow(bars.menu_bar, root); !failure.empty()) return failure;
    if (const std::string failure = TypedExposureBrightens(converter, root); !failure.empty()) return failure;

    const QImage tabs = screen_area::Now((root / "tabs.png").string(), kTabStrip);
    Click(Inside(converter, kSecondPhoto));
    if (!WaitFor(kPatience, [&] { return Title(converter).find("IMG_0002.dng") != std::string::npos; })) {
      return "a click on the film strip's second photo did not open it";
    }
    if (!screen_area::Changes((root / "caption.png").string(), kTabStrip, tabs, kPatience)) {
      return "the RAW tab's caption did not follow the photo";
    }
    Click(Inside(bars.rebar, kPreviousPhotoButton));
    if (!WaitFor(kPatience, [&] { return Title(converter).find("IMG_0001.dng") != std::string::npos; })) {
      return "a click on the rebar's previous photo button did not open the first photo again";
    }

    Click(Inside(converter, kPreview));
    kp::ui::qt_host::FakeKey(kTab, kControl);
    if (!WaitFor(kPatience, [&] { return !IsViewable(converter); })) return "Ctrl+Tab in the converter left its tab in front";
    if (!WaitFor(kPatience, [&] { return BarsHidden(converter); })) return "the converter's bars stayed with another tab";

    if (!OpenInConverter(second, 2, root)) return "a second converter got no tab of its own";
    std::vector<std::string> both = ConvertersInside();
    const std::string other = both.front() == converter ? both.back() : both.front();
    const int killed = Process(other);
    if (killed <= 0 || kill(killed, SIGKILL) != 0) return "the second converter's process was not found";
    if (!WaitFor(kPatience, [&] { return ConvertersInside().size() == 1; })) return "a killed converter's tab stayed";

    // The first converter's tab again; a photo queued there is work the main window asks about.
    Click(main_tab_strip::TabCentre(1));
    if (!WaitFor(kPatience, [&] { return IsViewable(converter); })) return "the first RAW tab did not come back";
    if (!WaitFor(kPatience, [&] { return BarsShowAbove(converter); })) return "the converter's bars did not come back with its tab";
    const int first_process = Process(converter);
    const POINT corner = Inside(converter, POINT{WindowNumber(converter, "Width:"), WindowNumber(converter, "Height:")});
    Click(POINT{corner.x + kQueueButtonFromBottomRight.x, corner.y + kQueueButtonFromBottomRight.y});
    const int boxes = MessageBoxes();
    Click(Inside(converter, kPreview));
    kp::ui::qt_host::FakeKey(kF4, kControl);
    if (!WaitFor(kPatience, [&] { return MessageBoxes() > boxes; })) return "closing the tab asked nothing";
    if (ConvertersInside().size() != 1) return "the tab closed before the answer";
    kp::ui::qt_host::FakeKey(kReturn);
    if (!WaitFor(kPatience, [&] { return ConvertersInside().empty(); })) return "the answered tab did not close";
    if (!WaitFor(kPatience, [&] { return kill(first_process, 0) != 0; })) return "the closed tab's converter did not end";
    return {};
  };
  if (const std::string failure = steps(); !failure.empty()) failures.push_back(failure);
  if (klu.ExitCode() != -1) failures.push_back("the main window's program ended");
  if (!klu.Stop(seconds(10))) std::fprintf(stderr, "raw_tab_window: the main program did not end\n");
  manager.Stop(seconds(10));
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return failures;
}

int Run(const std::string& screenshot) { return window_program::ReportFailures("raw_tab_window", Steps(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "raw_tab_window", Run); }
