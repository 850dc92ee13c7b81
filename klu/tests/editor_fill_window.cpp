// SPDX-License-Identifier: GPL-3.0-or-later
// The fill and gradual filter tools on a real desktop under a window manager, driven through
// the X server (xdotool): "klu /e" with a camera photo into which ImageMagick drew a blue
// square, the fill tool picked in the tool column and a click in the square at the option
// bar's first values (orange, tolerance 50, joined area only): Save As writes a PNG equal to
// numpy's and scipy's fill of djpeg's pixels (the 4-connected area within 50 in every channel).
// Then the gradual filter tool and a line dragged across the photo: the screen shows the
// filter's dark colour full on one side of the line, the other side as it was beyond the band,
// with the line's handles. A right click opens the tool's menu, whose Apply lays the filter into
// the photo: Save As, refused while the filter is pending, then writes the darkened side. Each
// state is photographed.
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_desk.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using namespace editor_screen;
using window_program::Child;

// The tools' places in the tool column (the buttons and separators above them).
constexpr int kButtonsAboveFill = 13, kSeparatorsAboveFill = 2;
constexpr int kButtonsAboveGradual = 25, kSeparatorsAboveGradual = 5;
// The square in photo pixels, the click in it, and the fill's colour and tolerance.
constexpr RECT kSquare{60, 60, 200, 180};
constexpr POINT kClick{130, 120};
constexpr QRgb kOrange = qRgb(255, 102, 0);
constexpr int kTolerance = 50;
// The filter's line across the photo's middle; its band is half the photo's height about it.
constexpr POINT kLineFrom{40, 200}, kLineTo{560, 200};
// Rows beyond the band on either side.
constexpr RECT kTopStrip{250, 20, 350, 80}, kBottomStrip{250, 320, 350, 380};

bool DrawsTheSquare(const fs::path& files) {
  const std::string square = "rectangle " + std::to_string(kSquare.left) + "," + std::to_string(kSquare.top) + " " +
                             std::to_string(kSquare.right) + "," + std::to_string(kSquare.bottom);
  return RunTool({"convert", "coffee.jpg", "-fill", "#3C78B4", "-draw", square, "-quality", "95", "coffee.jpg"}, files) &&
         RunTool({"djpeg", "-pnm", "-outfile", "coffee.ppm", "coffee.jpg"}, files);
}

// numpy's and scipy's fill of djpeg's pixels, as "expected.ppm".
bool NumpyFills(const fs::path& files) {
  const std::string script =
      "import numpy as np, scipy.ndimage as nd, sys\n"
      "d = open('coffee.ppm', 'rb').read()\n"
      "head = d.split(b'\\n', 3)\n"
      "w, h = map(int, head[1].split())\n"
      "p = np.frombuffer(head[3], np.uint8).reshape(h, w, 3).copy()\n"
      "x, y, t = map(int, sys.argv[1:])\n"
      "near = (np.abs(p.astype(int) - p[y, x].astype(int)) <= t).all(axis=2)\n"
      "labels, _ = nd.label(near)\n"
      "p[labels == labels[y, x]] = (255, 102, 0)\n"
      "open('expected.ppm', 'wb').write(b'P6\\n%d %d\\n255\\n' % (w, h) + p.tobytes())\n";
  std::ofstream(files / "fill.py") << script;
  return RunTool({"/usr/bin/python3", "fill.py", std::to_string(kClick.x), std::to_string(kClick.y), std::to_string(kTolerance)},
                 files);
}

using Desk = EditorDesk;

// The fill tool, a click in the square: the square orange on the screen; Save As equals numpy's.
bool Fills(Desk& desk) {
  if (!desk.Click(ToolColumnButton(desk, kButtonsAboveFill, kSeparatorsAboveFill))) {
    return desk.Fail("xdotool did not click the tool column");
  }
  if (!desk.Click(desk.OnScreen(kClick))) return desk.Fail("xdotool did not click in the square");
  const POINT inside = desk.OnScreen(POINT{kClick.x + 20, kClick.y + 20});
  if (!screen_area::Stands(desk.Shot(), RECT{inside.x, inside.y, inside.x + 1, inside.y + 1}, kPatience,
                           [](const QImage& now) { return now.pixel(0, 0) == kOrange; })) {
    return desk.Fail("the square did not turn orange on the screen (was the fill tool chosen?)");
  }
  desk.Photograph("editor_fill_filled.png");
  if (!NumpyFills(desk.files)) return desk.Fail("numpy did not fill djpeg's pixels");
  QImage image;
  if (!SavesAs(desk, "filled.png", image)) return false;
  const fs::path saved = desk.files / "filled.png";
  if (!SamePixels(saved, desk.files / "expected.ppm", desk.files)) {
    return desk.Fail("the saved fill differs from numpy's fill of djpeg's pixels");
  }
  return true;
}

// Of the strip's pixels, how many are much darker on the screen than in the saved fill.
int Darkened(const QImage& screen, const Desk& desk, const QImage& filled, const RECT& strip) {
  int count = 0;
  for (int y = strip.top; y < strip.bottom; ++y) {
    for (int x = strip.left; x < strip.right; ++x) {
      const POINT s = desk.OnScreen(POINT{x, y});
      count += qGray(filled.pixel(x, y)) - qGray(screen.pixel(s.x, s.y)) > 40 ? 1 : 0;
    }
  }
  return count;
}

// The gradual filter tool and a line dragged across the photo: one side beyond the band dark,
// the other as the saved fill.
bool LaysTheFilter(Desk& desk) {
  if (!desk.Click(ToolColumnButton(desk, kButtonsAboveGradual, kSeparatorsAboveGradual))) {
    return desk.Fail("xdotool did not click the tool column");
  }
  const POINT from = desk.OnScreen(kLineFrom), middle = desk.OnScreen(POINT{300, 200}), to = desk.OnScreen(kLineTo);
  if (!RunTool({"xdotool", "mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1", "mousemove",
                std::to_string(middle.x), std::to_string(middle.y), "mousemove", std::to_string(to.x),
                std::to_string(to.y), "mouseup", "1"},
               desk.files)) {
    return desk.Fail("xdotool did not drag the line");
  }
  const QImage filled =
      QImage(QString::fromStdString((desk.files / "filled.png").string())).convertToFormat(QImage::Format_RGB32);
  const int strip = (kTopStrip.right - kTopStrip.left) * (kTopStrip.bottom - kTopStrip.top);
  int top = 0, bottom = 0;
  const RECT whole{desk.photo.left, desk.photo.top, desk.photo.left + kPhotoWidth, desk.photo.top + kPhotoHeight};
  if (!screen_area::Stands(desk.Shot(), whole, kPatience, [&](const QImage&) {
        const QImage screen = Grab(desk.Shot());
        top = Darkened(screen, desk, filled, kTopStrip);
        bottom = Darkened(screen, desk, filled, kBottomStrip);
        return top == strip || bottom == strip;
      })) {
    return desk.Fail("no side of the line turned dark: " + std::to_string(top) + " and " + std::to_string(bottom) +
                     " of " + std::to_string(strip) + " pixels");
  }
  std::printf("editor_fill_window: %d and %d of %d strip pixels darkened above and below the line\n", top, bottom, strip);
  if (top > 0 && bottom > 0) return desk.Fail("both sides of the line turned dark");
  desk.Photograph("editor_gradual_filter.png");
  return true;
}

// Of the strip's pixels, how many are much darker in the saved photo than in the saved fill.
int DarkenedInFile(const QImage& saved, const QImage& filled, const RECT& strip) {
  int count = 0;
  for (int y = strip.top; y < strip.bottom; ++y) {
    for (int x = strip.left; x < strip.right; ++x) count += qGray(filled.pixel(x, y)) - qGray(saved.pixel(x, y)) > 40;
  }
  return count;
}

// A right click below the line opens the tool's menu; its Apply (the first item, "a") lays the
// filter in, and the saved photo has one side darkened, the other as it was.
bool AppliesThroughItsMenu(Desk& desk) {
  if (!OpensContextMenu(desk.OnScreen(POINT{300, 300}), desk.Shot(), desk.files)) {
    return desk.Fail("the gradual filter's menu did not open");
  }
  desk.Photograph("editor_gradual_menu.png");
  if (!Keys({"a"}, desk.files)) return desk.Fail("xdotool did not choose the menu's Apply");
  QImage saved;
  if (!SavesAs(desk, "gradual.png", saved)) return false;
  const QImage filled =
      QImage(QString::fromStdString((desk.files / "filled.png").string())).convertToFormat(QImage::Format_RGB32);
  const int strip = (kTopStrip.right - kTopStrip.left) * (kTopStrip.bottom - kTopStrip.top);
  const int top = DarkenedInFile(saved, filled, kTopStrip), bottom = DarkenedInFile(saved, filled, kBottomStrip);
  std::printf("editor_fill_window: %d and %d of %d strip pixels darkened in the saved photo\n", top, bottom, strip);
  if ((top == strip) == (bottom == strip) || top + bottom != strip) {
    return desk.Fail("the saved photo does not have exactly one side of the line darkened");
  }
  return true;
}

std::vector<std::string> Session(const std::string& screenshot) {
  return RunEditorOnPhoto("editor_fill_window", "kelvo-editor-fill", screenshot, DrawsTheSquare,
                          [&](const fs::path& files, Child&, std::vector<std::string>& failures) {
                            Desk desk{screenshot, files, "editor_fill_step.png", failures};
                            if (!ShowsThePhoto(desk)) return;
                            desk.Photograph(fs::path(screenshot).filename().string());
                            (void)(Fills(desk) && LaysTheFilter(desk) && AppliesThroughItsMenu(desk));
                          });
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("editor_fill_window", Session(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_fill_window", Main); }
