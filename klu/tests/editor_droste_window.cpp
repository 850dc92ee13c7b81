// SPDX-License-Identifier: GPL-3.0-or-later
// The Droste tool in the running program through the X server (xdotool): "klu /e" with a camera
// photo, D chooses the tool, a click on the photo makes the default ring and opens the tool's
// window with its preview, the window's OK applies the effect; Save As writes a PNG that agrees
// with an independent numpy log-spiral model of djpeg's pixels, and Ctrl+Z gives djpeg's pixels
// back with the ring and its window, which Escape closes before Save As. Each state is
// photographed. The program runs with user folders of its own.
#include <QImage>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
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
const char kWindowTitle[] = "Droste";
// The default ring of a click on the 600 x 400 photo: centre (300, 200), the outer circle through
// (500, 200), the inner through (400, 200), the spiral centre at (360, 200); no rotation, factor 1.
const std::vector<std::string> kDefaultSettings = {"360", "200", "300", "200", "100", "200", "0", "1"};
// The window's template in dialog units: its size, the OK button's middle and the preview.
constexpr double kTemplateWidth = 250, kTemplateHeight = 236;
constexpr POINT kOkButton{164, 221};
constexpr RECT kPreview{7, 7, 243, 117};

struct Session : PhotoDesk {
  void Photograph(const std::string& name) const { PhotographScreen(Sibling(screenshot, name), kMinColours, failures); }
  bool SaveAs(const fs::path& png, const std::function<bool()>& written, const char* what) const {
    return SaveAsPng(png, written, what, files, failures);
  }
};

// The tool window's place and size as xdotool tells them; empty when the window is not found.
RECT ToolWindow(const Session& s) {
  Child probe({"xdotool", "search", "--onlyvisible", "--name", std::string("^") + kWindowTitle + "$",
               "getwindowgeometry", "--shell"},
              {.folder = s.files, .keepOutput = true});
  probe.ExitCodeWithin(seconds(30));
  int x = -1, y = -1, width = 0, height = 0;
  std::istringstream lines(probe.Output());
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals);
    const int value = std::atoi(line.c_str() + equals + 1);
    if (key == "X") x = value;
    if (key == "Y") y = value;
    if (key == "WIDTH") width = value;
    if (key == "HEIGHT") height = value;
  }
  if (x < 0 || width == 0) return RECT{};
  return RECT{x, y, x + width, y + height};
}

// A point of the template in the window on the screen.
POINT InWindow(const RECT& window, double x, double y) {
  return POINT{window.left + static_cast<LONG>((window.right - window.left) * x / kTemplateWidth),
               window.top + static_cast<LONG>((window.bottom - window.top) * y / kTemplateHeight)};
}

bool OpensAt100(Session& s) { return PhotoShownAt100(s.Shot(), &s.background, &s.photo, s.failures); }

// D and a click: the ring's outer circle shows on the photo and the tool's window opens.
bool MakesTheRing(Session& s) {
  const POINT left = s.At(100, 200);
  const RECT edge{left.x - 3, left.y - 20, left.x + 4, left.y + 20};
  const QImage before = screen_area::Now(s.Shot(), edge);
  const POINT centre = s.At(300, 200);
  if (!Keys({"d"}, s.files) ||
      !s.Run({"xdotool", "mousemove", std::to_string(centre.x), std::to_string(centre.y), "click", "1"})) {
    return s.Fail("xdotool did not choose the Droste tool and click the photo");
  }
  if (!WaitFor(kPatience, [&] { return WindowShown(kWindowTitle, s.files); })) {
    return s.Fail("a click with the Droste tool did not open its window");
  }
  if (!screen_area::Changes(s.Shot(), edge, before, kPatience)) return s.Fail("the ring's outer circle did not show");
  const RECT window = ToolWindow(s);
  const POINT a = InWindow(window, kPreview.left, kPreview.top), b = InWindow(window, kPreview.right, kPreview.bottom);
  if (!screen_area::Drawn(s.Shot(), RECT{a.x, a.y, b.x, b.y}, kMinColours, kPatience)) {
    return s.Fail("the Droste window shows no preview");
  }
  s.Photograph(fs::path(s.screenshot).filename().string());
  return true;
}

// The window's OK: the window closes and the effect shows; the saved PNG is the model's.
bool AppliesTheEffect(Session& s) {
  const RECT window = ToolWindow(s);
  const POINT ok = window.right > 0 ? InWindow(window, kOkButton.x, kOkButton.y) : POINT{-1, -1};
  const POINT inside = s.At(420, 200);
  const RECT ring{inside.x - 10, inside.y - 10, inside.x + 10, inside.y + 10};
  const QImage before = screen_area::Now(s.Shot(), ring);
  if (ok.x < 0 || !s.Run({"xdotool", "mousemove", std::to_string(ok.x), std::to_string(ok.y), "click", "1"})) {
    return s.Fail("the Droste window's OK button could not be clicked");
  }
  if (!WaitFor(kPatience, [&] { return !WindowShown(kWindowTitle, s.files); })) {
    return s.Fail("OK did not close the Droste window");
  }
  if (!screen_area::Changes(s.Shot(), ring, before, kPatience)) return s.Fail("the effect did not show on the photo");
  s.Photograph("editor_droste_applied.png");
  const fs::path saved = s.files / "droste.png";
  if (!s.SaveAs(saved, [&] { return QImage(QString::fromStdString(saved.string())).width() == kPhotoWidth; },
                "after the effect")) {
    return false;
  }
  const fs::path planes = s.files / "planes";
  fs::create_directories(planes);
  if (!s.Run({"convert", (s.files / "coffee.ppm").string(), "-depth", "8", "rgb:" + (planes / "source").string()}) ||
      !s.Run({"convert", "-size", "600x400", "xc:white", "-depth", "8", "gray:" + (planes / "mask").string()}) ||
      !s.Run({"convert", saved.string(), "-alpha", "off", "-depth", "8", "rgb:" + (planes / "result").string()}) ||
      !s.Run({"convert", saved.string(), "-alpha", "extract", "-depth", "8",
              "gray:" + (planes / "opacity").string()})) {
    return s.Fail("ImageMagick did not write the pictures' samples");
  }
  const fs::path script = fs::path(KELVO_SOURCE_DIR) / "tests/support/droste_spiral_model.py";
  std::vector<std::string> model = {"/usr/bin/python3", script.string(), planes.string(), "600", "400", "3"};
  model.insert(model.end(), kDefaultSettings.begin(), kDefaultSettings.end());
  Child judge(model, {.folder = s.files, .keepOutput = true});
  if (judge.ExitCodeWithin(seconds(120)) != 0) return s.Fail("the numpy model did not run");
  std::istringstream answer(judge.Output());
  int wrongColours = -1, wrongOpacities = -1;
  double similarity = 0;
  answer >> wrongColours >> wrongOpacities >> similarity;
  std::printf("editor_droste_window: %d colour and %d opacity values of the first and last rows differ from the "
              "model, structural similarity %.5f\n",
              wrongColours, wrongOpacities, similarity);
  if (wrongColours != 0 || wrongOpacities != 0 || similarity < 0.99) {
    return s.Fail("the saved effect differs from the log-spiral model: " + judge.Output());
  }
  return true;
}

// Ctrl+Z: the photo comes back exactly, and with it the ring and its window.
bool UndoesTheEffect(Session& s) {
  if (!Keys({"ctrl+z"}, s.files)) return s.Fail("xdotool did not press Ctrl+Z");
  if (!WaitFor(kPatience, [&] { return WindowShown(kWindowTitle, s.files); })) {
    return s.Fail("Ctrl+Z did not bring the ring and its window back");
  }
  const RECT window = ToolWindow(s);
  const POINT a = InWindow(window, kPreview.left, kPreview.top), b = InWindow(window, kPreview.right, kPreview.bottom);
  if (!screen_area::Drawn(s.Shot(), RECT{a.x, a.y, b.x, b.y}, kMinColours, kPatience)) {
    return s.Fail("the Droste window shows no preview after Ctrl+Z");
  }
  s.Photograph("editor_droste_undone.png");
  // Escape drops the ring and closes its window, which until then keeps the photo from closing
  // and leaves only the commands of the tool and the view's own ones, Save As not among them.
  if (!Keys({"Escape"}, s.files) || !WaitFor(kPatience, [&] { return !WindowShown(kWindowTitle, s.files); })) {
    return s.Fail("Escape did not close the Droste window");
  }
  const fs::path saved = s.files / "undone.png";
  const bool same = s.SaveAs(
      saved,
      [&] {
        return Child({"compare", "-metric", "AE", saved.string(), (s.files / "coffee.ppm").string(), "null:"},
                     {.folder = s.files})
                   .ExitCodeWithin(seconds(60)) == 0;
      },
      "after Ctrl+Z");
  return same;
}

std::vector<std::string> Run(const std::string& screenshot) {
  return RunEditorOnPhoto("editor_droste_window", "kelvo-editor-droste", screenshot, nullptr,
                          [&](const fs::path& files, Child&, std::vector<std::string>& failures) {
                            Session s{{screenshot, files, failures, "editor_droste_step.png"}};
                            (void)(OpensAt100(s) && MakesTheRing(s) && AppliesTheEffect(s) && UndoesTheEffect(s));
                          });
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_droste_window", Run(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_droste_window", Main); }
