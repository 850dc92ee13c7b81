// SPDX-License-Identifier: GPL-3.0-or-later
// Selecting and cropping in the running editor on a real desktop, driven through the X server
// (xdotool): "klu /e" with a camera photo at 100 %; M chooses the rectangle selection, a drag
// draws it (its marching ants photographed) and Delete makes its pixels transparent: Save As
// writes a PNG whose alpha is 0 exactly there (ImageMagick's compare against the drawn
// rectangle). Ctrl+Z brings the pixels back; C chooses the crop tool, a drag lays the crop
// rectangle (photographed with the outside darkened) and the first item of its context menu
// crops: Save As writes ImageMagick's "-crop" of djpeg's pixels exactly. The program runs
// with user folders of its own.
#include <QImage>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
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
// The selection and the crop, in photo pixels: the rectangle's first pixel and its size.
constexpr RECT kSelection{100, 80, 300, 230};
constexpr RECT kCrop{50, 40, 450, 330};

struct Session {
  std::string screenshot;
  fs::path files;
  std::vector<std::string>& failures;
  QRgb background = 0;
  Box photo;

  std::string Shot() const { return Sibling(screenshot, "editor_select_crop_step.png"); }
  bool Fail(std::string failure) const {
    failures.push_back(std::move(failure));
    return false;
  }
  void Photograph(const std::string& name) const { PhotographScreen(Sibling(screenshot, name), kMinColours, failures); }
  POINT At(LONG x, LONG y) const { return POINT{photo.left + x, photo.top + y}; }
  // A left drag between two photo points, with a stop half way.
  bool Drag(POINT from, POINT to) const {
    const POINT a = At(from.x, from.y), b = At(to.x, to.y);
    return RunTool({"xdotool", "mousemove", std::to_string(a.x), std::to_string(a.y), "mousedown", "1", "mousemove",
                    std::to_string((a.x + b.x) / 2), std::to_string((a.y + b.y) / 2), "mousemove", std::to_string(b.x),
                    std::to_string(b.y), "mouseup", "1"},
                   files);
  }
  // Ctrl+Shift+S, the path typed into the dialog and Return; then `written` holds.
  bool SaveAs(const fs::path& png, const std::function<bool()>& written, const char* what) const {
    return SaveAsPng(png, written, what, files, failures);
  }
  // ImageMagick finds no pixel that differs (it fails while a file is not whole).
  bool Same(const fs::path& a, const fs::path& b) const {
    return Child({"compare", "-metric", "AE", a.string(), b.string(), "null:"}, {.folder = files})
               .ExitCodeWithin(seconds(60)) == 0;
  }
};

bool OpensAt100(Session& s) {
  if (!screen_area::Drawn(s.Shot(), RECT{0, 0, 1280, 1024}, kMinColours, kPatience)) return s.Fail("the photo was not drawn");
  const QImage first(QString::fromStdString(s.Shot()));
  s.background = first.pixel(first.width() - 60, first.height() * 3 / 4 + 40);
  if (!BoxBecomes(s.Shot(), s.background, [](const Box& b) { return b.Width() == kPhotoWidth && b.Height() == kPhotoHeight; },
                  s.photo)) {
    return s.Fail("the photo is not shown at 100 %: its box is " + BoxText(s.photo));
  }
  return true;
}

// M, a drag, Delete: the saved alpha is 0 on the rectangle and 255 elsewhere.
bool DeletesTheSelection(Session& s) {
  const RECT edge{s.photo.left + kSelection.left + 10, s.photo.top + kSelection.bottom - 2,
                  s.photo.left + kSelection.right - 10, s.photo.top + kSelection.bottom + 2};
  const QImage before = screen_area::Now(s.Shot(), edge);
  if (!Keys({"m"}, s.files) || !s.Drag(POINT{kSelection.left, kSelection.top}, POINT{kSelection.right, kSelection.bottom})) {
    return s.Fail("xdotool did not draw the selection");
  }
  if (!screen_area::Changes(s.Shot(), edge, before, kPatience)) return s.Fail("the selection's outline did not show");
  s.Photograph(fs::path(s.screenshot).filename().string());
  if (!Keys({"Delete"}, s.files)) return s.Fail("xdotool did not press Delete");
  const fs::path saved = s.files / "deleted.png", alpha = s.files / "deleted_alpha.pgm", mask = s.files / "mask.pgm";
  const std::string rectangle = "rectangle " + std::to_string(kSelection.left) + "," + std::to_string(kSelection.top) +
                                " " + std::to_string(kSelection.right - 1) + "," + std::to_string(kSelection.bottom - 1);
  if (!RunTool({"convert", "-size", "600x400", "xc:white", "-fill", "black", "-draw", rectangle, mask.string()}, s.files)) {
    return s.Fail("ImageMagick did not draw the mask");
  }
  return s.SaveAs(
      saved,
      [&] {
        return RunTool({"convert", saved.string(), "-alpha", "extract", alpha.string()}, s.files) && s.Same(alpha, mask);
      },
      "after Delete");
}

// Ctrl+Z, C, a drag and the context menu's first item: the saved photo is ImageMagick's crop.
bool CropsThePhoto(Session& s) {
  if (!Keys({"ctrl+z", "c"}, s.files)) return s.Fail("xdotool did not undo and choose the crop tool");
  const RECT edge{s.photo.left + kCrop.left + 10, s.photo.top + kCrop.bottom - 2, s.photo.left + kCrop.right - 10,
                  s.photo.top + kCrop.bottom + 2};
  const QImage before = screen_area::Now(s.Shot(), edge);
  if (!s.Drag(POINT{kCrop.left, kCrop.top}, POINT{kCrop.right, kCrop.bottom})) return s.Fail("xdotool did not drag the crop");
  if (!screen_area::Changes(s.Shot(), edge, before, kPatience)) return s.Fail("the crop rectangle did not show");
  s.Photograph("editor_select_crop_rectangle.png");
  if (!OpensContextMenu(s.At((kCrop.left + kCrop.right) / 2, (kCrop.top + kCrop.bottom) / 2), s.Shot(), s.files)) {
    return s.Fail("the crop tool's context menu did not open");
  }
  s.Photograph("editor_select_crop_menu.png");
  if (!Keys({"c"}, s.files)) return s.Fail("xdotool did not choose the menu's item");
  const fs::path expected = s.files / "expected_crop.png", saved = s.files / "cropped.png";
  const std::string geometry = std::to_string(kCrop.right - kCrop.left) + "x" + std::to_string(kCrop.bottom - kCrop.top) +
                               "+" + std::to_string(kCrop.left) + "+" + std::to_string(kCrop.top);
  if (!RunTool({"convert", (s.files / "coffee.ppm").string(), "-crop", geometry, "+repage", expected.string()}, s.files)) {
    return s.Fail("ImageMagick did not crop");
  }
  return s.SaveAs(saved, [&] { return s.Same(saved, expected); }, "after the crop");
}

std::vector<std::string> Run(const std::string& screenshot) {
  return RunEditorOnPhoto("editor_select_crop_window", "kelvo-editor-select-crop", screenshot, nullptr,
                          [&](const fs::path& files, Child&, std::vector<std::string>& failures) {
                            Session s{screenshot, files, failures};
                            (void)(OpensAt100(s) && DeletesTheSelection(s) && CropsThePhoto(s));
                          });
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_select_crop_window", Run(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_select_crop_window", Main); }
