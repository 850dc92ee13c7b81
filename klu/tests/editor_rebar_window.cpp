// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's rebar on a real desktop: its six bands in a window that stands for the editor
// frame, the option bar showing the clone brush's group. Through the X server a click on the
// "Aligned" check box reaches the frame as its command and clears the box, and a click on the
// diameter spin's up arrow raises the diameter by one. After a tool bar's stored layout shrinks,
// its band narrows to the bar's items and the next band moves up. The screen is photographed
// with the clone brush's controls. Exits 0 only when every check passes.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/shell/toolbars/toolbar_layouts.h"
#include "klu/tests/resource_module_suite.h"
#include "klu/tests/scripted_dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/rebar.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr int kCloneTool = 7;
constexpr int kAligned = 10146, kDiameter = 10148;
constexpr UINT kRebarId = 1028;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 120;
constexpr int kPatience = 8;
constexpr int kMinColours = 16;

kp::ui::DialogSpec FrameTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 10;
  spec.y = 10;
  spec.cx = 680;
  spec.cy = 160;
  spec.title = L"Editor rebar";
  return spec;
}

class EditorFrameDialog : public ScriptedDialog<CDialog> {
 public:
  EditorFrameDialog() : ScriptedDialog(static_cast<UINT>(0)), script_(kMaxTicks, kPatience) {}

  void SetScreenshot(std::string path) { screenshot_ = std::move(path); }
  std::vector<std::string> Failures() const { return failures_; }

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    RECT client{};
    GetClientRect(&client);
    rebar_ = std::make_unique<CKluEditorReBar>(FALSE);
    if (rebar_->Build(RECT{0, 0, client.right, 120}, this, kRebarId, this) != 1) {
      failures_.push_back("the rebar was not built whole");
    }
    rebar_->ShowWindow(SW_SHOW);
    rebar_->SelectToolGroup(kCloneTool);
    script_.SetSteps(Steps());
    StartTicks(kTickMs);
    return TRUE;
  }

 protected:
  void OnScriptTick() override {
    if (!script_.Tick()) Finish();
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && lParam != 0 && LOWORD(wParam) == kAligned) {
      ++alignedCommands_;
      return 0;
    }
    return ScriptedDialog::WindowProc(message, wParam, lParam);
  }

 private:
  CExtToolBarCtrl& OptionBar() { return *rebar_->BarOfBand(CKluEditorReBar::kOptionBand); }
  HWND Item(int id) { return OptionBar().FindItem(id)->window; }
  int Value(int id) { return rebar_->GetValue(id, CKluEditorReBar::kOptionBar); }
  int ScreenLeft(UINT band) {
    RECT place{};
    ::GetWindowRect(rebar_->BarOfBand(band)->GetSafeHwnd(), &place);
    return place.left;
  }

  std::vector<ScriptStep> Steps() {
    return {
        {"the clone brush's controls show on the option bar", [] {},
         [this] { return ::IsWindowVisible(Item(kDiameter)) && ::IsWindowVisible(Item(kAligned)); }},
        {"a click on Aligned reaches the frame and clears the box",
         [this] {
           if (alignedCommands_ == 0) qt::FakeClick(CentreOf(Item(kAligned)));
         },
         [this] { return alignedCommands_ == 1 && Value(kAligned) == 0; }},
        {"a click on the diameter's up arrow raises it by one",
         [this] {
           // Clicked again only while the diameter has not moved off its first value.
           if (Value(kDiameter) != 75) return;
           const RECT up = OptionBar().GetSpin(kDiameter)->UpButton();
           qt::FakeClick(ScreenPoint(Item(kDiameter), (up.left + up.right) / 2, (up.top + up.bottom) / 2));
         },
         [this] { return Value(kDiameter) == 76; }},
        {"after tool bar 3's stored layout shrinks to two buttons, its band is as wide as they are and the zoom "
         "bar moves up to it",
         [this] {
           // The zoom bar's place is taken before the layout changes, and only then.
           if (std::exchange(layoutShrunk_, true)) return;
           zoomLeft_ = ScreenLeft(CKluEditorReBar::kZoomBand);
           theToolBarLayouts.SetLayout(CKluEditorReBar::kMainLayout,
                                       {{1, 10236, TBI_BUTTON}, {1, 10259, TBI_COMBOBUTTON}});
           rebar_->OnToolBarsChanged(CKluEditorReBar::kMainLayout, FALSE, FALSE);
         },
         [this] {
           const int items = rebar_->BarOfBand(CKluEditorReBar::kMainBand)->CalcGroupWidth(-1);
           REBARBANDINFOW info = CKReBarCtrl::BandInfo(RBBIM_CHILDSIZE | RBBIM_SIZE);
           rebar_->GetBandInfo(static_cast<UINT>(rebar_->BandIndex(CKluEditorReBar::kMainBand)), &info);
           return static_cast<int>(info.cxMinChild) == items && static_cast<int>(info.cx) == items &&
                  ScreenLeft(CKluEditorReBar::kZoomBand) < zoomLeft_;
         }},
        {"the screen photographed with the clone brush's controls",
         [this] { PhotographScreen(screenshot_, kMinColours, failures_); }, [] { return true; }},
    };
  }

  void Finish() {
    StopTicks();
    for (const std::string& failure : script_.Unfinished()) failures_.push_back(failure);
    if (alignedCommands_ > 1) failures_.push_back("the check box's click arrived more than once");
    rebar_.reset();
    theToolBarLayouts.ResetToDefaults(CKluEditorReBar::kMainLayout);
    EndDialog(IDOK);
  }

  StepScript script_;
  std::string screenshot_;
  std::unique_ptr<CKluEditorReBar> rebar_;
  int alignedCommands_ = 0;
  int zoomLeft_ = 0;
  bool layoutShrunk_ = false;
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  const HMODULE module = resource_module_suite::Open("Software\\KelvoEditorRebarWindow", "KLURes.res");
  if (!module) throw std::runtime_error("the application's texts could not be loaded");
  KbaDeleteRegKeyW(nullptr, nullptr);
  int result = 0;
  {
    qt::Scope host;
    CCommandTable::Initialize();
    theThemeManager.Initialize(3, 0, 100, 0);
    {
      EditorFrameDialog dialog;
      dialog.SetScreenshot(screenshot);
      result = RunScriptedDialog("editor_rebar_window", dialog, FrameTemplate(), [&] { return dialog.Failures(); });
    }
    theThemeManager.Release();
    CCommandTable::Shutdown(false);
  }
  KbaDeleteRegKeyW(nullptr, nullptr);
  resource_module_suite::Close(module);
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_rebar_window", Run); }
