// SPDX-License-Identifier: GPL-3.0-or-later
// The image editor's everyday moves on a real desktop under a window manager, driven through the
// X server (xdotool): "klu /e" with a camera photo (scikit-image's coffee picture made a JPEG
// with EXIF) shows it at 100 %; a drag of the zoom tool shows its rectangle until Escape gives
// the drag up; zoomed to 400 % by the wheel, Space held marks the pan tool in the tool column
// and a drag then pans the view by the drag while the zoom tool stays current (a drag alone
// would zoom), and a click on
// the zoom combo of the option bar and on its "100 %" row brings back the photo at 100 % with
// djpeg's pixels. Save As through the file dialog writes a PNG whose pixels equal djpeg's
// (ImageMagick's compare). The tool column's menu gives two columns: the column twice as wide,
// the tools two to a row. Last "klu /e" with a 24-megapixel photo of the same picture opens it
// in a second tab fitted to the view, beside the option bar, the tool column and the status
// bar, close to ImageMagick's reduction of the file. Each state is photographed. The program
// runs with user folders of its own.
#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/main_tab_strip.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using namespace editor_screen;
using std::chrono::seconds;
using window_program::Child;
using window_program::WaitFor;

constexpr int kMinColours = 64;
// The drag with Space held: a whole number of photo pixels at 400 %.
constexpr POINT kPanDrag{-120, -80};
constexpr QRgb kListHighlight = qRgb(0x33, 0x99, 0xFF);
constexpr QRgb kFieldWhite = qRgb(0xFF, 0xFF, 0xFF);
// Below the field's white, where its list begins.
constexpr int kFieldDepth = 20;
// The menu's item for two columns, by its mnemonic.
constexpr char kTwoColumnsKey[] = "t";
// Rows of the zoom combo's list from 400 % up to 100 % (the steps 200 % and 100 %).
constexpr int kRowsFrom400To100 = 2;
// Tools compared between one column and two: the first of the column, with no gap between.
constexpr int kToolsCompared = 6;
constexpr int kToolBarMargin = 2;
constexpr int kLargeWidth = 6000, kLargeHeight = 4000;

// The longest run of white on one row of the bars between the tab strip and the view: the inside
// of the zoom combo's field, the one wide white field there. Its middle, or -1, -1.
POINT ZoomComboField(const QImage& screen, int viewTop) {
  POINT best{-1, -1};
  int longest = 0;
  for (int y = main_tab_strip::kModuleOnScreen.top; y < viewTop; ++y) {
    for (int x = 0, run = 0; x < screen.width(); ++x) {
      run = screen.pixel(x, y) == kFieldWhite ? run + 1 : 0;
      if (run > longest) {
        longest = run;
        best = POINT{x - run / 2, y};
      }
    }
  }
  return best;
}

// The highlighted row of the open list below the combo's field: its top and bottom on the
// column through the field's middle, or an empty pair.
std::pair<int, int> HighlightedRow(const QImage& screen, POINT field) {
  int top = -1, bottom = -1;
  for (int y = field.y + kFieldDepth; y < screen.height(); ++y) {
    if (screen.pixel(field.x, y) != kListHighlight) continue;
    if (top < 0) top = y;
    bottom = y;
  }
  return {top, bottom};
}

struct Desk {
  std::string screenshot;
  fs::path files;
  QRgb background = 0;
  RECT view{};
  Box photo;     // at 100 %
  QImage opened;  // the screen once the photo showed, fitted as it fits
  int button = 0;  // the tool column's button size
  std::vector<std::string>& failures;

  std::string Shot() const { return Sibling(screenshot, "editor_desk_step.png"); }
  void Photograph(const std::string& name) const { PhotographScreen(Sibling(screenshot, name), kMinColours, failures); }
  bool Fail(std::string failure) const {
    failures.push_back(std::move(failure));
    return false;
  }
  bool Click(POINT at, int button) const {
    return RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", std::to_string(button)},
                   files);
  }
  // The photo at 100 % in the view's middle, with djpeg's pixels.
  bool ShowsPhotoAt100(const char* after) {
    if (!BoxBecomes(Shot(), background, [](const Box& b) { return b.Width() == kPhotoWidth && b.Height() == kPhotoHeight; },
                    photo)) {
      return Fail(std::string(after) + " the photo is not shown at 100 %: its box is " + BoxText(photo));
    }
    const QImage decoded(QString::fromStdString((files / "coffee.ppm").string()));
    const int difference = LargestDifference(QImage(QString::fromStdString(Shot())), photo, decoded);
    if (difference > 0) return Fail(std::string(after) + " the photo differs from djpeg's pixels by " + std::to_string(difference));
    return true;
  }
};

// The zoom tool, current at start, shows its rectangle while dragged; Escape gives the drag up,
// so that the rectangle goes and the release zooms nothing.
bool ZoomDragShowsItsRectangle(Desk& desk) {
  const POINT from{desk.photo.left + 100, desk.photo.top + 80}, to{from.x + 160, from.y + 120};
  const RECT bottomEdge{from.x + 10, to.y - 2, to.x - 10, to.y + 3};
  const QImage before = screen_area::Now(desk.Shot(), bottomEdge);
  if (!RunTool({"xdotool", "mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1", "mousemove",
                std::to_string(from.x + 40), std::to_string(from.y + 30), "mousemove", std::to_string(to.x),
                std::to_string(to.y)},
               desk.files)) {
    return desk.Fail("xdotool did not drag");
  }
  if (!screen_area::Changes(desk.Shot(), bottomEdge, before, kPatience)) {
    return desk.Fail("a drag of the zoom tool did not show its rectangle");
  }
  desk.Photograph("editor_desk_zoom_drag.png");
  if (!Keys({"Escape"}, desk.files) || !RunTool({"xdotool", "mouseup", "1"}, desk.files)) {
    return desk.Fail("xdotool did not end the drag");
  }
  if (!screen_area::Stands(desk.Shot(), bottomEdge, kPatience, [&](const QImage& now) { return now == before; })) {
    return desk.Fail("Escape did not take the zoom tool's rectangle away");
  }
  return desk.ShowsPhotoAt100("after the zoom drag given up,");
}

// The photo at 100 % when opened, then the wheel with Ctrl+Shift to 200 % and 400 %.
bool OpenAndZoomIn(Desk& desk) {
  if (!screen_area::Drawn(desk.Shot(), RECT{0, 0, 1280, 1024}, kMinColours, kPatience)) return desk.Fail("the photo was not drawn");
  const QImage first(QString::fromStdString(desk.Shot()));
  desk.background = first.pixel(first.width() - 60, first.height() * 3 / 4 + 40);
  if (!desk.ShowsPhotoAt100("once opened")) return false;
  desk.opened = QImage(QString::fromStdString(desk.Shot()));
  desk.view = ViewArea(desk.opened, desk.photo, desk.background);
  desk.Photograph(fs::path(desk.screenshot).filename().string());
  if (!ZoomDragShowsItsRectangle(desk)) return false;
  const POINT middle{(desk.photo.left + desk.photo.right) / 2, (desk.photo.top + desk.photo.bottom) / 2};
  Box box;
  if (!Wheel(middle, "ctrl+shift", 4, desk.files) ||
      !BoxBecomes(desk.Shot(), desk.background, [](const Box& b) { return b.Width() == 2 * kPhotoWidth; }, box)) {
    return desk.Fail("the wheel did not zoom to 200 %: the photo's box is " + BoxText(box));
  }
  // At 400 % the photo is larger than the view, whose width its box then takes.
  if (!Wheel(middle, "ctrl+shift", 4, desk.files) ||
      !BoxBecomes(desk.Shot(), desk.background, [](const Box& b) { return b.Width() > 2 * kPhotoWidth; }, box)) {
    return desk.Fail("the wheel did not zoom to 400 %: the photo's box is " + BoxText(box));
  }
  return true;
}

// Space held with a drag: the view's pixels follow the pointer by the drag.
bool SpacePans(Desk& desk) {
  const POINT from{(desk.view.left + desk.view.right) / 2, (desk.view.top + desk.view.bottom) / 2};
  const POINT to{from.x + kPanDrag.x, from.y + kPanDrag.y};
  const RECT area{from.x - 100, from.y - 100, from.x + 100, from.y + 100};
  const QImage before = screen_area::Now(desk.Shot(), area);
  desk.Photograph("editor_desk_400.png");
  // The drag starts once the view has taken the key: the tool column then marks the pan tool.
  const RECT column{0, desk.view.top, desk.view.left, desk.view.bottom};
  const QImage zoomMarked = screen_area::Now(desk.Shot(), column);
  if (!RunTool({"xdotool", "mousemove", std::to_string(from.x), std::to_string(from.y), "keydown", "space"},
               desk.files)) {
    return desk.Fail("xdotool did not hold Space");
  }
  if (!screen_area::Changes(desk.Shot(), column, zoomMarked, kPatience)) {
    return desk.Fail("Space held did not make the pan tool current in the tool column");
  }
  desk.Photograph("editor_desk_space.png");
  std::vector<std::string> drag{"xdotool", "mousedown", "1"};
  for (int step = 1; step <= 4; ++step) {
    drag.insert(drag.end(), {"mousemove", std::to_string(from.x + kPanDrag.x * step / 4),
                             std::to_string(from.y + kPanDrag.y * step / 4)});
  }
  drag.insert(drag.end(), {"mouseup", "1"});
  if (!RunTool(drag, desk.files)) return desk.Fail("xdotool did not drag with Space held");
  // Space is let go once the pan shows, as a hand lets it go after the drag: the window
  // manager holds the buttons back until it has seen the press, and a release sent at once
  // could reach the program before them.
  const RECT moved{area.left + kPanDrag.x, area.top + kPanDrag.y, area.right + kPanDrag.x, area.bottom + kPanDrag.y};
  const bool panned = screen_area::Stands(desk.Shot(), moved, kPatience, [&](const QImage& now) { return now == before; });
  if (!RunTool({"xdotool", "keyup", "space"}, desk.files)) return desk.Fail("xdotool did not let Space go");
  if (!panned) {
    desk.Photograph("editor_desk_pan_failed.png");
    return desk.Fail("Space with a drag did not pan the view by the drag to " + std::to_string(to.x) + "," +
                     std::to_string(to.y));
  }
  desk.Photograph("editor_desk_panned.png");
  return true;
}

// A click on the zoom combo opens its list with 400 % marked; a click two rows up on "100 %".
bool ComboPicks100(Desk& desk) {
  const POINT field = ZoomComboField(Grab(desk.Shot()), desk.view.top);
  if (field.x < 0 || !desk.Click(field, 1)) return desk.Fail("the zoom combo's field was not found on the option bar");
  std::pair<int, int> row;
  if (!WaitFor(kPatience, [&] {
        row = HighlightedRow(Grab(desk.Shot()), field);
        return row.first > field.y;
      })) {
    return desk.Fail("a click on the zoom combo at " + std::to_string(field.x) + "," + std::to_string(field.y) +
                     " did not open its list");
  }
  desk.Photograph("editor_desk_zoom_list.png");
  const int height = row.second - row.first + 1;
  if (!desk.Click(POINT{field.x, (row.first + row.second) / 2 - kRowsFrom400To100 * height}, 1)) {
    return desk.Fail("xdotool did not click the list");
  }
  if (!desk.ShowsPhotoAt100("after the zoom combo's 100 %,")) return false;
  desk.Photograph("editor_desk_zoom_100.png");
  return true;
}

// Ctrl+Shift+S, the PNG's path typed into the dialog's name field and Return, Return on the
// Format page: the file has djpeg's pixels.
bool SavesAsPng(Desk& desk) {
  if (!NoteFrameTitle(desk.files) || !Keys({"ctrl+shift+s"}, desk.files) ||
      !WaitFor(kPatience, [&] { return WindowActive("Save As", desk.files); })) {
    return desk.Fail("Ctrl+Shift+S did not open the save dialog");
  }
  desk.Photograph("editor_desk_save_as.png");
  const fs::path png = desk.files / "coffee_saved.png";
  if (!RunTool({"xdotool", "type", "--delay", "10", png.string()}, desk.files) || !Keys({"Return"}, desk.files)) {
    return desk.Fail("xdotool did not type the name");
  }
  if (!TakeShownFormat(desk.files)) return desk.Fail("Save As showed no Format page to take");
  // ImageMagick counts the pixels that differ from djpeg's; it fails while the file is not whole.
  const auto samePixels = [&] {
    Child compare({"compare", "-metric", "AE", png.string(), (desk.files / "coffee.ppm").string(), "null:"},
                  {.folder = desk.files});
    return compare.ExitCodeWithin(seconds(60)) == 0;
  };
  if (!WaitFor(kPatience, [&] { return !WindowShown("Save As", desk.files) && samePixels(); })) {
    return desk.Fail("Save As did not write a PNG with djpeg's pixels: " + png.string());
  }
  return true;
}

// The tool column's menu from a right click, its "Two columns": the column takes twice the
// buttons' width, and the first tools stand two to a row, each with its picture of before.
bool TwoToolColumns(Desk& desk) {
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const int columnLeft = -frame.left, columnTop = desk.view.top;
  const int oneWidth = desk.view.left - columnLeft, button = oneWidth - 2 * kToolBarMargin;
  desk.button = button;
  const QImage before = Grab(desk.Shot());
  const auto cell = [&](const QImage& screen, int row, int column) {
    return screen.copy(columnLeft + kToolBarMargin + column * button, columnTop + kToolBarMargin + row * button, button,
                       button);
  };
  const POINT empty{columnLeft + oneWidth / 2, desk.view.bottom - 40};
  // The menu opens beside the click, over the view's empty background.
  const RECT menu{empty.x + 20, empty.y - 60, empty.x + 120, empty.y + 20};
  if (!desk.Click(empty, 3) || !screen_area::Changes(desk.Shot(), menu, Area(before, menu), kPatience)) {
    return desk.Fail("a right click on the tool column did not open its menu");
  }
  desk.Photograph("editor_desk_column_menu.png");
  const int twoWidth = 2 * button + 2 * kToolBarMargin;
  const auto viewMoved = [&](const QImage& screen) {
    return screen.pixel(columnLeft + twoWidth, desk.view.bottom - 40) == desk.background &&
           screen.pixel(columnLeft + twoWidth - 1, desk.view.bottom - 40) != desk.background;
  };
  if (!Keys({kTwoColumnsKey}, desk.files) ||
      !screen_area::Stands(desk.Shot(), RECT{0, 0, 1280, 1024}, kPatience, viewMoved)) {
    return desk.Fail("the menu's two columns did not widen the tool column to " + std::to_string(twoWidth) + " pixels");
  }
  const QImage after(QString::fromStdString(desk.Shot()));
  for (int tool = 0; tool < kToolsCompared; ++tool) {
    if (cell(after, tool / 2, tool % 2) != cell(before, tool, 0)) {
      return desk.Fail("tool " + std::to_string(tool + 1) + " does not stand in row " + std::to_string(tool / 2 + 1) +
                       ", column " + std::to_string(tool % 2 + 1));
    }
  }
  desk.Photograph("editor_desk_two_columns.png");
  desk.view.left = columnLeft + twoWidth;
  // The keys and the wheel are the view's again once the menu is gone.
  Box box;
  const POINT middle{(desk.view.left + desk.view.right) / 2, (desk.view.top + desk.view.bottom) / 2};
  if (!Wheel(middle, "ctrl+shift", 4, desk.files) ||
      !BoxBecomes(desk.Shot(), desk.background, [](const Box& b) { return b.Width() == 2 * kPhotoWidth; }, box)) {
    return desk.Fail("after the tool column's menu the wheel did not zoom the view: the photo's box is " + BoxText(box));
  }
  return true;
}

// The mean difference of a channel between the screen's photo and ImageMagick's reduction of
// the file to the photo's box; -1 when ImageMagick made none.
double MeanDifference(const QImage& screen, const Box& box, const fs::path& jpeg, const fs::path& folder) {
  const fs::path reduced = folder / "reduced.ppm";
  const std::string size = std::to_string(box.Width()) + "x" + std::to_string(box.Height()) + "!";
  if (!RunTool({"convert", jpeg.string(), "-resize", size, reduced.string()}, folder)) return -1;
  const QImage expected(QString::fromStdString(reduced.string()));
  if (expected.size() != QSize(box.Width(), box.Height())) return -1;
  double sum = 0;
  for (int y = 0; y < expected.height(); ++y) {
    for (int x = 0; x < expected.width(); ++x) {
      const QRgb a = screen.pixel(box.left + x, box.top + y), b = expected.pixel(x, y);
      sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }
  }
  return sum / (3.0 * expected.width() * expected.height());
}

// Where a photo of the size shows fitted to the view: at the larger scale at which it fits, in
// the view's middle.
RECT FittedPlace(const RECT& view, int width, int height) {
  const int viewWidth = view.right - view.left, viewHeight = view.bottom - view.top;
  const double scale = std::min(static_cast<double>(viewWidth) / width, static_cast<double>(viewHeight) / height);
  const int w = static_cast<int>(width * scale + 0.5), h = static_cast<int>(height * scale + 0.5);
  const int left = view.left + (viewWidth - w) / 2, top = view.top + (viewHeight - h) / 2;
  return RECT{left, top, left + w, top + h};
}

// Whether the screen shows the photo at the place: the middles of its edges, a pixel inside,
// are the photo's, and two pixels outside, where that is still the view, the background's.
bool ShowsAt(const QImage& screen, const RECT& place, const RECT& view, QRgb background) {
  const int cx = (place.left + place.right) / 2, cy = (place.top + place.bottom) / 2;
  const POINT inside[] = {{place.left + 1, cy}, {place.right - 2, cy}, {cx, place.top + 1}, {cx, place.bottom - 2}};
  const POINT outside[] = {{place.left - 2, cy}, {place.right + 1, cy}, {cx, place.top - 2}, {cx, place.bottom + 1}};
  for (const POINT p : inside) {
    if (screen.pixel(p.x, p.y) == background) return false;
  }
  for (const POINT p : outside) {
    const bool inView = p.x >= view.left && p.x < view.right && p.y >= view.top && p.y < view.bottom;
    if (inView && screen.pixel(p.x, p.y) != background) return false;
  }
  return true;
}

// "klu /e" with the 24-megapixel photo, handed to the running program: a second tab shows it
// fitted, with the option bar's zoom combo, the tool column of two columns and the status bar
// as before.
bool OpensLargePhotoFitted(Desk& desk, const std::string& klu) {
  const QImage before = Grab(desk.Shot());
  const fs::path jpeg = desk.files / "large.jpg";
  if (Child({klu, "/e", jpeg.string()}, {.folder = desk.files}).ExitCodeWithin(seconds(60)) != 0) {
    return desk.Fail("\"klu /e\" did not hand the large photo to the running program");
  }
  const RECT place = FittedPlace(desk.view, kLargeWidth, kLargeHeight);
  if (!screen_area::Stands(desk.Shot(), RECT{0, 0, before.width(), before.height()}, kPatience,
                           [&](const QImage& now) { return ShowsAt(now, place, desk.view, desk.background); })) {
    return desk.Fail("the 24-megapixel photo is not fitted to the view at " + std::to_string(place.left) + "," +
                     std::to_string(place.top) + " to " + std::to_string(place.right) + "," + std::to_string(place.bottom));
  }
  const QImage after(QString::fromStdString(desk.Shot()));
  const Box box{place.left, place.top, place.right - 1, place.bottom - 1};
  const double difference = MeanDifference(after, box, jpeg, desk.files);
  std::printf("editor_desk_window: the fitted photo differs from ImageMagick's reduction by %.2f on average\n",
              difference);
  if (difference < 0 || difference > 6) return desk.Fail("the fitted photo is not the file's picture");
  // The bars show the commands' states as the program next sits idle after input: the pointer
  // moved by a pixel.
  const POINT middle{(desk.view.left + desk.view.right) / 2, (desk.view.top + desk.view.bottom) / 2};
  if (!RunTool({"xdotool", "mousemove", std::to_string(middle.x + 1), std::to_string(middle.y)}, desk.files)) {
    return desk.Fail("xdotool did not move the pointer");
  }
  const RECT column{0, desk.view.top, desk.view.left, desk.view.bottom};
  if (!screen_area::Stands(desk.Shot(), column, kPatience, [&](const QImage& now) { return now == Area(before, column); })) {
    return desk.Fail("the second tab does not show the tool column of two columns");
  }
  const POINT field = ZoomComboField(after, desk.view.top);
  const RECT combo{field.x - 30, field.y, field.x + 30, field.y + 12};
  if (field.x < 0 || Area(after, combo) != Area(desk.opened, combo)) {
    return desk.Fail("the second tab's option bar does not show the zoom combo at fit");
  }
  const RECT status{desk.view.left, desk.view.bottom, after.width(), after.height()};
  if (screen_area::Colours(Area(after, status)) < 4 || Area(after, status) == Area(before, status)) {
    return desk.Fail("the status bar does not tell of the large photo");
  }
  desk.Photograph("editor_desk_24mp.png");
  return true;
}

std::vector<std::string> Session(const std::string& screenshot) {
  const auto large = [](const fs::path& files) {
    return MakeCameraPhoto(files, "large", std::to_string(kLargeWidth) + "x" + std::to_string(kLargeHeight) + "!");
  };
  return RunEditorOnPhoto("editor_desk_window", "kelvo-editor-desk", screenshot, large,
                          [&](const fs::path& files, Child&, std::vector<std::string>& failures) {
                            Desk desk{screenshot, files, 0, {}, {}, {}, 0, failures};
                            (void)(OpenAndZoomIn(desk) && SpacePans(desk) && ComboPicks100(desk) &&
                                   SavesAsPng(desk) && TwoToolColumns(desk) &&
                                   OpensLargePhotoFitted(desk, (fs::path(KELVO_BIN_DIR) / "klu").string()));
                          });
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_desk_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_desk_window", Main); }
