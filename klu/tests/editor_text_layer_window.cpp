// SPDX-License-Identifier: GPL-3.0-or-later
// The text layer on a real desktop, driven through the X server (XTEST): a click with the text
// tool on a photo in an editor frame makes the layer and its settings window, a text typed
// into the window reaches the layer after the window's delay, the screen with the window and
// the layer's frame is photographed, and OK merges the text into the photo, which is saved as a
// PNG. The saved file, read by Qt, holds the photo unchanged outside the layer's frame and the
// text's orange inside it. Exits 0 only when every check passes.
#include <QImage>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/editor/editor_tools.h"
#include "klu/editor/text_layer_tool.h"
#include "klu/tests/editor_frame_program.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
using D = CDlgEditorPasteLayerText;

constexpr UINT kTickMs = 100;
constexpr int kMinColours = 64;
constexpr int kSettle = 10;  // ticks for a window that just came to be painted
constexpr POINT kFramePlace{10, 10};
constexpr SIZE kFrameSize{1000, 700};
constexpr POINT kLayerAt{200, 150};
constexpr wchar_t kTyped[] = L"Harbour at dusk";
constexpr QRgb kOrange = qRgb(255, 119, 0);
constexpr int kLeastOrange = 100;

enum class Stage { kOpen, kLayer, kTyped, kClosed };

class TextFrame : public StagedEditorFrame<Stage> {
 public:
  TextFrame(fs::path photo, fs::path folder, std::string screenshot)
      : photo_(std::move(photo)), folder_(std::move(folder)), screenshot_(std::move(screenshot)) {}

 private:
  CKluImageDocument& Document() { return editor.View().Document(); }
  CKluEditorTool_PasteLayerText_Base* Tool() {
    return dynamic_cast<CKluEditorTool_PasteLayerText_Base*>(editor.View().CurrentTool());
  }
  HWND Window() {
    CKluEditorTool_PasteLayerText_Base* tool = Tool();
    const HWND window = tool != nullptr && tool->SettingsWindow() != nullptr ? tool->SettingsWindow()->GetSafeHwnd() : nullptr;
    return window != nullptr && ::IsWindowVisible(window) ? window : nullptr;
  }
  POINT ImageOnScreen(POINT image) {
    const SKluViewMapping& m = editor.View().ViewMapping();
    POINT point{m.left + image.x, m.top + image.y};
    ::ClientToScreen(editor.View().GetSafeHwnd(), &point);
    return point;
  }
  std::wstring LayerText() {
    STIELayer_FloatingText_TextInfo info;
    return Document().GetFloatingText(info) == S_OK ? info.renderText : L"";
  }

  void Tick() override {
    switch (stage_) {
      case Stage::kOpen: return OpenTick();
      case Stage::kLayer: return LayerTick();
      case Stage::kTyped: return TypedTick();
      case Stage::kClosed: return ClosedTick();
    }
  }

  void OpenTick() {
    if (!editor.LoadPath(photo_.wstring().c_str())) return Fail("the photo did not open");
    if (!SaveWithShownFormat((folder_ / "before.png").wstring())) return Fail("the photo was not saved");
    editor.View().SelectTool(kToolPasteText);
    if (Tool() == nullptr) return Fail("the text tool did not become current");
    if (++step_ < kSettle) return;
    qt::FakeClick(ImageOnScreen(kLayerAt));
    Next(Stage::kLayer);
  }

  // A click into the window's text box; once it has the keyboard its text is selected and the
  // new text typed over it through the X server.
  void LayerTick() {
    const HWND window = Window();
    if (window == nullptr) return Wait("a click with the text tool made no settings window");
    const HWND box = ::GetDlgItem(window, D::kText);
    if (++step_ < kSettle) return;
    if (step_ == kSettle) qt::FakeClick(CentreOf(box));
    if (::GetFocus() != box) return Wait("a click into the text box did not give it the keyboard");
    ::SendMessageW(box, EM_SETSEL, 0, -1);
    qt::FakeTyping(kTyped);
    Next(Stage::kTyped);
  }

  void TypedTick() {
    const HWND window = Window();
    if (window == nullptr) return Fail("the settings window closed by itself");
    if (LayerText() != kTyped) {
      if (waited_ == kPatience) {
        wchar_t shown[128] = {};
        ::GetDlgItemTextW(window, D::kText, shown, 128);
        std::fprintf(stderr, "editor_text_layer_window: the box holds \"%ls\", the layer \"%ls\"\n", shown,
                     LayerText().c_str());
      }
      return Wait("the typed text did not reach the layer");
    }
    if (++step_ < kSettle) return;
    STIELayer_FloatingImage_WarpInfo warp{};
    Document().GetFloatingWarp(warp);
    frame_ = RECT{static_cast<LONG>(std::floor(warp.corners[0].x)), static_cast<LONG>(std::floor(warp.corners[0].y)),
                  static_cast<LONG>(std::ceil(warp.corners[2].x)) + 1, static_cast<LONG>(std::ceil(warp.corners[2].y)) + 1};
    PhotographScreen(screenshot_, kMinColours, failures);
    qt::FakeClick(CentreOf(::GetDlgItem(window, IDOK)));
    Next(Stage::kClosed);
  }

  void ClosedTick() {
    if (Window() != nullptr || Document().TemporaryLayerExists() == S_OK) return Wait("OK did not merge the text");
    // Beside the photograph of the screen, to be looked at with it.
    const fs::path saved = fs::path(screenshot_).parent_path() / "editor_text_layer_saved.png";
    if (!SaveWithShownFormat(saved.wstring())) return Fail("the photo with its text was not saved");
    CheckSaved(saved);
    Finish();
  }

  // Outside the layer's frame the photo as it was, inside it the text's colour.
  void CheckSaved(const fs::path& saved) {
    const QImage before(QString::fromStdString((folder_ / "before.png").string()));
    const QImage after(QString::fromStdString(saved.string()));
    if (before.isNull() || after.size() != before.size()) return failures.push_back("the saved PNG does not read back");
    int changedOutside = 0, orange = 0;
    for (int y = 0; y < after.height(); ++y) {
      for (int x = 0; x < after.width(); ++x) {
        const bool inside = x >= frame_.left && x < frame_.right && y >= frame_.top && y < frame_.bottom;
        if (!inside && after.pixel(x, y) != before.pixel(x, y)) ++changedOutside;
        if (inside && (after.pixel(x, y) & 0xFFFFFF) == (kOrange & 0xFFFFFF)) ++orange;
      }
    }
    std::fprintf(stderr, "editor_text_layer_window: %d orange pixels in the frame, %d changed outside\n", orange,
                 changedOutside);
    if (changedOutside > 0) failures.push_back(std::to_string(changedOutside) + " pixels changed outside the frame");
    if (orange < kLeastOrange) failures.push_back("only " + std::to_string(orange) + " pixels of the text's colour");
  }

  const fs::path photo_, folder_;
  const std::string screenshot_;
  RECT frame_{};
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("editor-text-layer-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoEditorTextLayerWindow", .media = true, .scheme = 1, .language = true});
  const EditorProgramSettings settings(session.media());
  const fs::path photo =
      window_program::ConvertPicture(window_program::PlasmaPhoto("480x320", 29), scratch.path() / "harbour.jpg");
  TextFrame frame(photo, scratch.path(), screenshot);
  const std::vector<std::string> failures = RunEditorFrame(frame, kFramePlace, kFrameSize, kTickMs);
  return window_program::ReportFailures("editor_text_layer_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_text_layer_window", Run); }
