// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's whole road in the running program on a real desktop under a window manager,
// driven through the X server (xdotool): "klu /e" with a camera photo; a stroke of the solid
// brush, the Filters menu's Negative, a picture that xclip offers on the desktop's clipboard
// pasted as a layer, moved by its inside, scaled by its corner handle and distorted by a corner
// after the frame's distort button, applied by the layer bar's Apply, a text layer typed into its window and applied; then Ctrl+Z back to the photo
// and Ctrl+Y forward to the end, and Save As JPEG. Each state is saved as a PNG through Save As
// and checked against what other tools make of the one before: the stroke against ImageMagick's
// line over djpeg's pixels, the negative against ImageMagick's "-negate" of the stroke's file,
// the applied layer against ImageMagick's and OpenCV's perspective warps of the picture laid
// over the negative's file, the text as orange pixels in its corner and nothing changed elsewhere; the
// undone file is djpeg's pixels, the redone one the text's file; exiftool finds the photo's EXIF
// tags in the JPEG written last. The screen with the layer's handles and the one with the text
// window are photographed. The program runs with user folders of its own.
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_desk.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/main_tab_strip.h"
#include "klu/tests/perspective_reference.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using namespace editor_screen;
using window_program::Child;
using window_program::WaitFor;
using perspective_reference::DistanceInside;

constexpr int kPictureWidth = 120, kPictureHeight = 80;
// The pasted layer stands in the middle of the photo shown whole; the drag on its inside moves
// it by (60, 40), the one on its bottom right handle by as much again, in the picture's
// proportions, so that the scale keeps its shape.
constexpr POINT kPasted{(kPhotoWidth - kPictureWidth) / 2, (kPhotoHeight - kPictureHeight) / 2};
constexpr POINT kMove{60, 40}, kScale{60, 40};
// Then the frame's distort button, the fifth of the row that stands 16 pixels above the
// frame's top left corner, 8 in and 22 apart, and corner 0 pulled by (-30, 20): the layer is
// warped, no longer an upright rectangle.
constexpr int kDistortButton = 4;
constexpr POINT kDistort{-30, 20};
// The text's click, in the photo's top left corner, where nothing else of the road lies, and
// the part of the photo its layer may change.
constexpr POINT kTextAt{20, 20};
constexpr RECT kTextCorner{0, 0, 290, 140};
constexpr char kTyped[] = "Harbour at dusk";
constexpr QRgb kOrange = qRgb(255, 119, 0);
constexpr int kLeastOrange = 100, kMostSteps = 30;
// Pixels this close to the layer's edges' lines are left out of the comparison with ImageMagick:
// the cubic warp's reach at 1.5 times with its smoothed edge, which goes furthest at a corner.
// Inside, the two cubic kernels part by at most kWarpTolerance.
constexpr double kEdgeBand = 5;
constexpr int kWarpTolerance = 3;
// OpenCV's bicubic warp of the picture to the same corners is held within kOpenCvTolerance there:
// its kernel sharpens more than the Catmull-Rom one, so the picture is a plasma blurred just
// enough that the two cubic kernels agree within that while a linear warp does not.
constexpr int kOpenCvTolerance = 2;

// The photo's area on the screen.
RECT PhotoArea(const EditorDesk& desk) {
  return RECT{desk.photo.left, desk.photo.top, desk.photo.right + 1, desk.photo.bottom + 1};
}

// Waits until the area differs from `before` and then stands.
bool ChangesAndStands(const EditorDesk& desk, const RECT& area, const QImage& before) {
  return screen_area::Changes(desk.Shot(), area, before, kPatience) &&
         screen_area::Stands(desk.Shot(), area, kPatience, [&](const QImage& now) { return now != before; });
}

// How many pixels differ between the pictures outside the rectangle.
int DifferencesOutside(const QImage& a, const QImage& b, const RECT& area) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      if (!inside && a.pixel(x, y) != b.pixel(x, y)) ++count;
    }
  }
  return count;
}

QImage Read(const fs::path& file) {
  return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB32);
}

// The brush's stroke and its file against ImageMagick's line.
bool Strokes(EditorDesk& desk, QImage& stroke) {
  if (!PicksTheBrush(desk) || !DragsAStroke(desk)) return false;
  const QImage photo = Read(desk.files / "coffee.ppm");
  const QImage expected = ExpectedStroke(desk);
  if (expected.size() != photo.size()) return desk.Fail("ImageMagick did not draw the expected stroke");
  if (!SavesAs(desk, "stroke.png", stroke)) return false;
  int painted = 0;
  const int differences = DifferencesOutsideTheEdge(stroke, expected, photo, &painted);
  if (differences > 0 || painted < 5000) {
    return desk.Fail("the stroke differs from ImageMagick's line outside the edge band in " +
                     std::to_string(differences) + " pixels (" + std::to_string(painted) + " compared)");
  }
  return true;
}

// The Filters menu's Negative, and its file against ImageMagick's negative of the stroke's.
bool Negates(EditorDesk& desk) {
  const RECT photo = PhotoArea(desk);
  const QImage before = screen_area::Now(desk.Shot(), photo);
  if (!Keys({"alt+i"}, desk.files) || !Keys({"n"}, desk.files) || !ChangesAndStands(desk, photo, before)) {
    return desk.Fail("the Filters menu's Negative did not change the photo");
  }
  if (!desk.Run({"convert", "stroke.png", "-negate", "negated.png"})) return desk.Fail("ImageMagick did not negate");
  if (!SaveAsEquals(desk.files / "negative.png", desk.files / "negated.png", desk.files)) {
    return desk.Fail("Save As after the Negative did not write ImageMagick's negative of the stroke");
  }
  return true;
}

// Whether xclip's offer of the picture stands on the desktop's clipboard.
bool ClipboardOffersPng(const EditorDesk& desk) {
  return desk.Run({"sh", "-c", "xclip -o -selection clipboard -t TARGETS | grep -qx image/png"});
}

// Ctrl+V makes the clipboard's picture a layer in the photo's middle; its inside dragged moves
// it, its bottom right handle dragged scales it; the screen with its handles is photographed.
bool PastesMovesAndScales(EditorDesk& desk) {
  Child offer({"xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", "picture.png"},
              {.folder = desk.files});
  if (!WaitFor(kPatience, [&] { return ClipboardOffersPng(desk); })) {
    return desk.Fail("xclip's picture did not reach the desktop's clipboard");
  }
  const RECT photo = PhotoArea(desk);
  QImage before = screen_area::Now(desk.Shot(), photo);
  if (!Keys({"ctrl+v"}, desk.files) || !ChangesAndStands(desk, photo, before)) {
    return desk.Fail("Ctrl+V did not show the clipboard's picture as a layer");
  }
  const POINT middle{kPasted.x + kPictureWidth / 2, kPasted.y + kPictureHeight / 2};
  before = screen_area::Now(desk.Shot(), photo);
  if (!DragOnScreen(desk.OnScreen(middle), desk.OnScreen(POINT{middle.x + kMove.x, middle.y + kMove.y}), desk.files) ||
      !ChangesAndStands(desk, photo, before)) {
    return desk.Fail("a drag on the layer's inside did not move it");
  }
  // The bottom right handle stands half a pixel outside the corner pixel.
  const POINT handle{kPasted.x + kMove.x + kPictureWidth, kPasted.y + kMove.y + kPictureHeight};
  before = screen_area::Now(desk.Shot(), photo);
  if (!DragOnScreen(desk.OnScreen(handle), desk.OnScreen(POINT{handle.x + kScale.x, handle.y + kScale.y}), desk.files) ||
      !ChangesAndStands(desk, photo, before)) {
    return desk.Fail("a drag on the layer's corner handle did not scale it");
  }
  // The distort button, then corner 0 pulled. The button's mark is redrawn only with the
  // frame's next change, so the click is not waited for: the pointer's events reach the
  // program in the order sent, and the warp's check against ImageMagick tells whether the
  // drag distorted.
  const POINT corner0{kPasted.x + kMove.x, kPasted.y + kMove.y};
  if (!desk.Click(desk.OnScreen(POINT{corner0.x + 8 + 22 * kDistortButton, corner0.y - 16}))) {
    return desk.Fail("xdotool did not click the frame's distort button");
  }
  before = screen_area::Now(desk.Shot(), photo);
  if (!DragOnScreen(desk.OnScreen(corner0), desk.OnScreen(POINT{corner0.x + kDistort.x, corner0.y + kDistort.y}),
                    desk.files) ||
      !ChangesAndStands(desk, photo, before)) {
    return desk.Fail("a drag on corner 0 after the distort button did not warp the layer");
  }
  desk.Photograph("editor_road_layer.png");
  return true;
}

// The raised top edge of the bars' text buttons in the suite's first-run (dark) scheme, and
// the face just below it.
constexpr QRgb kButtonEdge = qRgb(100, 100, 100), kButtonFace = qRgb(88, 88, 88);
constexpr int kButtonMinimum = 40;

// The layer bar's Apply button, before Cancel: the one but last of the runs of a text button's
// top edge on the first row of the bars above the view that shows two or more (the text
// window may cover Effects before them). Its middle, or -1, -1.
POINT LayerBarApply(const QImage& screen, int viewTop) {
  for (int y = main_tab_strip::kModuleOnScreen.top; y + 1 < viewTop; ++y) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0, first = -1; x <= screen.width(); ++x) {
      const bool edge = x < screen.width() && screen.pixel(x, y) == kButtonEdge && screen.pixel(x, y + 1) == kButtonFace;
      if (edge && first < 0) first = x;
      if (!edge && first >= 0) {
        if (x - first >= kButtonMinimum - 2) runs.emplace_back(first, x - 1);
        first = -1;
      }
    }
    if (runs.size() >= 2) {
      const auto [left, right] = runs[runs.size() - 2];
      return POINT{(left + right) / 2, y + 9};
    }
  }
  return POINT{-1, -1};
}

// The layer bar's Apply merges the pending layer: the screen's photo changes as the layer's
// frame goes.
bool AppliesTheLayer(EditorDesk& desk, const char* what) {
  const POINT apply = LayerBarApply(Grab(desk.Shot()), desk.view.top);
  if (apply.x < 0) return desk.Fail(std::string("the layer bar shows no Apply for ") + what);
  const RECT photo = PhotoArea(desk);
  const QImage shown = screen_area::Now(desk.Shot(), photo);
  if (!desk.Click(apply) || !ChangesAndStands(desk, photo, shown)) {
    return desk.Fail(std::string("the layer bar's Apply at ") + std::to_string(apply.x) + "," +
                     std::to_string(apply.y) + " did not apply " + what);
  }
  return true;
}

// The applied layer's file against ImageMagick's warp of the picture to the layer's corners
// over the negative's file: within kWarpTolerance inside, away from the edges, the same outside.
bool PasteApplied(EditorDesk& desk, QImage& pasted) {
  if (!AppliesTheLayer(desk, "the pasted layer")) return false;
  const double left = kPasted.x + kMove.x, top = kPasted.y + kMove.y;
  const double right = left + kPictureWidth + kScale.x - 1, bottom = top + kPictureHeight + kScale.y - 1;
  const double corners[4][2] = {{left + kDistort.x, top + kDistort.y}, {right, top}, {right, bottom}, {left, bottom}};
  if (!desk.Run(PerspectiveCompositeCommand("negated.png", "picture.png", kPictureWidth, kPictureHeight, corners,
                                            kPhotoWidth, kPhotoHeight, "expected_paste.png"))) {
    return desk.Fail("ImageMagick did not warp the picture");
  }
  if (!SavesAs(desk, "pasted.png", pasted)) return false;
  const QImage expected = Read(desk.files / "expected_paste.png");
  int compared = 0, worst = 0, outside = 0;
  for (int y = 0; y < kPhotoHeight; ++y) {
    for (int x = 0; x < kPhotoWidth; ++x) {
      const double distance = DistanceInside(corners, x + 0.5, y + 0.5);
      const QRgb p = pasted.pixel(x, y), q = expected.pixel(x, y);
      if (distance < -kEdgeBand) {
        outside += p != q ? 1 : 0;
      } else if (distance > kEdgeBand) {
        ++compared;
        worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
      }
    }
  }
  std::printf("editor_road_window: the applied layer differs from ImageMagick's warp by %d in %d pixels inside, "
              "in %d pixels outside\n", worst, compared, outside);
  if (worst > kWarpTolerance || outside > 0 || compared < 15000) {
    return desk.Fail("the applied layer differs from ImageMagick's warp by " + std::to_string(worst) + " in " +
                     std::to_string(compared) + " pixels inside and in " + std::to_string(outside) +
                     " pixels outside");
  }
  const perspective_reference::Difference opencv = perspective_reference::DifferenceInside(
      pasted, perspective_reference::OpenCvPerspectiveComposite(Read(desk.files / "negated.png"),
                                                                Read(desk.files / "picture.png"), corners),
      corners, kEdgeBand);
  std::printf("editor_road_window: the applied layer differs from OpenCV's warp by %d in %d pixels inside\n",
              opencv.worst, opencv.compared);
  if (opencv.worst > kOpenCvTolerance || opencv.compared < 15000) {
    return desk.Fail("the applied layer differs from OpenCV's warp by " + std::to_string(opencv.worst) + " in " +
                     std::to_string(opencv.compared) + " pixels inside");
  }
  return true;
}

// The text tool by its key, a click in the photo's corner makes a text layer and its window;
// a click into the window's text box, the text typed over what it holds; the screen with the
// window and the layer's frame is photographed, the layer applied from the menu and saved.
bool WritesText(EditorDesk& desk, const QImage& pasted, QImage& text) {
  const RECT column{0, desk.view.top, desk.view.left, desk.view.bottom};
  const QImage marked = screen_area::Now(desk.Shot(), column);
  if (!Keys({"t"}, desk.files) || !screen_area::Changes(desk.Shot(), column, marked, kPatience)) {
    return desk.Fail("the key T did not make the text tool current");
  }
  if (!desk.Click(desk.OnScreen(kTextAt)) || !WaitFor(kPatience, [&] { return WindowShown("Text", desk.files); })) {
    return desk.Fail("a click with the text tool opened no text window");
  }
  // The window's text box fills its middle.
  const std::string box =
      "eval $(xdotool search --onlyvisible --name '^Text$' getwindowgeometry --shell | head -n 5) && "
      "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 2 / 5)) click 1";
  if (!desk.Run({"sh", "-c", box}) || !WaitFor(kPatience, [&] { return WindowActive("Text", desk.files); })) {
    return desk.Fail("a click into the text window did not give it the keyboard");
  }
  const RECT corner{desk.photo.left + kTextCorner.left, desk.photo.top + kTextCorner.top,
                    desk.photo.left + kTextCorner.right, desk.photo.top + kTextCorner.bottom};
  const QImage before = screen_area::Now(desk.Shot(), corner);
  if (!Keys({"ctrl+a"}, desk.files) || !desk.Run({"xdotool", "type", "--delay", "20", kTyped}) ||
      !ChangesAndStands(desk, corner, before)) {
    return desk.Fail("the typed text did not reach the layer");
  }
  desk.Photograph(fs::path(desk.screenshot).filename().string());
  if (!AppliesTheLayer(desk, "the text layer") ||
      !WaitFor(kPatience, [&] { return !WindowShown("Text", desk.files); })) {
    return desk.Fail("the text layer was not applied");
  }
  if (!SavesAs(desk, "text.png", text)) return false;
  int orange = 0;
  for (int y = kTextCorner.top; y < kTextCorner.bottom; ++y) {
    for (int x = kTextCorner.left; x < kTextCorner.right; ++x) orange += text.pixel(x, y) == kOrange ? 1 : 0;
  }
  const int changed = DifferencesOutside(text, pasted, kTextCorner);
  std::printf("editor_road_window: %d orange pixels in the text's corner, %d changed elsewhere\n", orange, changed);
  if (orange < kLeastOrange || changed > 0) {
    return desk.Fail("the text's file holds " + std::to_string(orange) + " orange pixels in its corner and " +
                     std::to_string(changed) + " changed pixels elsewhere");
  }
  return true;
}

// The key pressed until the photo on the screen stands as `wanted`: a press that comes while
// the one before is still at work only finds the history's end, so no press is waited for but
// the screen.
bool StepsTo(EditorDesk& desk, const char* key, const QImage& wanted, int* presses) {
  const RECT photo = PhotoArea(desk);
  for (*presses = 1; *presses <= kMostSteps; ++*presses) {
    if (!Keys({key}, desk.files)) return false;
    QImage last;
    const bool stands = screen_area::Stands(desk.Shot(), photo, kPatience, [&](const QImage& now) {
      const bool same = now == last;
      last = now;
      return same;
    });
    if (stands && last == wanted) return true;
  }
  return false;
}

// Ctrl+Z back to the photo, its file djpeg's pixels; Ctrl+Y forward to the text's file.
bool UndoesAndRedoes(EditorDesk& desk, const QImage& text) {
  const RECT photo = PhotoArea(desk);
  const QImage end = screen_area::Now(desk.Shot(), photo);
  const QImage start = Read(desk.files / "coffee.ppm");
  const QImage screenStart = start.convertToFormat(end.format());
  int undos = 0, redos = 0;
  if (!StepsTo(desk, "ctrl+z", screenStart, &undos)) return desk.Fail("Ctrl+Z did not bring back the photo");
  QImage undone, redone;
  if (!SavesAs(desk, "undone.png", undone)) return false;
  if (undone != start) return desk.Fail("the undone file is not djpeg's decoding of the photo");
  if (!StepsTo(desk, "ctrl+y", end, &redos)) return desk.Fail("Ctrl+Y did not bring back the road's end");
  std::printf("editor_road_window: %d presses of Ctrl+Z to the photo, %d of Ctrl+Y to the end\n", undos, redos);
  if (!SavesAs(desk, "redone.png", redone)) return false;
  if (redone != text) return desk.Fail("the redone file is not the text's");
  return true;
}

// The EXIF tags exiftool reads from a file, one "[group] name : value" line each.
std::vector<std::string> ExifTags(const EditorDesk& desk, const std::string& file) {
  const fs::path listing = desk.files / (file + ".tags");
  if (!desk.Run({"sh", "-c", "exiftool -a -G1 -EXIF:all \"$0\" > \"$1\"", file, listing.string()})) return {};
  std::vector<std::string> tags;
  FILE* in = std::fopen(listing.string().c_str(), "r");
  if (in == nullptr) return tags;
  char line[1024];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    std::string tag(line);
    while (!tag.empty() && (tag.back() == '\n' || tag.back() == ' ')) tag.pop_back();
    tags.push_back(tag);
  }
  std::fclose(in);
  return tags;
}

// Save As JPEG: the file holds the photo's EXIF tags as exiftool reads them from the source.
bool SavesJpegWithExif(EditorDesk& desk) {
  const fs::path jpeg = desk.files / "road.jpg";
  const std::string failure = SaveAs(jpeg, desk.files, [&] {
    const QImage saved(QString::fromStdString(jpeg.string()));
    return saved.width() == kPhotoWidth && saved.height() == kPhotoHeight;
  });
  if (!failure.empty()) return desk.Fail(failure);
  const std::vector<std::string> source = ExifTags(desk, "coffee.jpg"), result = ExifTags(desk, "road.jpg");
  if (source.size() < 3) return desk.Fail("exiftool read no EXIF tags from the source");
  for (const std::string& tag : source) {
    if (std::find(result.begin(), result.end(), tag) == result.end()) {
      desk.Fail("the saved JPEG lost the EXIF tag " + tag);
    }
  }
  return desk.failures.empty();
}

std::vector<std::string> Session(const std::string& screenshot) {
  const auto picture = [](const fs::path& files) {
    return RunTool({"convert", "-seed", "5", "-size", std::to_string(kPictureWidth) + "x" + std::to_string(kPictureHeight),
                    "plasma:", "-blur", "0x0.8", "-depth", "8", "picture.png"},
                   files);
  };
  return RunEditorOnPhoto("editor_road_window", "kelvo-editor-road", screenshot, picture,
                          [&](const fs::path& files, Child&, std::vector<std::string>& failures) {
                            EditorDesk desk{screenshot, files, "editor_road_step.png", failures};
                            QImage stroke, pasted, text;
                            (void)(OpensWithDjpegPixels(desk) && Strokes(desk, stroke) && Negates(desk) &&
                                   PastesMovesAndScales(desk) && PasteApplied(desk, pasted) &&
                                   WritesText(desk, pasted, text) && UndoesAndRedoes(desk, text) &&
                                   SavesJpegWithExif(desk));
                          });
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_road_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_road_window", Main); }
