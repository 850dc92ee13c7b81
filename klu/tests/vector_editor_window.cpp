// SPDX-License-Identifier: GPL-3.0-or-later
// The vector editor in the running program on a real desktop under a window manager, driven
// through the X server (xdotool): "klu /e" with a page package opens it in the Vector editor
// tab, the page fitted into the view between the option bar and the status bar with the
// package's red rectangle on it (photographed); Ctrl+S writes the package in place, which the
// page engine of this program reads back with its object and packs as the same document at
// every further save and open. Then the mouse draws: the rectangle tool's key and a drag add a
// rectangle, the ellipse tool's an ellipse, each selected with its handles where the drag went
// and drawn with the editor's current pen; the text tool's button and a drag add a text frame,
// into which letters are typed. Undo takes every step away down to the package as it was opened
// and redo brings every one back, each step seen on the page and saved and read back. Ctrl+P
// prints the page through the print dialog, whose pages show, to the queue of a private print
// server; Ctrl+Shift+E exports it as a PDF file that qpdf checks, whose font pdffonts lists as
// embedded and whose text pdftotext reads, and whose render by pdftoppm comes close to the page
// image the editor's rasterising writes. A packed document by itself opens read-only (a drag
// draws nothing, Ctrl+S writes nothing); a package with a table shows the table's header band
// once the shape tool edits it (photographed), clicks move the current cell's frame without
// leaving a mark behind, a double click edits a cell, a typed digit shows in it and stays when
// Escape ends the edit, and Ctrl+S writes it as the cell's text. A package with a star shows the
// star's frame handles once the shape tool edits it (photographed before and after the drag); a
// drag of a corner handle grows the star, whose saved record reaches where the drag ended with
// its arms and profile kept, the handles and outline drawn whole on the new frame, and Ctrl+Z
// puts it back. Each time the program ends when asked, also after a step that failed. It
// runs with user folders of its own.
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/main_tab_strip.h"
#include "klu/tests/page_packages.h"
#include "klu/tests/screen_area.h"
#include "klu/tests/wizard_screen.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "tests/support/pdf_pages.h"
#include "tests/support/print_server.h"

namespace {

namespace fs = std::filesystem;
using namespace editor_screen;
using window_program::Child;
using window_program::WaitFor;
using std::chrono::seconds;

constexpr int kMinColours = 8;
// The text typed into the text frame, and the frame's corners (hundredths of the page).
constexpr char kFrameText[] = "Plan";
constexpr POINT kFrameFrom{55, 70}, kFrameTo{90, 80};

// The packed document inside a package, read with unzip.
std::string Packed(const fs::path& package) {
  return window_program::CommandOutput({"unzip", "-p", package.string(), "content.kvd"});
}

// The box of the pixels near the colour inside the area; empty when none.
Box ColourBox(const QImage& screen, const Box& area, COLORREF fill) {
  const QRgb colour = qRgb(GetRValue(fill), GetGValue(fill), GetBValue(fill));
  Box found{area.right, area.bottom, area.left - 1, area.top - 1};
  const auto near = [&](QRgb pixel) {
    return std::abs(qRed(pixel) - qRed(colour)) < 40 && std::abs(qGreen(pixel) - qGreen(colour)) < 40 &&
           std::abs(qBlue(pixel) - qBlue(colour)) < 40;
  };
  for (int y = area.top; y <= area.bottom; ++y) {
    for (int x = area.left; x <= area.right; ++x) {
      if (!near(screen.pixel(x, y))) continue;
      found = Box{std::min(found.left, x), std::min(found.top, y), std::max(found.right, x), std::max(found.bottom, y)};
    }
  }
  return found;
}

// The page's box on the screen: inside the dark frame line that the view draws round the paper,
// found from the middle of the module area outwards (the view's own background may be white).
Box PageBox(const QImage& screen) {
  const int cx = screen.width() / 2, cy = (main_tab_strip::kModuleOnScreen.top + screen.height()) / 2;
  const auto dark = [&](int x, int y) { return qGray(screen.pixel(x, y)) < 128; };
  Box box{cx, cy, cx, cy};
  while (box.left > 0 && !dark(box.left - 1, cy)) --box.left;
  while (box.right < screen.width() - 1 && !dark(box.right + 1, cy)) ++box.right;
  while (box.top > 0 && !dark(cx, box.top - 1)) --box.top;
  while (box.bottom < screen.height() - 1 && !dark(cx, box.bottom + 1)) ++box.bottom;
  return box;
}

struct Desk {
  std::string screenshot;
  fs::path files;
  std::vector<std::string>& failures;
  Box page;

  std::string Shot() const { return Sibling(screenshot, "vector_editor_step.png"); }
  bool Fail(const std::string& failure) const {
    failures.push_back(failure);
    return false;
  }
};

// The page fitted into the view: the whole page on the screen below the bars, with the view's
// background around it, and the status bar's text below the view.
bool OpensFitted(Desk& desk) {
  if (!screen_area::Drawn(desk.Shot(), main_tab_strip::kModuleOnScreen, kMinColours, kPatience)) {
    return desk.Fail("the vector editor was not drawn");
  }
  Box last;
  const bool stands = WaitFor(kPatience, [&] {
    const Box now = PageBox(Grab(desk.Shot()));
    const bool ok = now.Height() > 400 && now == last;
    last = now;
    return ok;
  });
  desk.page = last;
  if (!stands) return desk.Fail("no page was shown: its box is " + BoxText(desk.page));
  const QImage screen = Grab(desk.Shot());
  // Fitted: the page's whole height shows inside the view, with some of the view around it.
  const bool framed = desk.page.top > main_tab_strip::kModuleOnScreen.top + 40 &&
                      desk.page.bottom < screen.height() - 60 && desk.page.left > 100 &&
                      desk.page.right < screen.width() - 100;
  if (!framed) return desk.Fail("the page is not fitted into the view: " + BoxText(desk.page));
  // The option bar above the view and the status bar below it are drawn.
  const RECT bars{0, main_tab_strip::kModuleOnScreen.top, 600, desk.page.top - 10};
  const RECT status{0, screen.height() - 24, 400, screen.height()};
  if (screen_area::Colours(Area(screen, bars)) < 4) return desk.Fail("the option bar is not drawn");
  if (screen_area::Colours(Area(screen, status)) < 2) return desk.Fail("the status bar is not drawn");
  return true;
}

// The package's red rectangle drawn inside the page, in its top left quarter.
bool RectangleOnPage(Desk& desk) {
  Box red;
  const Box& page = desk.page;
  const auto placed = [&](const Box& b) {
    return b.Width() > 8 && b.Height() > 8 && b.left > page.left && b.top > page.top &&
           b.right < (page.left + page.right) / 2 && b.bottom < (page.top + page.bottom) / 2;
  };
  const bool shown = WaitFor(kPatience, [&] {
    const Box now = ColourBox(Grab(desk.Shot()), page, page_packages::kRectangleColour);
    const bool stands = placed(now) && now == red;
    red = now;
    return stands;
  });
  return shown || desk.Fail("the package's rectangle is not drawn in the page's top left corner: its box is " +
                            BoxText(red) + " in the page " + BoxText(page));
}

// A point of the page, in hundredths of its width and height.
POINT OnPage(const Box& page, int x, int y) {
  return POINT{page.left + page.Width() * x / 100, page.top + page.Height() * y / 100};
}

// Whether a dark mark (a selection handle) lies within a few pixels of the point.
bool MarkNear(const QImage& screen, POINT at) {
  for (int y = at.y - 3; y <= at.y + 3; ++y) {
    for (int x = at.x - 3; x <= at.x + 3; ++x) {
      if (qGray(screen.pixel(x, y)) < 100) return true;
    }
  }
  return false;
}

// The key that chooses a drawing tool, then a drag across the page from `a` to `b` (hundredths
// of the page); true once the page has changed under the drag and the new object, selected,
// shows its handles at the drag's four corners.
bool DrawsWithTool(Desk& desk, const std::string& key, POINT a, POINT b) {
  const POINT from = OnPage(desk.page, a.x, a.y), to = OnPage(desk.page, b.x, b.y);
  const RECT under{from.x - 8, from.y - 8, to.x + 8, to.y + 8};
  const QImage before = screen_area::Now(desk.Shot(), under);
  // The key goes first: the program takes the X server's events in order.
  if (!Keys({key}, desk.files) || !DragOnScreen(from, to, desk.files)) return desk.Fail("xdotool did not drag with " + key);
  if (!screen_area::Changes(desk.Shot(), under, before, kPatience)) return desk.Fail("the drag with " + key + " drew nothing");
  const QImage screen(QString::fromStdString(desk.Shot()));
  for (const POINT corner : {from, to, POINT{from.x, to.y}, POINT{to.x, from.y}}) {
    if (!MarkNear(screen, corner)) {
      return desk.Fail("the object drawn with " + key + " has no handle at " + std::to_string(corner.x) + "," +
                       std::to_string(corner.y));
    }
  }
  return true;
}

// Whether a drawn object's outline shows at the point (hundredths of the page), away from any
// handle; true once it does.
bool OutlineAt(Desk& desk, const std::string& what, POINT at) {
  const POINT point = OnPage(desk.page, at.x, at.y);
  return WaitFor(kPatience, [&] { return MarkNear(Grab(desk.Shot()), point); }) ||
         desk.Fail(what + " shows no outline at " + std::to_string(point.x) + "," + std::to_string(point.y));
}

// A key that changes the page where a drag from `a` to `b` went (undo); true once the change
// stands.
bool KeyChangesUnder(Desk& desk, const std::string& key, POINT a, POINT b) {
  const POINT from = OnPage(desk.page, a.x, a.y), to = OnPage(desk.page, b.x, b.y);
  const RECT under{from.x - 8, from.y - 8, to.x + 8, to.y + 8};
  const QImage before = screen_area::Now(desk.Shot(), under);
  return (Keys({key}, desk.files) && screen_area::Changes(desk.Shot(), under, before, kPatience)) ||
         desk.Fail(key + " changed nothing on the page");
}

// The centre of the tool button that shows the 16-pixel picture of the strip's cell inside the
// area: the place where the picture's opaque pixels come closest to the screen's; (-1, -1) when
// no place comes close.
POINT ButtonShowing(const QImage& screen, const RECT& area, int cell) {
  const QImage strip = QImage::fromData(QByteArray::fromStdString(window_program::CommandOutput(
      {"unzip", "-p", (fs::path(KELVO_BIN_DIR) / "icons.ksi").string(), "icons16.png"})));
  const QImage icon = strip.copy(cell * 16, 0, 16, 16).convertToFormat(QImage::Format_ARGB32);
  POINT best{-1, -1};
  long closest = 16L * 16 * 40;  // a grey step of 40 per opaque pixel at most
  for (int y = area.top; y + 16 <= area.bottom; ++y) {
    for (int x = area.left; x + 16 <= area.right; ++x) {
      long apart = 0;
      for (int j = 0; j < 16 && apart < closest; ++j) {
        for (int i = 0; i < 16; ++i) {
          if (qAlpha(icon.pixel(i, j)) == 255) apart += std::abs(qGray(icon.pixel(i, j)) - qGray(screen.pixel(x + i, y + j)));
        }
      }
      if (apart < closest) {
        closest = apart;
        best = POINT{x + 8, y + 8};
      }
    }
  }
  return best;
}

// The text tool's button on the tools bar (found by its picture), then a drag across the page
// draws a text frame.
bool DrawsTextFrame(Desk& desk) {
  constexpr int kTextToolPicture = 184;
  const RECT bars{0, main_tab_strip::kModuleOnScreen.top, 800, desk.page.top - 10};
  const POINT button = ButtonShowing(Grab(desk.Shot()), bars, kTextToolPicture);
  if (button.x < 0) return desk.Fail("the text tool's button was not found");
  if (!ClickAnswered(button, 1, desk.files)) return desk.Fail("the text tool's button did not answer a click");
  const POINT from = OnPage(desk.page, kFrameFrom.x, kFrameFrom.y), to = OnPage(desk.page, kFrameTo.x, kFrameTo.y);
  const RECT under{from.x - 8, from.y - 8, to.x + 8, to.y + 8};
  const QImage before = screen_area::Now(desk.Shot(), under);
  if (!DragOnScreen(from, to, desk.files)) return desk.Fail("xdotool did not drag with the text tool");
  if (!screen_area::Changes(desk.Shot(), under, before, kPatience)) return desk.Fail("the text tool drew nothing");
  // The new frame is being edited: plain and shifted letters type into it.
  if (!TypeEachAnswered(kFrameText, desk.files)) return desk.Fail("the letters typed into the text frame showed nothing");
  PhotographScreen(Sibling(desk.screenshot, "vector_editor_text.png"), kMinColours, desk.failures);
  return true;
}

// What the undo history holds, oldest first: the objects drawn with the area each covers
// (hundredths of the page) and a point of its outline away from its handles (none for the text
// frame, whose dotted frame is light), then one step for the letters typed into the frame, which
// the editing tool hands to the document when the save asks it for its pending work.
struct Drawn {
  std::string what;
  POINT from, to;
  std::optional<POINT> outline;
  bool object;
};

std::vector<Drawn> History() {
  const Drawn frame{"the text frame", kFrameFrom, kFrameTo, std::nullopt, true};
  return {{"the rectangle", {40, 40}, {75, 60}, POINT{49, 40}, true},
          {"the ellipse", {20, 70}, {50, 90}, POINT{20, 80}, true},
          frame,
          {std::string("the text \"") + kFrameText + "\"", kFrameFrom, kFrameTo, std::nullopt, false}};
}

// Whether a dark mark shows at the point (hundredths of the page) as `shown` says, once it does.
bool OutlineBecomes(Desk& desk, POINT at, bool shown) {
  const POINT point = OnPage(desk.page, at.x, at.y);
  return WaitFor(kPatience, [&] { return MarkNear(Grab(desk.Shot()), point) == shown; });
}

// Ctrl+S writes the package in place; true when it then holds `objects` objects.
bool SavesWith(Desk& desk, const fs::path& package, page_packages::Engine& engine, int objects) {
  const auto written = fs::last_write_time(package);
  Keys({"ctrl+s"}, desk.files);
  if (!WaitFor(kPatience, [&] { return fs::last_write_time(package) != written; })) {
    return desk.Fail("Ctrl+S did not write the package");
  }
  const int held = engine.Objects(package);
  return held == objects ||
         desk.Fail("the saved package holds " + std::to_string(held) + " objects, not " + std::to_string(objects));
}

// Ctrl+Z takes the history back to the package as it was opened, each step changing the page
// where its object lies (an object's outline gone), then Ctrl+Y brings every step back; after
// each key the package is saved and holds the objects then drawn.
bool UndoesToTheStartAndRedoesToTheEnd(Desk& desk, const fs::path& package, page_packages::Engine& engine) {
  const std::vector<Drawn> history = History();
  // The objects drawn by the steps before `end`, with the package's own rectangle.
  const auto objectsBefore = [&](size_t end) {
    return 1 + static_cast<int>(std::count_if(history.begin(), history.begin() + static_cast<long>(end),
                                              [](const Drawn& step) { return step.object; }));
  };
  const auto replays = [&](const std::string& key, size_t step, bool back) {
    const Drawn& drawn = history[step];
    if (!KeyChangesUnder(desk, key, drawn.from, drawn.to)) return desk.Fail(key + " did not change " + drawn.what);
    if (drawn.outline && !OutlineBecomes(desk, *drawn.outline, !back)) {
      return desk.Fail(key + (back ? " left the outline of " : " did not bring back the outline of ") + drawn.what);
    }
    return SavesWith(desk, package, engine, objectsBefore(back ? step : step + 1));
  };
  for (size_t step = history.size(); step-- > 0;) {
    if (!replays("ctrl+z", step, true)) return false;
  }
  PhotographScreen(Sibling(desk.screenshot, "vector_editor_undone.png"), kMinColours, desk.failures);
  for (size_t step = 0; step < history.size(); ++step) {
    if (!replays("ctrl+y", step, false)) return false;
  }
  return true;
}

// Whether the PDF holds one page with the drawn rectangle's outline in the band of the page where
// it was drawn (pdftoppm).
bool OnePageWithTheRectangle(const fs::path& pdf) {
  if (kelvo::test::PdfInfoValue(pdf, "Pages") != "1") return false;
  // The thin pen comes out as a line of one device pixel, grey once rasterised.
  const kelvo::test::GreyPage page = kelvo::test::RasteriseFirstPage(pdf, 150);
  const RECT drawn = kelvo::test::DarkBox(page, 200, page.height * 35 / 100, page.height * 65 / 100);
  return drawn.right - drawn.left > page.width / 5;
}

// The keys open a dialog: true once a window other than the frame has the keyboard.
bool KeysOpenADialog(Desk& desk, const std::string& keys) {
  const auto dialog = [&] {
    return RunTool({"sh", "-c",
                    "n=$(xdotool getactivewindow getwindowname) && [ -n \"$n\" ] && [ \"$n\" != \"$(cat \"$0\")\" ]",
                    (desk.files / "frame-title.txt").string()},
                   desk.files);
  };
  return (NoteFrameTitle(desk.files) && Keys({keys}, desk.files) && WaitFor(kPatience, dialog)) ||
         desk.Fail(keys + " showed no dialog");
}

// The window with the keyboard (a dialog) shows more than its background between its caption
// and its buttons: the pages of its sheet, once they are drawn.
bool DialogShowsItsPages(Desk& desk) {
  const RECT dialog = wizard_screen::ActiveWindowRect();
  const RECT inside{dialog.left + 10, dialog.top + 30, dialog.right - 10, (dialog.top * 2 + dialog.bottom * 3) / 5};
  return (dialog.right - dialog.left > 40 && WaitFor(kPatience, [&] {
            return screen_area::Colours(Area(Grab(desk.Shot()), inside)) >= 4;
          })) ||
         desk.Fail("the print dialog shows none of its pages");
}

// Ctrl+P opens the print dialog with its pages, Return prints: true once the queue's PDF holds
// the page.
bool PrintsThePage(Desk& desk, const kelvo::test::PrintServer& server) {
  if (!KeysOpenADialog(desk, "ctrl+p") || !DialogShowsItsPages(desk)) return false;
  PhotographScreen(Sibling(desk.screenshot, "vector_editor_print.png"), kMinColours, desk.failures);
  const fs::path pdf = server.OutputPath();
  if (!Keys({"Return"}, desk.files) || !WaitFor(kPatience, [&] { return fs::exists(pdf); }) || !server.WaitUntilIdle()) {
    return desk.Fail("Return in the print dialog printed nothing: " + server.ErrorLog());
  }
  return OnePageWithTheRectangle(pdf) || desk.Fail("the print is not the one page with the drawn rectangle");
}

// Ctrl+Shift+E opens the PDF settings, where Alt+W turns off opening a reader and Return goes on
// to the save dialog, which takes the name: true once the file holds the page.
bool ExportsThePage(Desk& desk, const fs::path& pdf) {
  if (!KeysOpenADialog(desk, "ctrl+shift+e")) return false;
  if (!Keys({"alt+w", "Return"}, desk.files) || !WaitFor(kPatience, [&] { return WindowActive("Save As", desk.files); })) {
    return desk.Fail("the PDF settings did not go on to the save dialog");
  }
  if (!RunTool({"xdotool", "type", "--delay", "10", pdf.string()}, desk.files) || !Keys({"Return"}, desk.files)) {
    return desk.Fail("xdotool did not type the PDF's name");
  }
  return WaitFor(kPatience, [&] { return !WindowShown("Save As", desk.files) && OnePageWithTheRectangle(pdf); }) ||
         desk.Fail("the exported PDF is not the one page with the drawn rectangle");
}

// Whether pdffonts lists a font embedded in the PDF: its emb column (fifth from the end) says yes.
bool EmbedsAFont(const fs::path& pdf) {
  std::istringstream lines(window_program::CommandOutput({"pdffonts", pdf.string()}));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    const std::vector<std::string> columns{std::istream_iterator<std::string>(words), {}};
    if (columns.size() >= 7 && columns[columns.size() - 5] == "yes") return true;
  }
  return false;
}

// The exported file as independent readers take it: qpdf finds its structure sound, pdffonts
// lists the text frame's font embedded and pdftotext reads the frame's text.
bool ExportReadsBack(Desk& desk, const fs::path& pdf) {
  if (!RunTool({"qpdf", "--check", pdf.string()}, desk.files)) return desk.Fail("qpdf --check finds the exported PDF faulty");
  if (!EmbedsAFont(pdf)) return desk.Fail("pdffonts lists no embedded font in the exported PDF");
  const std::string text = window_program::CommandOutput({"pdftotext", pdf.string(), "-"});
  return text.find(kFrameText) != std::string::npos ||
         desk.Fail("pdftotext does not read the text frame's text from the exported PDF: \"" + text + "\"");
}

// The first file under the folder whose name starts with the text; empty when none.
fs::path FileNamed(const fs::path& folder, const std::string& start) {
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    if (entry.is_regular_file() && entry.path().filename().string().rfind(start, 0) == 0) return entry.path();
  }
  return {};
}

// The editor's raster of the page: the select tool's button (found by its picture) ends the
// text's editing, so that Shift+R opens the rasterising dialog, whose Return writes the page as
// an image into the pictures folder; true once pdftoppm's render of the exported PDF at the
// raster's size comes within a small root-mean-square distance of it (ImageMagick).
bool RasterMatchesTheExport(Desk& desk, const fs::path& root, const fs::path& pdf) {
  constexpr int kSelectToolPicture = 182;
  const RECT bars{0, main_tab_strip::kModuleOnScreen.top, 800, desk.page.top - 10};
  const POINT button = ButtonShowing(Grab(desk.Shot()), bars, kSelectToolPicture);
  if (button.x < 0) return desk.Fail("the select tool's button was not found");
  if (!ClickAnswered(button, 1, desk.files)) return desk.Fail("the select tool's button did not answer a click");
  if (!Keys({"shift+r"}, desk.files) || !WaitFor(kPatience, [&] { return WindowActive("Rasterize pages", desk.files); })) {
    return desk.Fail("Shift+R showed no rasterising dialog");
  }
  fs::path raster;
  if (!Keys({"Return"}, desk.files) || !WaitFor(kPatience, [&] {
        raster = FileNamed(root, "Page");
        return !raster.empty() && !WindowShown("Rasterize pages", desk.files);
      })) {
    return desk.Fail("the rasterising dialog wrote no page image");
  }
  const std::string size = window_program::CommandOutput({"identify", "-format", "%w %h", raster.string()});
  std::istringstream wh(size);
  int width = 0, height = 0;
  wh >> width >> height;
  const fs::path render = desk.files / "export-render";
  if (width <= 0 || !RunTool({"pdftoppm", "-singlefile", "-png", "-scale-to-x", std::to_string(width), "-scale-to-y",
                              std::to_string(height), pdf.string(), render.string()},
                             desk.files)) {
    return desk.Fail("the page image " + raster.string() + " or pdftoppm's render of the PDF cannot be read");
  }
  // "compare" writes the distance and, in brackets, its share of the full range.
  const std::string distance = window_program::CommandOutput(
      {"sh", "-c", "compare -metric RMSE \"$0\" \"$1\" null: 2>&1", raster.string(), render.string() + ".png"});
  const size_t open = distance.find('(');
  const double share = open == std::string::npos ? 1.0 : std::atof(distance.c_str() + open + 1);
  constexpr double kLargestShare = 0.03;
  return share < kLargestShare ||
         desk.Fail("the editor's raster and pdftoppm's render of the export differ: " + distance);
}

// The package opened: saved in place, drawn on, undone to the start and redone to the end,
// printed, exported and rasterised, and saved again.
void EditsThePackage(Desk& desk, const fs::path& root, const fs::path& package, page_packages::Engine& engine,
                     const kelvo::test::PrintServer& server) {
  if (!OpensFitted(desk) || !RectangleOnPage(desk)) return;
  PhotographScreen(desk.screenshot, kMinColours, desk.failures);
  // Ctrl+S writes the package in place; it reads back with its object and packs the same
  // document at every further save and open.
  if (SavesWith(desk, package, engine, 1)) {
    const fs::path again = desk.files / "again.kvp", third = desk.files / "third.kvp";
    if (engine.Objects(package, again) != 1 || engine.Objects(again, third) != 1 || Packed(again).empty() ||
        Packed(again) != Packed(third)) {
      desk.Fail("the saved package does not pack the same document again");
    }
  }
  // The rectangle tool's key and a drag draw a second rectangle, the ellipse tool's a third
  // object; undo takes the ellipse away and redo brings it back; the text tool's button and a
  // drag draw a text frame, typed into; then the whole history is undone and redone, each step
  // saved and read back.
  if (!DrawsWithTool(desk, "m", {40, 40}, {75, 60}) || !OutlineAt(desk, "the rectangle", {49, 40})) return;
  PhotographScreen(Sibling(desk.screenshot, "vector_editor_drawn.png"), kMinColours, desk.failures);
  if (!SavesWith(desk, package, engine, 2) || !DrawsWithTool(desk, "o", {20, 70}, {50, 90})) return;
  PhotographScreen(Sibling(desk.screenshot, "vector_editor_ellipse.png"), kMinColours, desk.failures);
  if (!SavesWith(desk, package, engine, 3) || !KeyChangesUnder(desk, "ctrl+z", {20, 70}, {50, 90}) ||
      !SavesWith(desk, package, engine, 2)) {
    return;
  }
  // The ellipse comes back unselected, with its outline where its handles were not.
  Keys({"ctrl+y"}, desk.files);
  if (!OutlineAt(desk, "the ellipse redone", {20, 80}) || !SavesWith(desk, package, engine, 3) ||
      !DrawsTextFrame(desk) || !SavesWith(desk, package, engine, 4) ||
      !UndoesToTheStartAndRedoesToTheEnd(desk, package, engine)) {
    return;
  }
  const fs::path pdf = desk.files / "plan.pdf";
  if (PrintsThePage(desk, server) && ExportsThePage(desk, pdf) && ExportReadsBack(desk, pdf)) {
    RasterMatchesTheExport(desk, root, pdf);
  }
  // Saved at the end, the document has no changes to ask about when the program is asked to end.
  SavesWith(desk, package, engine, 4);
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The packed document by itself opened read-only: the rectangle tool's key and a drag change
// nothing on the page and Ctrl+S writes nothing. The print dialog, which Ctrl+P opens after
// them, shows that the program has taken both; Escape closes it.
void StaysReadOnly(Desk& desk, const fs::path& document) {
  if (!OpensFitted(desk) || !RectangleOnPage(desk)) return;
  PhotographScreen(Sibling(desk.screenshot, "vector_editor_read_only.png"), kMinColours, desk.failures);
  const std::string bytes = Contents(document);
  const auto written = fs::last_write_time(document);
  const POINT from = OnPage(desk.page, 40, 40), to = OnPage(desk.page, 75, 60);
  const RECT under{from.x - 8, from.y - 8, to.x + 8, to.y + 8};
  const QImage before = screen_area::Now(desk.Shot(), under);
  if (!Keys({"m"}, desk.files) || !DragOnScreen(from, to, desk.files) || !Keys({"ctrl+s"}, desk.files)) {
    desk.Fail("xdotool did not drag and save on the read-only document");
    return;
  }
  if (!KeysOpenADialog(desk, "ctrl+p")) return;
  if (screen_area::Now(desk.Shot(), under) != before) desk.Fail("a drag drew on the read-only document");
  if (fs::last_write_time(document) != written || Contents(document) != bytes) {
    desk.Fail("Ctrl+S wrote the read-only document");
  }
  const auto frameActive = [&] {
    return RunTool({"sh", "-c", "[ \"$(xdotool getactivewindow getwindowname)\" = \"$(cat \"$0\")\" ]",
                    (desk.files / "frame-title.txt").string()},
                   desk.files);
  };
  if (!Keys({"Escape"}, desk.files) || !WaitFor(kPatience, frameActive)) {
    desk.Fail("Escape did not close the print dialog");
  }
}

// Whether a pixel of the light grey of the table's header band lies in the area.
bool BandIn(const QImage& screen, const RECT& area) {
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (screen.pixel(x, y) == qRgb(192, 192, 192)) return true;
    }
  }
  return false;
}

// A click on the object at the point selects it, then the shape tool's button (found by its
// picture) starts the object's own tool; true once both clicks are answered.
bool ShapeToolEdits(Desk& desk, const std::string& what, POINT at) {
  constexpr int kShapeToolPicture = 183;
  const RECT bars{0, main_tab_strip::kModuleOnScreen.top, 800, desk.page.top - 10};
  const POINT button = ButtonShowing(Grab(desk.Shot()), bars, kShapeToolPicture);
  if (button.x < 0) return desk.Fail("the shape tool's button was not found");
  return (ClickAnswered(at, 1, desk.files) && ClickAnswered(button, 1, desk.files)) ||
         desk.Fail(what + " or the shape tool's button did not answer a click");
}

// The table document: a click selects the table, the shape tool's button (found by its picture)
// starts the table's tool, which draws the header band beside the table's left and top edges
// (photographed); true once it does.
bool ShowsTheHeaderBand(Desk& desk) {
  const RECT& table = page_packages::kTableArea;
  if (!OpensFitted(desk) || !OutlineBecomes(desk, POINT{table.left, table.top}, true)) {
    return desk.Fail("the table is not drawn");
  }
  const POINT middle = OnPage(desk.page, (table.left + table.right) / 2, (table.top + table.bottom) / 2);
  if (!ShapeToolEdits(desk, "the table", middle)) return false;
  const POINT corner = OnPage(desk.page, table.left, table.top);
  const RECT left{corner.x - 30, middle.y - 4, corner.x - 1, middle.y + 4};
  const RECT top{middle.x - 4, corner.y - 30, middle.x + 4, corner.y - 1};
  const bool shown = WaitFor(kPatience, [&] {
    const QImage screen = Grab(desk.Shot());
    return BandIn(screen, left) && BandIn(screen, top);
  });
  PhotographScreen(Sibling(desk.screenshot, "vector_editor_table.png"), kMinColours, desk.failures);
  return shown || desk.Fail("the table's tool drew no header band beside the table");
}

// The middle of a cell of the table document on the screen.
POINT CellMiddle(const Desk& desk, uint32_t row, uint32_t column) {
  const RECT& table = page_packages::kTableArea;
  const auto width = static_cast<int>((table.right - table.left) / page_packages::kTableColumns);
  const auto height = static_cast<int>((table.bottom - table.top) / page_packages::kTableRows);
  const int x = table.left + width * static_cast<int>(column), y = table.top + height * static_cast<int>(row);
  const POINT from = OnPage(desk.page, x, y), to = OnPage(desk.page, x + width, y + height);
  return POINT{(from.x + to.x) / 2, (from.y + to.y) / 2};
}

// The light inside of a cell round the point: from the point outwards to the first dark pixel
// on each side (a border line, or the current cell's frame, which lies just inside the lines).
// Empty when the point itself is dark (the cell is shown inverted).
Box LightInside(const QImage& screen, POINT at) {
  const auto dark = [&](int x, int y) { return qGray(screen.pixel(x, y)) < 128; };
  if (dark(at.x, at.y)) return Box{at.x, at.y, at.x - 1, at.y - 1};
  Box box{at.x, at.y, at.x, at.y};
  while (box.left > 0 && !dark(box.left - 1, at.y)) --box.left;
  while (box.right < screen.width() - 1 && !dark(box.right + 1, at.y)) ++box.right;
  while (box.top > 0 && !dark(at.x, box.top - 1)) --box.top;
  while (box.bottom < screen.height() - 1 && !dark(at.x, box.bottom + 1)) ++box.bottom;
  return box;
}

// Whether dark pixels (a typed text) lie inside the box, away from its edges, where the text
// editor's frame lines do not reach.
bool DarkInside(const QImage& screen, const Box& box) {
  constexpr int kMargin = 6;
  for (int y = box.top + kMargin; y <= box.bottom - kMargin; ++y) {
    for (int x = box.left + kMargin; x <= box.right - kMargin; ++x) {
      if (qGray(screen.pixel(x, y)) < 128) return true;
    }
  }
  return false;
}

// Whether the in-place text editor is open on the cell: its frame line, pure blue, lies round
// the cell's light inside (the current cell's frame is black).
bool EditorShown(const QImage& screen, const Box& cell) {
  constexpr int kRim = 3;
  const Box around{cell.left - kRim, cell.top - kRim, cell.right + kRim, cell.bottom + kRim};
  return ColourBox(screen, around, RGB(0, 0, 255)).Width() > 0;
}

// A double click on the cell opens its text editor. The program tells a double click from two
// clicks by when it handles them, so on a busy machine the pair may arrive as two clicks, which
// only make the cell current: the double click is repeated until the editor shows. A repeat
// cannot act twice: on a cell not being edited it opens the editor; in an open editor of the
// empty cell its first press, off the text, ends the edit before anything was typed, and its
// second opens it again.
bool EditorOpens(const Desk& desk, POINT at, const Box& cell) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  do {
    if (!RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "--repeat", "2",
                  "--delay", "80", "1"},
                 desk.files)) {
      return desk.Fail("xdotool did not double-click in the table");
    }
    if (WaitFor(seconds(10), [&] { return EditorShown(Grab(desk.Shot()), cell); })) return true;
  } while (std::chrono::steady_clock::now() < deadline);
  return desk.Fail("a double click on C3 does not open the cell's text editor");
}

// Clicks move the current cell's frame: from the first cell to the clicked one, the cell it
// left shown as before, neither inverted nor framed. Then a double click edits the cell, a
// typed digit shows in it, Escape ends the edit and keeps the digit, and Ctrl+S writes the
// package with the digit as the cell's text.
void EditsACell(Desk& desk, const fs::path& package, page_packages::Engine& engine) {
  const POINT first = CellMiddle(desk, 0, 0), second = CellMiddle(desk, 1, 1), third = CellMiddle(desk, 2, 2);
  const QImage before = Grab(desk.Shot());
  const Box framed = LightInside(before, first), plain = LightInside(before, second);
  if (framed.Width() <= 0 || plain.Width() <= 0) {
    desk.Fail("the table's cells are not light inside: " + BoxText(framed) + " and " + BoxText(plain));
    return;
  }
  // The frame narrows the cell it is on; the cell it left widens to its plain inside.
  const auto frameMoved = [&](POINT from, const Box& was, POINT to, const Box& plainThere) {
    return WaitFor(kPatience, [&] {
      const QImage screen = Grab(desk.Shot());
      const Box left = LightInside(screen, from), now = LightInside(screen, to);
      return left.Width() > was.Width() && left.Height() > was.Height() && now.Width() > 0 &&
             now.Width() < plainThere.Width() && now.Height() < plainThere.Height();
    });
  };
  if (!ClickAnswered(second, 1, desk.files) || !frameMoved(first, framed, second, plain)) {
    desk.Fail("a click on B2 did not move the frame there from A1 and leave A1 plain: A1 shows " +
              BoxText(LightInside(Grab(desk.Shot()), first)) + ", framed " + BoxText(framed));
    return;
  }
  PhotographScreen(Sibling(desk.screenshot, "vector_editor_cell_clicked.png"), kMinColours, desk.failures);
  const Box secondFramed = LightInside(Grab(desk.Shot()), second);
  const Box thirdPlain = LightInside(Grab(desk.Shot()), third);
  if (!ClickAnswered(third, 1, desk.files) || !frameMoved(second, secondFramed, third, thirdPlain) ||
      LightInside(Grab(desk.Shot()), second) != plain) {
    desk.Fail("a click on C3 did not move the frame there from B2 and leave B2 as it was");
    return;
  }
  // The program judges a double click by when it handles the presses: a double click sent within
  // that time after the click on C3 was handled would pair its first press with that click, and
  // its second press, on the open editor of the empty cell, would end the edit.
  std::this_thread::sleep_for(std::chrono::milliseconds(GetDoubleClickTime() + 1));
  // The double click edits C3; the digit typed shows in it, also once Escape has ended the edit.
  if (!EditorOpens(desk, third, thirdPlain)) return;
  if (!Keys({"4"}, desk.files)) {
    desk.Fail("xdotool did not type in the table");
    return;
  }
  if (!WaitFor(kPatience, [&] { return DarkInside(Grab(desk.Shot()), thirdPlain); })) {
    desk.Fail("the digit typed after a double click on C3 does not show in the cell");
    return;
  }
  PhotographScreen(Sibling(desk.screenshot, "vector_editor_cell_typed.png"), kMinColours, desk.failures);
  if (!Keys({"Escape"}, desk.files)) {
    desk.Fail("xdotool did not press Escape");
    return;
  }
  const auto written = fs::last_write_time(package);
  Keys({"ctrl+s"}, desk.files);
  if (!WaitFor(kPatience, [&] { return fs::last_write_time(package) != written; })) {
    desk.Fail("Ctrl+S did not write the table package");
    return;
  }
  const std::vector<std::wstring> texts = engine.CellTexts(package);
  if (texts.size() != page_packages::kTableRows * page_packages::kTableColumns || texts[8] != L"4") {
    std::string all;
    for (const std::wstring& text : texts) all += " \"" + std::string(text.begin(), text.end()) + "\"";
    desk.Fail("the saved table does not hold the digit in C3:" + all);
  }
  if (!WaitFor(kPatience, [&] { return DarkInside(Grab(desk.Shot()), thirdPlain); })) {
    desk.Fail("the digit does not show in C3 once Escape has ended the edit");
  }
  PhotographScreen(Sibling(desk.screenshot, "vector_editor_cell.png"), kMinColours, desk.failures);
}

// The star's frame corner on the screen, from its corners in document units: in hundredths of
// the page as the record's page gives them, placed on the page's box.
POINT CornerOnScreen(const Desk& desk, const page_packages::Star& star, int corner) {
  const RECT& page = star.page;
  const POINT at = star.corners[corner];
  const double x = 100.0 * (at.x - page.left) / std::max<LONG>(1, page.right - page.left);
  const double y = 100.0 * (at.y - page.top) / std::max<LONG>(1, page.bottom - page.top);
  return POINT{desk.page.left + static_cast<int>(std::lround(desk.page.Width() * x / 100)),
               desk.page.top + static_cast<int>(std::lround(desk.page.Height() * y / 100))};
}

bool Near(POINT a, POINT b, int reach) { return std::abs(a.x - b.x) <= reach && std::abs(a.y - b.y) <= reach; }

// Ctrl+S writes the star package; its star as it then reads back (no arms when it does not).
page_packages::Star SavedStar(Desk& desk, const fs::path& package, page_packages::Engine& engine) {
  if (!SavesWith(desk, package, engine, 1)) return {};
  return engine.StarOf(package);
}

// Whether a pixel of the light grey of the frame's outline lies within 2 pixels of the point.
bool GreyNear(const QImage& screen, POINT at) {
  return BandIn(screen, RECT{at.x - 2, at.y - 2, at.x + 3, at.y + 3});
}

// After the drag the tool's marks stand on the new frame as a whole: a handle at each corner
// and the grey outline along each side, a quarter of the way from one corner to the next, and
// none left where a corner that moved stood before (on the new outline, not inside it).
void ShowsTheHandlesAfterTheDrag(Desk& desk, const page_packages::Star& made, const page_packages::Star& saved) {
  POINT was[4], now[4];
  for (int i = 0; i < 4; ++i) {
    was[i] = CornerOnScreen(desk, made, i);
    now[i] = CornerOnScreen(desk, saved, i);
  }
  // Well inside the new frame the star's fill and pen are dark themselves.
  const auto inside = [&](POINT p) {
    constexpr int kMargin = 4;
    const auto [left, right] = std::minmax({now[0].x, now[1].x, now[2].x, now[3].x});
    const auto [top, bottom] = std::minmax({now[0].y, now[1].y, now[2].y, now[3].y});
    return p.x > left + kMargin && p.x < right - kMargin && p.y > top + kMargin && p.y < bottom - kMargin;
  };
  std::string missing;
  const bool shown = WaitFor(kPatience, [&] {
    const QImage screen = Grab(desk.Shot());
    missing.clear();
    for (int i = 0; i < 4; ++i) {
      const POINT next = now[(i + 1) % 4];
      const POINT quarter{now[i].x + (next.x - now[i].x) / 4, now[i].y + (next.y - now[i].y) / 4};
      if (!MarkNear(screen, now[i])) missing += " the handle at corner " + std::to_string(i + 1) + ";";
      if (!GreyNear(screen, quarter)) missing += " the outline after corner " + std::to_string(i + 1) + ";";
      if (!Near(was[i], now[i], 6) && !inside(was[i]) && MarkNear(screen, was[i])) {
        missing += " the old handle of corner " + std::to_string(i + 1) + " is still drawn;";
      }
    }
    return missing.empty();
  });
  if (!shown) desk.Fail("after the drag of the star's frame the marks are not whole:" + missing);
}

// The star document: a click selects the star, the shape tool's button starts the star's tool,
// which shows the frame's handles (photographed); a drag of the frame's lower right handle out
// along the diagonal to half as far again grows the star, drawn anew from its new record over
// the larger frame, and Ctrl+S saves a star whose frame reaches where the drag ended with its
// upper left corner, its arms and its profile kept; the tool's handles and outline stand whole
// on the new frame (photographed). Ctrl+Z puts the star back as it was made, saved again.
void DragsTheStarsFrame(Desk& desk, const fs::path& package, page_packages::Engine& engine) {
  const page_packages::Star made = engine.StarOf(package);
  if (!OpensFitted(desk) || made.arms != page_packages::kStarArms) {
    desk.Fail("the star document did not open, or its star did not read back");
    return;
  }
  const POINT first = CornerOnScreen(desk, made, 0), far = CornerOnScreen(desk, made, 2);
  const POINT middle{(first.x + far.x) / 2, (first.y + far.y) / 2};
  const auto starBox = [&] { return ColourBox(Grab(desk.Shot()), desk.page, page_packages::kStarColour); };
  if (!WaitFor(kPatience, [&] { return starBox().Width() > 8; })) {
    desk.Fail("the star is not drawn");
    return;
  }
  const Box before = starBox();
  if (!ShapeToolEdits(desk, "the star", middle)) return;
  const POINT corners[4] = {first, CornerOnScreen(desk, made, 1), far, CornerOnScreen(desk, made, 3)};
  if (!WaitFor(kPatience, [&] {
        const QImage screen = Grab(desk.Shot());
        return std::all_of(std::begin(corners), std::end(corners), [&](POINT c) { return MarkNear(screen, c); });
      })) {
    desk.Fail("the star's tool shows no handles at the star's frame corners");
    return;
  }
  PhotographScreen(Sibling(desk.screenshot, "vector_editor_star.png"), kMinColours, desk.failures);
  const POINT to{first.x + (far.x - first.x) * 3 / 2, first.y + (far.y - first.y) * 3 / 2};
  if (!DragOnScreen(far, to, desk.files)) {
    desk.Fail("xdotool did not drag the star's handle");
    return;
  }
  // The star drawn anew over the larger frame: its box is the old one grown by half away from the
  // frame's first corner.
  const auto grown = [&](const Box& box) {
    const auto out = [](int from, int at) { return from + (at - from) * 3 / 2; };
    return Near(POINT{box.left, box.top}, POINT{out(first.x, before.left), out(first.y, before.top)}, 4) &&
           Near(POINT{box.right, box.bottom}, POINT{out(first.x, before.right), out(first.y, before.bottom)}, 4);
  };
  if (!WaitFor(kPatience, [&] { return grown(starBox()); })) {
    desk.Fail("the star was not drawn half as large again: its box was " + BoxText(before) + ", is " + BoxText(starBox()));
    return;
  }
  const page_packages::Star saved = SavedStar(desk, package, engine);
  ShowsTheHandlesAfterTheDrag(desk, made, saved);
  PhotographScreen(Sibling(desk.screenshot, "vector_editor_star_dragged.png"), kMinColours, desk.failures);
  const POINT reached = CornerOnScreen(desk, saved, 2), kept = CornerOnScreen(desk, saved, 0);
  if (saved.arms != made.arms || saved.profile != made.profile || !Near(kept, first, 1) || !Near(reached, to, 3)) {
    desk.Fail("the saved star's frame does not reach where the drag ended with its corner, arms and profile kept: " +
              std::to_string(reached.x) + "," + std::to_string(reached.y) + " for " + std::to_string(to.x) + "," +
              std::to_string(to.y));
    return;
  }
  Keys({"ctrl+z"}, desk.files);
  if (!WaitFor(kPatience, [&] { return starBox() == before; })) desk.Fail("Ctrl+Z did not draw the star as it was");
  const page_packages::Star undone = SavedStar(desk, package, engine);
  if (!std::equal(std::begin(undone.corners), std::end(undone.corners), std::begin(made.corners),
                  [](POINT a, POINT b) { return a.x == b.x && a.y == b.y; }) ||
      undone.profile != made.profile) {
    desk.Fail("the star saved after Ctrl+Z is not the star as it was made");
  }
}

// "klu /e" with the file, the steps once its communication window stands, then the program
// asked to end, which it must do without a question.
template <typename Steps>
void WithProgramOn(const fs::path& file, Desk desk, Steps steps) {
  Child klu({(fs::path(KELVO_BIN_DIR) / "klu").string(), "/e", file.string()}, {.folder = desk.files});
  if (!WaitFor(seconds(120), [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; })) {
    desk.Fail("the program's communication window was not found");
  } else {
    const size_t failed = desk.failures.size();
    steps(desk);
    // A step that failed may leave the document changed, and the program would ask whether to
    // save it before ending: Ctrl+S saves it first.
    if (desk.failures.size() != failed) {
      std::error_code none;
      const auto written = fs::last_write_time(file, none);
      if (Keys({"ctrl+s"}, desk.files)) {
        WaitFor(seconds(10), [&] { return fs::last_write_time(file, none) != written; });
      }
    }
  }
  if (!klu.Stop(seconds(10))) desk.Fail("the program did not end when asked to with " + file.filename().string());
}

void Steps(const std::string& screenshot, std::vector<std::string>& failures) {
  page_packages::Engine engine;
  const fs::path package = page_packages::PackageInOwnFolders(engine, "kelvo-vector-editor", screenshot, failures);
  if (package.empty()) return;
  const fs::path files = package.parent_path(), root = files.parent_path();
  const kelvo::test::PrintServer server(root / "cups");
  if (!server.Running()) {
    failures.push_back("the print server did not start");
  } else {
    Child manager({"openbox"}, {.folder = root});
    const kp::ui::qt_host::Scope desktop;
    WithProgramOn(package, Desk{screenshot, files, failures, {}},
                  [&](Desk& desk) { EditsThePackage(desk, root, package, engine, server); });
    // The document packed in a package as the engine made it, by itself.
    const fs::path made = files / "made.kvp", document = files / "plan.kvd";
    if (engine.MakeDocument({made})) std::ofstream(document, std::ios::binary) << Packed(made);
    WithProgramOn(document, Desk{screenshot, files, failures, {}}, [&](Desk& desk) { StaysReadOnly(desk, document); });
    const fs::path table = files / "table.kvp";
    if (!engine.MakeTableDocument(table)) {
      failures.push_back("the page engine did not make the table document");
    } else {
      WithProgramOn(table, Desk{screenshot, files, failures, {}}, [&](Desk& desk) {
        if (ShowsTheHeaderBand(desk)) EditsACell(desk, table, engine);
      });
    }
    const fs::path star = files / "star.kvp";
    if (!engine.MakeStarDocument(star)) {
      failures.push_back("the page engine did not make the star document");
    } else {
      WithProgramOn(star, Desk{screenshot, files, failures, {}},
                    [&](Desk& desk) { DragsTheStarsFrame(desk, star, engine); });
    }
    manager.Stop(seconds(10));
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
}

int Run(const std::string& screenshot) {
  std::vector<std::string> failures;
  Steps(screenshot, failures);
  return window_program::ReportFailures("vector_editor_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "vector_editor_window", Run); }
