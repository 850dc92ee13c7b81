// SPDX-License-Identifier: GPL-3.0-or-later
// The floating layer's shadow dialog on a real desktop, opened by its command in an editor frame
// while the paste tool places a white picture over a photo, driven through the X server (XTEST):
// a click on the shadow's box switches the shadow on in the layer while the dialog is open, the
// screen with the dialog and the shadow behind it is photographed, and OK leaves one undo step
// of the command's name with the shadow on. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/layer_shadow_dialog.h"
#include "klu/tests/editor_frame_program.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
using Shadow = CEditor_LayerEffects_Shadow;

constexpr UINT kTickMs = 100;
constexpr int kMinColours = 64;
constexpr int kSettle = 10;  // ticks for a window that just came to be painted
constexpr POINT kFramePlace{10, 10};
constexpr SIZE kFrameSize{1000, 700};
constexpr SIZE kPasted{120, 80};
constexpr POINT kPastedAt{100, 70};

enum class Stage { kOpen, kDialog, kShown, kClosed };

class ShadowFrame : public StagedEditorFrame<Stage> {
 public:
  ShadowFrame(fs::path photo, std::string screenshot) : photo_(std::move(photo)), screenshot_(std::move(screenshot)) {}

 private:
  CKluImageDocument& Document() { return editor.View().Document(); }
  HWND Dialog() const {
    const HWND active = ::GetActiveWindow();
    return active != nullptr && active != m_hWnd && ::IsWindowVisible(active) &&
                   ::GetDlgItem(active, Shadow::kEnabled) != nullptr
               ? active
               : nullptr;
  }
  static POINT Inside(HWND control, int fifthsX, int fifthsY) {
    RECT r{};
    ::GetWindowRect(control, &r);
    return POINT{r.left + (r.right - r.left) * fifthsX / 5, r.top + (r.bottom - r.top) * fifthsY / 5};
  }
  bool ShadowOn() {
    STIELayer_EffectsInfo effects{};
    return Document().GetLayerEffects(effects) == S_OK && effects.bEnabled != 0;
  }

  // A white picture as the paste tool's floating layer, recorded as its own step.
  bool Paste() {
    CKluImageDocument::EditTransaction* edit = nullptr;
    if (FAILED(Document().BeginEdit(&edit, KluChange_TemporaryLayer))) return false;
    std::vector<BYTE> white(static_cast<size_t>(kPasted.cx) * kPasted.cy * 3, 0xFF);
    STIEImageDataBufferEx buffer;
    buffer.nWidth = kPasted.cx;
    buffer.nHeight = kPasted.cy;
    buffer.eType = TIEImageBufferType_BGR8;
    buffer.nStride = kPasted.cx * 3;
    buffer.pData = white.data();
    buffer.rcROI = RECT{0, 0, kPasted.cx - 1, kPasted.cy - 1};
    STIELayer_FloatingImage_WarpInfo warp{};
    const double left = kPastedAt.x, top = kPastedAt.y, right = left + kPasted.cx, bottom = top + kPasted.cy;
    warp.corners[0] = STIEDoublePoint(left, top);
    warp.corners[1] = STIEDoublePoint(right, top);
    warp.corners[2] = STIEDoublePoint(right, bottom);
    warp.corners[3] = STIEDoublePoint(left, bottom);
    warp.center = STIEDoublePoint((left + right) / 2, (top + bottom) / 2);
    const bool made = SUCCEEDED(Document().TemporaryLayer_InitAsFloatingImage(edit)) &&
                      SUCCEEDED(Document().TemporaryLayer_UpdateImageAndAlpha(edit, &buffer, nullptr)) &&
                      SUCCEEDED(Document().Engine()->TemporaryLayer_FloatingImage_UpdateWarpInfo(warp)) &&
                      SUCCEEDED(Document().CommitEdit(&edit, L"Paste"));
    if (edit != nullptr) Document().AbortEdit(&edit);
    return made;
  }

  void Tick() override {
    switch (stage_) {
      case Stage::kOpen:
        if (!editor.LoadPath(photo_.wstring().c_str())) return Fail("the photo did not open");
        editor.View().SelectTool(kToolPasteImage);
        if (editor.View().CurrentToolId() != kToolPasteImage) return Fail("the paste tool did not become current");
        if (!Paste()) return Fail("no floating layer could be made");
        if (ShadowOn()) return Fail("the pasted layer starts with its shadow on");
        reach_ = Document().UndoReach();
        ::PostMessageW(editor.View().GetSafeHwnd(), WM_COMMAND, IDM_EDITOR_LAYER_EFFECTS, 0);
        return Next(Stage::kDialog);
      case Stage::kDialog:
        return DialogTick();
      case Stage::kShown:
        return ShownTick();
      case Stage::kClosed:
        return ClosedTick();
    }
  }

  void DialogTick() {
    const HWND dialog = Dialog();
    if (dialog == nullptr) return Wait("the command opened no shadow dialog");
    if (++step_ < kSettle) return;
    qt::FakeClick(Inside(::GetDlgItem(dialog, Shadow::kEnabled), 1, 2));
    Next(Stage::kShown);
  }

  // The shadow on in the layer while the dialog is open, photographed, then OK.
  void ShownTick() {
    const HWND dialog = Dialog();
    if (dialog == nullptr) return Fail("the shadow dialog closed by itself");
    if (!ShadowOn()) return Wait("a click on the shadow's box did not switch the layer's shadow on");
    if (++step_ < kSettle) return;
    PhotographScreen(screenshot_, kMinColours, failures);
    qt::FakeClick(Inside(::GetDlgItem(dialog, IDOK), 2, 2));
    Next(Stage::kClosed);
  }

  void ClosedTick() {
    if (Dialog() != nullptr) return Wait("OK did not close the shadow dialog");
    std::vector<std::wstring> names;
    Document().ListUndoNames(names);
    if (Document().UndoReach() != reach_ + 1 || names.empty() || names.front() != L"Effects...") {
      failures.push_back("OK made no undo step of the command's name");
    }
    if (!ShadowOn()) failures.push_back("the layer's shadow is off after OK");
    Finish();
  }

  const fs::path photo_;
  const std::string screenshot_;
  int reach_ = 0;
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("editor-layer-shadow-window");
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoEditorLayerShadowWindow", .media = true, .scheme = 1, .language = true});
  const EditorProgramSettings settings(session.media());
  const fs::path photo =
      window_program::ConvertPicture(window_program::PlasmaPhoto("480x320", 23), scratch.path() / "harbour.jpg");
  ShadowFrame frame(photo, screenshot);
  const std::vector<std::string> failures = RunEditorFrame(frame, kFramePlace, kFrameSize, kTickMs);
  return window_program::ReportFailures("editor_layer_shadow_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_layer_shadow_window", Run); }
