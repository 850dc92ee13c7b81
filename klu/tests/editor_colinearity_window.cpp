// SPDX-License-Identifier: GPL-3.0-or-later
// The colinearity tool in the running program through the X server (xdotool): "klu /e" with a
// camera photo, K chooses the tool and shows its two lines, the tops of both are dragged apart,
// the option bar's Apply button applies the keystone; Save As writes a PNG that agrees with ImageMagick's
// perspective distortion of djpeg's pixels away from the edges, and Ctrl+Z gives djpeg's pixels
// back. Each state is photographed. The program runs with user folders of its own.
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
// The default lines of the 600 x 400 photo: x = 200 and 400, from y = 100 to 299. Their tops are
// dragged 20 pixels apart, which asks for the quadrangle below (hand-computed: the leans are
// 20 / 199 each way, the column centres 190 and 410). The bar's "Crop edges" box is on at first:
// the picture keeps what lies between the inner corners, 54 to 544 across.
constexpr POINT kLeftTop{200, 100}, kRightTop{400, 100};
constexpr int kApart = 20;
constexpr POINT kQuad[4] = {{54, 0}, {544, 0}, {653, 399}, {-54, 399}};
constexpr int kCropLeft = 54;
// The tool's Apply button on the option bar, from the view's top-left corner: after the "Crop
// edges" box, on the row just above the view.
constexpr POINT kApplyButton{96, -13};
constexpr int kCorrectedWidth = 544 - 54, kCorrectedHeight = 400;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Session : PhotoDesk {
  void Photograph(const std::string& name) const { PhotographScreen(Sibling(screenshot, name), kMinColours, failures); }
};

// K shows the lines; the tops dragged apart move them on the screen.
bool LaysTheLines(Session& s) {
  const POINT middle = s.At(kLeftTop.x, 200);
  const RECT line{middle.x - 2, middle.y - 20, middle.x + 3, middle.y + 20};
  const QImage before = screen_area::Now(s.Shot(), line);
  if (!Keys({"k"}, s.files)) return s.Fail("xdotool did not choose the colinearity tool");
  if (!screen_area::Changes(s.Shot(), line, before, kPatience)) return s.Fail("K showed no lines on the photo");
  const POINT moved = s.At(kLeftTop.x - kApart, kLeftTop.y + 10);
  const RECT top{moved.x - 3, moved.y - 3, moved.x + 4, moved.y + 4};
  const QImage still = screen_area::Now(s.Shot(), top);
  if (!s.Drag(kLeftTop, POINT{kLeftTop.x - kApart, kLeftTop.y}) ||
      !s.Drag(kRightTop, POINT{kRightTop.x + kApart, kRightTop.y})) {
    return s.Fail("xdotool did not drag the lines' tops");
  }
  if (!screen_area::Changes(s.Shot(), top, still, kPatience)) return s.Fail("the dragged line did not show");
  s.Photograph(fs::path(s.screenshot).filename().string());
  return true;
}

// The largest and the mean difference of a channel between two PNGs over the pixels three in
// from the quadrangle's edges; false when ImageMagick could not read or draw them. The two
// bilinear resamplers part most at the photo's sharp highlights, by a few tens of levels at a
// few pixels.
bool InsideDifferences(const Session& s, const fs::path& a, const fs::path& b, int* largest, double* mean) {
  std::string polygon = "polygon";
  for (const POINT& c : kQuad) polygon += " " + std::to_string(c.x - kCropLeft) + "," + std::to_string(c.y);
  const std::string size = std::to_string(kCorrectedWidth) + "x" + std::to_string(kCorrectedHeight);
  const fs::path inner = s.files / "inner.gray", first = s.files / "a.rgb", second = s.files / "b.rgb";
  if (!s.Run({"convert", "-size", size, "xc:black", "-fill", "white", "-draw", polygon, "-virtual-pixel", "black",
              "-morphology", "Erode", "Disk:3", "-depth", "8", "gray:" + inner.string()}) ||
      !s.Run({"convert", a.string(), "-alpha", "off", "-depth", "8", "rgb:" + first.string()}) ||
      !s.Run({"convert", b.string(), "-alpha", "off", "-depth", "8", "rgb:" + second.string()})) {
    return false;
  }
  const std::string mask = ReadAll(inner), x = ReadAll(first), y = ReadAll(second);
  if (x.size() != mask.size() * 3 || y.size() != x.size()) return false;
  long long total = 0, count = 0;
  *largest = 0;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (static_cast<unsigned char>(mask[i]) != 255) continue;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(static_cast<unsigned char>(x[3 * i + c]) - static_cast<unsigned char>(y[3 * i + c]));
      *largest = std::max(*largest, d);
      total += d;
      ++count;
    }
  }
  *mean = count > 0 ? static_cast<double>(total) / count : 1e9;
  return count > 0;
}

// The option bar's Apply button (the right button opens the view's context menu at first)
// applies the correction; the saved picture is ImageMagick's distortion, cut to the inner
// corners.
bool StraightensThePhoto(Session& s) {
  const RECT view = ViewArea(Grab(s.Shot()), s.photo, s.background);
  const POINT apply{view.left + kApplyButton.x, view.top + kApplyButton.y};
  if (!s.Run({"xdotool", "mousemove", std::to_string(apply.x), std::to_string(apply.y), "click", "1"})) {
    return s.Fail("xdotool did not click the option bar's Apply button");
  }
  Box straightened;
  if (!BoxBecomes(s.Shot(), s.background, [](const Box& b) { return b.Width() == kCorrectedWidth; }, straightened)) {
    return s.Fail("the right click did not straighten the photo: its box is " + BoxText(straightened));
  }
  s.Photograph("editor_colinearity_applied.png");
  const fs::path saved = s.files / "straight.png", expected = s.files / "expected.png";
  std::string points;
  const POINT corners[4] = {{0, 0}, {599, 0}, {599, 399}, {0, 399}};
  for (int i = 0; i < 4; ++i) {
    points += std::to_string(corners[i].x + 0.5) + "," + std::to_string(corners[i].y + 0.5) + " " +
              std::to_string(kQuad[i].x - kCropLeft + 0.5) + "," + std::to_string(kQuad[i].y + 0.5) + " ";
  }
  const std::string viewport = "distort:viewport=" + std::to_string(kCorrectedWidth) + "x400+0+0";
  if (!s.Run({"convert", (s.files / "coffee.ppm").string(), "-virtual-pixel", "white", "-interpolate", "bilinear",
              "-define", viewport, "-distort", "Perspective", points, "+repage", "-depth", "8", expected.string()})) {
    return s.Fail("ImageMagick did not distort the photo");
  }
  if (!SaveAsPng(
          saved, [&] { return QImage(QString::fromStdString(saved.string())).width() == kCorrectedWidth; },
          "after the correction", s.files, s.failures)) {
    return false;
  }
  int largest = 0;
  double mean = 0;
  if (!InsideDifferences(s, saved, expected, &largest, &mean)) return s.Fail("the pictures could not be compared");
  std::printf("editor_colinearity_window: inside the quadrangle the channels differ from ImageMagick's by %.3f on "
              "average, %d at the most\n",
              mean, largest);
  if (mean > 1.0 || largest > 32) {
    return s.Fail("the straightened photo differs from ImageMagick's perspective distortion: mean " +
                  std::to_string(mean) + ", largest " + std::to_string(largest));
  }
  return true;
}

// Ctrl+Z: djpeg's pixels again.
bool UndoesTheCorrection(Session& s) {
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
  return RunEditorOnPhoto("editor_colinearity_window", "kelvo-editor-colinearity", screenshot, nullptr,
                          [&](const fs::path& files, Child&, std::vector<std::string>& failures) {
                            Session s{{screenshot, files, failures, "editor_colinearity_step.png"}};
                            (void)(PhotoShownAt100(s.Shot(), &s.background, &s.photo, failures) && LaysTheLines(s) &&
                                   StraightensThePhoto(s) && UndoesTheCorrection(s));
                          });
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_colinearity_window", Run(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_colinearity_window", Main); }
