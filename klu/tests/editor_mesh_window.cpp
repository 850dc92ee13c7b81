// SPDX-License-Identifier: GPL-3.0-or-later
// The morphing mesh tool in the running program through the X server (xdotool): "klu /e" with a
// camera photo, X chooses the tool and lays its lattice over the photo, the centre node is dragged
// and the photo warps; Save As writes a PNG that differs from djpeg's pixels around the node and
// keeps them at the corners, and Ctrl+Z gives djpeg's pixels back. Each state is photographed.
// The program runs with user folders of its own.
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

constexpr int kMinColours = 64;
// The default 7 x 7 lattice of the 600 x 400 photo: the centre node at pixel (300, 200), the
// nearest inner vertical line at x = 200 (a third of the way across).
constexpr POINT kCentre{300, 200}, kDragged{340, 230};
constexpr int kLineX = 200;

struct Session : PhotoDesk {
  void Photograph(const std::string& name) const { PhotographScreen(Sibling(screenshot, name), kMinColours, failures); }
};

// X lays the lattice: a line shows where the photo was plain.
bool LaysTheMesh(Session& s) {
  const POINT on = s.At(kLineX, 100);
  const RECT line{on.x - 2, on.y - 20, on.x + 3, on.y + 20};
  const QImage before = screen_area::Now(s.Shot(), line);
  if (!Keys({"x"}, s.files)) return s.Fail("xdotool did not choose the morphing mesh tool");
  if (!screen_area::Changes(s.Shot(), line, before, kPatience)) return s.Fail("X showed no mesh over the photo");
  s.Photograph("editor_mesh_lattice.png");
  return true;
}

// The centre node dragged: the photo around it changes once the button is released.
bool WarpsThePhoto(Session& s) {
  const POINT near = s.At(kCentre.x + 20, kCentre.y + 40);
  const RECT around{near.x - 10, near.y - 10, near.x + 10, near.y + 10};
  const QImage before = screen_area::Now(s.Shot(), around);
  if (!s.Drag(kCentre, kDragged)) return s.Fail("xdotool did not drag the centre node");
  if (!screen_area::Changes(s.Shot(), around, before, kPatience)) return s.Fail("the photo did not warp");
  s.Photograph(fs::path(s.screenshot).filename().string());
  const fs::path saved = s.files / "warped.png";
  if (!SaveAsPng(
          saved, [&] { return QImage(QString::fromStdString(saved.string())).width() == 600; }, "after the warp",
          s.files, s.failures)) {
    return false;
  }
  const QImage warped(QString::fromStdString(saved.string()));
  const QImage decoded(QString::fromStdString((s.files / "coffee.ppm").string()));
  // The corners are pinned: they keep djpeg's pixels; around the dragged node the picture moved.
  int moved = 0;
  for (int y = 180; y < 260; ++y) {
    for (int x = 280; x < 360; ++x) moved += warped.pixel(x, y) != decoded.pixel(x, y);
  }
  if (warped.pixel(0, 0) != decoded.pixel(0, 0) || warped.pixel(599, 399) != decoded.pixel(599, 399)) {
    return s.Fail("the warp moved the photo's corners");
  }
  if (moved < 1000) return s.Fail("the saved photo hardly changed around the node: " + std::to_string(moved));
  return true;
}

// Ctrl+Z: djpeg's pixels again.
bool UndoesTheWarp(Session& s) {
  if (!Keys({"ctrl+z"}, s.files)) return s.Fail("xdotool did not press Ctrl+Z");
  const fs::path saved = s.files / "undone.png";
  return SaveAsPng(
      saved,
      [&] {
        return Child({"compare", "-metric", "AE", saved.string(), (s.files / "coffee.ppm").string(), "null:"},
                     {.folder = s.files})
                   .ExitCodeWithin(seconds(60)) == 0;
      },
      "after Ctrl+Z", s.files, s.failures);
}

std::vector<std::string> Run(const std::string& screenshot) {
  return RunEditorOnPhoto("editor_mesh_window", "kelvo-editor-mesh", screenshot, nullptr,
                          [&](const fs::path& files, Child&, std::vector<std::string>& failures) {
                            Session s{{screenshot, files, failures, "editor_mesh_step.png"}};
                            (void)(PhotoShownAt100(s.Shot(), &s.background, &s.photo, failures) && LaysTheMesh(s) &&
                                   WarpsThePhoto(s) && UndoesTheWarp(s));
                          });
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("editor_mesh_window", Run(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_mesh_window", Main); }
