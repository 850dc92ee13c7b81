// SPDX-License-Identifier: GPL-3.0-or-later
// The perspective and rotate tools in the running program through the X server (xdotool): "klu
// /e" with a camera photo; V shows the perspective outline, its top-left corner is dragged out and
// the option bar's Apply corrects the photo, which Ctrl+Z takes back; H shows the rotate tool's
// line, a slanted line is drawn across the photo and Apply turns the photo, cropped by the bar's
// "Crop edges" box. Each state is photographed. The program runs with user folders of its own.
#include <QImage>

#include <filesystem>
#include <functional>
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
using window_program::Child;

constexpr int kMinColours = 64;
// The perspective tool's default top-left corner on the 600 x 400 photo, and where it goes.
constexpr POINT kCorner{150, 100}, kCornerOut{110, 70};
// The rotate tool's default line runs at half height; the line drawn rises 40 pixels over 400.
constexpr POINT kLineFrom{100, 320}, kLineTo{500, 280};
// Both tools' Apply button on the option bar, from the view's top-left corner.
constexpr POINT kApplyButton{96, -13};

struct Session : PhotoDesk {
  void Photograph(const std::string& name) const { PhotographScreen(Sibling(screenshot, name), kMinColours, failures); }
  bool Apply() const {
    const RECT view = ViewArea(Grab(Shot()), photo, background);
    const POINT apply{view.left + kApplyButton.x, view.top + kApplyButton.y};
    return Run({"xdotool", "mousemove", std::to_string(apply.x), std::to_string(apply.y), "click", "1"});
  }
};

bool Changes(const Session& s, POINT at, int reach, const std::function<bool()>& act) {
  const POINT p = s.At(at.x, at.y);
  const RECT area{p.x - reach, p.y - reach, p.x + reach + 1, p.y + reach + 1};
  const QImage before = screen_area::Now(s.Shot(), area);
  return act() && screen_area::Changes(s.Shot(), area, before, kPatience);
}

bool CorrectsThePerspective(Session& s) {
  if (!Changes(s, kCorner, 3, [&] { return Keys({"v"}, s.files); })) return s.Fail("V showed no perspective outline");
  if (!Changes(s, kCornerOut, 3, [&] { return s.Drag(kCorner, kCornerOut); })) {
    return s.Fail("the dragged corner did not show");
  }
  s.Photograph("editor_perspective.png");
  if (!s.Apply()) return s.Fail("xdotool did not click the option bar's Apply button");
  Box corrected;
  if (!BoxBecomes(s.Shot(), s.background, [](const Box& b) { return b.Width() != kPhotoWidth; }, corrected)) {
    return s.Fail("Apply did not correct the perspective: the photo's box is " + BoxText(corrected));
  }
  s.Photograph("editor_perspective_applied.png");
  if (!Keys({"ctrl+z"}, s.files)) return s.Fail("xdotool did not press Ctrl+Z");
  Box back;
  if (!BoxBecomes(s.Shot(), s.background, [](const Box& b) { return b.Width() == kPhotoWidth; }, back)) {
    return s.Fail("Ctrl+Z did not bring the photo back: its box is " + BoxText(back));
  }
  return true;
}

bool StraightensTheLine(Session& s) {
  if (!Changes(s, POINT{300, 200}, 2, [&] { return Keys({"h"}, s.files); })) return s.Fail("H showed no line");
  if (!Changes(s, POINT{300, 300}, 2, [&] { return s.Drag(kLineFrom, kLineTo); })) {
    return s.Fail("the drawn line did not show");
  }
  s.Photograph(fs::path(s.screenshot).filename().string());
  if (!s.Apply()) return s.Fail("xdotool did not click the option bar's Apply button");
  Box turned;
  if (!BoxBecomes(s.Shot(), s.background, [](const Box& b) { return b.Width() < kPhotoWidth; }, turned)) {
    return s.Fail("Apply did not turn and crop the photo: its box is " + BoxText(turned));
  }
  s.Photograph("editor_rotate_applied.png");
  return true;
}

std::vector<std::string> Run(const std::string& screenshot) {
  return RunEditorOnPhoto("editor_straighten_window", "kelvo-editor-straighten", screenshot, nullptr,
                          [&](const fs::path& files, Child&, std::vector<std::string>& failures) {
                            Session s{{screenshot, files, failures, "editor_straighten_step.png"}};
                            (void)(PhotoShownAt100(s.Shot(), &s.background, &s.photo, failures) &&
                                   CorrectsThePerspective(s) && StraightensTheLine(s));
                          });
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_straighten_window", Run(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_straighten_window", Main); }
