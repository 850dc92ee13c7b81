// SPDX-License-Identifier: GPL-3.0-or-later
// The curves page's controls on a real desktop, in the dark scheme: the curves editor over
// the histogram of a photo, the levels sliders (three thumbs and two), two spin edits, colour
// buttons with a channel strip, the gradient stop editor and a preview pane with the floating
// histogram over it. Input goes through the X server (XTEST),
// one step at a time: a curve point is pressed, dragged and let go, and a number is typed
// into a spin edit. The program checks the curve, the typed value and the EN_CHANGE messages
// the dialog received, photographs the screen and checks that the picture is not blank.
// Exits 0 only when every check passes.
#include <string>
#include <vector>

#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/tests/curves_page_controls.h"
#include "klu/tests/scripted_dialog.h"
#include "klu/tests/window_program.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

constexpr int kOkId = 1;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 200;
constexpr int kPatience = 12;
constexpr int kMinColours = 32;

kp::ui::DialogSpec CurvesTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 20;
  spec.y = 20;
  spec.cx = 480;
  spec.cy = 262;
  spec.title = L"Curves";
  spec.items = {kp::ui::DialogItem(L"Button", L"OK", kOkId, BS_PUSHBUTTON | WS_TABSTOP, 420, 242, 50, 14)};
  return spec;
}

class CurvesDialog : public ScriptedDialog<CExtDialog> {
 public:
  explicit CurvesDialog(std::string screenshot) : ScriptedDialog(0), screenshot_(std::move(screenshot)) {}

  BOOL OnInitDialog() override {
    CExtDialog::OnInitDialog();
    controls_.Create(*this, POINT{0, 0});
    controls_.cursorPhotos = screenshot_.substr(0, screenshot_.size() - 4);
    std::vector<ScriptStep> steps = controls_.CursorSteps();
    for (ScriptStep& step : controls_.Steps()) steps.push_back(std::move(step));
    script_.SetSteps(steps);
    StartTicks(kTickMs);
    return TRUE;
  }

  std::vector<std::string> Failures() const { return failures_; }

 protected:
  void OnScriptTick() override { if (!script_.Tick()) Finish(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND: controls_.NoteCommand(wParam); break;
      case WM_DESTROY: controls_.Unsubclass(); break;
      default: break;
    }
    return ScriptedDialog::WindowProc(message, wParam, lParam);
  }

 private:
  void Finish() {
    StopTicks();
    failures_ = script_.Unfinished();
    if (failures_.empty()) PhotographScreen(screenshot_, kMinColours, failures_);
    controls_.Check(failures_);
    EndDialog(IDOK);
  }

  const std::string screenshot_;
  curves_page::Controls controls_;
  StepScript script_{kMaxTicks, kPatience};
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  const window_program::Session session({.registryRoot = "Software\\KelvoCurvesWindow", .scheme = 3, .language = true});
  CurvesDialog dialog(screenshot);
  return RunScriptedDialog("curves_window", dialog, CurvesTemplate(), [&] { return dialog.Failures(); });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "curves_window", Run); }
