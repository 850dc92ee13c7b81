// SPDX-License-Identifier: GPL-3.0-or-later
// The image editor's own windows on a real desktop: an editor frame with a photo, its floating
// histogram shown by the histogram command and found on the screen over the image, the notice
// of a rating found on the screen over the view, the pipette while the view picks a colour and
// the idle cross of a brush too small to outline (both read back from the X server through XFIXES), a second photo
// dragged from another program (as the desktop's file managers offer files) onto the view,
// which opens it, and a third one dragged onto the tool column beside the view, which the
// frame's own drop target takes and opens. Each state is photographed. Exits 0 only when every
// check passes.
#include <QGuiApplication>
#include <QImage>
#include <QWindow>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/media_events.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/tests/editor_frame_program.h"
#include "klu/tests/peer_drag.h"
#include "klu/tests/shown_cursor.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kTickMs = 100;
constexpr int kMinColours = 64;
constexpr POINT kFramePlace{10, 10};
constexpr SIZE kFrameSize{1000, 700};
constexpr POINT kPeerPlace{1060, 300};
constexpr UINT kPipette = 20247;
constexpr UINT kIdleCross = 21566;
constexpr int kSolidBrush = 14;

// Whether the desktop shows the top-level window: its desktop window at its place is exposed.
bool Exposed(HWND window) {
  RECT place{};
  ::GetWindowRect(window, &place);
  const QRect wanted(place.left, place.top, place.right - place.left, place.bottom - place.top);
  for (const QWindow* shown : QGuiApplication::topLevelWindows()) {
    if (shown->isVisible() && shown->geometry() == wanted && shown->isExposed()) return true;
  }
  return false;
}

// Whether the screenshot shows a light window (the histogram's background, the notice's box)
// over most of the window's place.
bool ShowsLightWindow(const std::string& png, HWND window) {
  RECT place{};
  ::GetWindowRect(window, &place);
  const QImage screen(QString::fromStdString(png));
  int light = 0, all = 0;
  for (int y = place.top; y < place.bottom; ++y) {
    for (int x = place.left; x < place.right; ++x, ++all) {
      const QRgb pixel = screen.valid(x, y) ? screen.pixel(x, y) : 0;
      if (qRed(pixel) >= 0xC0 && qGreen(pixel) >= 0xC0 && qBlue(pixel) >= 0xC0) ++light;
    }
  }
  return all > 0 && light * 2 > all;
}

// The two drags: onto the view, then onto the tool column beside it.
enum class Stage { kOpen, kHistogram, kRating, kPipette, kCross, kStartPeer, kAwaitPeer, kDrag, kAwaitDrop };

class EditorDropFrame : public StagedEditorFrame<Stage> {
 public:
  EditorDropFrame(fs::path first, fs::path second, fs::path third, std::string screenshot)
      : first_(std::move(first)),
        second_(std::move(second)),
        third_(std::move(third)),
        screenshot_(std::move(screenshot)) {}

 private:
  struct Drop {
    const fs::path& photo;
    POINT (EditorDropFrame::*target)();
    SIZE size;
  };

  CKluEditorView& View() { return editor.View(); }
  std::string Shot(const char* name) const {
    return fs::path(screenshot_).replace_filename(std::string("editor_drop_window_") + name + ".png").string();
  }
  static POINT MiddleOf(HWND window) {
    RECT r{};
    ::GetWindowRect(window, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  POINT ViewMiddle() { return MiddleOf(View().GetSafeHwnd()); }
  POINT ToolColumnMiddle() { return MiddleOf(editor.ToolColumn().GetSafeHwnd()); }
  Drop CurrentDrop() const {
    return drop_ == 0 ? Drop{second_, &EditorDropFrame::ViewMiddle, SIZE{320, 240}}
                      : Drop{third_, &EditorDropFrame::ToolColumnMiddle, SIZE{200, 150}};
  }
  // Whether the X server shows the language module's cursor over the view's middle (the
  // pointer nudged now and then, so that the view sets it again); a failure after the patience.
  bool CursorShown(UINT id, const char* shot, const char* failure) {
    if (++waited_ % 5 == 0) qt::FakeMouse(POINT{ViewMiddle().x + waited_ % 2, ViewMiddle().y}, 0, false);
    const std::string difference = shown_cursor::Differences(id, Shot(shot));
    if (difference.empty()) return true;
    if (waited_ > kPatience) Fail(std::string(failure) + ": " + difference);
    return false;
  }

  void Tick() override {
    KdaCheckForEvents(0);
    switch (stage_) {
      case Stage::kOpen:
        if (!editor.LoadPath(first_.wstring().c_str())) return Fail("the first photo did not open");
        ::SendMessageW(editor.GetSafeHwnd(), WM_COMMAND, IDM_GLOBAL_SHOWHISTOGRAM, 0);
        return Next(Stage::kHistogram);
      case Stage::kHistogram: {
        CExtHistogramWnd& histogram = View().HistogramWindow();
        if (histogram.GetSafeHwnd() == nullptr || !::IsWindowVisible(histogram.GetSafeHwnd()) ||
            !histogram.HasHistogram()) {
          Waited("the histogram command showed no histogram");
          return;
        }
        if (++step_ < 10) return;  // the photo and the histogram painted
        PhotographScreen(Shot("histogram"), kMinColours, failures);
        if (!ShowsLightWindow(Shot("histogram"), histogram.GetSafeHwnd())) {
          failures.push_back("the histogram is not on the screen");
        }
        View().Notices().ShowRating(4);
        return Next(Stage::kRating);
      }
      case Stage::kRating: {
        // The notice stands for a second, then fades.
        const HWND notices = View().Notices().GetSafeHwnd();
        if (notices == nullptr || !::IsWindowVisible(notices) || View().Notices().GetAlpha() == 0) {
          return Fail("the rating's notice was not shown");
        }
        if (!Exposed(notices)) return;
        PhotographScreen(Shot("rating"), kMinColours, failures);
        if (!ShowsLightWindow(Shot("rating"), notices)) failures.push_back("the rating's notice is not on the screen");
        View().SetColorPicking(true, false);
        qt::FakeMouse(ViewMiddle(), 0, false);
        return Next(Stage::kPipette);
      }
      case Stage::kPipette:
        if (!CursorShown(kPipette, "pipette", "the pipette was not shown while picking")) return;
        View().SetColorPicking(false, false);
        View().SelectTool(kSolidBrush, kSelectNormal);
        // A brush whose outline would be too small to see shows the idle cross in its place.
        static_cast<CKluEditorToolBrush*>(View().CurrentTool())->SetDiameterValue(1);
        return Next(Stage::kCross);
      case Stage::kCross:
        if (!CursorShown(kIdleCross, "cross", "the brush did not show the idle cross")) return;
        return Next(Stage::kStartPeer);
      case Stage::kStartPeer:
        peer_ = peer_drag::Start(kPeerPlace, {CurrentDrop().photo.string()});
        if (!peer_->Started()) return Fail("the dragging program could not be started");
        return Next(Stage::kAwaitPeer);
      case Stage::kAwaitPeer:
        if (peer_->Output().find("ready") != std::string::npos) return Next(Stage::kDrag);
        Waited("the dragging program never showed its window");
        return;
      case Stage::kDrag:
        if (peer_drag::Step(step_++, kPeerPlace, (this->*CurrentDrop().target)())) Next(Stage::kAwaitDrop);
        return;
      case Stage::kAwaitDrop:
        if (peer_->ExitCode() == -1 || View().FilePath() != CurrentDrop().photo.wstring()) {
          Waited(drop_ == 0 ? "the photo dropped on the view did not open"
                            : "the photo dropped on the tool column did not open");
          return;
        }
        if (++step_ < 10) return;  // the photo painted
        Check();
        PhotographScreen(drop_ == 0 ? Shot("view_drop") : screenshot_, kMinColours, failures);
        if (++drop_ == 2) return Finish();
        return Next(Stage::kStartPeer);
    }
  }

  void Check() {
    if (peer_->Output().find("copy") == std::string::npos) failures.push_back("the other program saw no copy");
    const SIZE size = View().DocumentSize();
    const SIZE wanted = CurrentDrop().size;
    if (size.cx != wanted.cx || size.cy != wanted.cy) {
      failures.push_back("the dropped photo is " + std::to_string(size.cx) + " x " + std::to_string(size.cy));
    }
  }

  const fs::path first_, second_, third_;
  const std::string screenshot_;
  int drop_ = 0;
  std::unique_ptr<window_program::Child> peer_;
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("editor-drop-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoEditorDropWindow", .media = true, .scheme = 1, .language = true});
  // Each run starts without the settings of the last (the histogram's switch among them).
  const EditorProgramSettings settings(session.media());
  const fs::path first =
      window_program::ConvertPicture(window_program::PlasmaPhoto("640x480", 11), scratch.path() / "harbour.jpg");
  const fs::path second =
      window_program::ConvertPicture(window_program::PlasmaPhoto("320x240", 29), scratch.path() / "dropped.jpg");
  const fs::path third =
      window_program::ConvertPicture(window_program::PlasmaPhoto("200x150", 43), scratch.path() / "beside.jpg");
  EditorDropFrame frame(first, second, third, screenshot);
  const std::vector<std::string> failures = RunEditorFrame(frame, kFramePlace, kFrameSize, kTickMs);
  return window_program::ReportFailures("editor_drop_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_drop_window", Run); }
