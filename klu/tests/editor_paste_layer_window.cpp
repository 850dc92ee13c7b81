// SPDX-License-Identifier: GPL-3.0-or-later
// A picture pasted as a floating layer on a real desktop: xclip offers a PNG on the desktop's
// clipboard, the editor's Paste makes it a layer over the photo, the layer is moved and scaled
// by its frame and handles and distorted after a click on the frame's distort button, all
// through the X server (XTEST), the screen with the frame is photographed, Apply merges it and the result is saved as PNG. Checked: each drag one undo
// step, the saved pixels against ImageMagick's perspective distortion and OpenCV's perspective
// warp of the same picture at the layer's corners, and the editor's Copy read back by xclip as the saved picture. Exits 0
// only when every check passes.
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/tie_geometry.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/image_layer_tool.h"
#include "klu/tests/editor_frame_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/perspective_reference.h"
#include "klu/tests/window_program.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kTickMs = 100;
constexpr int kMinColours = 64;
constexpr int kSettle = 10;
// Pixels this close to the layer's edges are left out of the comparisons with the warps.
constexpr double kEdgeBand = 2.5;
constexpr POINT kFramePlace{10, 10};
constexpr SIZE kFrameSize{1000, 700};
constexpr SIZE kPhoto{480, 320}, kPicture{120, 80};

enum class Stage { kOpen, kClipboard, kPasted, kDragging, kMode, kPhotograph, kApplied, kCopied };

// One drag through the X server, a tick a step: press, half way, the end, release.
struct XDrag {
  POINT from{}, to{};
  int step = 0;
};

class PasteFrame : public StagedEditorFrame<Stage> {
 public:
  PasteFrame(fs::path folder, std::string screenshot) : folder_(std::move(folder)), screenshot_(std::move(screenshot)) {}

 private:
  CKluEditorView& View() { return editor.View(); }
  CKluImageDocument& Document() { return View().Document(); }
  CKluEditorTool_PasteLayerImage* Tool() {
    return static_cast<CKluEditorTool_PasteLayerImage*>(View().GetToolById(kToolPasteImage));
  }
  STIELayer_FloatingImage_WarpInfo Warp() {
    STIELayer_FloatingImage_WarpInfo warp{};
    Document().GetFloatingWarp(warp);
    return warp;
  }
  POINT OnScreen(POINT client) {
    ::ClientToScreen(View().GetSafeHwnd(), &client);
    return client;
  }

  void Tick() override {
    switch (stage_) {
      case Stage::kOpen:
        if (!editor.LoadPath((folder_ / "photo.png").wstring().c_str())) return Fail("the photo did not open");
        clipboard_ = std::make_unique<window_program::Child>(std::vector<std::string>{
            "xclip", "-quiet", "-selection", "clipboard", "-t", "image/png", "-i", (folder_ / "picture.png").string()});
        return Next(Stage::kClipboard);
      case Stage::kClipboard:
        if (!::IsClipboardFormatAvailable(CF_DIB)) return Wait("xclip's picture never reached the clipboard as a bitmap");
        reach_ = Document().UndoReach();
        ::PostMessageW(View().GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_PASTE, 0);
        return Next(Stage::kPasted);
      case Stage::kPasted:
        return PastedTick();
      case Stage::kDragging:
        return DragTick();
      case Stage::kMode:
        return ModeTick();
      case Stage::kPhotograph:
        if (++step_ < kSettle) return;
        PhotographScreen(screenshot_, kMinColours, failures);
        ::PostMessageW(View().GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_LAYER_APPLY, 0);
        return Next(Stage::kApplied);
      case Stage::kApplied:
        return AppliedTick();
      case Stage::kCopied:
        return CopiedTick();
    }
  }

  // The pasted layer centred over the photo at the picture's size; then the drags are planned
  // from its handles: the inside moved by (60, 40), then corner 2 pulled out by (40, 30).
  void PastedTick() {
    if (View().CurrentToolId() != kToolPasteImage || Document().TemporaryLayerExists() != S_OK) {
      return Wait("Paste made no floating layer with the image layer tool");
    }
    if (++step_ < kSettle) return;
    const STIELayer_FloatingImage_WarpInfo warp = Warp();
    if (std::lround(warp.corners[1].x - warp.corners[0].x) != kPicture.cx - 1) {
      return Fail("the layer does not have the picture's width");
    }
    if (Document().UndoReach() != reach_ + 1) return Fail("the paste is not one undo step");
    POINT handles[5];
    if (!Tool()->HandlePoints(handles)) return Fail("the layer shows no handles");
    const POINT centre{(handles[0].x + handles[2].x) / 2, (handles[0].y + handles[2].y) / 2};
    const POINT corner2{handles[2].x + 60, handles[2].y + 40};
    drags_ = {XDrag{OnScreen(centre), OnScreen(POINT{centre.x + 60, centre.y + 40})},
              XDrag{OnScreen(corner2), OnScreen(POINT{corner2.x + 40, corner2.y + 30})}};
    start_ = warp;
    Next(Stage::kDragging);
  }

  void DragTick() {
    XDrag& drag = drags_[dragIndex_];
    const POINT half{(drag.from.x + drag.to.x) / 2, (drag.from.y + drag.to.y) / 2};
    switch (drag.step) {
      case 0:
        before_ = Warp();
        reachBefore_ = Document().UndoReach();
        qt::FakeMouse(drag.from, 0, false);
        qt::FakeMouse(drag.from, 1, true);
        break;
      case 1:
        qt::FakeMouse(half, 0, false);
        break;
      case 2:
        qt::FakeMouse(drag.to, 0, false);
        break;
      case 3:
        if (Warp().corners[0] == before_.corners[0] && Warp().corners[2] == before_.corners[2]) {
          return Wait("the layer did not follow the pointer");
        }
        qt::FakeMouse(drag.to, 1, false);
        break;
      default:
        if (Document().UndoReach() != reachBefore_ + 1) return Wait("the drag did not end as one undo step");
        if (dragIndex_ == 0) moved_ = Warp();
        if (dragIndex_ == 1) scaled_ = Warp();
        if (++dragIndex_ < drags_.size()) return;
        if (dragIndex_ == 2) return Next(Stage::kMode);
        warp_ = Warp();
        return Next(Stage::kPhotograph);
    }
    ++drag.step;
  }

  // A click on the frame's distort button, then corner 0 pulled by (-30, 20): the layer is
  // warped from then on, no longer scaled.
  void ModeTick() {
    POINT buttons[6], handles[5];
    if (step_ == 0) {
      if (!Tool()->ButtonPositions(buttons)) return Fail("the frame shows no mode buttons");
      qt::FakeClick(OnScreen(POINT{buttons[kFloatDistort].x + 8, buttons[kFloatDistort].y + 8}));
      ++step_;
      return;
    }
    if (Tool()->TransformMode() != kFloatDistort) return Wait("a click on the distort button did not choose it");
    if (!Tool()->HandlePoints(handles)) return Fail("the layer shows no handles");
    drags_.push_back(XDrag{OnScreen(handles[0]), OnScreen(POINT{handles[0].x - 30, handles[0].y + 20})});
    Next(Stage::kDragging);
  }

  void AppliedTick() {
    if (Document().TemporaryLayerExists() == S_OK) return Wait("Apply did not merge the layer");
    if (std::fabs(moved_.corners[0].x - start_.corners[0].x - 60) > 1.5 ||
        std::fabs(moved_.corners[0].y - start_.corners[0].y - 40) > 1.5) {
      failures.push_back("the move by the frame's inside did not move the layer with the pointer");
    }
    if (scaled_.corners[2].x - scaled_.corners[0].x < kPicture.cx + 20 || scaled_.rectangular == 0) {
      failures.push_back("the pull on corner 2 did not scale the layer up as a rectangle");
    }
    if (warp_.rectangular != 0 || std::fabs(warp_.corners[0].x - scaled_.corners[0].x + 30) > 1.5) {
      failures.push_back("the distort drag did not move corner 0 alone");
    }
    if (!SaveWithShownFormat((folder_ / "saved.png").wstring())) return Fail("Save as PNG failed");
    CheckAgainstImageMagick();
    CheckAgainstOpenCv();
    ::PostMessageW(View().GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_COPY, 0);
    Next(Stage::kCopied);
  }

  void CheckAgainstImageMagick() {
    double corners[4][2];
    for (int i = 0; i < 4; ++i) corners[i][0] = warp_.corners[i].x, corners[i][1] = warp_.corners[i].y;
    const fs::path expected = folder_ / "expected.png";
    if (!RunQuietly(editor_screen::PerspectiveCompositeCommand((folder_ / "photo.png").string(),
                                                               (folder_ / "picture.png").string(), kPicture.cx,
                                                               kPicture.cy, corners, kPhoto.cx, kPhoto.cy,
                                                               expected.string()))) {
      return Fail("ImageMagick could not distort the picture");
    }
    const QImage saved(QString::fromStdString((folder_ / "saved.png").string()));
    const QImage wanted(QString::fromStdString(expected.string()));
    if (saved.size() != wanted.size()) return Fail("the saved picture is not the photo's size");
    int compared = 0, worst = 0;
    for (int y = 0; y < saved.height(); ++y) {
      for (int x = 0; x < saved.width(); ++x) {
        const STIEDoublePoint p(x + 0.5, y + 0.5);
        if (!IsPointInside(warp_.corners, p)) continue;
        bool nearEdge = false;
        for (int i = 0; i < 4 && !nearEdge; ++i) {
          const STIEDoublePoint n = GetNearestPointOnLine(warp_.corners[i], warp_.corners[(i + 1) % 4], p, 1, nullptr);
          nearEdge = n.GetDistanceSqrTo(p) < kEdgeBand * kEdgeBand;
        }
        if (nearEdge) continue;
        ++compared;
        const QRgb a = saved.pixel(x, y), b = wanted.pixel(x, y);
        worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
      }
    }
    if (compared < 5000) failures.push_back("the applied layer covers too few pixels: " + std::to_string(compared));
    if (worst > 2) failures.push_back("the applied layer differs from ImageMagick's warp by " + std::to_string(worst));
  }

  // OpenCV's bicubic warp of the picture to the layer's corners over the photo: within 2 levels
  // more than kEdgeBand inside the corners. Its kernel sharpens more than the Catmull-Rom one, so
  // the picture is a plasma blurred just enough that the two cubic kernels agree within that
  // while a linear warp does not.
  void CheckAgainstOpenCv() {
    double corners[4][2];
    for (int i = 0; i < 4; ++i) corners[i][0] = warp_.corners[i].x, corners[i][1] = warp_.corners[i].y;
    const QImage saved(QString::fromStdString((folder_ / "saved.png").string()));
    const QImage photo(QString::fromStdString((folder_ / "photo.png").string()));
    const QImage picture(QString::fromStdString((folder_ / "picture.png").string()));
    const perspective_reference::Difference difference = perspective_reference::DifferenceInside(
        saved, perspective_reference::OpenCvPerspectiveComposite(photo, picture, corners), corners, kEdgeBand);
    if (difference.compared < 5000) {
      failures.push_back("the applied layer covers too few pixels for OpenCV: " + std::to_string(difference.compared));
    }
    std::printf("editor_paste_layer_window: the applied layer differs from OpenCV's warp by %d in %d pixels inside\n",
                difference.worst, difference.compared);
    if (difference.worst > 2) {
      failures.push_back("the applied layer differs from OpenCV's warp by " + std::to_string(difference.worst));
    }
  }

  // The editor's copy read back by xclip as PNG: the saved picture again.
  void CopiedTick() {
    if (!reader_) {
      if (++step_ < kSettle) return;
      reader_ = std::make_unique<window_program::Child>(std::vector<std::string>{
          "sh", "-c", "exec xclip -o -selection clipboard -t image/png > \"$0\"", (folder_ / "copied.png").string()});
      return;
    }
    const int code = reader_->ExitCode();
    if (code == -1) return Wait("xclip did not read the editor's copy");
    if (code != 0) return Fail("xclip could not read a PNG of the editor's copy");
    const QImage copied(QString::fromStdString((folder_ / "copied.png").string()));
    const QImage saved(QString::fromStdString((folder_ / "saved.png").string()));
    const QImage a = copied.convertToFormat(QImage::Format_RGB32), b = saved.convertToFormat(QImage::Format_RGB32);
    if (copied.isNull() || a.size() != b.size()) {
      failures.push_back("xclip read no picture of the photo's size from the editor's copy");
    } else if (a != b) {
      int worst = 0;
      for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
          const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
          worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                            std::abs(qBlue(p) - qBlue(q))});
        }
      }
      failures.push_back("the picture xclip read from the editor's copy differs from the saved one by " +
                         std::to_string(worst) + " (" + std::to_string(a.pixel(0, 0)) + " " +
                         std::to_string(b.pixel(0, 0)) + ")");
    }
    Finish();
  }

 private:
  const fs::path folder_;
  const std::string screenshot_;
  std::unique_ptr<window_program::Child> clipboard_, reader_;
  std::vector<XDrag> drags_;
  size_t dragIndex_ = 0;
  int reach_ = 0, reachBefore_ = 0;
  STIELayer_FloatingImage_WarpInfo start_{}, before_{}, moved_{}, scaled_{}, warp_{};
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("editor-paste-layer-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoEditorPasteLayerWindow", .media = true, .scheme = 1, .language = true});
  const EditorProgramSettings settings(session.media());
  std::vector<std::string> photo = window_program::PlasmaPhoto("480x320", 23);
  photo.insert(photo.end(), {"-depth", "8"});
  window_program::ConvertPicture(photo, scratch.path() / "photo.png");
  window_program::ConvertPicture({"-seed", "5", "-size", "120x80", "plasma:", "-blur", "0x0.8", "-depth", "8"}, scratch.path() / "picture.png");
  PasteFrame frame(scratch.path(), screenshot);
  const std::vector<std::string> failures = RunEditorFrame(frame, kFramePlace, kFrameSize, kTickMs);
  return window_program::ReportFailures("editor_paste_layer_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_paste_layer_window", Run); }
